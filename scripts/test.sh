#!/usr/bin/env bash
# The whole test run: dependencies, build, every test suite, then each fuzzer for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
(cd build && ctest --output-on-failure -j"$(nproc)")
bash scripts/fuzz.sh "${QV_FUZZ_SECONDS:-15}"
