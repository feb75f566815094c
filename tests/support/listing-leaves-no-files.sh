#!/usr/bin/env bash
# Lists the tests of each program given, as the build does to register them,
# where the login sets no XDG_RUNTIME_DIR, and fails if a listing left any
# file behind in the temporary folder (Qt's runtime folder among them).
set -u
status=0
for program in "$@"; do
  dir=$(mktemp -d)
  env -u XDG_RUNTIME_DIR TMPDIR="$dir" "$program" --gtest_list_tests >/dev/null 2>&1 || {
    echo "$program: listing its tests failed"; status=1; }
  left=$(ls -A "$dir")
  if [ -n "$left" ]; then
    echo "$program: listing its tests left $left in the temporary folder"
    status=1
  fi
  rm -rf "$dir"
done
exit $status
