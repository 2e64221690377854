#!/usr/bin/env bash
# The whole program with its archive appended: a short capture run headless
# (offscreen EGL), and the same through a real X server (Xvfb) when
# xvfb-run is present. Each must exit 0 and leave the requested frames.
set -u
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0 passes=0

check_run() {  # label, then the command
  local label=$1; shift
  rm -rf shots && mkdir shots
  if ! timeout 120 "$@" w --capture=shots --frames=0-2 >run.log 2>&1; then
    echo "FAIL: $label exited non-zero"; cat run.log; failures=$((failures + 1)); return
  fi
  for f in 0 1 2; do
    if [[ ! -s $(printf 'shots/frame_%05d.png' $f) ]]; then
      echo "FAIL: $label left no frame $f"; failures=$((failures + 1)); return
    fi
  done
  passes=$((passes + 1))
}

SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy check_run offscreen "$program"
if command -v xvfb-run >/dev/null; then
  env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy check_run x11 xvfb-run -a "$program"
fi

echo "$passes passed, $failures failed"
exit $((failures > 0))
