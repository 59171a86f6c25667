#!/usr/bin/env bash
# Prints what `make test` ran and what passed, from the files its steps left: each ctest
# build's JUnit results (ctest-results.xml) and the ThreadSanitizer runs' last line
# (threads.txt). It runs nothing itself, and fails when a build's results are missing or
# hold a test that did not pass, so a summary never stands in for a failure.
#
# Usage: tests/summarize.sh BUILD SANITIZE_BUILD THREAD_BUILD
set -euo pipefail

build="$1"
sanitize_build="$2"
thread_build="$3"
failed=0

# "NAME STATUS" for each test case of a JUnit file: run, fail or notrun (skipped).
results() {
  sed -n 's/^[[:space:]]*<testcase name="\([^"]*\)".* status="\([a-z]*\)".*/\1 \2/p' "$1"
}

# How many of a build's tests carry LABEL, and how many of those passed, of RESULTS.
label_counts() {
  local dir="$1" label="$2" listed="$3" names total passed
  names="$(ctest --test-dir "$dir" -N -L "^$label\$" | sed -n 's/^ *Test *#[0-9]*: //p')"
  total=0
  passed=0
  while IFS= read -r name; do
    [ -n "$name" ] || continue
    total=$((total + 1))
    if grep -qxF "$name run" <<<"$listed"; then passed=$((passed + 1)); fi
  done <<<"$names"
  echo "$passed of $total"
}

ctest_build() {
  local dir="$1" what="$2" junit="$1/ctest-results.xml" listed total passed failing skipped
  if [ ! -f "$junit" ]; then
    echo "  $dir/ ($what): no results, its tests did not run"
    failed=1
    return
  fi
  listed="$(results "$junit")"
  total="$(grep -c . <<<"$listed" || true)"
  passed="$(grep -c ' run$' <<<"$listed" || true)"
  failing="$(grep -c ' fail$' <<<"$listed" || true)"
  skipped="$(grep -c ' notrun$' <<<"$listed" || true)"
  local web windows of=""
  web="$(label_counts "$dir" web "$listed")"
  windows="$(label_counts "$dir" windows "$listed")"
  # A build that runs neither (the sanitizers') says nothing of them.
  if [ "$web" != "0 of 0" ] || [ "$windows" != "0 of 0" ]; then
    of=", of them $web browser tests (web) and $windows wine tests (windows)"
  fi
  echo "  $dir/ ($what): $passed of $total tests passed$of"
  if [ "$failing" -ne 0 ] || [ "$skipped" -ne 0 ]; then
    echo "    $failing failed, $skipped skipped or not run:"
    grep -v ' run$' <<<"$listed" | sed 's/^/      /'
  fi
  # ctest itself fails on a failed test, not on a skipped one.
  if [ "$failing" -ne 0 ] || [ "$total" -eq 0 ]; then failed=1; fi
}

echo "make test:"
ctest_build "$build" "GCC"
ctest_build "$sanitize_build" "Clang, AddressSanitizer and UBSan"
if [ -f "$thread_build/threads.txt" ]; then
  echo "  $thread_build/: $(tail -n 1 "$thread_build/threads.txt")"
else
  echo "  $thread_build/ (ThreadSanitizer): no results, its games were not played"
  failed=1
fi
exit "$failed"
