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
# Manifest columns: file, ..., owner_password (7), user_password (8); "-" none, "(empty)" empty.
awk -F'\t' -v dir="$corpus" 'NR > 1 {
    owner = $7; user = $8
    if (owner == "-" || owner == "unknown" || owner == "(empty)") owner = ""
    if (user == "-" || user == "unknown" || user == "(empty)") user = ""
    printf "%s/%s\t%s\t%s\n", dir, $1, owner, user
  }' "$corpus/MANIFEST.tsv" > "$list"
chmod 600 "$list"
mapfile -t files < <(awk -F'\t' -v dir="$corpus" 'NR > 1 { print dir "/" $1 }' "$corpus/MANIFEST.tsv")
"$build/bin/pipeline_bench" --out "$work/out" --password-list "$list" "$@" "${files[@]}"
