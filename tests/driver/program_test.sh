#!/usr/bin/env bash
# Runs the raw program (no archive appended) in an empty directory.
set -u
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0

out=$("$program" 16 2>&1); rc=$?
if [[ $rc -ne 1 || -n "$out" ]]; then
  echo "FAIL: '16' gave rc=$rc output='$out'"; failures=$((failures + 1))
fi

out=$("$program" w 2>&1); rc=$?
if [[ $rc -ne 1 || "$out" != *"Demo Problem Report: Unable to mount data storage!"* ]]; then
  echo "FAIL: no archive gave rc=$rc output='$out'"; failures=$((failures + 1))
fi

out=$("$program" --help 2>&1); rc=$?
if [[ $rc -ne 0 || "$out" != usage:* ]]; then
  echo "FAIL: --help gave rc=$rc"; failures=$((failures + 1))
fi

echo "$((3 - failures)) passed, $failures failed"
exit $((failures > 0))
