#!/usr/bin/env bash
# Runs every fuzz target of a VELMORA_FUZZ build for a few seconds on its seeds
# (fuzz/corpus/<target>/); new inputs go to a scratch folder, never into the corpus.
# Fails on any crash, leak, time-out or sanitizer report, naming the input that did it
# (copied to BUILD_DIR/fuzz-artifacts/). A target that was not built fails the run when
# CI or VELMORA_REQUIRE_TEST_ENVIRONMENT (the test command) is set and is skipped otherwise.
# The last line counts the targets: "fuzz: N passed, N failed".
#   fuzz/run_short.sh BUILD_DIR [SECONDS_PER_TARGET]   (default 2; two targets at a time)
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:?usage: fuzz/run_short.sh BUILD_DIR [SECONDS_PER_TARGET]}"
seconds="${2:-2}"
jobs="${VELMORA_FUZZ_JOBS:-2}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"

targets=()
for source in "$root"/fuzz/*_fuzz.cpp; do
  name="$(basename "$source" _fuzz.cpp)"
  targets+=("$name")
done

missing=0
required=0
if [ -n "${CI:-}" ] || [ "${VELMORA_REQUIRE_TEST_ENVIRONMENT:-0}" != 0 ]; then required=1; fi
run_one() {
  local name="$1" binary="$build/fuzz/fuzz_$1"
  mkdir -p "$scratch/$name"
  "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$name-" "$scratch/$name" "$root/fuzz/corpus/$name" \
    >"$scratch/$name.log" 2>&1
  echo $? >"$scratch/$name.rc"
}

running=0
for name in "${targets[@]}"; do
  if [ ! -x "$build/fuzz/fuzz_$name" ]; then
    if [ "$required" -eq 1 ]; then
      echo "fuzz: $build/fuzz/fuzz_$name is missing (configure with CC=clang CXX=clang++ -DVELMORA_FUZZ=ON)" >&2
      missing=$((missing + 1))
    else
      echo "fuzz: skipping $name: not built"
    fi
    continue
  fi
  run_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

failed=$missing
passed=0
for name in "${targets[@]}"; do
  [ -f "$scratch/$name.rc" ] || continue
  rc="$(cat "$scratch/$name.rc")"
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$scratch/$name.log")"
  if [ "$rc" -ne 0 ]; then
    echo "fuzz: $name FAILED (exit $rc); log follows" >&2
    tail -n 60 "$scratch/$name.log" >&2
    failed=$((failed + 1))
  else
    echo "fuzz: $name ok, ${runs:-?} runs"
    passed=$((passed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
