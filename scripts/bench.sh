#!/usr/bin/env bash
# Runs each benchmark program in build/bench/ in turn.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
shopt -s nullglob
progs=("$root"/build/bench/bench_*)
((${#progs[@]})) || { echo "bench: no benchmark is built yet"; exit 0; }
for prog in "${progs[@]}"; do
  [[ -x "$prog" ]] || continue
  echo "== $(basename "$prog")"
  "$prog"
done
