#!/usr/bin/env bash
# Runs two kovsolve programs on the same inputs and reports every input on
# which their standard output, standard error or exit status differ, or, for
# a macro, any file the run wrote. Used to show that a change leaves what
# kovsolve prints byte-identical, or to list each difference it makes.
#
#   tools/compare-kovsolve.sh OLD_KOVSOLVE NEW_KOVSOLVE FILE_OR_FOLDER...
#
# An equations text (.txt; *_check.txt with --check) and a document (.KOV)
# are solved; a macro (.emf) is run with --macro in a copy of its folder, so
# that what it writes is compared and the source tree is left alone.
# Both programs read the data folder of this source tree (KOV_DATA_DIR).
set -uo pipefail
if [ $# -lt 3 ]; then
  echo "usage: $0 OLD_KOVSOLVE NEW_KOVSOLVE FILE_OR_FOLDER..." >&2
  exit 2
fi
old=$(realpath "$1") new=$(realpath "$2"); shift 2
export KOV_DATA_DIR=${KOV_DATA_DIR:-$(cd "$(dirname "$0")/.." && pwd)/data}
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
files=()
for a in "$@"; do
  if [ -d "$a" ]; then
    while IFS= read -r f; do files+=("$f"); done < <(find "$a" -type f \( -name '*.txt' -o -iname '*.kov' -o -iname '*.emf' \) | sort)
  else files+=("$a"); fi
done
# What changes from run to run without being a result: the compile time of
# a Check, and the date and times of a macro's run log.
volatile='s/Compilation time: [0-9.]* sec/Compilation time: N sec/; s/[0-9][0-9]*\(\.[0-9]*\)\{0,1\} sec/N sec/g; s/[0-9]\{1,2\}:[0-9]\{2\}:[0-9]\{2\}/HH:MM:SS/g; s/[0-9]\{1,4\}[-/][0-9]\{1,2\}[-/][0-9]\{1,4\}/DATE/g'
# A run that would not end is ended by its own processor time, so that a
# busy machine slows both programs without making either fail; one that
# waits without working is ended on the clock, ten times later.
run() {  # program file tag
  local program=$1 file=$2 tag=$3
  case "$file" in
    *.emf | *.EMF)
      # A fresh copy of the macro's folder for each program.
      rm -rf "$work/tree"; mkdir -p "$work/tree"
      cp -a "$(dirname "$file")/." "$work/tree/"
      (cd "$work/tree" && prlimit --cpu=120:130 --core=0 -- timeout 1200 "$program" --macro "$(basename "$file")" \
        >"$work/$tag.out" 2>"$work/$tag.err"; echo $? >"$work/$tag.rc")
      # Every file the run wrote or changed, with its contents.
      (cd "$work/tree" && find . -type f -newer "$work/stamp" | sort | while IFS= read -r w; do
        echo "== $w"; if grep -Iq . "$w"; then sed "$volatile" "$w"; else md5sum <"$w"; fi
      done) >"$work/$tag.files"
      ;;
    *)
      local flag=()
      case "$file" in *_check.txt) flag=(--check) ;; esac
      prlimit --cpu=60:70 --core=0 -- timeout 600 "$program" "${flag[@]}" "$file" >"$work/$tag.out" 2>"$work/$tag.err"
      echo $? >"$work/$tag.rc"
      : >"$work/$tag.files"
      ;;
  esac
  sed -i "$volatile" "$work/$tag.out" "$work/$tag.err"
}
differ=0
for f in "${files[@]}"; do
  touch "$work/stamp"; sleep 0.01
  run "$old" "$f" old; run "$new" "$f" new
  for k in out err rc files; do
    if ! cmp -s "$work/old.$k" "$work/new.$k"; then
      echo "DIFFERS ($k): $f"
      [ -n "${COMPARE_SHOW:-}" ] && diff "$work/old.$k" "$work/new.$k" | head -20
      differ=$((differ + 1)); break
    fi
  done
done
echo "${#files[@]} inputs compared, $differ differ"
[ "$differ" -eq 0 ]
