#!/usr/bin/env bash
# Runs pipeline_bench over the shared PDF corpus with the passwords its manifest lists.
# Usage: bench/corpus_bench.sh [BUILD_DIR] [pipeline_bench options...]
# The corpus is ../shared/corpus beside the checkout, or the folder named by QUILLMARK_CORPUS.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
shift || true
corpus="${QUILLMARK_CORPUS:-$root/../shared/corpus}"
if [[ ! -f "$corpus/MANIFEST.tsv" ]]; then
  echo "corpus_bench: no corpus at $corpus (set QUILLMARK_CORPUS)" >&2
  exit 1
fi
work="$(mktemp -d /tmp/quillmark-corpus-bench-XXXXXX)"
list="$work/passwords.tsv"
"$root/bench/corpus_passwords.sh" "$corpus/MANIFEST.tsv" "$corpus" > "$list"
chmod 600 "$list"
mapfile -t files < <(awk -F'\t' -v dir="$corpus" 'NR > 1 { print dir "/" $1 }' "$corpus/MANIFEST.tsv")
"$build/bin/pipeline_bench" --out "$work/out" --password-list "$list" "$@" "${files[@]}"
