#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for SECONDS (default 60).
#
#   bash tools/fuzz.sh [SECONDS] [HARNESS...]
#
# Each harness starts from its committed seeds (fuzz/corpus/NAME) and
# regressions (fuzz/regressions/NAME); what it learns goes to
# build/fuzz/corpus/NAME, which later runs reuse, so the repository is never
# written. A finding (crash, hang, leak, broken invariant, memory past the
# limit) is saved under build/fuzz/findings/NAME/ and makes the script exit 1
# after every harness has run. Copy a finding into fuzz/regressions/NAME/ once
# it is fixed: ctest replays that folder in every build.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
# Every harness: fuzz/NAME_fuzzer.cpp.
all=(); for f in fuzz/*_fuzzer.cpp; do f=${f##*/}; all+=("${f%_fuzzer.cpp}"); done
harnesses=("$@")
((${#harnesses[@]})) || harnesses=("${all[@]}")

bash tools/deps.sh build fuzz
launcher=(); command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQM_FUZZ=ON -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
targets=(); for h in "${harnesses[@]}"; do targets+=("${h}_fuzzer"); done
cmake --build build/fuzz -j "$(nproc)" --target "${targets[@]}"

# Per harness: the longest input, in bytes. Queries stay near what a search
# box sends (the cost of a longer one is the query limits' business, not
# the fuzzer's); files and arrays get room to be damaged in many places.
max_len() {
  case "$1" in
    query_calls) echo 256 ;;
    dictionary_file) echo 4096 ;;
    custom_words) echo 1024 ;;
    *) echo 2048 ;;
  esac
}

failed=()
for h in "${harnesses[@]}"; do
  corpus=build/fuzz/corpus/$h findings=build/fuzz/findings/$h
  mkdir -p "$corpus" "$findings"
  echo "== $h: ${seconds}s"
  # -timeout: one input taking longer is a hang; -rss_limit_mb and
  # -malloc_limit_mb: memory past these is a finding, not a stalled machine.
  if ! "build/fuzz/fuzz/${h}_fuzzer" "$corpus" "fuzz/corpus/$h" "fuzz/regressions/$h" \
      -max_total_time="$seconds" -max_len="$(max_len "$h")" -timeout=10 -rss_limit_mb=2048 \
      -malloc_limit_mb=1024 -artifact_prefix="$findings/" -print_final_stats=1 \
      >"build/fuzz/$h.log" 2>&1; then
    failed+=("$h")
    tail -n 60 "build/fuzz/$h.log" >&2
    echo "== $h: FINDING saved in $findings/ (log: build/fuzz/$h.log)" >&2
  else
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "build/fuzz/$h.log" | tr '\n' ' '
    echo
  fi
done
if ((${#failed[@]})); then
  echo "fuzzing found problems in: ${failed[*]}" >&2
  exit 1
fi
echo "fuzzing: no finding in ${#harnesses[@]} harnesses"
