#!/usr/bin/env bash
# The main job on a fresh Debian 12 machine: install the packages, build, and convert the sample
# PDF that ships with Quillmark into a Word document beside a copy of it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-dependencies.sh"
# Only what the main job runs is built; the configuration keeps its defaults (tests on), so the
# test command that may follow finds build/ ready for the whole suite.
jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" --parallel "$jobs" --target quillmark-cli rtf quillmark_program_files quillmark_core_data

out="$root/build/sample-output"
mkdir -p "$out"
cp "$root/resources/samples/sample.pdf" "$out/sample.pdf"
rm -f "$out/sample.doc"
"$root/build/bin/quillmark-cli" version
"$root/build/bin/quillmark-cli" convert "$out/sample.pdf"
if [[ -f "$out/sample.doc" ]]; then
  echo "Result: $out/sample.doc"
else
  echo "The conversion produced no document (see the messages above)." >&2
  exit 1
fi
