#!/usr/bin/env python3
"""How many links and bookmarks the documents of a folder get: for each PDF (those of the
manifest's category "annot-link" by default), the link annotations and outline entries Quillmark
captures (quillmark-cli dump-layout), and in its .docx, both modes, the hyperlinks (to addresses
and to bookmarks), the bookmarks, and the hyperlinks to a bookmark the document lacks (dangling).

    bench/link_census.py CLI MANIFEST.tsv [--all] [--out TSV]
"""
import argparse
import collections
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile


def captured(cli, pdf):
    counts = collections.Counter()
    result = subprocess.run([cli, "dump-layout", pdf], capture_output=True, text=True, errors="replace", timeout=1800)
    for line in result.stdout.splitlines():
        try:
            record = json.loads(line)
        except ValueError:
            continue
        if record.get("kind") == 9:
            counts["links_" + record.get("action", "none")] += 1
        elif record.get("kind") == 10:
            counts["outline"] += 1
        elif record.get("kind") == 5:
            for text_line in record.get("lines", []):
                if any(span.get("link") for span in text_line.get("spans", [])):
                    counts["linked_lines"] += 1
    return counts


def written(cli, pdf, text_box, folder):
    copy = os.path.join(folder, ("box-" if text_box else "flow-") + os.path.basename(pdf))
    shutil.copyfile(pdf, copy)
    subprocess.run([cli, "convert", "--quiet", "--format", "docx", "--text-box", "yes" if text_box else "no",
                    "--all-pages", copy], capture_output=True, timeout=3600)
    document = os.path.splitext(copy)[0] + ".docx"
    counts = collections.Counter()
    if not os.path.exists(document):
        counts["failed"] = 1
        return counts
    with zipfile.ZipFile(document) as package:
        body = package.read("word/document.xml").decode("utf-8", "replace")
    counts["external"] = len(re.findall(r"<w:hyperlink r:id=", body))
    counts["internal"] = len(re.findall(r"<w:hyperlink w:anchor=", body))
    counts["bookmarks"] = len(re.findall(r"<w:bookmarkStart ", body))
    counts["outline_levels"] = len(re.findall(r"<w:outlineLvl ", body))
    names = set(re.findall(r'<w:bookmarkStart [^>]*w:name="([^"]*)"', body))
    counts["dangling"] = sum(1 for anchor in re.findall(r'<w:hyperlink w:anchor="([^"]*)"', body) if anchor not in names)
    os.remove(document)
    os.remove(copy)
    return counts


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("manifest")
    parser.add_argument("--all", action="store_true", help="every document, not only those with links")
    parser.add_argument("--skip-damaged", action="store_true")
    parser.add_argument("--out")
    options = parser.parse_args()
    folder = os.path.dirname(os.path.abspath(options.manifest))
    rows = []
    with open(options.manifest, encoding="utf-8") as file:
        heading = file.readline().rstrip("\n").split("\t")
        for line in file:
            row = dict(zip(heading, line.rstrip("\n").split("\t")))
            categories = row.get("categories", "").split(",")
            if row.get("encryption") != "none":
                continue
            if options.skip_damaged and any(c.startswith("damaged") for c in categories):
                continue
            if options.all or "annot-link" in categories:
                rows.append(row["file"])
    columns = ["file", "links_uri", "links_page", "links_none", "linked_lines", "outline",
               "flow_external", "flow_internal", "flow_bookmarks", "flow_outline_levels",
               "flow_dangling", "box_external", "box_internal", "box_bookmarks", "box_dangling"]
    totals = collections.Counter()
    lines = ["\t".join(columns)]
    with tempfile.TemporaryDirectory() as scratch:
        for name in rows:
            pdf = os.path.join(folder, name)
            counts = captured(options.cli, pdf)
            for key, value in written(options.cli, pdf, False, scratch).items():
                counts["flow_" + key] = value
            for key, value in written(options.cli, pdf, True, scratch).items():
                counts["box_" + key] = value
            totals.update(counts)
            lines.append("\t".join([name] + [str(counts[c]) for c in columns[1:]]))
            print(lines[-1], flush=True)
    with_links = sum(1 for line in lines[1:] if int(line.split("\t")[1]) + int(line.split("\t")[2]) > 0)
    lines.append("\t".join([f"total ({len(rows)} documents, {with_links} with links that lead somewhere)"] +
                           [str(totals[c]) for c in columns[1:]]))
    print(lines[-1])
    if options.out:
        with open(options.out, "w", encoding="utf-8") as file:
            file.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
