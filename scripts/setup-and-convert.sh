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
"$root/build/bin/quillmark-cli" version
if "$root/build/bin/quillmark-cli" help | grep -q '^  convert '; then
  "$root/build/bin/quillmark-cli" convert "$out/sample.pdf"
  echo "Result: $out/sample.doc"
else
  echo "The convert command is not built yet; the programs built so far are in $root/build/bin."
fi
