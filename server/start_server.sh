# Sourced by the scripts that run querymend-server for a while (the browser
# test, the load benchmark). Makes a scratch folder $work and a trap that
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
