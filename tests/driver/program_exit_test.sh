#!/usr/bin/env bash
# How the whole program ends when a recording or bench cannot start, is cut
# short by a signal, or is given options it must refuse; and that a path
# with spaces reaches the recorder whole. One row per case: the exit code,
# a piece of stderr, and no half-written file left behind.
set -u
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
failures=0 passes=0

expect() {  # label, code, stderr piece, then the command
  local label=$1 code=$2 piece=$3; shift 3
  rm -rf ./*
  timeout 300 "$@" >run.out 2>run.err
  local rc=$?
  if [[ $rc -ne $code || "$(cat run.err)" != *"$piece"* ]] || ls ./*.part ./*/*.part clip.* >/dev/null 2>&1; then
    echo "FAIL: $label: rc=$rc (want $code)"; ls -R; cat run.err | tail -5; failures=$((failures + 1))
  else
    passes=$((passes + 1))
  fi
}

# Runs the command in the background, sends the signal once the first frame
# is on disk (or after a few seconds for a bench), and checks the ending.
interrupt() {  # label, signal, code, stderr piece, then the command
  local label=$1 sig=$2 code=$3 piece=$4; shift 4
  rm -rf ./*
  "$@" >run.out 2>run.err &
  local pid=$! waited=0
  while ((waited < 600)) && [[ ! -e shots/frame_00000.png ]]; do
    [[ $* == *--bench* ]] && ((waited >= 30)) && break
    sleep 0.1; waited=$((waited + 1))
  done
  kill -"$sig" "$pid"
  wait "$pid"
  local rc=$?
  if [[ $rc -ne $code || "$(cat run.err)" != *"$piece"* ]] || ls ./*.part shots/*.part clip.* shots/soundtrack.wav >/dev/null 2>&1; then
    echo "FAIL: $label: rc=$rc (want $code)"; ls -R; tail -5 run.err; failures=$((failures + 1))
  else
    passes=$((passes + 1))
  fi
}

# Graphics that cannot start: a recording or bench says so and ends with 2.
expect "video without graphics" 2 "orvantika:" env SDL_VIDEODRIVER=x11 DISPLAY= "$program" w --video=clip.mp4 --frames=0-9
expect "bench without graphics" 2 "orvantika:" env SDL_VIDEODRIVER=x11 DISPLAY= "$program" w --bench --frames=0-9
# Options that cannot be honoured are refused before anything starts.
expect "bench past the end" 2 "0-4909" "$program" w --bench --frames=5000-6000
expect "frames alone" 2 "--frames chooses" "$program" w --frames=0-9
expect "odd msaa" 2 "--msaa" "$program" w --bench --msaa=3
expect "odd size" 2 "--size" "$program" w --bench --size=164x123
# A recorded run needs no sound device, whatever driver the environment names.
expect "absent audio driver" 0 "capture:" env SDL_AUDIODRIVER=nosuchdriver "$program" w --capture=shots --frames=0-0
# A folder name with a space is one folder.
expect "space in path" 0 "capture:" "$program" w "--capture=my shots" --frames=3-3
if [[ ! -f "my shots/frame_00003.png" ]]; then
  echo "FAIL: space in path: no 'my shots/frame_00003.png'"; failures=$((failures + 1))
fi

# Signals: a recording stopped early keeps no video or soundtrack; a bench
# stopped early prints no figures; both end with 2. SIGINT is sent with its
# default disposition restored (a background job starts with it ignored).
interrupt "recording, SIGHUP" HUP 2 "recording stopped before its end" \
  "$program" w --capture=shots --video=clip.mp4 --frames=0-4909
interrupt "recording, SIGTERM" TERM 2 "recording stopped before its end" \
  "$program" w --capture=shots --video=clip.mp4 --frames=0-4909
interrupt "bench, SIGINT" INT 2 "bench stopped before its end" \
  env --default-signal=INT "$program" w --bench
interrupt "bench, SIGHUP" HUP 2 "bench stopped before its end" "$program" w --bench

echo "$passes passed, $failures failed"
exit $((failures > 0))
