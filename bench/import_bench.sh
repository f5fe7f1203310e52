#!/usr/bin/env bash
# LibreOffice's own PDF import (to .docx) next to a Quillmark run, per page, on the same files,
# within a time limit: some documents take the import a quarter of an hour or more, so a run over a
# whole corpus may not end in useful time. The files of a --report of quillmark-cli convert are
# imported in one office run, the smallest first; when the limit ends it, the files imported so far
# are the sample. Prints their pages, the import's seconds per page (from its start to the last
# document written) and Quillmark's on the same files (the report's seconds of each file).
#
# Usage: bench/import_bench.sh REPORT.jsonl [--limit SECONDS]   (default limit 900)
set -euo pipefail
report="${1:?usage: import_bench.sh REPORT.jsonl [--limit SECONDS]}"
shift
limit=900
if [[ "${1:-}" == --limit ]]; then limit="${2:?--limit needs seconds}"; fi
work="$(mktemp -d /tmp/quillmark-import-bench-XXXXXX)"

# path and seconds of every converted file, smallest first
/usr/bin/python3 - "$report" > "$work/files.tsv" <<'EOF'
import json, os, sys
rows = []
for line in open(sys.argv[1]):
    entry = json.loads(line)
    if entry.get("status") == "converted":
        rows.append((os.path.getsize(entry["path"]), entry["path"], entry["seconds"]))
for size, path, seconds in sorted(rows):
    print(f"{path}\t{seconds}")
EOF
mkdir -p "$work/in" "$work/out"
mapfile -t paths < <(cut -f1 "$work/files.tsv")
for p in "${paths[@]}"; do cp "$p" "$work/in/"; done
echo "import_bench: ${#paths[@]} files, limit ${limit} s; scratch folder $work" >&2

start=$(date +%s.%N)
timeout --kill-after=15 "$limit" soffice "-env:UserInstallation=file://$work/profile" --headless --infilter=writer_pdf_import \
  --convert-to docx --outdir "$work/out" "${paths[@]/#*\//$work/in/}" > "$work/import.log" 2>&1 || true
# An office process the limit left behind (its launcher was ended) goes too.
pkill -f -- "$work/profile" 2>/dev/null || true

/usr/bin/python3 - "$work" "$start" <<'EOF'
import os, subprocess, sys
work, start = sys.argv[1], float(sys.argv[2])
ours = {}
for line in open(os.path.join(work, "files.tsv")):
    path, seconds = line.rstrip("\n").split("\t")
    ours[os.path.basename(path)] = (path, float(seconds))
done, last = [], start
for name in os.listdir(os.path.join(work, "out")):
    stem = name[:-len(".docx")]
    source = stem + ".pdf"
    if source not in ours:
        continue
    done.append(source)
    last = max(last, os.path.getmtime(os.path.join(work, "out", name)))
pages = 0
for source in done:
    info = subprocess.run(["pdfinfo", ours[source][0]], capture_output=True, text=True).stdout
    pages += next((int(l.split()[1]) for l in info.splitlines() if l.startswith("Pages:")), 0)
import_seconds = last - start
our_seconds = sum(ours[s][1] for s in done)
print(f"Imported {len(done)} of {len(ours)} files, {pages} pages, within the limit")
if pages:
    print(f"LibreOffice import: {import_seconds:.1f} s, {import_seconds / pages:.4f} s/page")
    print(f"Quillmark (report): {our_seconds:.1f} s, {our_seconds / pages:.4f} s/page")
    if our_seconds > 0:
        print(f"Quillmark is {import_seconds / our_seconds:.1f} times as fast per page on these files")
EOF
