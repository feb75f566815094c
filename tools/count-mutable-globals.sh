#!/usr/bin/env bash
# Counts the variables of static storage duration that a run can change, in
# the object code of every library (engine and windows): the objects of the
# sections a program writes to (.data, .bss and their kin; not .data.rel.ro,
# where constant tables with addresses lie), leaving out what the compiler
# makes beside an object (guard variables, the personality routine's links).
# A local object counts once per source file, a global once. The test
# tests/inventory checks each of them against the list of the program's
# state and the reviewed exceptions.
#
#   tools/count-mutable-globals.sh [BUILD_DIR]     (default: build) count per library
#   tools/count-mutable-globals.sh [BUILD_DIR] -v  also lists them
set -euo pipefail
build=${1:-build}
mapfile -t libs < <(find "$build" -name 'libkov_*.a' | sort)
[ ${#libs[@]} -gt 0 ] || { echo "no libraries under $build" >&2; exit 2; }
list=$(for lib in "${libs[@]}"; do
  objdump -t -C -w "$lib" 2>/dev/null | awk -v lib="$(basename "$lib")" '
    /file format/ { member = $1; sub(/\.o:$/, "", member); next }
    substr($0, 24, 1) == "O" {
      split(substr($0, 26), rest, "\t"); section = rest[1]
      name = rest[2]; sub(/^[0-9a-f]+ +/, "", name); sub(/^\.hidden /, "", name)
      if (section !~ /^\.(data|bss|tdata|tbss)/ || section ~ /^\.data\.rel\.ro/) next
      if (name ~ /^(guard variable for |DW\.ref\.)/) next
      print lib "\t" (substr($0, 18, 1) == "l" ? member ": " : "") name
    }'
done | sort -u -t$'\t' -k2,2)
[ "${2:-}" = "-v" ] && printf '%s\n' "$list" | cut -f2
printf '%s\n' "$list" | cut -f1 | sort | uniq -c
printf '%s\n' "$list" | grep -c . || true
