#!/usr/bin/env bash
# Configures the 32-bit Windows build in build-win32/ (installing what the cross build needs and
# building the dependency cache first, each only when missing). Shared by the Windows test run and
# the distributable.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-win32"

bash "$root/scripts/win32-setup.sh"
deps="$(bash "$root/scripts/win32-deps.sh" | tail -n 1)"

# CMake remembers where it found each library; a different set of dependency builds needs a fresh cache.
if [ -f "$build/CMakeCache.txt" ] && ! grep -qxF "QV_WIN32_DEPS:UNINITIALIZED=$deps" "$build/CMakeCache.txt"; then
  rm -f "$build/CMakeCache.txt"
fi
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DQV_WIN32_DEPS="$deps" \
  -DQV_BUILD_BENCH=ON -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST >/dev/null
