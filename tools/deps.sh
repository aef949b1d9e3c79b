#!/usr/bin/env bash
# Installs, from Debian's packages, what a job needs: one list of packages in
# groups, each job asking for its own groups.
#
#   bash tools/deps.sh [GROUP...]     # no group: build
#   bash tools/deps.sh --list GROUP   # prints the group's packages
#
# Groups:
#   build      compiling the library, the command and the service
#   python     the Python module, and what pip installs it from a source tree with
#   man        the man pages
#   languages  Debian's word lists the language dictionaries are made from
#   tests      GoogleTest, the service tests' HTTP client, and what the tests
#              drive: the Python module, the man pages, the language
#              dictionaries, the Debian packages, nginx (the replicas'
#              balancer), YAML (the Kubernetes manifests), mypy (the Python
#              package's types)
#   bench      Google Benchmark, and Hunspell and GNU Aspell to compare with
#   fuzz       clang and libFuzzer
#   browser    the search page's browser test: chromium, node and npm
#   node       the Node.js addon: node, its headers and npm (which brings
#              node-addon-api)
#   load       the load test's HTTP driver
#   all        every group
#
# Safe to run again: it installs only what is missing. Quiet: one line per
# group it has to install, apt's output in a log shown only when it fails.
set -euo pipefail

group_packages() {
  case "$1" in
    build) echo build-essential cmake ninja-build pkg-config ccache libicu-dev libre2-dev \
                libcli11-dev nlohmann-json3-dev libboost-dev ;;
    python) echo pybind11-dev python3-dev python3-venv python3-setuptools python3-wheel ;;
    man) echo help2man ;;
    languages) echo wamerican wbritish wcatalan wdanish wdutch wfrench wngerman witalian wnorwegian \
                    wportuguese wspanish wswedish ;;
    tests) echo libgtest-dev libgmock-dev libcpp-httplib-dev dpkg-dev file man-db nginx-light curl python3-yaml python3-mypy \
                "$(group_packages python)" "$(group_packages man)" "$(group_packages languages)" ;;
    bench) echo libbenchmark-dev libhunspell-dev hunspell-en-us libaspell-dev aspell-en wamerican ;;
    fuzz) echo clang-14 libclang-rt-14-dev ;;
    browser) echo chromium nodejs npm ;;
    node) echo nodejs npm libnode-dev ;;
    load) echo wrk ;;
    all) for g in build python man languages tests bench fuzz browser node load; do group_packages "$g"; done ;;
    *) echo "deps.sh: unknown group '$1' (build python man languages tests bench fuzz browser node load all)" >&2
       return 2 ;;
  esac
}

if [ "${1:-}" == "--list" ]; then
  group_packages "${2:-build}" | tr ' ' '\n' | sed '/^$/d'
  exit 0
fi
groups=("$@")
((${#groups[@]})) || groups=(build)

sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
log="${TMPDIR:-/tmp}/querymend-deps.$$.log"
updated=""
for g in "${groups[@]}"; do
  read -r -a pkgs <<<"$(group_packages "$g" | tr '\n' ' ')"
  missing=()
  for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  # npm and node's headers: Debian's packages, unless the installed node
  # already brings its own.
  if [[ $g == browser || $g == node ]] && command -v node >/dev/null; then
    node_home=$(dirname "$(dirname "$(readlink -f "$(command -v node)")")")
    kept=()
    for p in "${missing[@]}"; do
      [[ $p == npm ]] && command -v npm >/dev/null && continue
      [[ $p == libnode-dev && -f $node_home/include/node/node_api.h ]] && continue
      kept+=("$p")
    done
    missing=("${kept[@]}")
  fi
  ((${#missing[@]})) || continue
  # Only what is needed; the browser takes its recommended fonts and the like.
  recommends=(--no-install-recommends); [ "$g" == browser ] && recommends=()
  echo "deps: $g: installing ${#missing[@]} packages (${missing[*]})" >&2
  if ! { [ -n "$updated" ] || $sudo apt-get update -qq; } >>"$log" 2>&1 ||
     ! DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${recommends[@]}" "${missing[@]}" \
       >>"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "deps: $g: installing failed (log: $log)" >&2
    exit 1
  fi
  updated=yes
done
rm -f "$log"
