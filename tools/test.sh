#!/usr/bin/env bash
# Builds with warnings as errors and runs every test under AddressSanitizer +
# UndefinedBehaviorSanitizer, then the concurrency and hostile-client tests
# under ThreadSanitizer,
# then builds and tests the Debian packages, then fuzzes. One line per stage;
# a failing build shows its log, and ctest lists the failed tests.
set -euo pipefail
cd "$(dirname "$0")/.."
stage() { echo "== $*" >&2; }
# Builds quietly into BUILD_DIR, showing the end of the log when it fails.
build() {
  cmake --build "$1" -j "$jobs" >"$1.log" 2>&1 || { tail -n 80 "$1.log" >&2; exit 1; }
}
# Runs ctest with its output in LOG: the summary when all pass, the whole
# output (each failed test's own output in it) when one fails.
run_tests() {
  local log=$1; shift
  if ctest "$@" --output-on-failure >"$log" 2>&1; then
    grep -E "^[0-9]+% tests passed|\*\*\*Skipped|\*\*\*Not Run" "$log" >&2 || true
  else
    cat "$log" >&2
    exit 1
  fi
}
stage "installing what the tests need"
bash tools/deps.sh build tests bench browser node fuzz
# The sources of the bundled dictionary, so its byte-for-byte rebuild is tested
# too; without a registry the test reports itself skipped.
bash tools/make-english-dictionary.sh --fetch-only >/dev/null 2>&1 || echo "warning: dictionary sources not fetched" >&2
jobs=$(nproc)
launcher=(); command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

# The page's browser test drives Debian's chromium with puppeteer-core from
# npm, installed into the build folder; no browser is ever downloaded. The
# Node.js addon is built with node-addon-api from there too, and the service's
# answers are checked against its OpenAPI description with ajv and
# swagger-parser.
npm_dir="$PWD/build/npm"
mkdir -p "$npm_dir"
npm_packages=(puppeteer-core@24.10.0 node-addon-api@8.9.2 ajv@8.20.0 ajv-formats@3.0.1
              @apidevtools/swagger-parser@10.1.1)
for p in "${npm_packages[@]}"; do
  if [ ! -d "$npm_dir/node_modules/${p%@*}" ]; then
    PUPPETEER_SKIP_DOWNLOAD=1 npm install --prefix "$npm_dir" --no-audit --no-fund --no-save --silent \
      "${npm_packages[@]}"
    break
  fi
done

stage "AddressSanitizer and UndefinedBehaviorSanitizer: building build/asan"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Asan -DQM_WERROR=ON -DQM_BUILD_BENCH=ON \
  -DQM_NODE_MODULES="$npm_dir/node_modules" "${launcher[@]}" >/dev/null
build build/asan
stage "AddressSanitizer and UndefinedBehaviorSanitizer: every test"
QM_REQUIRE_BROWSER_TEST=1 QM_REQUIRE_OPENAPI_TEST=1 QM_REQUIRE_REPLICA_TEST=1 QM_REQUIRE_NODE_TEST=1 ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_tests build/asan-tests.log --test-dir build/asan -j "$jobs"

stage "ThreadSanitizer: building build/tsan"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Tsan -DQM_WERROR=ON -DQM_BUILD_BENCH=OFF "${launcher[@]}" \
  >/dev/null
build build/tsan
stage "ThreadSanitizer: the concurrency and hostile-client tests"
TSAN_OPTIONS=halt_on_error=1 run_tests build/tsan-tests.log --test-dir build/tsan -L 'concurrency|hostile' -j "$jobs"

stage "Debian packages: built, installed, used and removed"
bash tools/package.sh

# Every fuzzing harness for about a minute (clang, ASan+UBSan).
stage "fuzzing"
bash tools/fuzz.sh 60
