#!/usr/bin/env bash
# Load benchmark of querymend-server: starts a release build of the server on
# 127.0.0.1 with the bundled dictionary and drives it with wrk from the same
# machine, for a bounded time, with bench/server_queries.txt (most queries
# spelt right, about one in five with a typo). Loopback only; stops by itself.
#
#   bash bench/server_load.sh [--duration SECONDS] [--connections N] [--endpoint correct|alternatives|safe|healthz]
#
# --endpoint healthz measures the HTTP layer alone, for comparison.
#
# Prints requests per second and latency percentiles (wrk's own report too).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
duration=20
connections=32
endpoint=correct
wrk_threads=2
server_threads=""
while [ $# -gt 0 ]; do
  case "$1" in
    --duration) duration="$2"; shift 2 ;;
    --connections) connections="$2"; shift 2 ;;
    --endpoint) endpoint="$2"; shift 2 ;;
    --wrk-threads) wrk_threads="$2"; shift 2 ;;
    --server-threads) server_threads="$2"; shift 2 ;;
    *) echo "usage: $0 [--duration S] [--connections N] [--endpoint E] [--wrk-threads N] [--server-threads N]" >&2; exit 2 ;;
  esac
done
case "$duration" in ''|*[!0-9]*) echo "--duration takes whole seconds" >&2; exit 2 ;; esac
[ "$duration" -ge 1 ] && [ "$duration" -le 600 ] || { echo "--duration: 1 to 600 seconds" >&2; exit 2; }
# A worker per connection and a few more: the figures in the README were
# taken so, and more workers than cores win a larger share of a busy machine.
server_threads="${server_threads:-$((connections + 8))}"

. "$root/server/start_server.sh"
build_release_server "$root" load
start_server "$root/build/release/server/querymend-server" --dictionaries "$root/Dictionaries" \
  --threads "$server_threads" --quiet || { echo "the server did not start" >&2; exit 1; }

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) before the run"
echo "wrk: $wrk_threads threads, $connections keep-alive connections, ${duration}s; server: $server_threads workers"
QM_ENDPOINT="$endpoint" QM_QUERIES="$root/bench/server_queries.txt" \
  timeout $((duration + 30)) wrk -t "$wrk_threads" -c "$connections" -d "${duration}s" --timeout 5s --latency \
  -s "$root/bench/server_load.lua" "http://127.0.0.1:$port/"
