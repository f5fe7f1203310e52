#!/usr/bin/env bash
# The main job on a fresh Debian 12 machine: install the packages, build, and convert the sample
# PDF that ships with Quillmark into a Word document beside a copy of it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-dependencies.sh"
"$root/scripts/build.sh" "$root/build" -DQUILLMARK_BUILD_TESTS=OFF -DQUILLMARK_BUILD_BENCH=OFF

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
