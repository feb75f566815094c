#!/usr/bin/env bash
# Runs two kovsolve programs on the same equations texts and reports every
# text on which their standard output, standard error or exit status differ.
# Used to show that a change of structure leaves the results byte-identical.
#
#   tools/compare-kovsolve.sh OLD_KOVSOLVE NEW_KOVSOLVE FILE_OR_FOLDER...
#
# Both programs read the data folder of this source tree (KOV_DATA_DIR).
set -uo pipefail
if [ $# -lt 3 ]; then
  echo "usage: $0 OLD_KOVSOLVE NEW_KOVSOLVE FILE_OR_FOLDER..." >&2
  exit 2
fi
old=$1 new=$2; shift 2
export KOV_DATA_DIR=${KOV_DATA_DIR:-$(cd "$(dirname "$0")/.." && pwd)/data}
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
files=()
for a in "$@"; do
  if [ -d "$a" ]; then while IFS= read -r f; do files+=("$f"); done < <(find "$a" -type f -name '*.txt' | sort)
  else files+=("$a"); fi
done
run() {  # program file tag
  local flag=()
  case "$2" in *_check.txt) flag=(--check) ;; esac
  timeout 60 "$1" "${flag[@]}" "$2" >"$work/$3.out" 2>"$work/$3.err"
  echo $? >"$work/$3.rc"
  # The compile time of a Check is a measurement, not a result.
  sed -i 's/Compilation time: [0-9.]* sec/Compilation time: N sec/' "$work/$3.out"
}
differ=0
for f in "${files[@]}"; do
  run "$old" "$f" old; run "$new" "$f" new
  for k in out err rc; do
    if ! cmp -s "$work/old.$k" "$work/new.$k"; then
      echo "DIFFERS ($k): $f"; differ=$((differ + 1)); break
    fi
  done
done
echo "${#files[@]} texts compared, $differ differ"
[ "$differ" -eq 0 ]
