#!/usr/bin/env bash
# The test command: installs what is missing, builds and runs every test, stage by stage:
#   native   the native build and its tests
#   asan     the native build with AddressSanitizer and UndefinedBehaviorSanitizer, its tests
#   tsan     the test programs that run threads, built with ThreadSanitizer; a race fails them
#   windows  the Windows build and its tests, under Wine on a (virtual) display
#   fuzz     every libFuzzer target for a few seconds (tools/fuzz.sh)
# tools/test.sh [STAGE]: one stage; no stage, all five in this order.
set -euo pipefail
stages=(native asan tsan windows fuzz)
if [ $# -gt 0 ]; then
  case "$1" in
    native | asan | tsan | windows | fuzz) stages=("$1") ;;
    *) echo "usage: tools/test.sh [native|asan|tsan|windows|fuzz]" >&2; exit 2 ;;
  esac
fi
source "$(dirname "$0")/env.sh"
source "$DOKVELA_ROOT/tools/xvfb.sh"
cd "$DOKVELA_ROOT"
dokvela_pdfjs
jobs=$(nproc)
# Test runs that mostly wait (mock servers, processes, Wine): at least four at a time.
waiting_jobs=$((jobs < 4 ? 4 : jobs))

build() {
  echo "== build: $1"
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$jobs"
}

status=0
second_tries_file=$(mktemp)
trap 'rm -f "$second_tries_file"' EXIT
stage_native() {
  build native
  echo "== tests: native"
  ctest --test-dir build/native -j "$waiting_jobs" --output-on-failure || status=1
}
stage_asan() {
  build native-asan
  echo "== tests: native with AddressSanitizer and UndefinedBehaviorSanitizer"
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build/native-asan -j "$jobs" --output-on-failure || status=1
}
stage_tsan() {
  build native-tsan
  echo "== tests: the test programs that run threads, with ThreadSanitizer"
  # A race report ends its test at once (exit code 66): the test fails.
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ctest --test-dir build/native-tsan -j "$jobs" --output-on-failure || status=1
}
stage_windows() {
  dokvela_windows_deps
  build windows
  dokvela_display
  bash tools/wine-prefix.sh build/windows >/dev/null
  echo "== tests: windows, under Wine"
  # Under load Wine now and then fails to start a process (reg.exe, a stand-in) at all: a program
  # that fails runs once more, and the first run's failures stay in the log.
  # Every program that passed only on its second try is named again at the end of the run.
  ctest --test-dir build/windows -j "$waiting_jobs" --repeat until-pass:2 --output-on-failure 2>&1 |
    tee build/windows/ctest.log || status=1
  second_tries build/windows/ctest.log >>"$second_tries_file"
}
# The tests of a ctest log (of --repeat until-pass) that failed and then passed, each with the
# GoogleTest cases that failed on its first try.
second_tries() {
  awk '
    match($0, /Test +#[0-9]+: [^ ]+ /) {
      split(substr($0, RSTART, RLENGTH), f, " ")
      name = f[3]; cur = ""
      if ($0 ~ /  Passed /) {
        if (name in failed) print "  " name failed[name]
      } else {
        failed[name] = ""; cur = name
      }
      next
    }
    /^ *Start +[0-9]+: / { cur = ""; next }
    cur != "" && /^\[  FAILED  \] .* \([0-9]+ ms\)$/ { failed[cur] = failed[cur] "\n    first try: " $0 }
  ' "$1"
}
stage_fuzz() {
  # Coverage-guided fuzzing (clang, libFuzzer): every fuzz target for a few seconds.
  echo "== fuzz: libFuzzer, 6 s per target"
  DOKVELA_JOBS=$jobs bash tools/fuzz.sh 6 || status=1
}

for stage in "${stages[@]}"; do
  start=$SECONDS
  "stage_$stage"
  echo "== stage $stage took $((SECONDS - start)) s"
done

[ -n "${DOKVELA_XVFB_PID:-}" ] && kill "$DOKVELA_XVFB_PID" 2>/dev/null || true
if [ -s "$second_tries_file" ]; then
  echo "== passed only on the second try (their first failures are in the log above):"
  cat "$second_tries_file"
fi
echo "== took $SECONDS s in all"
if [ $status -eq 0 ]; then echo "all test suites passed"; else echo "some tests FAILED"; fi
exit $status
