#!/usr/bin/env bash
# Builds the 32-bit Windows programs in build-win32/ and runs the test programs under Wine, each run
# in a private 32-bit Wine prefix with the Chinese ANSI code page (936). Exits non-zero on any failure.
#   QV_WIN32_TARGETS  targets to build and run (default below)
#   QV_JOBS           parallel build jobs (default 2)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-win32"
jobs="${QV_JOBS:-2}"
targets=(${QV_WIN32_TARGETS:-qv_version_probe test_text test_store})

bash "$root/scripts/win32-setup.sh"
deps="$(bash "$root/scripts/win32-deps.sh" | tail -n 1)"

cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DQV_WIN32_DEPS="$deps" \
  -DQV_BUILD_BENCH=OFF -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST >/dev/null
cmake --build "$build" --target "${targets[@]}" -j"$jobs"

# Every program carries its resources and is a 32-bit Windows executable; GUI programs use the GUI
# subsystem.
programs=()
status=0
for target in "${targets[@]}"; do
  exe="$(find "$build" -name "$target.exe" -not -path '*/CMakeFiles/*' | head -n 1)"
  [ -n "$exe" ] || { echo "win32-test: $target.exe was not built" >&2; exit 1; }
  kind="$(file -b "$exe")"
  case "$target" in
    test_*) want="PE32 executable (console) Intel 80386" ;;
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
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
wineboot -i >/dev/null 2>&1
wineserver -w

results="$build/test-results"
mkdir -p "$results"
for exe in "${programs[@]}"; do
  name="$(basename "$exe" .exe)"
  echo "=== $name (Wine)"
  args=()
  [[ "$name" == test_* ]] && args=(--gtest_output="xml:$(winepath -w "$results/$name.xml" 2>/dev/null)")
  if ! (cd "$(dirname "$exe")" && timeout 900 wine "$exe" "${args[@]}"); then
    echo "win32-test: $name FAILED under Wine" >&2
    status=1
  fi
done
exit $status
