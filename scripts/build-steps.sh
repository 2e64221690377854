# Shared by the scripts (sourced, not run): says what is happening, and
# shows the build's progress in place when stderr is a terminal. Without a
# terminal it prints one line per step, so logs stay short. Also the library
# builds' compile step and the stage timer of the Windows scripts.

say() { echo "$*" >&2; }

# configure_build DIR [cmake args...]: configures DIR (again, so that the
# given options apply to an existing build too).
configure_build() {
  local dir=$1; shift
  [[ -f "$dir/CMakeCache.txt" ]] || say "Configuring $dir ..."
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
}

# run_build DIR JOBS [cmake --build args...]: builds; on a terminal the
# latest "[ NN%] ..." line is redrawn in place. The full output goes to
# DIR/build.log; on failure its errors are shown. Returns the build's status.
run_build() {
  local dir=$1 jobs=$2; shift 2
  local log="$dir/build.log" status=0
  if [[ -t 2 ]]; then
    { local s=0; cmake --build "$dir" -j"$jobs" "$@" 2>&1 || s=$?; echo $s >"$dir/build.status"; } | tee "$log" |
      while IFS= read -r line; do
        case "$line" in
          \[*%\]*) printf '\r\033[K  %s' "${line:0:$(( ${COLUMNS:-100} - 4 ))}" >&2 ;;
        esac
      done
    status=$(cat "$dir/build.status")
    printf '\r\033[K' >&2
  else
    cmake --build "$dir" -j"$jobs" "$@" >"$log" 2>&1 || status=$?
  fi
  # Warnings and errors are worth seeing either way.
  grep -E 'error:|warning:|Error [0-9]' "$log" >&2 || true
  return $status
}

# compile_archive OUT.a FLAGS... -- FILES...: compiles the C files (paths
# from the current folder) with the command in the array COMPILER plus
# FLAGS, JOBS at a time (2 unless set) at low priority, and archives the
# objects with ARCHIVER. Stops at the first file that does not compile and
# returns non-zero, leaving no archive behind.
compile_archive() {
  local out=$1; shift
  local flags=()
  while [[ "$1" != -- ]]; do flags+=("$1"); shift; done
  shift
  local objdir=$out.objs
  rm -rf "$objdir" && mkdir -p "$objdir"
  rm -f "$out"
  printf '%s\n' "$@" | nice -n 10 xargs -P"${JOBS:-2}" -I{} sh -c '
    f=$1; shift; o=$(echo "$f" | tr / _).o
    "$@" -c "$f" -o "'"$objdir"'/$o" || exit 255' _ {} "${COMPILER[@]}" "${flags[@]}" || return 1
  "$ARCHIVER" rcs "$out" "$objdir"/*.o || return 1
  rm -rf "$objdir"
}

# stage_done NAME: says how long the stage since the last call took (the
# first from when this file was sourced) and the machine's load.
stage=$SECONDS
stage_done() { say "  [$1: $((SECONDS - stage)) s, load $(cut -d' ' -f1-3 /proc/loadavg)]"; stage=$SECONDS; }
