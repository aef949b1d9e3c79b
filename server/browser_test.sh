#!/usr/bin/env bash
# The demo page in a real browser: starts querymend-server on a free loopback
# port with the bundled dictionary and runs browser_test.js (puppeteer-core
# driving the system's chromium) against it. Exit 77 (skipped) when node,
# chromium or puppeteer-core is missing, unless QM_REQUIRE_BROWSER_TEST is set.
# Environment: QM_SERVER, QM_DICTIONARIES, QM_NODE, QM_CHROMIUM, NODE_PATH,
# QM_SCREENSHOT (where to write the screenshot).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
node="${QM_NODE:-$(command -v node || true)}"
chromium="${QM_CHROMIUM:-$(command -v chromium || true)}"
if [ -z "$node" ] || [ ! -x "$node" ] || [ -z "$chromium" ] || [ ! -x "$chromium" ] ||
   [ -z "${NODE_PATH:-}" ] || [ ! -d "$NODE_PATH/puppeteer-core" ]; then
  echo "browser test: needs node, chromium and puppeteer-core in NODE_PATH" >&2
  # tools/test.sh (and so CI) sets QM_REQUIRE_BROWSER_TEST: there a missing piece is a failure.
  [ -n "${QM_REQUIRE_BROWSER_TEST:-}" ] && exit 1
  exit 77
fi
. "$here/start_server.sh"
start_server "$QM_SERVER" --dictionaries "$QM_DICTIONARIES" --threads 8 ||
  { echo "the server did not start" >&2; cat "$work/server.log" >&2; exit 1; }
QM_BASE_URL="http://127.0.0.1:$port" QM_CHROMIUM="$chromium" QM_PROFILE="$work/profile" \
  timeout 150 "$node" "$here/browser_test.js"
