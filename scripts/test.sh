#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
cd build
# In parallel: no test measures time (kov_bench does), and each test keeps its
# temporary files in a folder of its own.
QT_QPA_PLATFORM=offscreen ctest -j"$(nproc)" --output-on-failure
