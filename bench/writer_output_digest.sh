#!/usr/bin/env bash
# Converts every file of the shared corpus to RTF and to .docx, with text in boxes and flowing, and
# prints one digest line per document (per part of a .docx package), so that two builds can be
# compared document by document: a change that should not alter what the companion writers write
# gives the same digest file.
#
# Usage: bench/writer_output_digest.sh [BUILD_DIR] > digests.tsv
#        diff before.tsv after.tsv
# The corpus is ../shared/corpus beside the checkout, or the folder named by QUILLMARK_CORPUS. The
# files are converted in a scratch folder (the corpus is never written to); QUILLMARK_DIGEST_KEEP=1
# keeps that folder and names it on standard error.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
corpus="${QUILLMARK_CORPUS:-$root/../shared/corpus}"
if [[ ! -f "$corpus/MANIFEST.tsv" ]]; then
  echo "writer_output_digest: no corpus at $corpus (set QUILLMARK_CORPUS)" >&2
  exit 1
fi
cli="$build/bin/quillmark-cli"
work="$(mktemp -d /tmp/quillmark-writer-digest-XXXXXX)"
[[ "${QUILLMARK_DIGEST_KEEP:-0}" == 1 ]] && echo "writer_output_digest: working in $work" >&2 || trap 'rm -rf "$work"' EXIT

for mode in exact flow; do
  for format in rtf docx; do
    dir="$work/$mode-$format"
    mkdir -p "$dir"
    list="$dir.passwords.tsv"
    "$root/bench/corpus_passwords.sh" "$corpus/MANIFEST.tsv" "$dir" > "$list"
    chmod 600 "$list"
    awk -F'\t' 'NR > 1 { print $1 }' "$corpus/MANIFEST.tsv" | while IFS= read -r name; do
      cp "$corpus/$name" "$dir/$name"
    done
    textbox=yes
    [[ "$mode" == flow ]] && textbox=no
    # Files that cannot be converted are part of the comparison too: their absence is digested.
    "$cli" convert --quiet --format "$format" --text-box "$textbox" --password-list "$list" "$dir" \
      > /dev/null 2> "$dir.log" || true
  done
done

python3 - "$work" <<'EOF'
import hashlib, pathlib, re, sys, zipfile
work = pathlib.Path(sys.argv[1])
for folder in sorted(p for p in work.iterdir() if p.is_dir()):
    for pdf in sorted(folder.glob("*.pdf")):
        ext = "rtf" if folder.name.endswith("-rtf") else "docx"
        out = pdf.with_suffix("." + ext)
        where = f"{folder.name}\t{pdf.name}"
        if not out.exists():
            print(f"{where}\t-\tmissing")
            continue
        if ext == "rtf":
            print(f"{where}\t-\t{hashlib.sha256(out.read_bytes()).hexdigest()}")
            continue
        with zipfile.ZipFile(out) as package:
            for entry in sorted(package.namelist()):
                data = package.read(entry)
                if entry == "docProps/core.xml":
                    # The document's creation time is the time it was written.
                    data = re.sub(rb"(<dcterms:(created|modified)[^>]*>)[^<]*", rb"\1", data)
                print(f"{where}\t{entry}\t{hashlib.sha256(data).hexdigest()}")
EOF
