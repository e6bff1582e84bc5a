#!/usr/bin/env bash
# Configures and builds the fuzz build (clang, VELMORA_FUZZ=ON) in BUILD_DIR and runs every
# target for RUNS executions (default 10^6) on its seeds, JOBS targets at a time, then
# prints one line a target: executions, crashes (0 or 1: libFuzzer stops at the first) and
# wall time. Crashing inputs go to BUILD_DIR/fuzz-artifacts/. MAX_SECONDS, when set, caps
# each target's time; a target stopped by it reports the executions it reached. WORKERS
# runs each target in that many processes at once (JOBS × WORKERS processes in all).
#   bench/fuzz/run.sh [BUILD_DIR [TARGET...]]   (default build/fuzz and every target;
#                                               env RUNS, JOBS, MAX_SECONDS)
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/fuzz}"
shift $(( $# > 0 ? 1 : 0 ))
chosen=("$@")
runs="${RUNS:-1000000}"
jobs="${JOBS:-2}"
max_seconds="${MAX_SECONDS:-0}"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DVELMORA_FUZZ=ON -DVELMORA_BUILD_TESTS=OFF \
  -DVELMORA_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
cmake --build "$build" -j "$jobs" --target fuzz_targets >/dev/null || exit 1

logs="$build/fuzz-logs"
artifacts="$build/fuzz-artifacts"
mkdir -p "$logs" "$artifacts"

# WORKERS processes a target (default 1), each with its share of the runs and its own
# folder of new inputs; their executions are added up.
workers="${WORKERS:-1}"

run_one() {
  local name="$1" start end
  start="$(date +%s)"
  local worker pids=()
  for ((worker = 0; worker < workers; worker++)); do
    local work="$build/fuzz-work/$name-$worker"
    rm -rf "$work" && mkdir -p "$work"
    "$build/fuzz/fuzz_$name" -runs="$(( (runs + workers - 1) / workers ))" \
      -max_total_time="$max_seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$artifacts/$name-" "$work" "$root/fuzz/corpus/$name" \
      >"$logs/$name-$worker.log" 2>&1 &
    pids+=($!)
  done
  local crashes=0 executed=0 count
  for ((worker = 0; worker < workers; worker++)); do
    wait "${pids[$worker]}" || crashes=1
    count="$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$name-$worker.log")"
    executed=$((executed + ${count:-0}))
  done
  end="$(date +%s)"
  printf '%-24s executions %10s  crashes %s  time %6d s  (%d worker(s))\n' "$name" "$executed" \
    "$crashes" "$((end - start))" "$workers" >"$logs/$name.result"
}

running=0
names=()
# The slowest targets first, so that the others fill the remaining slots.
for source in "$root"/fuzz/bundle_loader_fuzz.cpp "$root"/fuzz/zip_reader_fuzz.cpp "$root"/fuzz/*_fuzz.cpp; do
  name="$(basename "$source" _fuzz.cpp)"
  [[ " ${names[*]-} " == *" $name "* ]] && continue
  [ ${#chosen[@]} -eq 0 ] || [[ " ${chosen[*]} " == *" $name "* ]] || continue
  names+=("$name")
  run_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait
failed=0
for name in "${names[@]}"; do
  cat "$logs/$name.result"
  grep -q "crashes 0" "$logs/$name.result" || failed=1
done
exit "$failed"
