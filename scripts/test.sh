#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
cd build
# What Qt and TeX keep for a user while the tests run (settings, the runtime
# folder, caches) goes into a home of the test run's own, removed at its end,
# never into the user's home or /tmp/runtime-$USER.
home=$(mktemp -d "${TMPDIR:-/tmp}/kov-test-home.XXXXXX")
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/runtime"
# In parallel: each test keeps its temporary files in a folder of its own, and
# the few tests that time a window (kov_bench measures the engine) take the
# best of their runs and allow several times what they need.
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache XDG_DATA_HOME=$home/.local/share \
  XDG_RUNTIME_DIR=$home/runtime QT_QPA_PLATFORM=offscreen ctest -j"$(nproc)" --output-on-failure
