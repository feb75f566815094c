#!/usr/bin/env bash
# Instructions of Solve in the window against the whole kovsolve process on
# the same equations texts (the texts kov_window_solve_bench writes: a long
# plain text, and a long integral whose progress window is up), both counted
# by callgrind; prints both figures and their ratio for each text. With
# --check it fails when the window takes more than twice kovsolve's
# instructions for either.
#
# The window runs on a real X display: the one in DISPLAY, else a virtual
# one (Xvfb) that the script starts and ends; without either it falls back
# to the offscreen platform and says so (painting and the window system's
# round trips then cost next to nothing, so the figure is too kind).
#
#   bench/ui/window-solve-ratio.sh [--check] [BUILD_DIR]
set -euo pipefail
check=0
if [ "${1:-}" = "--check" ]; then check=1; shift; fi
build=${1:-$(cd "$(dirname "$0")/../.." && pwd)/build}
bin=$build/bin
command -v valgrind >/dev/null || { echo "valgrind is needed" >&2; exit 2; }
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  for n in $(seq 91 120); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 >/dev/null 2>&1 &
    xvfb_pid=$!
    sleep 1
    if kill -0 "$xvfb_pid" 2>/dev/null; then export DISPLAY=":$n"; break; fi
    xvfb_pid=
  done
fi
if [ -n "${DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=xcb
  echo "window on the X display $DISPLAY"
else
  export QT_QPA_PLATFORM=offscreen
  echo "no X display (install xvfb): window offscreen, its figure too kind" >&2
fi
collected() { sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$1" | tail -1; }
# Each window run writes its text and solves it five times, counting the
# presses of Solve only.
runs=5
failed=0
for pair in "BM_WindowSolve/:kov_window_solve.txt" "BM_WindowSolveIntegral:kov_window_solve_integral.txt"; do
  filter=${pair%%:*}
  text=${TMPDIR:-/tmp}/${pair#*:}
  valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=/dev/null \
    "$bin/kov_window_solve_bench" --benchmark_filter="$filter" >"$work/window.out" 2>"$work/window.err"
  window=$(( $(collected "$work/window.err") / runs ))
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$bin/kovsolve" "$text" >/dev/null 2>"$work/kovsolve.err"
  kovsolve=$(collected "$work/kovsolve.err")
  ratio=$(awk -v w="$window" -v k="$kovsolve" 'BEGIN { printf "%.2f", w / k }')
  echo "${text##*/}"
  echo "  kovsolve (whole process): $kovsolve instructions"
  echo "  Solve in the window:      $window instructions"
  echo "  ratio:                    $ratio"
  if awk -v r="$ratio" 'BEGIN { exit !(r > 2) }'; then failed=1; fi
done
if [ "$check" = 1 ] && [ "$failed" = 1 ]; then
  echo "Solve in the window takes more than twice kovsolve's instructions" >&2
  exit 1
fi
