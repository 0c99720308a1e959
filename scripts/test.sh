#!/usr/bin/env bash
# Runs every test: the main build, then the suites that also run under
# AddressSanitizer with UndefinedBehaviorSanitizer (build-asan/) and under
# ThreadSanitizer (build-tsan/). Ends with one summary line.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)
passed=0
failed=0

run_ctest() {
  local dir=$1 log
  log=$(mktemp)
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" 2>&1 | tee "$log"
  local line
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
  if [[ -n "$line" ]]; then
    local total bad
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
    bad=$(sed -E 's/.*, ([0-9]+) tests failed.*/\1/' <<<"$line")
    passed=$((passed + total - bad))
    failed=$((failed + bad))
  elif ! grep -q 'No tests were found' "$log"; then
    failed=$((failed + 1))
  fi
  rm -f "$log"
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
  fi
done

echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
