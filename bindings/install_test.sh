#!/usr/bin/env bash
# Installs a build into a scratch prefix and uses it as another project would:
# the examples built through find_package and through pkg-config (C++17 and
# C89) and run, the Python module imported by the system's python3, the
# library's dynamic symbols, the command's --version and its man page.
#   install_test.sh BUILD_DIR SOURCE_DIR VERSION
# QM_SANITIZE_FLAGS (compiler flags) and QM_PYTHON_PRELOAD (sanitizer
# runtimes for the uninstrumented interpreter) come from a sanitizer build.
set -euo pipefail
build=$1 source=$2 version=$3
flags=${QM_SANITIZE_FLAGS:-}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
# shellcheck source=../tools/expect.sh
. "$source/tools/expect.sh"

cmake --install "$build" --prefix "$prefix" >/dev/null
# The library looks for dictionaries in the data folder of the prefix it was
# configured with; this prefix is another, so it is named.
export QUERYMEND_DICTIONARIES="$prefix/share/querymend/Dictionaries"
answer="the quick brown fox"
examples="$source/bindings/examples"
lib=$(find "$prefix" -name 'libASPQuerymend.so' | head -n 1)
libdir=$(dirname "$lib")

# find_package
cmake -S "$examples" -B "$prefix/consumer" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS="-Wall -Wextra -pedantic -Werror $flags" -DCMAKE_CXX_FLAGS="-Wall -Wextra -pedantic -Werror $flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$prefix/consumer" >/dev/null
expect "find_package, C++17" "$answer" "$("$prefix/consumer/correct_cpp")"
expect "find_package, C89" "$answer" "$("$prefix/consumer/correct_c")"

# pkg-config
export PKG_CONFIG_PATH="$libdir/pkgconfig"
read -r -a pc <<<"$(pkg-config --cflags --libs querymend)"
rpath="-Wl,-rpath,$(pkg-config --variable=libdir querymend)"
# shellcheck disable=SC2086
c++ -std=c++17 -Wall -Wextra -pedantic -Werror $flags "$examples/correct.cpp" "${pc[@]}" "$rpath" -o "$prefix/pc_cpp"
# shellcheck disable=SC2086
cc -std=c89 -Wall -Wextra -pedantic -Werror $flags "$examples/correct.c" "${pc[@]}" "$rpath" -o "$prefix/pc_c"
expect "pkg-config, C++17" "$answer" "$("$prefix/pc_cpp")"
expect "pkg-config, C89" "$answer" "$("$prefix/pc_c")"
expect "pkg-config version" "$version" "$(pkg-config --modversion querymend)"

# The class itself (C++20): created by name through the exported factory, its
# error caught across the library's boundary.
cat >"$prefix/class.cpp" <<'CPP'
#include <querymend/querymend.h>
#include <iostream>
int main() {
  auto q = std::static_pointer_cast<qm::Querymend>(qm::host::createObject(qm::kProgId));
  std::cout << q->getSuggestionString("teh cat").toUtf8() << ";";
  try {
    q->setBannedWords("cat");
  } catch (const qm::Error& e) {
    std::cout << e.number();
  }
}
CPP
# shellcheck disable=SC2086
c++ -std=c++20 -Wall -Wextra -Werror $flags "$prefix/class.cpp" "${pc[@]}" "$rpath" -o "$prefix/pc_class"
expect "the class, by name" "the cat;102" "$("$prefix/pc_class")"

# Python: the package's extension finds the library through its own run path.
module=$(find "$prefix" -path '*dist-packages/querymend/*' -name '_querymend*.so' | head -n 1)
expect "python answer" "$answer" \
  "$(LD_PRELOAD="${QM_PYTHON_PRELOAD:-}" PYTHONPATH="$(dirname "$(dirname "$module")")" /usr/bin/python3 \
     "$examples/correct.py")"

# Only the public interface is exported.
unexpected=$(nm -D --defined-only "$lib" | c++filt | awk '{ $1 = ""; $2 = ""; print }' | sed 's/^ *//' |
  grep -Ev '^(qm_[a-z_]+|qm::(Querymend::(Querymend|~Querymend|get|set|add|checkWord|selectLoadableLanguages|validate|phoneticKey|similarityScore|defaultDictionaryFolder)|Variant::|Error::|raise\(|error(Catalogue|Entry|Kind)\(|buildLanguageDictionary\(|text::|wordlist::decodeFileText|plain::(Error|Querymend)::|host::createObject\(|operator==\(qm::Variant)|(typeinfo|typeinfo name|vtable) for qm::(plain::)?Error$)' || true)
expect "exported symbols outside the interface" "" "$unexpected"
expect "soname" "libASPQuerymend.so.${version%.*}" "$(readelf -d "$lib" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')"

expect "querymend --version" "querymend $version" "$("$prefix/bin/querymend" --version)"
if [ -f "$build/cli/querymend.1" ]; then
  expect "man page" "yes" "$(grep -q 'teh qiuck' "$prefix/share/man/man1/querymend.1" && echo yes || echo no)"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
