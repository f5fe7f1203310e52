#!/usr/bin/env bash
# Whole batches through quillmark-cli, as a user runs them, in one run: the corpus to .docx and to
# .doc, each with --jobs 1 and --jobs 2, next to LibreOffice's own PDF import (to .docx) of the
# same files. Prints, per route, the seconds per page, the speed-up over LibreOffice's import and
# over the .doc route with one job, the gain of two jobs over one, and the peak memory of the
# largest single process of the run (a worker, a companion writer or an office instance).
#
# Usage: bench/batch_bench.sh [BUILD_DIR] [--no-import] [--flow]
# Only the corpus files without a password take part (LibreOffice's import cannot be given one).
# Every route converts its own copy of the files in a scratch folder, never beside the corpus.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
if [[ $# -gt 0 && "$1" != --* ]]; then build="$1"; shift; fi
import=yes
extra=()
for option in "$@"; do
  case "$option" in
    --no-import) import=no ;;
    --flow) extra+=(--text-box no) ;;
    *) echo "batch_bench: unknown option $option" >&2; exit 2 ;;
  esac
done
corpus="${QUILLMARK_CORPUS:-$root/../shared/corpus}"
if [[ ! -f "$corpus/MANIFEST.tsv" ]]; then
  echo "batch_bench: no corpus at $corpus (set QUILLMARK_CORPUS)" >&2
  exit 1
fi
cli="$build/bin/quillmark-cli"
work="$(mktemp -d /tmp/quillmark-batch-bench-XXXXXX)"
: > "$work/Settings.ini"  # every option at its default
# Manifest columns: file (1), pages (4), owner password (7), user password (8).
mapfile -t files < <(awk -F'\t' 'NR > 1 && $7 == "-" && $8 == "-" { print $1 }' "$corpus/MANIFEST.tsv")
printf '%s\n' "${files[@]}" > "$work/files.txt"
echo "batch_bench: ${#files[@]} files without a password; scratch folder $work" >&2

copy() {  # copy NAME: a fresh copy of the files in $work/NAME
  mkdir -p "$work/$1"
  for f in "${files[@]}"; do cp "$corpus/$f" "$work/$1/"; done
}

# Pages: those of the PDF files themselves (pdfinfo), so every route is divided by the same count.
pages=0
for f in "${files[@]}"; do
  n=$(pdfinfo "$corpus/$f" 2>/dev/null | awk '/^Pages:/ { print $2 }' || true)
  pages=$((pages + ${n:-0}))
done

declare -A seconds memory
run() {  # run NAME COMMAND...: times the command; its peak memory is that of the largest process
  local name="$1"; shift
  /usr/bin/time -f '%e %M' -o "$work/$name.time" "$@" > "$work/$name.out" 2> "$work/$name.err" || true
  # GNU time puts "Command exited with non-zero status N" first when some file was not converted.
  read -r seconds[$name] memory[$name] < <(tail -n 1 "$work/$name.time")
  echo "batch_bench: $name ${seconds[$name]} s" >&2
}

routes=(docx-1 docx-2 doc-1 doc-2)
for route in "${routes[@]}"; do
  copy "$route"
  format="${route%-*}"
  jobs="${route#*-}"
  run "$route" "$cli" convert --settings "$work/Settings.ini" --format "$format" --jobs "$jobs" "${extra[@]}" \
    --report "$work/$route.jsonl" "$work/$route"
done
if [[ "$import" == yes ]]; then
  copy import
  profile="$work/import-profile"
  run import soffice "-env:UserInstallation=file://$profile" --headless --infilter=writer_pdf_import \
    --convert-to docx --outdir "$work/import-out" "${files[@]/#/$work/import/}"
fi

converted() { grep -c '"status":"converted"' "$work/$1.jsonl" || true; }
perPage() { awk -v s="$1" -v p="$pages" 'BEGIN { printf "%.4f", s / p }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

echo
echo "Corpus files without a password: ${#files[@]}, $pages pages"
printf '%-8s %9s %9s %10s %12s %12s %10s\n' route files seconds s/page vs-import vs-doc-1 peak-MB
for route in "${routes[@]}" import; do
  [[ -n "${seconds[$route]:-}" ]] || continue
  if [[ "$route" == import ]]; then
    done_files=$(ls "$work/import-out" 2>/dev/null | wc -l)
  else
    done_files=$(converted "$route")
  fi
  vsImport=-
  [[ -n "${seconds[import]:-}" ]] && vsImport="$(ratio "${seconds[import]}" "${seconds[$route]}")x"
  printf '%-8s %9s %9s %10s %12s %12s %10s\n' "$route" "$done_files" "${seconds[$route]}" \
    "$(perPage "${seconds[$route]}")" "$vsImport" "$(ratio "${seconds[doc-1]}" "${seconds[$route]}")x" \
    "$((${memory[$route]} / 1024))"
done
echo
echo "Two jobs over one: .docx $(ratio "${seconds[docx-1]}" "${seconds[docx-2]}")x, .doc $(ratio "${seconds[doc-1]}" "${seconds[doc-2]}")x"
echo "Documents and reports: $work"
