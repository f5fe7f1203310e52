#!/usr/bin/env python3
"""Text recognition of scanned pages, as a user runs it: pages of text PDFs are rasterised at
300 dpi (pdftoppm) and wrapped as image-only PDFs, one scanned file per page; quillmark-cli
converts them with text flowing (--text-box no, --format docx) with --jobs 1 and --jobs 2, and the
editable text of each document (LibreOffice's text export) is scored against the page's own text
(pdftotext) by word F1. Prints seconds per recognised page for both, the gain of two jobs, and the
median and lowest F1. The corpus files named are read in place; everything else goes to a scratch
folder.

usage: bench/ocr_bench.py [--build DIR] [--pages N] PDF...
"""
import argparse, collections, json, os, re, statistics, subprocess, sys, tempfile, time, zlib


def words(text):
    return collections.Counter(re.findall(r"[a-z0-9]+", text.lower()))


def f1(expected, got):
    want, have = words(expected), words(got)
    common = sum((want & have).values())
    if not want or not have:
        return 1.0 if not want and not have else 0.0
    precision, recall = common / sum(have.values()), common / sum(want.values())
    return 2 * precision * recall / (precision + recall) if precision + recall else 0.0


def image_pdf(pgm_path, width_pt, height_pt, out_path):
    data = open(pgm_path, "rb").read()
    parts = data.split(maxsplit=4)
    assert parts[0] == b"P5", pgm_path
    w, h, pixels = int(parts[1]), int(parts[2]), parts[4]
    stream = zlib.compress(pixels[: w * h])
    content = b"q %.2f 0 0 %.2f 0 0 cm /Im1 Do Q" % (width_pt, height_pt)
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %.2f %.2f] /Resources << /XObject << /Im1 4 0 R >> >> "
        b"/Contents 5 0 R >>" % (width_pt, height_pt),
        b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceGray /BitsPerComponent 8 "
        b"/Filter /FlateDecode /Length %d >>\nstream\n" % (w, h, len(stream)) + stream + b"\nendstream",
        b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
    ]
    out = bytearray(b"%PDF-1.5\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    open(out_path, "wb").write(out)


def page_size(pdf, page):
    info = subprocess.run(["pdfinfo", "-f", str(page), "-l", str(page), pdf], capture_output=True, text=True).stdout
    m = re.search(r"Page\s+%d size:\s+([\d.]+) x ([\d.]+)" % page, info)
    return float(m.group(1)), float(m.group(2))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    parser.add_argument("--pages", type=int, default=6, help="pages taken from each PDF")
    parser.add_argument("pdfs", nargs="+")
    args = parser.parse_args()
    cli = os.path.abspath(os.path.join(args.build, "bin", "quillmark-cli"))
    work = tempfile.mkdtemp(prefix="quillmark-ocr-bench-")
    sources = {}
    for pdf in args.pdfs:
        pages = int(re.search(r"Pages:\s+(\d+)", subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout).group(1))
        for page in range(1, min(pages, args.pages) + 1):
            stem = os.path.join(work, "%s-p%d" % (os.path.splitext(os.path.basename(pdf))[0], page))
            text = subprocess.run(["pdftotext", "-f", str(page), "-l", str(page), pdf, "-"], capture_output=True, text=True).stdout
            if sum(words(text).values()) < 20:
                continue  # a page without text to speak of says nothing about recognition
            subprocess.run(["pdftoppm", "-r", "300", "-gray", "-singlefile", "-f", str(page), "-l", str(page), pdf, stem], check=True)
            width, height = page_size(pdf, page)
            sources[os.path.basename(stem)] = (stem + ".pgm", width, height, text)
    open(os.path.join(work, "Settings.ini"), "w").close()
    results = {}
    for jobs in (1, 2):
        folder = os.path.join(work, "jobs-%d" % jobs)
        os.makedirs(folder)
        for name, (pgm, width, height, _) in sources.items():
            image_pdf(pgm, width, height, os.path.join(folder, name + ".pdf"))
        report = os.path.join(work, "jobs-%d.jsonl" % jobs)
        start = time.monotonic()
        subprocess.run([cli, "convert", "--settings", os.path.join(work, "Settings.ini"), "--format", "docx", "--text-box", "no",
                        "--jobs", str(jobs), "--report", report, folder], capture_output=True)
        seconds = time.monotonic() - start
        recognised = sum(json.loads(line).get("pages_recognised", 0) for line in open(report))
        results[jobs] = (seconds, recognised, folder)
    # Editable text of the documents of the one-job run.
    folder = results[1][2]
    subprocess.run(["soffice", "-env:UserInstallation=file://" + os.path.join(work, "profile"), "--headless", "--convert-to",
                    "txt:Text (encoded):UTF8", "--outdir", os.path.join(work, "text")] +
                   [os.path.join(folder, name + ".docx") for name in sources], capture_output=True)
    scores = {}
    for name, (_, _, _, text) in sources.items():
        got_path = os.path.join(work, "text", name + ".txt")
        scores[name] = f1(text, open(got_path, encoding="utf-8", errors="replace").read() if os.path.exists(got_path) else "")
    print("scanned pages: %d (from %s)" % (len(sources), ", ".join(os.path.basename(p) for p in args.pdfs)))
    for jobs in (1, 2):
        seconds, recognised, _ = results[jobs]
        print("--jobs %d: %.1f s for %d recognised pages, %.2f s per page" % (jobs, seconds, recognised, seconds / max(recognised, 1)))
    print("two jobs over one: %.2fx" % (results[1][0] / results[2][0]))
    print("word F1: median %.3f, lowest %.3f (%s)" % (statistics.median(scores.values()), min(scores.values()),
                                                     min(scores, key=scores.get)))
    print("scratch folder:", work)


if __name__ == "__main__":
    sys.exit(main())
