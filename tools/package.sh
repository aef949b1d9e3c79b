#!/usr/bin/env bash
# Builds the Debian packages (build/package/packages/*.deb) and, unless told
# not to, tests them the way a site would use them: installs every package
# with dpkg on this machine, runs the installed command, the service (started
# directly, not through systemd) and the Python module, reads the man pages,
# and removes the packages again.
#
#   bash tools/package.sh [--no-install-test]
#
# The install test needs root (or sudo) and is skipped when packages of this
# project are installed already: it never replaces or removes a site's own.
set -euo pipefail
cd "$(dirname "$0")/.."
install_test=true
[ "${1:-}" == --no-install-test ] && install_test=false

bash tools/deps.sh build python man languages tests
build=build/package
launcher=(); command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
echo "package: building into $build" >&2
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DQM_WERROR=ON \
  -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCH=OFF "${launcher[@]}" >"$build.log" 2>&1 ||
  { cat "$build.log" >&2; exit 1; }
cmake --build "$build" -j "$(nproc)" >>"$build.log" 2>&1 || { tail -n 60 "$build.log" >&2; exit 1; }
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB) >>"$build.log" 2>&1 || { tail -n 60 "$build.log" >&2; exit 1; }
mapfile -t debs < <(ls "$build"/packages/*.deb)
echo "package: ${#debs[@]} packages in $build/packages" >&2
$install_test || exit 0

sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
names=(); for d in "${debs[@]}"; do names+=("$(dpkg-deb -f "$d" Package)"); done
for n in "${names[@]}"; do
  if dpkg-query -W -f='${Status}' "$n" 2>/dev/null | grep -q "install ok installed"; then
    echo "package: $n is installed on this machine already; the install test is skipped" >&2
    exit 0
  fi
done

work=$(mktemp -d)
server_pid=""
finish() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null || true; fi
  if ((${#names[@]})); then
    $sudo dpkg --purge "${names[@]}" >"$work/purge.log" 2>&1 || cat "$work/purge.log" >&2
  fi
  rm -rf "$work"
}
trap finish EXIT
echo "package: installing them with dpkg" >&2
$sudo dpkg -i "${debs[@]}" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; exit 1; }

# shellcheck source=expect.sh
. tools/expect.sh
version=$(dpkg-deb -f "$build"/packages/querymend_*.deb Version)
# As a site runs them: from elsewhere, with no pointer to a dictionary folder.
cd "$work"
unset QUERYMEND_DICTIONARIES PYTHONPATH
expect "querymend correct" "the quick brown fox" "$(/usr/bin/querymend correct 'teh qiuck borwn fox')"
expect "querymend --version" "querymend $version" "$(/usr/bin/querymend --version)"
expect "querymend-server --version" "querymend-server $version" "$(/usr/bin/querymend-server --version)"
for page in querymend querymend-server; do
  expect "man $page" "yes" "$(man -P cat "$page" 2>/dev/null | grep -q -- '--version' && echo yes || echo no)"
done
expect "python module" "the cat" \
  "$(/usr/bin/python3 -c "import querymend; print(querymend.Querymend().correct('teh cat'))")"
expect "pkg-config" "$version" "$(pkg-config --modversion querymend)"
mkdir site && cp /usr/share/querymend/Languages/french.dic site/
expect "a language package" "true" "$(/usr/bin/querymend --dictionaries site check enfants)"
expect "options file kept across upgrades" "yes" \
  "$(dpkg-query -W -f='${Conffiles}' querymend-server | grep -q /etc/default/querymend-server && echo yes || echo no)"
unit=/usr/lib/systemd/system/querymend-server.service
expect "unit starts the installed service" "yes" \
  "$(grep -q '^ExecStart=/usr/bin/querymend-server \$QUERYMEND_SERVER_OPTIONS' "$unit" && echo yes || echo no)"
for n in "${names[@]}"; do
  expect "licence of $n" "yes" "$([ -s "/usr/share/doc/$n/copyright" ] && echo yes || echo no)"
done

# The service, started directly with the options the unit gives it.
# shellcheck disable=SC1091
. /etc/default/querymend-server
read -r -a options <<<"$QUERYMEND_SERVER_OPTIONS"
# A free port in place of the configured one.
for i in "${!options[@]}"; do [ "${options[$i]}" == --port ] && options[i + 1]=0; done
: >server.log
/usr/bin/querymend-server "${options[@]}" --quiet 2>server.log &
server_pid=$!
port=""
for _ in $(seq 1 200); do
  port=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\)/.*|\1|p' server.log)
  [ -n "$port" ] && break
  sleep 0.05
done
expect "service listening" "yes" "$([ -n "$port" ] && echo yes || { cat server.log >&2; echo no; })"
if [ -n "$port" ]; then
  expect "service ready" "200" "$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$port/readyz")"
  expect "service answer" '"the quick brown fox"' \
    "$(curl -s "http://127.0.0.1:$port/v1/correct?q=teh+qiuck+borwn+fox" | sed -n 's/.*"corrected":\("[^"]*"\).*/\1/p')"
  kill -TERM "$server_pid"
  status=0; wait "$server_pid" || status=$?
  server_pid=""
  expect "service stops cleanly" "0" "$status"
fi

cd - >/dev/null
echo "package: removing them" >&2
$sudo dpkg --purge "${names[@]}" >"$work/purge.log" 2>&1 || { cat "$work/purge.log" >&2; failed=$((failed + 1)); }
expect "removed" "no" "$([ -e /usr/bin/querymend ] || [ -e /usr/bin/querymend-server ] && echo yes || echo no)"
names=()
echo "package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
