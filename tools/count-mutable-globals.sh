#!/usr/bin/env bash
# Counts the mutable variables of static storage duration in the engine's
# object code (namespace scope, class statics and function-local statics; the
# .data and .bss symbols), leaving out what the compiler makes itself (vtables,
# type information, guard variables). The engine should hold its state in a
# few owned objects, so this count stays small.
#
#   tools/count-mutable-globals.sh [BUILD_DIR]     (default: build)
#   tools/count-mutable-globals.sh [BUILD_DIR] -v  also lists them
set -euo pipefail
build=${1:-build}
mapfile -t libs < <(find "$build" -name 'libkov_*.a' ! -name 'libkov_ui.a' | sort)
[ ${#libs[@]} -gt 0 ] || { echo "no engine libraries under $build" >&2; exit 2; }
list=$(nm -C "${libs[@]}" 2>/dev/null | grep -E '^[0-9a-f]+ [bBdD] ' \
       | grep -vE 'vtable for|typeinfo|guard variable|\.L|^[0-9a-f]+ [bBdD] _' \
       | cut -d' ' -f3- | sort -u)
[ "${2:-}" = "-v" ] && printf '%s\n' "$list"
printf '%s\n' "$list" | grep -c . || true
