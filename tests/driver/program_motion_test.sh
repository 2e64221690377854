#!/usr/bin/env bash
# The whole program's output at other sizes and rates (headless): a capture
# at 1280 x 960 shows the picture of the 640 x 480 one (compared shrunk); at
# 50 frames a second the motion is interpolated (no two consecutive frames
# alike where the camera moves all the time, kuja from demo frame 700);
# with "classic" each demo frame is shown twice, unchanged.
set -u
program=$1
compare=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0

run() {  # dir, then arguments
  local dir=$1; shift
  if ! timeout 120 "$program" w --capture="$dir" "$@" >"$dir.log" 2>&1; then
    echo "FAIL: capture $* exited non-zero"; cat "$dir.log"; failures=$((failures + 1))
  fi
}

run small --frames=700-700
run big --frames=700-700 --size=1280x960
if ! "$compare" near big/frame_00700.png small/frame_00700.png 3; then
  echo "FAIL: the 1280 x 960 picture is not the 640 x 480 one"; failures=$((failures + 1))
fi

run smooth --frames=700-703 --fps=50
run classic --frames=700-703 --fps=50 classic
# Output frames of 20 ms from demo time 0: demo frame 700 is output 1400.
expected=$(printf 'frame_%05d.png ' $(seq 1400 1407))
for dir in smooth classic; do
  got=$(cd $dir && printf '%s ' frame_*.png)
  if [[ "$got" != "$expected" ]]; then
    echo "FAIL: $dir made $got, not $expected"; failures=$((failures + 1))
  fi
done
smooth=$("$compare" repeats smooth/frame_*.png | tr '\n' ' ')
if [[ "$smooth" != "differs differs differs differs differs differs differs " ]]; then
  echo "FAIL: interpolated frames repeat: $smooth"; failures=$((failures + 1))
fi
classic=$("$compare" repeats classic/frame_*.png | tr '\n' ' ')
if [[ "$classic" != "same differs same differs same differs same " ]]; then
  echo "FAIL: classic frames do not come in pairs: $classic"; failures=$((failures + 1))
fi

echo "$failures failed"
exit $((failures > 0))
