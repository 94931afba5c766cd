# Release packages for Linux, made with CPack (`make dist`):
#   teskarn-bench_<version>_amd64.deb            the program folder in /opt/teskarn-bench, the
#                                                commands in /usr/bin, desktop entry, icons,
#                                                AppStream metadata and documentation
#   teskarn-results-server_<version>_amd64.deb   the lab's results server, its systemd unit and
#                                                settings in /etc (where the server is built)
#   teskarn-bench-<version>-linux-x86_64.tar.gz  the program folder alone, runs where unpacked
#
# This file is read twice: by the project (install rules, CPack settings) and, through
# CPACK_PROJECT_CONFIG_FILE, by cpack once per generator (the choices that differ between the
# two packages). PROJECT_NAME is only defined in the first case.

if(NOT DEFINED PROJECT_NAME)
  if(CPACK_GENERATOR STREQUAL "DEB")
    # The program folder goes to /opt as one piece; the system files take absolute places.
    set(CPACK_SET_DESTDIR ON)
    set(CPACK_INSTALL_PREFIX /opt)
    set(CPACK_PACKAGING_INSTALL_PREFIX /opt)
    set(CPACK_DEB_COMPONENT_INSTALL ON)
    # The benchmark in one package; the results server, where it was built, in a package of its
    # own, so that a machine that only measures never gets a database client or a system user.
    set(CPACK_COMPONENTS_ALL Unspecified deb)
    if(CPACK_TESKARN_SERVER)
      list(APPEND CPACK_COMPONENTS_ALL server)
    endif()
    set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
    # Each package's description starts with its own summary line (CPACK_DEBIAN_<GROUP>_
    # DESCRIPTION); the project's summary would be put before both.
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
  elseif(CPACK_GENERATOR STREQUAL "TGZ")
    # Only the program folder: the desktop files are the .deb's (they are EXCLUDE_FROM_ALL).
    set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-linux-${CPACK_TESKARN_ARCH}")
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
    set(CPACK_PACKAGING_INSTALL_PREFIX /)
  endif()
  return()
endif()

if(WIN32 OR CMAKE_CROSSCOMPILING)
  return()  # the Windows zip is scripts/package-windows.sh
endif()

foreach(target teskarn-bench teskarn-score le7tool default-data)
  if(NOT TARGET ${target})
    message(STATUS "Packaging: target ${target} is missing; make dist is not available")
    return()
  endif()
endforeach()

set(TESKARN_APP_ID "teskarn-bench")
set(TESKARN_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(TESKARN_STAGE_DIR ${PROJECT_BINARY_DIR}/packaging)
set(TESKARN_DIST_DIR "${PROJECT_SOURCE_DIR}/dist" CACHE PATH "Where make dist writes the packages")
set(TESKARN_PACKAGE_MAINTAINER "TESKARN Bench maintainers <maintainers@teskarn-bench.invalid>"
    CACHE STRING "Maintainer field of the .deb")
set(TESKARN_SCREENSHOT_URL "" CACHE STRING
    "https address of docs/title01.png once the project publishes it; the AppStream metadata \
lists a screenshot only then")
set(TESKARN_ICON_SIZES 16 32 48 64 128 256)

# The Debian changelog's newest entry names the release: its version must be the project's, and
# its date is the AppStream release date.
file(STRINGS ${TESKARN_PACKAGING_DIR}/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^teskarn-bench \\(([^)]+)\\)")
  message(FATAL_ERROR "packaging/changelog: the first line is not 'teskarn-bench (VERSION) ...'")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog starts with version ${CMAKE_MATCH_1}, the project is "
                      "${PROJECT_VERSION}: add an entry for ${PROJECT_VERSION}")
endif()
file(STRINGS ${TESKARN_PACKAGING_DIR}/changelog changelog_dates REGEX "^ -- .*  ")
list(GET changelog_dates 0 changelog_date)
if(NOT changelog_date MATCHES ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "packaging/changelog: no RFC 2822 date in '${changelog_date}'")
endif()
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} month)
math(EXPR month "${month} + 1")
if(month LESS 10)
  set(month "0${month}")
endif()
set(day ${CMAKE_MATCH_1})
if(day LESS 10)
  set(day "0${day}")
endif()
set(TESKARN_RELEASE_DATE "${CMAKE_MATCH_3}-${month}-${day}")

# The screenshot needs an address on the web; there is none yet, so none is claimed.
if(TESKARN_SCREENSHOT_URL)
  set(TESKARN_METAINFO_SCREENSHOTS "  <screenshots>
    <screenshot type=\"default\">
      <caption>The title picture by day, as the benchmark draws it</caption>
      <image>${TESKARN_SCREENSHOT_URL}</image>
    </screenshot>
  </screenshots>")
else()
  set(TESKARN_METAINFO_SCREENSHOTS "")
endif()
configure_file(${TESKARN_PACKAGING_DIR}/teskarn-bench.metainfo.xml.in
               ${TESKARN_STAGE_DIR}/${TESKARN_APP_ID}.metainfo.xml @ONLY)

# The icons in the hicolor theme's sizes, drawn by the window icon's own code (export-icons,
# defined with the Windows icon in the main list).
set(icon_files)
foreach(size ${TESKARN_ICON_SIZES})
  list(APPEND icon_files ${TESKARN_STAGE_DIR}/hicolor/${size}x${size}/apps/${TESKARN_APP_ID}.png)
endforeach()
add_custom_command(
  OUTPUT ${icon_files}
  COMMAND export-icons ${TESKARN_STAGE_DIR}/hicolor ${TESKARN_APP_ID} ${TESKARN_ICON_SIZES}
  DEPENDS export-icons
  COMMENT "Drawing the desktop icons")
# gzip -n: no name or time stamp, so that the package is the same from run to run.
add_custom_command(
  OUTPUT ${TESKARN_STAGE_DIR}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${TESKARN_PACKAGING_DIR}/changelog ${TESKARN_STAGE_DIR}/changelog
  COMMAND gzip -9nf ${TESKARN_STAGE_DIR}/changelog
  DEPENDS ${TESKARN_PACKAGING_DIR}/changelog
  VERBATIM)
set(man_pages)
foreach(command teskarn-bench teskarn-score le7tool)
  set(page ${TESKARN_STAGE_DIR}/man/${command}.1)
  add_custom_command(
    OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${TESKARN_PACKAGING_DIR}/man/${command}.1 ${page}
    COMMAND gzip -9nf ${page}
    DEPENDS ${TESKARN_PACKAGING_DIR}/man/${command}.1
    VERBATIM)
  list(APPEND man_pages ${page}.gz)
endforeach()
# The notices of what the packages ship from others: the fonts data.le7's bitmap fonts are
# drawn from (the libraries are the system's, named there).
set(notice_parts ${TESKARN_PACKAGING_DIR}/notices/linux.txt ${TESKARN_PACKAGING_DIR}/notices/ipa-font.txt)
set(notices "")
foreach(part ${notice_parts})
  file(READ ${part} text)
  string(APPEND notices "${text}")
endforeach()
file(WRITE ${TESKARN_STAGE_DIR}/THIRD-PARTY-NOTICES.txt.new "${notices}")
configure_file(${TESKARN_STAGE_DIR}/THIRD-PARTY-NOTICES.txt.new
               ${TESKARN_STAGE_DIR}/THIRD-PARTY-NOTICES.txt COPYONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${notice_parts})
add_custom_target(packaging-files ALL
                  DEPENDS ${icon_files} ${TESKARN_STAGE_DIR}/changelog.gz ${man_pages})

# The commands on the PATH: relative links from /usr/bin into the program folder, which finds
# data.le7 through /proc/self/exe, so the links need no wrapper.
set(TESKARN_COMMANDS teskarn-bench teskarn-score le7tool)
file(MAKE_DIRECTORY ${TESKARN_STAGE_DIR}/bin)
foreach(command ${TESKARN_COMMANDS})
  file(CREATE_LINK ../../opt/teskarn-bench/${command} ${TESKARN_STAGE_DIR}/bin/${command} SYMBOLIC)
endforeach()

# The program folder: the programs, data.le7 (already installed by the main list, with
# teskarn-bench), the README and the third-party notices. A plain `cmake --install` puts this folder under its prefix.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS teskarn-score le7tool DESTINATION teskarn-bench)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${TESKARN_STAGE_DIR}/THIRD-PARTY-NOTICES.txt
        DESTINATION teskarn-bench)

# The system's share of the .deb, at absolute places: never part of a plain install.
install(FILES ${TESKARN_STAGE_DIR}/bin/teskarn-bench ${TESKARN_STAGE_DIR}/bin/teskarn-score
              ${TESKARN_STAGE_DIR}/bin/le7tool
        DESTINATION /usr/bin COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${TESKARN_PACKAGING_DIR}/teskarn-bench.desktop
        RENAME ${TESKARN_APP_ID}.desktop
        DESTINATION /usr/share/applications COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${TESKARN_STAGE_DIR}/${TESKARN_APP_ID}.metainfo.xml
        DESTINATION /usr/share/metainfo COMPONENT deb EXCLUDE_FROM_ALL)
# One by one rather than the folder, so that an icon left over from an earlier build stays out.
foreach(size ${TESKARN_ICON_SIZES})
  install(FILES ${TESKARN_STAGE_DIR}/hicolor/${size}x${size}/apps/${TESKARN_APP_ID}.png
          DESTINATION /usr/share/icons/hicolor/${size}x${size}/apps COMPONENT deb EXCLUDE_FROM_ALL)
endforeach()
install(FILES ${man_pages} DESTINATION /usr/share/man/man1 COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${TESKARN_PACKAGING_DIR}/copyright ${TESKARN_STAGE_DIR}/changelog.gz
        DESTINATION /usr/share/doc/teskarn-bench COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${TESKARN_PACKAGING_DIR}/lintian-overrides RENAME teskarn-bench
        DESTINATION /usr/share/lintian/overrides COMPONENT deb EXCLUDE_FROM_ALL)

# The results server's package: the program, its unit (run as the system user its postinst
# makes), its settings in /etc as a conffile, and its documentation.
set(TESKARN_SERVER_PACKAGE OFF)
if(TARGET teskarn-results-server)
  set(TESKARN_SERVER_PACKAGE ON)
  set(server_doc /usr/share/doc/teskarn-results-server)
  install(TARGETS teskarn-results-server DESTINATION /usr/bin COMPONENT server EXCLUDE_FROM_ALL)
  install(FILES ${TESKARN_PACKAGING_DIR}/systemd/teskarn-results-server.service
          DESTINATION /lib/systemd/system COMPONENT server EXCLUDE_FROM_ALL)
  install(FILES ${TESKARN_PACKAGING_DIR}/results-server/teskarn-results-server.default
          RENAME teskarn-results-server
          DESTINATION /etc/default COMPONENT server EXCLUDE_FROM_ALL)
  install(FILES ${TESKARN_PACKAGING_DIR}/copyright ${TESKARN_STAGE_DIR}/changelog.gz
                ${PROJECT_SOURCE_DIR}/docs/results-server.md
          DESTINATION ${server_doc} COMPONENT server EXCLUDE_FROM_ALL)
  set(server_page ${TESKARN_STAGE_DIR}/man/teskarn-results-server.8)
  add_custom_command(
    OUTPUT ${server_page}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${TESKARN_PACKAGING_DIR}/man/teskarn-results-server.8
            ${server_page}
    COMMAND gzip -9nf ${server_page}
    DEPENDS ${TESKARN_PACKAGING_DIR}/man/teskarn-results-server.8
    VERBATIM)
  add_custom_target(server-manual ALL DEPENDS ${server_page}.gz)
  install(FILES ${server_page}.gz DESTINATION /usr/share/man/man8 COMPONENT server
          EXCLUDE_FROM_ALL)
endif()

# CPack: every package in one run.
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_NAME teskarn-bench)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "TESKARN Bench developers")
set(CPACK_PACKAGE_CONTACT "${TESKARN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "benchmark of the strategy game TESKARN's title screen")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "TESKARN Bench opens an 800 x 600 window, draws every pixel in software and\n"
    "counts the title frames it completes in 6 seconds: one step of a slow dissolve\n"
    "between two full-screen pictures, a full-screen copy, a headline in a large\n"
    "bitmap font and the presentation of the frame. teskarn-score measures the same\n"
    "frame without a desktop; le7tool reads and writes the program's data archives.")
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${TESKARN_DIST_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_FILE})
set(CPACK_TESKARN_ARCH ${CMAKE_SYSTEM_PROCESSOR})  # read back by the per-generator part above

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Not "games": that section wants its programs in /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries come from dpkg-shlibdeps; what the program opens by name is listed here: the IPA
# faces its text is drawn with, and the core X fonts of the toolkit's message boxes (Debian
# lets an X font package be recommended only; apt installs recommendations by default).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_TESKARN_SERVER ${TESKARN_SERVER_PACKAGE})  # read back by the per-generator part above
set(CPACK_COMPONENT_UNSPECIFIED_GROUP bench)
set(CPACK_COMPONENT_DEB_GROUP bench)
set(CPACK_COMPONENT_SERVER_GROUP server)
set(CPACK_DEBIAN_BENCH_PACKAGE_NAME teskarn-bench)
set(CPACK_DEBIAN_BENCH_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_BENCH_PACKAGE_DEPENDS "fonts-ipafont-gothic, fonts-ipafont-mincho")
set(CPACK_DEBIAN_BENCH_PACKAGE_RECOMMENDS "xfonts-base")
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME teskarn-results-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
string(CONCAT CPACK_DEBIAN_SERVER_DESCRIPTION
    "results server for TESKARN Bench labs\n"
    "teskarn-results-server keeps the runs that a lab's machines send with\n"
    "teskarn-score --submit in a PostgreSQL database, each run once, and shows\n"
    "the machines ranked, each machine over time, single runs, comparisons and\n"
    "searches as web pages and JSON, over HTTPS. It runs under systemd as the\n"
    "system user teskarn-results, with its settings in\n"
    "/etc/default/teskarn-results-server.")
# adduser makes the system user; the database may be on another machine.
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_SERVER_PACKAGE_RECOMMENDS "postgresql")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    "${TESKARN_PACKAGING_DIR}/results-server/postinst;${TESKARN_PACKAGING_DIR}/results-server/postrm;${TESKARN_PACKAGING_DIR}/results-server/conffiles")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
