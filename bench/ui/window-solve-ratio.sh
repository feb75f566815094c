#!/usr/bin/env bash
# Instructions of Solve in the window against the whole kovsolve process on
# the same long equations text (the text kov_window_solve_bench writes), both
# counted by callgrind; prints both figures and their ratio. With --check it
# fails when the window takes more than twice kovsolve's instructions.
#
#   bench/ui/window-solve-ratio.sh [--check] [BUILD_DIR]
set -euo pipefail
check=0
if [ "${1:-}" = "--check" ]; then check=1; shift; fi
build=${1:-$(cd "$(dirname "$0")/../.." && pwd)/build}
bin=$build/bin
command -v valgrind >/dev/null || { echo "valgrind is needed" >&2; exit 2; }
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
collected() { sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$1" | tail -1; }
# The window's run writes the text and solves it five times, counting the
# presses of Solve only.
runs=5
valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=/dev/null \
  "$bin/kov_window_solve_bench" --benchmark_filter=BM_WindowSolve >"$work/window.out" 2>"$work/window.err"
window=$(( $(collected "$work/window.err") / runs ))
text=${TMPDIR:-/tmp}/kov_window_solve.txt
valgrind --tool=callgrind --callgrind-out-file=/dev/null "$bin/kovsolve" "$text" >/dev/null 2>"$work/kovsolve.err"
kovsolve=$(collected "$work/kovsolve.err")
ratio=$(awk -v w="$window" -v k="$kovsolve" 'BEGIN { printf "%.2f", w / k }')
echo "kovsolve (whole process): $kovsolve instructions"
echo "Solve in the window:      $window instructions"
echo "ratio:                    $ratio"
if [ "$check" = 1 ] && awk -v r="$ratio" 'BEGIN { exit !(r > 2) }'; then
  echo "Solve in the window takes more than twice kovsolve's instructions" >&2
  exit 1
fi
