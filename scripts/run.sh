#!/usr/bin/env bash
# Builds Velmora and starts it. Extra arguments go to the application.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/bootstrap.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCH=OFF
cmake --build build/release -j "$(nproc)" --target velmora
exec build/release/apps/velmora/velmora "$@"
