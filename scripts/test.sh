#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
cd build
# In parallel: each test keeps its temporary files in a folder of its own, and
# the few tests that time a window (kov_bench measures the engine) take the
# best of their runs and allow several times what they need.
QT_QPA_PLATFORM=offscreen ctest -j"$(nproc)" --output-on-failure
