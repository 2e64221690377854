# Shared by scripts/play and scripts/test (sourced, not run): says what is
# happening, and shows the build's progress in place when stderr is a
# terminal. Without a terminal it prints one line per step, so logs stay short.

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
