#!/usr/bin/env bash
# The whole test suite on a fresh Debian 12 machine: install the packages, build, run every test;
# then build the conversion core with AddressSanitizer and UndefinedBehaviorSanitizer and run its
# tests again there, so memory faults fail the run; last, a minute of fuzzing for each fuzz target.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"
"$root/scripts/install-dependencies.sh"

# Tests, desktop and benchmarks are forced on: build/ may have been configured without them by the
# main job's command, and a cached option would otherwise leave the suite empty.
"$root/scripts/build.sh" "$root/build" -DQUILLMARK_WERROR=ON -DQUILLMARK_BUILD_TESTS=ON \
  -DQUILLMARK_BUILD_DESKTOP=ON -DQUILLMARK_BUILD_BENCH=ON
(cd "$root/build" && QT_QPA_PLATFORM=offscreen ctest --no-tests=error --output-on-failure --parallel "$jobs" \
  --timeout 900)

"$root/scripts/build.sh" "$root/build-asan" -DQUILLMARK_WERROR=ON -DQUILLMARK_SANITIZE=ON \
  -DQUILLMARK_BUILD_DESKTOP=OFF -DQUILLMARK_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --no-tests=error --output-on-failure --parallel "$jobs" --timeout 1800 -LE 'gui|office|package')

"$root/scripts/fuzz-smoke.sh" "$root/build-fuzz"
