#!/usr/bin/env python3
"""Writes a few small PDF files as seeds for page_path_fuzzer: usage make_pdf_seeds.py FOLDER.

Each file has one or two pages whose content streams are exactly the ones below, so every seed
reaches one kind of page item (text, pictures, paths, clips, links) with little else around it."""
import os
import sys
import zlib


def pdf(pages, header=b"%PDF-1.4", extra_objects=()):
    """pages: list of (content bytes, resources bytes, extra page entries bytes). extra_objects are
    bodies numbered after the pages' objects, referenced by the resources as N 0 R."""
    objects = []  # bodies, numbered from 1
    objects.append(b"<< /Type /Catalog /Pages 2 0 R >>")
    objects.append(None)  # the page tree, once the pages are numbered
    first_extra = 3 + 2 * len(pages)
    kids = []
    for content, resources, entries in pages:
        page_number = len(objects) + 1
        kids.append(b"%d 0 R" % page_number)
        resources = resources.replace(b"@", str(first_extra).encode())
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << " + resources +
                       b" >> /Contents %d 0 R " % (page_number + 1) + entries + b" >>")
        objects.append(b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream")
    objects[1] = b"<< /Type /Pages /Kids [" + b" ".join(kids) + b"] /Count %d >>" % len(pages)
    objects.extend(extra_objects)

    out = bytearray(header + b"\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(out)


def stream(entries, data):
    return b"<< " + entries + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


HELVETICA = b"/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >> >>"
RGB_2X2 = bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255])

seeds = {
    "text": pdf([(b"BT /F1 12 Tf 72 700 Td (Hello, world) Tj 0 -14 Td [(Kerned) -250 (text)] TJ ET\n"
                  b"BT /F1 9 Tf 0.5 0 0 0.5 300 400 Tm 3 Tr (Invisible) Tj 0 Tr 1 0 0 rg (Red) Tj ET",
                  HELVETICA, b""),
                 (b"BT /F1 20 Tf 0 1 -1 0 500 300 Tm (Turned) Tj ET", HELVETICA, b"/Rotate 90")]),
    "image": pdf([(b"q 200 0 0 150 72 500 cm /Im1 Do Q q 50 0 0 -50 300 300 cm /Im1 Do Q",
                   b"/XObject << /Im1 @ 0 R >>", b"")],
                 extra_objects=[stream(b"/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                                       b"/BitsPerComponent 8 /Filter /FlateDecode", zlib.compress(RGB_2X2))]),
    "inline-image-and-mask": pdf([(b"q 100 0 0 100 100 600 cm BI /W 2 /H 2 /CS /G /BPC 8 ID \x00\x80\x80\xff EI Q\n"
                                   b"q 0 0 1 rg 80 0 0 80 300 600 cm BI /W 8 /H 2 /IM true ID \xaa\x55 EI Q",
                                   b"", b"")]),
    "path": pdf([(b"2 w 0 0 1 RG 72 72 m 540 72 l 540 720 l S\n"
                  b"1 0 0 rg 100 100 200 100 re f\n"
                  b"0 1 0 rg 300 300 m 350 400 400 250 450 300 c h B*\n"
                  b"[6 3] 0 d 1 J 0.5 g 72 750 m 540 750 l S",
                  b"", b"")]),
    "clip": pdf([(b"q 100 100 300 300 re W n 0 0 1 rg 0 0 612 792 re f Q\n"
                  b"q 200 500 m 400 500 l 300 700 l h W* n BT /F1 30 Tf 150 550 Td (Clipped) Tj ET Q\n"
                  b"q 72 72 100 100 re W n 0 g 72 72 m 300 300 l S Q",
                  HELVETICA, b"")]),
    "link": pdf([(b"BT /F1 12 Tf 72 700 Td (Link) Tj ET", HELVETICA,
                  b"/Annots [<< /Type /Annot /Subtype /Link /Rect [70 695 120 715] /Border [0 0 1] "
                  b"/C [0 0 1] /A << /S /URI /URI (https://example.com/) >> >>]")]),
}
os.makedirs(sys.argv[1], exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(sys.argv[1], name + ".pdf"), "wb") as f:
        f.write(data)
