#!/usr/bin/env bash
# Runs every test: the main build, then the suites that also run under
# AddressSanitizer with UndefinedBehaviorSanitizer (build-asan/) and under
# ThreadSanitizer (build-tsan/). Ends with one summary line counted from
# ctest's JUnit reports; exits non-zero when a build or a ctest run failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)
reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT
passed=0
failed=0
skipped=0
status=0

# Value of one attribute of the <testsuite> element (0 when absent).
suite_attribute() {
  local report=$1 name=$2 value
  value=$(sed -n '/<testsuite/,/>/p' "$report" | grep -oE "\b$name=\"[0-9]+\"" | head -n 1 |
    grep -oE '[0-9]+')
  echo "${value:-0}"
}

# Tests that did not run for a reason other than a declared skip (a missing
# executable, a failed fixture) count as failed.
unplanned_not_run() {
  grep -oE '<skipped message="[^"]*"' "$1" | grep -vcE 'message="(SKIP_RETURN_CODE|SKIP_REGULAR_EXPRESSION)'
}

run_ctest() {
  local dir=$1 report="$reports/${1//\//_}.xml"
  ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs" --output-junit "$report"
  local code=$?
  if [[ ! -s "$report" ]]; then
    echo "test: ctest in $dir wrote no report (exit status $code)"
    failed=$((failed + 1))
    status=1
    return
  fi
  local tests bad not_run lost dropped
  tests=$(suite_attribute "$report" tests)
  bad=$(($(suite_attribute "$report" failures) + $(suite_attribute "$report" errors)))
  not_run=$(($(suite_attribute "$report" skipped) + $(suite_attribute "$report" disabled)))
  lost=$(unplanned_not_run "$report")
  dropped=$((bad + lost))
  if ((code != 0 && dropped == 0)); then
    echo "test: ctest in $dir failed (exit status $code) without a failing test in its report"
    dropped=1
  fi
  passed=$((passed + tests - bad - not_run))
  failed=$((failed + dropped))
  skipped=$((skipped + not_run - lost))
  ((code == 0 && dropped == 0)) || status=1
}

sanitizer_build() {
  local dir=$1 kind=$2
  [[ -f "$dir/build.ninja" ]] ||
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOSTREL_SANITIZE="$kind" >/dev/null ||
    return 1
  ninja -C "$dir" -j "$jobs" sanitizer_tests
}

run_ctest build
for pair in build-asan:address build-tsan:thread; do
  dir=${pair%%:*}
  if sanitizer_build "$dir" "${pair##*:}"; then
    run_ctest "$dir"
  else
    echo "test: the ${pair##*:} sanitizer build failed"
    failed=$((failed + 1))
    status=1
  fi
done

summary="$passed passed, $failed failed"
((skipped == 0)) || summary+=", $skipped skipped"
echo "$summary"
exit "$status"
