#!/usr/bin/env bash
# The service against its own description: starts querymend-server on a free
# loopback port with the test dictionaries and an admin token, and runs
# openapi_test.js (swagger-parser and ajv from npm) against it. Exit 77
# (skipped) when node or the npm packages are missing, unless
# QM_REQUIRE_OPENAPI_TEST is set.
# Environment: QM_SERVER, QM_DICTIONARIES, QM_NODE, NODE_PATH.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
node="${QM_NODE:-$(command -v node || true)}"
if [ -z "$node" ] || [ ! -x "$node" ] || [ -z "${NODE_PATH:-}" ] || [ ! -d "$NODE_PATH/ajv" ] ||
   [ ! -d "$NODE_PATH/ajv-formats" ] || [ ! -d "$NODE_PATH/@apidevtools/swagger-parser" ]; then
  echo "OpenAPI test: needs node, and ajv, ajv-formats and @apidevtools/swagger-parser in NODE_PATH" >&2
  [ -n "${QM_REQUIRE_OPENAPI_TEST:-}" ] && exit 1
  exit 77
fi
. "$here/start_server.sh"
printf 'openapi-test-admin-token\n' >"$work/token"
start_server "$QM_SERVER" --dictionaries "$QM_DICTIONARIES" --threads 4 --admin-token-file "$work/token" ||
  { echo "the server did not start" >&2; cat "$work/server.log" >&2; exit 1; }
QM_BASE_URL="http://127.0.0.1:$port" QM_TOKEN="openapi-test-admin-token" timeout 100 "$node" "$here/openapi_test.js"
