# Writes the header of facts that only the build knows: the source revision it was made from and
# the SHA-256 of the default data.le7 it made. Run as a script at every build; the header is
# rewritten only when a fact changed, so an unchanged build stays up to date.
#   cmake -DSOURCE_DIR=... -DDATA=.../data.le7 -DOUT=.../build_facts.h -P build-facts.cmake
set(revision "")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" rev-parse --short=12 HEAD
                  OUTPUT_VARIABLE revision OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0)
    set(revision "")
  else()
    # Built from files that differ from the revision: say so.
    execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" status --porcelain
                            --untracked-files=no
                    OUTPUT_VARIABLE changes OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(changes)
      string(APPEND revision "+changes")
    endif()
  endif()
endif()
set(data_hash "")
if(EXISTS "${DATA}")
  file(SHA256 "${DATA}" data_hash)
endif()
set(text "// Written by cmake/build-facts.cmake at build time.\n#pragma once\n\n")
string(APPEND text "#define TESKARN_SOURCE_REVISION \"${revision}\"\n")
string(APPEND text "#define TESKARN_DEFAULT_DATA_SHA256 \"${data_hash}\"\n")
file(WRITE "${OUT}.new" "${text}")
configure_file("${OUT}.new" "${OUT}" COPYONLY)  # touches the header only when it changed
file(REMOVE "${OUT}.new")
