#!/usr/bin/env bash
# Builds everything and runs every test: a normal pass with warnings as errors,
# then a pass under the address and undefined-behaviour sanitizers.
# Usage: scripts/test.sh [--quick]   (--quick skips the sanitizer pass)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/bootstrap.sh
# The tree is as clang-format makes it (scripts/check_format.sh --fix mends it).
bash scripts/check_format.sh

jobs=$(nproc)
# Tests that need GL, a built program or an installed tool fail here when it is
# missing, instead of skipping: a green run proves they ran.
export VELMORA_REQUIRE_TEST_ENVIRONMENT=1
quick=0
[ "${1:-}" = "--quick" ] && quick=1

run_pass() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DVELMORA_WERROR=ON "$@"
  cmake --build "$dir" -j "$jobs"
  # The Khronos glTF validator (from the npm registry) checks the studio's bundles.
  cmake --build "$dir" --target velmora_gltf_validator ||
    echo "test.sh: the glTF validator could not be installed; its test will fail"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 600)
}

run_pass build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ $quick -eq 0 ]; then
  # Benchmarks stay out of the sanitizer build; their figures come from the plain one.
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run_pass build/sanitize -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON -DVELMORA_BUILD_BENCH=OFF
  # libFuzzer targets of every reader of outside input, a few seconds each (docs/fuzzing.md).
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DVELMORA_WERROR=ON -DVELMORA_FUZZ=ON \
    -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build/fuzz -j "$jobs" --target fuzz_targets
  bash fuzz/run_short.sh build/fuzz
fi
