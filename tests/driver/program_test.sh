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

# Recording errors are found before anything starts: exit 2, one message,
# no file (the real video back end checks the path by creating the file).
for args in "--video=clip.avi" "--video=no/such/dir/clip.mp4" "--video=/proc/clip.mkv"; do
  out=$("$program" w "$args" 2>&1); rc=$?
  if [[ $rc -ne 2 || "$out" != orvantika:* ]] || ls clip.* no /proc/clip.* >/dev/null 2>&1; then
    echo "FAIL: '$args' gave rc=$rc output='$out'"; failures=$((failures + 1))
  fi
done

echo "$((6 - failures)) passed, $failures failed"
exit $((failures > 0))
