#!/usr/bin/env bash
# The fuzz smoke run: builds the two libFuzzer targets of fuzz/ with clang (AddressSanitizer,
# UndefinedBehaviorSanitizer and coverage instrumentation) and runs each for a short while on its
# seeds. A crash, failed check, sanitizer report, leak or memory limit fails the script; the input
# that caused it is kept in BUILD_DIR/fuzz-run/findings.
#
# The page path fuzzer runs its inputs in child processes and reports a timeout without failing:
# the PDF core is not instrumented but allocates through AddressSanitizer, whose realloc always
# copies, so some of the core's growing buffers turn an input of seconds into one of many minutes.
# The slow input is kept in the findings and named in the output all the same.
#
# Usage: scripts/fuzz-smoke.sh [BUILD_DIR]   (default build-fuzz beside the sources)
#   QUILLMARK_FUZZ_SECONDS  seconds per fuzzer (default 60)
#   QUILLMARK_CORPUS        the PDF corpus (default ../shared/corpus beside the checkout)
#
# The page path fuzzer starts from generated PDF files and from the corpus files below the input
# size limit. The corpus is only read: each fuzzer writes what it finds into a scratch folder of
# its own, the first folder on its command line, and libFuzzer never writes to the folders after it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-fuzz}"
seconds="${QUILLMARK_FUZZ_SECONDS:-60}"
corpus="${QUILLMARK_CORPUS:-$root/../shared/corpus}"
jobs="$(nproc 2>/dev/null || echo 2)"
max_pdf_bytes=1048576

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUILLMARK_FUZZ=ON -DQUILLMARK_WERROR=ON \
  -DQUILLMARK_BUILD_DESKTOP=OFF -DQUILLMARK_BUILD_TESTS=OFF -DQUILLMARK_BUILD_BENCH=OFF
cmake --build "$build" --parallel "$jobs" --target record_file_fuzzer page_path_fuzzer

run="$build/fuzz-run"
rm -rf "$run"
mkdir -p "$run/findings" "$run/record-new" "$run/record-seeds" "$run/pdf-new" "$run/pdf-seeds" "$run/pdf-corpus" \
  "$run/tmp"
# Temporary files of the fuzzers, of libFuzzer's child processes and of the engine stay in the run
# folder, also when an input ends a process before it can clean up.
export TMPDIR="$run/tmp"
python3 "$root/fuzz/make_seeds.py" "$run/record-seeds"
python3 "$root/fuzz/make_pdf_seeds.py" "$run/pdf-seeds"
if [ -d "$corpus" ]; then
  # Links, not copies: the corpus files below the limit (larger inputs would be cut short).
  find "$corpus" -maxdepth 1 -type f -iname '*.pdf' -size -"$max_pdf_bytes"c \
    -exec ln -s -t "$run/pdf-corpus" {} +
  echo "fuzz-smoke: $(find "$run/pdf-corpus" -type l | wc -l) corpus PDF files below $max_pdf_bytes bytes from $corpus"
else
  echo "fuzz-smoke: no PDF corpus at $corpus (set QUILLMARK_CORPUS); the page path fuzzer starts from the generated PDF files only"
fi

# fuzz NAME NEW_DIR SEED_DIR... [FLAG...]
fuzz() {
  local name="$1"
  shift
  local log="$run/$name.log"
  echo "fuzz-smoke: $name for $seconds seconds"
  if ! UBSAN_OPTIONS=print_stacktrace=1 "$build/bin/$name" "$@" -max_total_time="$seconds" -timeout=30 \
      -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$run/findings/$name-" >"$log" 2>&1; then
    tail -n 100 "$log"
    echo "fuzz-smoke: $name found a fault; the input is in $run/findings, the whole output in $log" >&2
    return 1
  fi
  # The last line of the statistics: a single process's own, or the parent's in fork mode.
  grep -E '^(Done [0-9]+ runs|stat::(number_of_executed_units|peak_rss_mb)|#[0-9]+: cov)' "$log" | tail -n 3 || true
  local slow
  for slow in "$run/findings/$name-"timeout-*; do
    [ -e "$slow" ] && echo "fuzz-smoke: warning: $name: an input ran longer than 30 seconds: $slow"
  done
  return 0
}

status=0
fuzz record_file_fuzzer "$run/record-new" "$run/record-seeds" || status=1
fuzz page_path_fuzzer "$run/pdf-new" "$run/pdf-seeds" "$run/pdf-corpus" -max_len="$max_pdf_bytes" \
  -fork=1 -ignore_timeouts=1 -ignore_ooms=0 || status=1
exit "$status"
