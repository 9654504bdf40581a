#!/usr/bin/env bash
# Builds the 32-bit Windows programs in build-win32/ and runs the test programs under Wine, each run
# in a private 32-bit Wine prefix with the Chinese ANSI code page (936). Exits non-zero on any failure.
#   QV_WIN32_TARGETS  targets to build and run (default below)
#   QV_JOBS           parallel build jobs (default 2)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/wine-display.sh"
build="$root/build-win32"
jobs="${QV_JOBS:-2}"
targets=(${QV_WIN32_TARGETS:-qv_version_probe quorvin-kb test_platform_win32 test_platform test_text test_store test_net_replies test_autorun_wine test_windows_wine})
# Programs that open windows; the run gets a private virtual display only when one of them is built.
display_targets=" test_platform_win32 test_platform test_windows_wine "

bash "$root/scripts/win32-configure.sh"

# A target that does not build is a failure, but the others still build and run.
programs=()
status=0
for target in "${targets[@]}"; do
  if ! cmake --build "$build" --target "$target" -j"$jobs"; then
    echo "win32-test: $target does not build for Windows" >&2
    status=1
    continue
  fi
  exe="$(find "$build" -name "$target.exe" -not -path '*/CMakeFiles/*' | head -n 1)"
  [ -n "$exe" ] || { echo "win32-test: $target.exe was not built" >&2; status=1; continue; }
  # A 32-bit Windows executable; GUI programs use the GUI subsystem.
  kind="$(file -b "$exe")"
  case "$target" in
    test_* | quorvin-kb) want="PE32 executable (console) Intel 80386" ;;
    *) want="PE32 executable (GUI) Intel 80386" ;;
  esac
  if [[ "$kind" != "$want"* ]]; then
    echo "win32-test: $exe is '$kind', expected '$want'" >&2
    status=1
  fi
  programs+=("$exe")
done

# A private prefix for this run only, removed afterwards with its wine server.
export WINEPREFIX="$build/wine-$$"
export WINEARCH=win32
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG="${WINEDEBUG:--all}"
export LC_ALL=zh_CN.UTF-8
unset DISPLAY
[ ${#programs[@]} -gt 0 ] || exit 1

xvfb_pid=""
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
for exe in "${programs[@]}"; do
  if [[ "$display_targets" == *" $(basename "$exe" .exe) "* ]]; then
    start_virtual_display 1280x1024x24 win32-test
    break
  fi
done
wineboot -i >/dev/null 2>&1
# The platform contract suite's windows live on a Wine virtual desktop inside the display: without a
# window manager, X11 windows wait seconds for state changes that never come and the X focus takes
# the foreground back. The other programs keep plain X11 windows.
wine reg add 'HKCU\Software\Wine\AppDefaults\test_platform.exe\Explorer' /v Desktop /d Contract /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Contract /d 1280x1024 /f >/dev/null 2>&1
# The end-to-end tests and the program they start share a virtual desktop too: a picture of the
# screen taken there shows the program's windows.
wine reg add 'HKCU\Software\Wine\AppDefaults\test_quorvin_wine.exe\Explorer' /v Desktop /d Program /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Program /d 1280x1024 /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\AppDefaults\test_windows_wine.exe\Explorer' /v Desktop /d Program /f >/dev/null 2>&1
wineserver -w

results="$build/test-results"
mkdir -p "$results"
for exe in "${programs[@]}"; do
  name="$(basename "$exe" .exe)"
  echo "=== $name (Wine)"
  args=()
  case "$name" in
    test_*) args=(--gtest_output="xml:$(winepath -w "$results/$name.xml" 2>/dev/null)") ;;
    quorvin-kb)  # the tool makes a knowledge-base file from the schema compiled into it
      rm -f "$results/faq.db"
      args=(create "$(winepath -w "$results/faq.db" 2>/dev/null)") ;;
  esac
  # Programs that save pictures for people to look at put them beside the results.
  if ! (cd "$(dirname "$exe")" && QV_RESULTS="$(winepath -w "$results" 2>/dev/null)" timeout 900 wine "$exe" "${args[@]}"); then
    echo "win32-test: $name FAILED under Wine" >&2
    status=1
  fi
  if [ "$name" = quorvin-kb ] && [ ! -s "$results/faq.db" ]; then
    echo "win32-test: quorvin-kb made no faq.db" >&2
    status=1
  fi
done

# Chat detection and delivery against the test chat clients of tests/wine, in the default run (it
# has the virtual display): the tests start each client from their own folder.
if [ -z "${QV_WIN32_TARGETS:-}" ]; then
  echo "=== test_chat_wine (Wine)"
  chat_dir="$build/tests/wine"
  if ! cmake --build "$build" --target test_chat_wine -j"$jobs"; then
    echo "win32-test: test_chat_wine does not build for Windows" >&2
    status=1
  elif [[ "$(file -b "$chat_dir/fakechat.exe")" != "PE32 executable (GUI) Intel 80386"* ]]; then
    echo "win32-test: fakechat.exe is not a 32-bit GUI program" >&2
    status=1
  elif ! (cd "$chat_dir" && timeout 900 wine test_chat_wine.exe \
            --gtest_output="xml:$(winepath -w "$results/test_chat_wine.xml" 2>/dev/null)"); then
    echo "win32-test: test_chat_wine FAILED under Wine" >&2
    status=1
  fi
fi
# The skin gallery (tools/gallery): the sample skin in a real window, its behaviour checked by the
# program itself (one line per check in gallery.txt) and a picture saved beside the results for
# people to look at. In the default run only: the program needs its two arguments.
if [ -z "${QV_WIN32_TARGETS:-}" ]; then
  echo "=== qv_skin_gallery (Wine)"
  gallery_exe="$build/tools/gallery/qv_skin_gallery.exe"
  rm -f "$results/gallery.png" "$results/gallery.txt"
  if ! cmake --build "$build" --target qv_skin_gallery -j"$jobs"; then
    echo "win32-test: qv_skin_gallery does not build for Windows" >&2
    status=1
  elif [[ "$(file -b "$gallery_exe")" != "PE32 executable (GUI) Intel 80386"* ]]; then
    echo "win32-test: qv_skin_gallery.exe is not a 32-bit GUI program" >&2
    status=1
  else
    [ -n "${DISPLAY:-}" ] || start_virtual_display 1280x1024x24 win32-test
    if ! (cd "$(dirname "$gallery_exe")" && timeout 300 wine "$gallery_exe" \
            "$(winepath -w "$root/skins/default/gallery.xml" 2>/dev/null)" \
            "$(winepath -w "$results/gallery.png" 2>/dev/null)"); then
      echo "win32-test: qv_skin_gallery FAILED under Wine (checks in $results/gallery.txt)" >&2
      status=1
    fi
    [ -s "$results/gallery.png" ] || { echo "win32-test: the gallery saved no picture" >&2; status=1; }
  fi
fi
# The program as installed: every end-to-end scenario (scripts/win32-e2e.sh, with its own Wine
# prefix, display and server; QV_E2E_FILTER narrows them). In the default run only.
if [ -z "${QV_WIN32_TARGETS:-}" ]; then
  echo "=== test_quorvin_wine (Wine)"
  if ! bash "$root/scripts/win32-e2e.sh"; then
    echo "win32-test: test_quorvin_wine FAILED under Wine" >&2
    status=1
  fi
fi
exit $status
