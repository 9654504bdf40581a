#!/usr/bin/env bash
# The program's main job as far as it exists today: build, then make a knowledge base and show it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec bash scripts/demo.sh
