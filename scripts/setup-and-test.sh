#!/usr/bin/env bash
# The whole test suite on a fresh Debian 12 machine: install the packages, build, run every test;
# then build the conversion core with AddressSanitizer and UndefinedBehaviorSanitizer and run its
# tests again there, so memory faults fail the run; last, a minute of fuzzing for each fuzz target.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"
"$root/scripts/install-dependencies.sh"

"$root/scripts/build.sh" "$root/build" -DQUILLMARK_WERROR=ON
(cd "$root/build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$jobs" --timeout 900)

"$root/scripts/build.sh" "$root/build-asan" -DQUILLMARK_WERROR=ON -DQUILLMARK_SANITIZE=ON \
  -DQUILLMARK_BUILD_DESKTOP=OFF -DQUILLMARK_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure --parallel "$jobs" --timeout 1800 -LE 'gui|office')

"$root/scripts/fuzz-smoke.sh" "$root/build-fuzz"
