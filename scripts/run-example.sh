#!/usr/bin/env bash
# Sets up, builds the headless solver and solves an example problem, printing
# the problem and its solution. A document (.KOV, .KOZ, .LIB) is shown by its
# equations text; a macro (.emf) is run and prints what its run leaves.
set -euo pipefail
# A file named by the user is taken from the folder the user stands in; the
# default example from the checkout.
example="examples/pipe_flow.txt"
if [ $# -ge 1 ]; then
  case "$1" in
    /*) example="$1" ;;
    *) example="$PWD/$1" ;;
  esac
fi
cd "$(dirname "$0")/.."
bash scripts/build.sh kovsolve kovdump
echo "== ${1:-$example}"
case "${example,,}" in
  *.kov|*.koz|*.lib) build/bin/kovdump --text "$example" ;;
  *) cat "$example" ;;
esac
echo "== solution"
case "${example,,}" in
  *.emf)
    # A macro writes beside itself (its run log, the files it saves): one of
    # the checkout's examples runs in a copy of the examples folder, so that
    # running an example never changes the checkout.
    if [ "$(cd "$(dirname "$example")" && pwd -P)" = "$(pwd -P)/examples" ]; then
      work=$(mktemp -d)
      trap 'rm -rf "$work"' EXIT
      cp -R examples/. "$work/"
      example="$work/$(basename "$example")"
    fi
    build/bin/kovsolve --macro "$example" ;;
  *) build/bin/kovsolve "$example" ;;
esac
