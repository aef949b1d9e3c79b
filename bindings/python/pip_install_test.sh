#!/usr/bin/env bash
# Installs the package from the source tree with pip into a fresh virtual
# environment, offline, as a user would, and uses it from another folder with
# the dictionary it brings along.
#   pip_install_test.sh SOURCE_DIR VERSION [CMAKE_BUILD_DIR]
# The system's setuptools and wheel serve the build (--system-site-packages).
set -euo pipefail
source=$1 version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=../../tools/expect.sh
. "$source/tools/expect.sh"
export QM_CMAKE_BUILD_DIR=${3:-$scratch/cmake}
unset QUERYMEND_DICTIONARIES PYTHONPATH

/usr/bin/python3 -m venv --system-site-packages "$scratch/venv"
py=$scratch/venv/bin/python
"$py" -m pip install --no-build-isolation --no-index --quiet --quiet "$source/bindings/python" >"$scratch/pip.log" 2>&1 ||
  { tail -n 40 "$scratch/pip.log" >&2; exit 1; }
cd "$scratch"
expect "installed version" "$version" "$("$py" -c 'import querymend; print(querymend.__version__)')"
expect "answer with the bundled dictionary" "the quick brown fox" \
  "$("$py" -c 'import querymend; print(querymend.Querymend().correct("teh qiuck borwn fox"))')"
site=$("$py" -c 'import os, querymend; print(os.path.dirname(querymend.__file__))')
expect "installed into the environment" "yes" "$([[ $site == "$scratch/venv/"* ]] && echo yes || echo no)"
expect "typing marker and stub" "_querymend.pyi py.typed" \
  "$(cd "$site" && ls py.typed _querymend.pyi | tr '\n' ' ' | sed 's/ $//')"
"$py" -m pip uninstall --yes --quiet querymend
expect "uninstalled" "gone" "$(cd / && "$py" -c 'import querymend' 2>/dev/null && echo left || echo gone)"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
