#!/usr/bin/env bash
# Hostile-client benchmark of querymend-server: starts a release build with
# its default options on 127.0.0.1 and runs bench/server_hostile.py against
# it (a normal client's latency with 200 slow or idle sockets open, then the
# CPU time and peak memory of single costly requests). Loopback only; about
# half a minute; stops by itself.
#
#   bash bench/server_hostile.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/server/start_server.sh"
build_release_server "$root"
start_server "$root/build/release/server/querymend-server" --dictionaries "$root/Dictionaries" --quiet \
  || { echo "the server did not start" >&2; exit 1; }
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) before the run"
timeout 120 python3 "$root/bench/server_hostile.py" "$port" "$server_pid"
start=$(date +%s%N)
kill -TERM "$server_pid"
wait "$server_pid" && status=0 || status=$?
server_pid=""
echo "SIGTERM to exit: $(( ($(date +%s%N) - start) / 1000000 )) ms, exit status $status"
