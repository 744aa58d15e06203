#!/usr/bin/env bash
# Builds the native benchmarks and runs them (Google Benchmark). Extra arguments go to the
# benchmark program, e.g. tools/bench.sh --benchmark_filter=smartText
set -euo pipefail
source "$(dirname "$0")/env.sh"
cd "$DOKVELA_ROOT"
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target dokvela_bench
exec build/native/dokvela_bench "$@"
