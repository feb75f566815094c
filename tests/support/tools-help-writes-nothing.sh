#!/usr/bin/env bash
# Each tool asked for --help (or -h) prints its usage on stdout, ends with
# exit code 0 and leaves nothing in the folder it runs in.
set -u
failed=0
for tool in "$@"; do
  for word in --help -h; do
    dir=$(mktemp -d)
    out=$(cd "$dir" && QT_QPA_PLATFORM=offscreen HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" \
          "$tool" "$word" 2>/dev/null)
    code=$?
    left=$(cd "$dir" && find . -mindepth 1 -not -path './home*' | head -5)
    name=$(basename "$tool")
    if [ "$code" -ne 0 ]; then echo "$name $word: exit code $code"; failed=1; fi
    case "$out" in usage:*) ;; *) echo "$name $word: no usage on stdout: $out"; failed=1 ;; esac
    if [ -n "$left" ]; then echo "$name $word left: $left"; failed=1; fi
    rm -rf "$dir"
  done
done
exit $failed
