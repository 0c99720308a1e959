#!/usr/bin/env bash
# Runs each benchmark program of a build (build/ unless one is named) in turn.
# A program that fails prints no figure for the failed run; the others still
# run, and the script names the failures and exits non-zero.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shopt -s nullglob
progs=("$build"/bench/bench_*)
((${#progs[@]})) || { echo "bench: no benchmark is built in $build"; exit 1; }
failed=()
for prog in "${progs[@]}"; do
  [[ -f "$prog" && -x "$prog" ]] || continue
  name=$(basename "$prog")
  echo "== $name"
  # With a /dev/shm of its own, as the end-to-end suites have: a benchmark's
  # JACK servers then neither fill the machine's registry of servers nor
  # meet another run's.
  "$root/tests/e2e/private_shm.sh" "$prog"
  code=$?
  if ((code != 0)); then
    echo "bench: $name failed (exit status $code)"
    failed+=("$name")
  fi
done
if ((${#failed[@]})); then
  echo "bench: failed: ${failed[*]}"
  exit 1
fi
