#!/usr/bin/env bash
# Coverage-guided fuzzing with libFuzzer (clang, AddressSanitizer, UndefinedBehaviorSanitizer):
# builds the "fuzz" preset and runs every fuzz target (or the ones named) for SECONDS each,
# DOKVELA_JOBS of them at a time.
#   tools/fuzz.sh [SECONDS] [TARGET...]      e.g. tools/fuzz.sh 600 office_fuzz
# Each target grows its own corpus in build/fuzz/corpus/<target>, seeded from tests/corpus/<target>
# and tests/corpus/<target>_min (and the PDF fixtures for the page count); a crash or a hang
# leaves its input in build/fuzz/artifacts/<target>/ and fails the run. Replay one: build/fuzz/fuzz_<target> FILE.
set -euo pipefail
source "$(dirname "$0")/env.sh"
cd "$DOKVELA_ROOT"
seconds=${1:-60}
shift || true
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${DOKVELA_JOBS:-3}" >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in build/fuzz/fuzz_*_fuzz; do targets+=("${exe#build/fuzz/fuzz_}"); done
fi

# The targets run side by side, DOKVELA_JOBS at a time, each for SECONDS on one processor.
fuzz_one() {
  local t=$1 corpus=build/fuzz/corpus/$1 artifacts=build/fuzz/artifacts/$1 seeds=()
  mkdir -p "$corpus" "$artifacts"
  [ -d "tests/corpus/$t" ] && seeds+=("tests/corpus/$t")
  [ -d "tests/corpus/${t}_min" ] && seeds+=("tests/corpus/${t}_min")
  [ "$t" = pagecount_fuzz ] && seeds+=(tests/fixtures/pdf)
  {
    echo "== fuzz: $t for ${seconds}s"
    if ! "build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -max_len=65536 \
        -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "${seeds[@]}" >"build/fuzz/$t.log" 2>&1; then
      echo "   FAILED: see build/fuzz/$t.log and $artifacts/"
      touch "build/fuzz/$t.failed"
    fi
    grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "build/fuzz/$t.log" | sed 's/^/   /' || true
    grep -E 'cov: [0-9]+' "build/fuzz/$t.log" | tail -n 1 | sed 's/^/   /' || true
  } >"build/fuzz/$t.summary"
}

for t in "${targets[@]}"; do rm -f "build/fuzz/$t.failed"; done
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "${DOKVELA_JOBS:-3}" ]; do wait -n || true; done
  fuzz_one "$t" &
done
wait
status=0
for t in "${targets[@]}"; do
  cat "build/fuzz/$t.summary"
  [ -f "build/fuzz/$t.failed" ] && status=1
done
exit $status
