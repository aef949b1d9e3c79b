# Sourced by the scripts that run querymend-server for a while (the browser
# test, the load benchmarks). Makes a scratch folder $work and a trap that
# stops the server and removes the folder on exit.
#
# start_server PROGRAM ARGS... starts the server on a free port of 127.0.0.1,
# its standard error in $work/server.log, and sets server_pid and port.
# Returns 1 when no port is announced within ten seconds; exits 1, showing
# the log, when the server ends before announcing one.
work="$(mktemp -d)"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# build_release_server ROOT [GROUP...] installs the build's packages (and
# those of the dependency groups named) and builds
# ROOT/build/release/server/querymend-server (configuring that folder first if
# needed), its output on standard error.
build_release_server() {
  local root="$1"; shift
  bash "$root/tools/deps.sh" build "$@" >&2
  local launcher=(); command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  if [ ! -f "$root/build/release/build.ninja" ]; then
    cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCH=OFF "${launcher[@]}" >&2
  fi
  cmake --build "$root/build/release" --target querymend-server -j "$(nproc)" >&2
}

start_server() {
  # Made before the server starts: the shell opens the redirect in the
  # background job, which may come after the first read below.
  : >"$work/server.log"
  "$@" --listen 127.0.0.1 --port 0 2>"$work/server.log" &
  server_pid=$!
  port=""
  for _ in $(seq 1 200); do
    port="$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$work/server.log")"
    [ -n "$port" ] && return 0
    kill -0 "$server_pid" 2>/dev/null || { cat "$work/server.log" >&2; exit 1; }
    sleep 0.05
  done
  return 1
}
