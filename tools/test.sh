#!/usr/bin/env bash
# Builds with warnings as errors and runs every test under AddressSanitizer +
# UndefinedBehaviorSanitizer, then the concurrency and hostile-client tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
# The sources of the bundled dictionary, so its byte-for-byte rebuild is tested
# too; without a registry the test reports itself skipped.
bash tools/make-english-dictionary.sh --fetch-only || echo "warning: dictionary sources not fetched" >&2
jobs=$(nproc)
launcher=(); command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

# The page's browser test drives Debian's chromium with puppeteer-core from
# npm, installed into the build folder; no browser is ever downloaded.
npm_dir="$PWD/build/npm"
mkdir -p "$npm_dir"
if [ ! -d "$npm_dir/node_modules/puppeteer-core" ]; then
  PUPPETEER_SKIP_DOWNLOAD=1 npm install --prefix "$npm_dir" --no-audit --no-fund --no-save puppeteer-core@24.10.0
fi

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Asan -DQM_WERROR=ON -DQM_BUILD_BENCH=ON \
  -DQM_NODE_MODULES="$npm_dir/node_modules" "${launcher[@]}"
cmake --build build/asan -j "$jobs"
QM_REQUIRE_BROWSER_TEST=1 ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs"

cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Tsan -DQM_WERROR=ON -DQM_BUILD_BENCH=OFF "${launcher[@]}"
cmake --build build/tsan -j "$jobs"
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build/tsan --output-on-failure -L 'concurrency|hostile' -j "$jobs"

# Every fuzzing harness for about a minute (clang, ASan+UBSan).
bash tools/fuzz.sh 60
