#!/usr/bin/env bash
# Builds the Windows programs and lays them out in build-win32/dist/ as an installation does:
#   Quorvin.exe, quorvin-kb.exe, qvnlaunch.exe, an empty faq.db made by the
#   tool from the schema compiled into it, client.dat, and skins\default\ with every skin file and
#   image (the drawings' vector sources stay behind).
# The programs carry their runtime statically; the check below refuses any DLL that Windows itself
# does not have.
#   QV_JOBS  parallel build jobs (default 2)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-win32"
dist="$build/dist"
jobs="${QV_JOBS:-2}"

bash "$root/scripts/win32-configure.sh"

# Programs of the installation: the program, the tool and the start-at-log-on launcher.
programs=(Quorvin quorvin-kb qvnlaunch)
cmake --build "$build" --target "${programs[@]}" -j"$jobs"

# Windows' own libraries, which every system has; anything else would have to travel with the programs.
system_dlls="advapi32.dll bcrypt.dll comctl32.dll comdlg32.dll crypt32.dll dbghelp.dll gdi32.dll gdiplus.dll
  imm32.dll iphlpapi.dll kernel32.dll msimg32.dll msvcrt.dll ole32.dll oleacc.dll oleaut32.dll rpcrt4.dll
  shell32.dll shlwapi.dll user32.dll uxtheme.dll version.dll winmm.dll ws2_32.dll"
system_dlls=" $(tr -s '[:space:]' ' ' <<<"$system_dlls") "

rm -rf "$dist"
mkdir -p "$dist/skins/default"
status=0
for target in "${programs[@]}"; do
  exe="$(find "$build" -name "$target.exe" -not -path '*/CMakeFiles/*' -not -path "$dist/*" | head -n 1)"
  [ -n "$exe" ] || { echo "win32-dist: $target.exe was not built" >&2; exit 1; }
  cp "$exe" "$dist/"
  while read -r dll; do
    if [[ "$system_dlls" != *" ${dll,,} "* ]]; then
      echo "win32-dist: $target.exe needs $dll, which is not part of Windows" >&2
      status=1
    fi
  done < <(i686-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
done
[ "$status" -eq 0 ] || exit 1

# Skins: every XML and image under skins/default, in their folders. The gallery's sample skin is a
# developer's tool and stays out.
(cd "$root/skins/default" &&
  find . -type f \( -iname '*.xml' -o -iname '*.png' -o -iname '*.gif' -o -iname '*.jpg' -o -iname '*.bmp' -o -iname '*.ico' \) \
    -not -name gallery.xml -print0 | xargs -0 cp --parents -t "$dist/skins/default")

# The installer writes the client's identifier; a fresh installation has the section and no identifier.
printf '[CLIENT]\r\nclient=\r\n' >"$dist/client.dat"

# faq.db from the tool in the dist folder itself, under a private Wine prefix removed afterwards.
export WINEPREFIX="$build/wine-dist-$$"
export WINEARCH=win32
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG="${WINEDEBUG:--all}"
unset DISPLAY
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
(cd "$dist" && wine quorvin-kb.exe create faq.db)
[ -s "$dist/faq.db" ] || { echo "win32-dist: quorvin-kb made no faq.db" >&2; exit 1; }

echo "win32-dist: $(cd "$dist" && ls | tr '\n' ' ')"
echo "win32-dist: ready in $dist"
