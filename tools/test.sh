#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# makes the data set and runs every test headless; then runs each fuzzer briefly over its corpus.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
bash tools/install-deps.sh
jobs="$(nproc)"
# Many tests wait on timers and dialogs rather than the CPU: run more of them at once.
testjobs=$(( jobs * 2 ))

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$top/.ci/lsan.supp:print_suppressions=0"

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORN_WERROR=ON -DVORN_SANITIZE=ON -DVORN_BENCH=ON
cmake --build build-test -j "$jobs"
# A test that fails is run once more before it counts: LeakSanitizer's exit-time scan can itself
# crash ("Tracer caught signal 11") on a loaded machine, which says nothing of the test.
status=0
xvfb-run -a -s "-screen 0 1024x768x24" ctest --test-dir build-test -j "$testjobs" --output-on-failure --timeout 300 \
  --repeat until-pass:2 || status=$?
# Name every test that needed its second run, so a flaky test stays visible even when the run passes.
second="$(awk '/^[0-9]+\/[0-9]+ Testing: / { runs[$3]++ } END { for (t in runs) if (runs[t] > 1) print "  " t }' \
  build-test/Testing/Temporary/LastTest.log 2>/dev/null | sort)"
if [ -n "$second" ]; then
  echo "Tests that were run twice (failed once; see docs/architecture.md, \"Tests that may fail once\"):"
  echo "$second"
fi
[ "$status" -eq 0 ] || exit "$status"

if [ -n "$(find fuzz -mindepth 2 -name '*.cpp' -print -quit 2>/dev/null)" ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORN_WERROR=ON \
    -DVORN_FUZZ=ON -DVORN_TESTS=OFF -DVORN_BENCH=OFF -DVORN_GUI=OFF -DVORN_FUZZ_SECONDS="${VORN_FUZZ_SECONDS:-10}"
  cmake --build build-fuzz -j "$jobs" --target fuzzers
  ctest --test-dir build-fuzz -L fuzz -j "$jobs" --output-on-failure --timeout 600
fi
