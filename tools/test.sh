#!/usr/bin/env bash
# The test command: installs what is missing, builds both builds (and the sanitizer variant of
# the native one) and runs every test: native, ASan+UBSan, and the Windows side under Wine.
set -euo pipefail
source "$(dirname "$0")/env.sh"
source "$DOKVELA_ROOT/tools/xvfb.sh"
cd "$DOKVELA_ROOT"
dokvela_windows_deps
dokvela_pdfjs
jobs=$(nproc)

start=$SECONDS
for preset in native native-asan windows; do
  echo "== build: $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
echo "== builds took $((SECONDS - start)) s"

dokvela_display
bash tools/wine-prefix.sh build/windows >/dev/null
export DOKVELA_TEST_DISPLAY=$DISPLAY

status=0
echo "== tests: native"
ctest --test-dir build/native -j "$jobs" --output-on-failure || status=1
echo "== tests: native with AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/native-asan -j "$jobs" --output-on-failure || status=1
echo "== tests: windows, under Wine"
ctest --test-dir build/windows -j "$jobs" --output-on-failure || status=1

# Coverage-guided fuzzing (clang, libFuzzer): every fuzz target for a few seconds.
echo "== fuzz: libFuzzer, 6 s per target"
bash tools/fuzz.sh 6 || status=1

[ -n "${DOKVELA_XVFB_PID:-}" ] && kill "$DOKVELA_XVFB_PID" 2>/dev/null || true
echo "== took $SECONDS s in all"
if [ $status -eq 0 ]; then echo "all test suites passed"; else echo "some tests FAILED"; fi
exit $status
