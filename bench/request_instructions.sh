#!/usr/bin/env bash
# Instructions per request of a build, counted by valgrind (apt-get install
# valgrind): the count with N requests minus the count with none, over N.
# Compare two builds by running it with each build folder.
#
#   bench/request_instructions.sh [BUILD_DIR] [QUERY...]
#   bench/request_instructions.sh build/rel "teh black cat" "teh qiuck borwn fox jumsp ovr the lazzy dgo"
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/rel}
shift || true
[ $# -gt 0 ] || set -- "teh black cat"
exe=$build/bench/request_instructions
[ -x "$exe" ] || { echo "request_instructions.sh: build the target request_instructions in $build first" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "request_instructions.sh: needs valgrind" >&2; exit 2; }
requests=20
count() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$exe" "$root/Dictionaries/" "$1" "$2" 2>&1 |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
for query in "$@"; do
  none=$(count 0 "$query")
  some=$(count "$requests" "$query")
  echo "$(( (some - none) / requests )) instructions per request: $query"
done
