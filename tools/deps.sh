#!/usr/bin/env bash
# Installs what building, testing and benchmarking need, from Debian's packages.
# Safe to run again: it installs only what is missing.
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config ccache
      libicu-dev libre2-dev libgtest-dev libgmock-dev libbenchmark-dev
      libcli11-dev nlohmann-json3-dev pybind11-dev python3-dev help2man
      libhunspell-dev hunspell-en-us libaspell-dev aspell-en wamerican
      # the word lists of tools/make-language-dictionaries.sh
      wbritish wcatalan wdanish wdutch wfrench wngerman witalian wnorwegian wportuguese
      wspanish wswedish
      # the service, its load test and its browser test
      libboost-dev libcpp-httplib-dev wrk chromium nodejs
      # libFuzzer for fuzz/
      clang-14 libclang-rt-14-dev)
sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
# npm: Debian's package, unless the installed node already brings its own.
if ! command -v npm >/dev/null; then
  dpkg-query -W -f='${Status}' npm 2>/dev/null | grep -q "install ok installed" || $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq npm
fi
