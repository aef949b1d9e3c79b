#!/usr/bin/env bash
# Fails when a source file includes a path holding "../". Each layer sees only
# its own folder and the folders below it, and a relative climb is the one
# include that path setting cannot stop.
#
#   tools/check-includes.sh [SOURCE_ROOT]
set -uo pipefail
cd "${1:-$(dirname "$0")/..}" || exit 2
folders=(platform engine document component cli server bindings fuzz bench tools)
grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*\.\./' \
  --include='*.h' --include='*.cpp' --include='*.c' "${folders[@]}"
case $? in
  0) echo 'check-includes: include the file by its path from the source root, not with "../"' >&2
     exit 1 ;;
  1) exit 0 ;;  # no such include
  *) exit 2 ;;  # grep itself failed (a folder missing, a file unreadable)
esac
