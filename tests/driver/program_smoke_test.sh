#!/usr/bin/env bash
# The whole program with its archive appended: a short capture run headless
# (offscreen EGL), and the same through a real X server (Xvfb) when
# xvfb-run is present. Each must exit 0 and leave the requested frames; the
# headless run must also print nothing on stderr but its progress.
set -u
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0 passes=0

check_run() {  # label, quiet (1: stderr must stay empty), then the command
  local label=$1 quiet=$2; shift 2
  rm -rf shots && mkdir shots
  if ! timeout 120 "$@" w --capture=shots --frames=0-2 >run.log 2>run.err; then
    echo "FAIL: $label exited non-zero"; cat run.log run.err; failures=$((failures + 1)); return
  fi
  # The progress and summary lines ("capture: ...") are the only output.
  if [[ $quiet == 1 ]] && grep -qv '^capture: ' run.err; then
    echo "FAIL: $label printed on stderr:"; cat run.err; failures=$((failures + 1)); return
  fi
  for f in 0 1 2; do
    if [[ ! -s $(printf 'shots/frame_%05d.png' $f) ]]; then
      echo "FAIL: $label left no frame $f"; failures=$((failures + 1)); return
    fi
  done
  passes=$((passes + 1))
}

SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy check_run offscreen 1 "$program"
if command -v xvfb-run >/dev/null; then
  # check_run is a shell function, so the variable is unset here, not by env.
  unset SDL_VIDEODRIVER
  SDL_AUDIODRIVER=dummy check_run x11 0 xvfb-run -a "$program"
fi

echo "$passes passed, $failures failed"
exit $((failures > 0))
