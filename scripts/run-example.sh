#!/usr/bin/env bash
# Sets up, builds the headless solver and solves an example problem, printing
# the problem and its solution. A document (.KOV, .KOZ, .LIB) is shown by its
# equations text.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh kovsolve kovdump
example="${1:-examples/pipe_flow.txt}"
echo "== $example"
case "${example,,}" in
  *.kov|*.koz|*.lib) build/bin/kovdump --text "$example" ;;
  *) cat "$example" ;;
esac
echo "== solution"
build/bin/kovsolve "$example"
