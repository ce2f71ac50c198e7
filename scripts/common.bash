# Sourced by the scripts (demo, test, fuzz, screenshots, bench) and tests/e2e/run-e2e: the one
# jobs setting, building with progress, the private D-Bus session and the demo bundles' settings.
# Not a command of its own.

kx_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Parallel jobs of every build and test run: KX_JOBS, else one per core. KX_FUZZ_JOBS is the
# fuzz script's earlier name for it.
kx_jobs() {
  local jobs=${KX_JOBS:-${KX_FUZZ_JOBS:-}}
  if [ -z "$jobs" ]; then
    nproc
  elif [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
    echo "$jobs"
  else
    echo "KX_JOBS must be a positive number, not \"$jobs\"" >&2
    return 1
  fi
}

# Reads a build's output on stdin, keeps all of it in the log file given and shows its progress:
# on a terminal one line that moves (percentage and the step), elsewhere a short line at each
# further tenth of the build.
kx_show_progress() {
  local log=$1 line percent shown=-10 width=${COLUMNS:-}
  local tty=false
  [ -t 1 ] && tty=true
  $tty && [ -z "$width" ] && width=$(tput cols 2>/dev/null || echo 80)
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    [[ $line =~ ^\[\ *([0-9]+)%\]\ (.*)$ ]] || continue
    [[ ${BASH_REMATCH[2]} == "Built target "* ]] && continue
    percent=${BASH_REMATCH[1]}
    if $tty; then
      line="   ${percent}% ${BASH_REMATCH[2]}"
      printf '\r\033[K%s' "${line:0:$((width - 1))}"
    elif [ $((percent / 10)) -gt $((shown / 10)) ]; then
      shown=$percent
      echo "   ${percent}% built"
    fi
  done
  $tty && printf '\r\033[K'
  return 0
}

# kx_build DIR [CONFIGURE OPTIONS...] [-- BUILD OPTIONS...]: configures the tree in DIR and builds
# it with kx_jobs jobs, showing progress. The whole output goes to DIR/build.log; when a step
# fails, its errors are shown and the log named.
kx_build() {
  local dir=$1 jobs
  shift
  local configure=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do configure+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  jobs=$(kx_jobs) || return 1
  local log=$dir/build.log
  mkdir -p "$dir"
  echo "== building in ${dir#"$kx_root/"} with $jobs jobs (log: ${log#"$kx_root/"})"
  if ! cmake -S "$kx_root" -B "$dir" "${configure[@]}" >"$log" 2>&1; then
    kx_build_failed "$dir" configuring
    return 1
  fi
  cmake --build "$dir" -j "$jobs" "$@" 2>&1 | kx_show_progress "$log"
  if [ "${PIPESTATUS[0]}" -ne 0 ]; then
    kx_build_failed "$dir" building
    return 1
  fi
  echo "   built"
}

kx_build_failed() {
  local log=$1/build.log
  {
    echo "build failed ($2 ${1#"$kx_root/"}); from its log:"
    grep -E -B1 -A4 'error:|Error [0-9]|CMake Error' "$log" | head -n 30 | grep . || tail -n 25 "$log"
    echo "the whole output: $log"
  } >&2
}

# Re-runs the calling script inside a private D-Bus session. The session's daemon is quieted of
# the one line it prints when it may not raise its open-file limit (as root in a container).
kx_private_session() {
  exec dbus-run-session --dbus-daemon="$kx_root/scripts/quiet-dbus-daemon" -- "$@"
}

# Points a host bundle's Contents at the local account service whose stdout lines are in the file
# given: every server type's URL group names the service's interface and its pages, the network
# probes stay on this machine and no member data of an earlier run is left.
kx_point_bundle_at_service() {
  local member=$1/Resources/Member service_out=$2 group
  rm -rf "$member/data"
  for group in UrlTest UrlPre UrlFormal; do
    printf '[%s]\n' "$group"
    sed -n 's/^url //p' "$service_out"
  done >"$member/conf/url_config.ini"
  printf '[Reachability]\nFirstHost=localhost\nSecondHost=localhost\n[Geolocation]\nHost=127.0.0.1:9\nTimeoutMs=2000\n' \
    >"$member/conf/network.ini"
}
