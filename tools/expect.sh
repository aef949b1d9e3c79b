# Sourced by the shell tests (the install test, the package test): counts
# checks in $passed and $failed, and shows each failed one.
#
#   expect NAME EXPECTED ACTUAL
passed=0 failed=0
expect() {
  if [ "$2" == "$3" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAILED %s:\n  expected: %s\n  actual:   %s\n' "$1" "$2" "$3" >&2
  fi
}
