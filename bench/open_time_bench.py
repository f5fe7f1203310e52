#!/usr/bin/env python3
"""How long the office suite takes to open what we write, next to what it takes for the same words.

Usage: bench/open_time_bench.py --bin BUILD/bin [--count 10] [--cap 180] [--import-cap 120]
                                [--text-box yes|no] [--work DIR] [--corpus DIR] [FILE.pdf ...]

Per document, in one run (so the machine's speed cancels out in the ratios):
  write docx   our writing time of the .docx (quillmark-cli convert --format docx)
  write rtf    our writing time of the RTF (--format rtf)
  open docx    LibreOffice, headless, turning our .docx into a PDF
  read rtf     LibreOffice turning our RTF into a .doc (the office step of the .doc route)
  import       LibreOffice's own PDF import making a .docx of the PDF
  open import  LibreOffice turning that .docx into a PDF
  open text    LibreOffice turning the same words as plain text (pdftotext -layout) into a PDF
and the two ratios that matter: open docx / open text and read rtf / open text.

Every office step runs in one profile of this run's own (warmed up first) and is ended at its cap:
the table then says "> cap". Without FILE arguments, the corpus's COUNT longest documents (the
pages column of MANIFEST.tsv; on a tie, those that open without a user password first).
"""

import argparse
import csv
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path


def timed(argv, cap, cwd=None, stdin_text=None):
    """Seconds the command took, or None when it ran past `cap` (its process group is ended)."""
    start = time.monotonic()
    process = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.PIPE if stdin_text is not None else subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True,
                               text=True)
    try:
        process.communicate(stdin_text, timeout=cap)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
        return None, -1
    return time.monotonic() - start, process.returncode


class Office:
    """LibreOffice in a profile of its own, one conversion at a time."""

    def __init__(self, work):
        self.profile = Path(work) / "office-profile"
        self.outdir = Path(work) / "office-out"
        self.outdir.mkdir(parents=True, exist_ok=True)

    def convert(self, path, target, cap, infilter=None):
        argv = ["soffice", "--headless", "--norestore", "-env:UserInstallation=" + self.profile.as_uri()]
        if infilter:
            argv.append("--infilter=" + infilter)
        argv += ["--convert-to", target, "--outdir", str(self.outdir), str(path)]
        produced = self.outdir / (Path(path).stem + "." + target.split(":")[0])
        if produced.exists():
            produced.unlink()
        seconds, code = timed(argv, cap)
        if seconds is None:
            return None, None
        if code != 0 or not produced.exists():
            return "failed", None
        return seconds, produced


def manifest_rows(corpus):
    with open(Path(corpus) / "MANIFEST.tsv", newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f, delimiter="\t"))


def longest(rows, count):
    def needs_password(row):
        return row.get("user_password", "-") not in ("-", "")
    def pages(row):
        return int(row["pages"]) if row.get("pages", "").isdigit() else 0
    ordered = sorted(rows, key=lambda r: (-pages(r), needs_password(r), r["file"]))
    return ordered[:count]


def cell(value, cap):
    if value is None:
        return "> %d" % cap
    if isinstance(value, str):
        return value
    return "%.1f" % value


def ratio(value, plain):
    if isinstance(value, float) and isinstance(plain, float) and plain > 0:
        return "%.1f" % (value / plain)
    if value is None and isinstance(plain, float) and plain > 0:
        return "> %.1f" % (args.cap / plain)
    return "-"


def loadavg():
    try:
        return " ".join(Path("/proc/loadavg").read_text().split()[:3])
    except OSError:
        return "?"


parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
parser.add_argument("--bin", required=True, help="the program directory holding quillmark-cli")
parser.add_argument("--corpus", default=os.environ.get("QUILLMARK_CORPUS",
                                                        str(Path(__file__).resolve().parent.parent.parent /
                                                            "shared" / "corpus")))
parser.add_argument("--count", type=int, default=10)
parser.add_argument("--cap", type=int, default=180, help="seconds an office step may take")
parser.add_argument("--import-cap", type=int, default=120, help="seconds the office's own PDF import may take")
parser.add_argument("--writer-cap", type=int, default=900, help="seconds our writing may take")
parser.add_argument("--text-box", default="yes", choices=["yes", "no"])
parser.add_argument("--no-import", action="store_true", help="leave out the office's own PDF import")
parser.add_argument("--no-rtf", action="store_true", help="leave out the office reading our RTF")
parser.add_argument("--no-docx", action="store_true", help="leave out the office opening our .docx")
parser.add_argument("--work", help="a folder for the documents (default: a new one under /tmp, removed)")
parser.add_argument("files", nargs="*")
args = parser.parse_args()

cli = Path(args.bin) / "quillmark-cli"
if not cli.exists():
    sys.exit("open_time_bench: no quillmark-cli in %s" % args.bin)
if not shutil.which("soffice") or not shutil.which("pdftotext"):
    sys.exit("open_time_bench: needs soffice and pdftotext")

passwords = {}
if args.files:
    documents = [(Path(f), "", "") for f in args.files]
else:
    if not (Path(args.corpus) / "MANIFEST.tsv").exists():
        sys.exit("open_time_bench: no corpus at %s (set QUILLMARK_CORPUS or --corpus)" % args.corpus)
    documents = []
    for row in longest(manifest_rows(args.corpus), args.count):
        owner = row.get("owner_password", "-")
        user = row.get("user_password", "-")
        documents.append((Path(args.corpus) / row["file"], "" if owner == "-" else owner, "" if user == "-" else user))

work = Path(args.work) if args.work else Path(tempfile.mkdtemp(prefix="quillmark-open-bench-"))
work.mkdir(parents=True, exist_ok=True)
office = Office(work)
# The first start of a profile makes it: not counted.
warm = work / "warm-up.txt"
warm.write_text("warm-up\n")
office.convert(warm, "pdf", 300)

print("# load average at start: %s; cores: %d; cap per office step %d s, import cap %d s; text boxes: %s"
      % (loadavg(), os.cpu_count() or 0, args.cap, args.import_cap, args.text_box), flush=True)
columns = ["document", "pages", "write docx", "write rtf", "open docx", "read rtf", "import", "open import",
           "open text", "docx/text", "rtf/text", "import/text"]
print("\t".join(columns), flush=True)
totals = {"docx": [], "rtf": []}
for source, owner, user in documents:
    folder = work / source.stem
    folder.mkdir(exist_ok=True)
    pdf = folder / source.name
    if not pdf.exists():
        pdf.symlink_to(source.resolve())
    secrets = "%s\n%s\n" % (owner, user)
    base = [str(cli), "convert", "--text-box", args.text_box, "--password-file", "-"]
    write_docx, _ = timed(base + ["--format", "docx", str(pdf)], args.writer_cap, stdin_text=secrets)
    write_rtf, _ = timed(base + ["--format", "rtf", str(pdf)], args.writer_cap, stdin_text=secrets)
    docx = folder / (source.stem + ".docx")
    rtf = folder / (source.stem + ".rtf")
    open_docx = "-" if args.no_docx else office.convert(docx, "pdf", args.cap)[0] if docx.exists() else "none"
    read_rtf = "-" if args.no_rtf else office.convert(rtf, "doc", args.cap)[0] if rtf.exists() else "none"
    imported, open_import = "-", "-"
    if not args.no_import and not user:
        imported, made = office.convert(pdf, "docx:MS Word 2007 XML", args.import_cap, infilter="writer_pdf_import")
        if made is not None:
            kept = folder / (source.stem + "-import.docx")
            shutil.move(str(made), kept)
            open_import = office.convert(kept, "pdf", args.cap)[0]
    text = folder / (source.stem + ".txt")
    pdftotext = ["pdftotext", "-layout"]
    if owner:
        pdftotext += ["-opw", owner]
    if user:
        pdftotext += ["-upw", user]
    timed(pdftotext + [str(pdf), str(text)], 300)
    open_text = office.convert(text, "pdf", args.cap)[0] if text.exists() else "none"
    pages = next((r["pages"] for r in manifest_rows(args.corpus) if r["file"] == source.name), "?") \
        if (Path(args.corpus) / "MANIFEST.tsv").exists() else "?"
    row = [source.name, pages, cell(write_docx, args.writer_cap), cell(write_rtf, args.writer_cap),
           cell(open_docx, args.cap), cell(read_rtf, args.cap), cell(imported, args.import_cap),
           cell(open_import, args.cap), cell(open_text, args.cap), ratio(open_docx, open_text),
           ratio(read_rtf, open_text), ratio(open_import, open_text)]
    print("\t".join(row), flush=True)
print("# load average at end: %s" % loadavg(), flush=True)
if not args.work:
    shutil.rmtree(work, ignore_errors=True)
