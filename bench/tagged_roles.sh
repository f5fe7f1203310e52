#!/usr/bin/env bash
# The measuring stick of tagged PDFs over the shared corpus: for every document whose catalog has
# a structure tree, the lines the tree calls headings, list items, table cells and artifacts; then
# the same document with its tree and its /MarkInfo removed by qpdf, on which the layout's rules
# are scored against the tree (bench/tagged_roles.cpp says how).
#
# Usage: bench/tagged_roles.sh [BUILD_DIR]
# The corpus is ../shared/corpus beside the checkout, or the folder named by QUILLMARK_CORPUS.
# Encrypted documents are passed over. Prints two tab-separated tables: counts, then scores.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
corpus="${QUILLMARK_CORPUS:-$root/../shared/corpus}"
if [[ ! -f "$corpus/MANIFEST.tsv" ]]; then
  echo "tagged_roles: no corpus at $corpus (set QUILLMARK_CORPUS)" >&2
  exit 1
fi
tool="$build/bin/tagged_roles"
work="$(mktemp -d /tmp/quillmark-tagged-roles-XXXXXX)"
trap 'rm -rf "$work"' EXIT

# Writes the file without its structure tree: the catalog is replaced by itself less
# /StructTreeRoot and /MarkInfo.
strip_tags() {
  local input="$1" output="$2" catalog
  catalog="$(qpdf "$input" --json-output --json-object=trailer --json-key=qpdf 2>/dev/null |
    python3 -c 'import json,sys; print(json.load(sys.stdin)["qpdf"][1]["trailer"]["value"]["/Root"])')"
  qpdf "$input" --json-output --json-object="${catalog% R}" --json-key=qpdf 2>/dev/null |
    python3 -c '
import json, sys
document = json.load(sys.stdin)
for entry in document["qpdf"][1:]:
    for value in entry.values():
        value["value"].pop("/StructTreeRoot", None)
        value["value"].pop("/MarkInfo", None)
json.dump(document, sys.stdout)' > "$work/catalog.json"
  qpdf "$input" --update-from-json="$work/catalog.json" "$output" 2>/dev/null || [[ -s "$output" ]]
}

has_tree() {
  local catalog
  catalog="$(qpdf "$1" --json-output --json-object=trailer --json-key=qpdf 2>/dev/null |
    python3 -c 'import json,sys; print(json.load(sys.stdin)["qpdf"][1]["trailer"]["value"].get("/Root", ""))')" || return 1
  [[ -n "$catalog" ]] || return 1
  qpdf "$1" --show-object="${catalog% R}" 2>/dev/null | grep -q "/StructTreeRoot"
}

counts="$work/counts.tsv"
scores="$work/scores.tsv"
printf 'file\tpages\tlines\theading\tlist_label\tlist_body\ttable_cell\tartifact\tparagraph\tother\tnone\n' > "$counts"
printf 'file\trule\tkind\ttree_lines\trule_lines\tboth\n' > "$scores"
awk -F'\t' 'NR > 1 && $6 == "none" { print $1 }' "$corpus/MANIFEST.tsv" | while IFS= read -r name; do
  has_tree "$corpus/$name" || continue
  stripped="$work/untagged.pdf"
  rm -f "$stripped"
  if ! strip_tags "$corpus/$name" "$stripped"; then
    echo "tagged_roles: $name: qpdf could not remove the tree" >&2
    "$tool" "$corpus/$name" | sed "s|^$corpus/||" >> "$counts" || true
    continue
  fi
  "$tool" "$corpus/$name" "$stripped" > "$work/one.tsv" || true
  head -n 1 "$work/one.tsv" | sed "s|^$corpus/||" >> "$counts"
  tail -n +2 "$work/one.tsv" | sed "s|^$corpus/||" >> "$scores"
done
cat "$counts"
echo
cat "$scores"
