#!/bin/sh
# Checks that Windows executables import only DLLs that every Windows 10 and 11 has: no C++ or
# thread run-time of the compiler (they are linked in statically).
#   check-imports.sh OBJDUMP EXE...
objdump=$1
shift
status=0
for exe in "$@"; do
  if [ ! -f "$exe" ]; then
    echo "check-imports: $exe is missing" >&2
    status=1
    continue
  fi
  dlls=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
  if [ -z "$dlls" ]; then
    echo "check-imports: $exe: no import table found" >&2
    status=1
    continue
  fi
  for dll in $dlls; do
    case $(echo "$dll" | tr '[:upper:]' '[:lower:]') in
      kernel32.dll | user32.dll | gdi32.dll | winmm.dll | imm32.dll | dsound.dll | ole32.dll | \
      oleaut32.dll | advapi32.dll | shell32.dll | msvcrt.dll | comctl32.dll | windowscodecs.dll | \
      bcrypt.dll | winhttp.dll) ;;
      *)
        echo "check-imports: $(basename "$exe") imports $dll, which Windows does not ship" >&2
        status=1
        ;;
    esac
  done
  echo "$(basename "$exe"):" $dlls
done
exit $status
