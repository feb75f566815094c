#!/usr/bin/env bash
# kovshot KOVSHOT: a document it cannot read is said on stderr, pictured
# not at all and ends with exit code 1 (not a picture of an empty document
# "Solved"); a document whose solve stands but whose $EXPORT fails ends with
# exit code 1 too, its status line naming the error; a plain one with 0.
set -u
kovshot=$1
failed=0
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export QT_QPA_PLATFORM=offscreen HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config"
head -c 300 /dev/zero | tr '\0' 'Z' > "$dir/bad.KOV"
printf "\$EXPORT 'out.xls' a\na = 2\nX[1] = 1\n" > "$dir/export.txt"
printf 'a = 2\nX[1] = 1\n' > "$dir/plain.txt"
# A run that would not end is ended after two minutes of its own processor
# time (however busy the machine), or twenty on the clock if it waits.
check() {  # name document expected-code
  local name=$1 doc=$2 want=$3
  prlimit --cpu=120:130 --core=0 -- timeout 1200 "$kovshot" "$dir/$doc" "$dir/$name" > "$dir/$name.out" 2> "$dir/$name.err"
  local code=$?
  if [ "$code" -ne "$want" ]; then
    echo "$name: exit code $code, not $want"; cat "$dir/$name.err"; failed=1
  fi
}
check bad bad.KOV 1
if ! grep -q "bad.KOV cannot be read" "$dir/bad.err"; then echo "bad: the failure is not said"; failed=1; fi
if [ -e "$dir/bad/frame.png" ]; then echo "bad: a picture was written"; failed=1; fi
check export export.txt 1
check plain plain.txt 0
if [ ! -e "$dir/plain/frame.png" ]; then echo "plain: no picture"; failed=1; fi
exit $failed
