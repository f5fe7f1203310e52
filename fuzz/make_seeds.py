#!/usr/bin/env python3
"""Writes a few valid record files as seeds for record_file_fuzzer: usage make_seeds.py FOLDER."""
import os
import struct
import sys
import zlib


def page(width, height, records, last):
    return struct.pack("<6I", width, height, 300, len(records), 0, 0 if last else 1) + b"".join(records)


def text(x, y, flags, body):
    return struct.pack("<2I", 1, 0) + struct.pack("<14I", x, y, 0xFF, flags, 200, 41, 0, 41, 0x80008, 0, 1, 0,
                                                   len(body), 0) + body


def picture(x, y, w, h, pw, ph):
    header = struct.pack("<3I2H6I", 40, pw, ph, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytes((i * 37) & 0xFF for i in range(4 * pw * ph))
    data = header + pixels
    return struct.pack("<2I", 2, 0) + struct.pack("<7I", x, y, 3, w, h, len(data), 0) + data


def line(x, y, dx, dy, style, width=3, colour=0xFF0000):
    return struct.pack("<2I", 4, 0) + struct.pack("<7i", x, y, dx, dy, width, colour, style)


def detail(angle, faces, lines, flags=0):
    """A text detail record: faces are (family, class), lines are (x, y, width, [(face, bold, italic,
    colour, size, text)])."""
    def string(value):
        return struct.pack("<I", len(value)) + value
    body = struct.pack("<IfI", 1, angle, flags) + struct.pack("<I", len(faces))
    body += b"".join(string(family) + bytes([face_class]) for family, face_class in faces)
    body += struct.pack("<I", len(lines))
    for x, y, width, spans in lines:
        body += struct.pack("<3fI", x, y, width, len(spans))
        body += b"".join(struct.pack("<H2BIf", face, bold, italic, colour, size) + string(text)
                         for face, bold, italic, colour, size, text in spans)
    return struct.pack("<2I", 5, len(body)) + body


def linked_detail(lines):
    """A text detail record of version 3, one face: lines are (x, y, width, [(text, link)]); each
    span names the link it lies in (1 for the page's first link record, 0 for none)."""
    def string(value):
        return struct.pack("<I", len(value)) + value
    body = struct.pack("<IfI", 3, 0.0, 0) + struct.pack("<I", 1) + string(b"Times") + bytes([1]) + string(b"")
    body += struct.pack("<I", len(lines))
    for x, y, width, spans in lines:
        body += struct.pack("<3fI", x, y, width, len(spans))
        body += b"".join(struct.pack("<H2BIf", 0, 0, 0, 0, 41.4) + string(text) + struct.pack("<H", link)
                         for text, link in spans)
    return struct.pack("<2I", 5, len(body)) + body


def link(box, action, uri=b"", source=0, target=0, top=-1.0):
    """A link record (kind 9): its box, action (0 none, 1 an address, 2 a page) and destination."""
    body = struct.pack("<I4fB", 1, *box, action) + struct.pack("<I", len(uri)) + uri + struct.pack("<2If", source,
                                                                                                 target, top)
    return struct.pack("<2I", 9, len(body)) + body


def outline_entry(title, depth, top):
    """An outline entry record (kind 10) leading to its page."""
    body = struct.pack("<I", 1) + struct.pack("<I", len(title)) + title + struct.pack("<Bf", depth, top)
    return struct.pack("<2I", 10, len(body)) + body


def png(width, height, alpha):
    """A PNG of the given size (RGB, or RGBA with a transparent left half), filter 0 on every row."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    channels = 4 if alpha else 3
    rows = b""
    for y in range(height):
        row = b""
        for x in range(width):
            row += bytes([(x * 40) & 0xFF, (y * 60) & 0xFF, 200] + ([0 if x < width // 2 else 255] if alpha else []))
        rows += b"\0" + row
    header = struct.pack(">2I5B", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


# A 16 x 8 baseline JPEG: the left half red, the right half blue.
RED_BLUE_JPEG = bytes.fromhex(
    "ffd8ffe000104a46494600010100000100010000ffdb0043000302020302020303030304030304050805050404050a07"
    "0706080c0a0c0c0b0a0b0b0d0e12100d0e110e0b0b1016101113141515150c0f171816141812141514ffdb0043010304"
    "0405040509050509140d0b0d141414141414141414141414141414141414141414141414141414141414141414141414"
    "1414141414141414141414141414ffc00011080008001003011100021101031101ffc400150001010000000000000000"
    "0000000000000708ffc40014100100000000000000000000000000000000ffc400150101010000000000000000000000"
    "0000000907ffc40014110100000000000000000000000000000000ffda000c03010002110311003f009d10c2a60238c1"
    "d1ffd9")


def encoded_picture(placement, visible, encoding, pixels, data):
    """An encoded picture record: placement (x, y, width, height) and visible part (left, top, right,
    bottom) in writer units, encoding 1 PNG or 2 JPEG, pixels (width, height), the encoded bytes."""
    body = struct.pack("<I4f4fB2I", 1, *placement, *visible, encoding, *pixels) + struct.pack("<I", len(data)) + data
    return struct.pack("<2I", 7, len(body)) + body


def shape(flags, fill, stroke, width, verbs, points, dash=(), cap=0, join=0, opacity=(1.0, 1.0)):
    """A shape record: flags 1 filled, 2 even-odd, 4 stroked; colours 0x00BBGGRR; verbs a string of
    M (move), L (line), C (curve, three points), Z (close); points (x, y) in writer units."""
    codes = {"M": 0, "L": 1, "C": 2, "Z": 3}
    body = struct.pack("<3IfIff2B", 1, flags, fill, opacity[0], stroke, opacity[1], width, cap, join)
    body += struct.pack("<I", len(dash)) + b"".join(struct.pack("<f", d) for d in dash) + struct.pack("<f", 0.0)
    body += struct.pack("<I", len(verbs)) + bytes(codes[v] for v in verbs)
    body += struct.pack("<I", len(points)) + b"".join(struct.pack("<2f", x, y) for x, y in points)
    return struct.pack("<2I", 6, len(body)) + body


def empty():
    return struct.pack("<2I", 0, 0)


def packed(records):
    """A packed run (kind 8): the records deflated, with their count and unpacked length."""
    raw = b"".join(records)
    body = struct.pack("<3I", 1, len(records), len(raw)) + zlib.compress(raw, 1)
    return struct.pack("<2I", 8, len(body)) + body


seeds = {
    "failed-pages": page(2480, 3508, [], False) + page(2480, 3508, [], True),
    "text-boxes": page(2110, 2731, [text(248, 282, 0x280, b"Hello\nWorld"), text(500, 900, 0x300, "中文 é".encode()),
                                    empty()], True),
    "text-detail": page(2110, 2731, [text(248, 282, 0x280, b"Plain bold"),
                                     detail(0, [(b"Times", 1), (b"Courier", 3)],
                                            [(248.5, 323.25, 180.0, [(0, 0, 0, 0, 41.4, b"Plain "),
                                                                     (1, 1, 0, 0xFF, 41.4, b"bold")]),
                                             (248.5, 370.0, 60.0, [(0, 0, 1, 0, 30.0, "中文".encode())])]),
                                     text(900, 900, 0x200, b"Turned"),
                                     detail(90, [(b"Helvetica", 2)], [(900.0, 950.0, 120.0, [(0, 0, 0, 0, 41.4, b"Turned")])])],
                     True),
    # A PNG with alpha drawn whole, a JPEG cut to its left half, and an old bitmap picture between.
    "encoded-pictures": page(2110, 2731, [encoded_picture((100.0, 100.0, 300.0, 200.0), (100.0, 100.0, 400.0, 300.0), 1,
                                                          (4, 3), png(4, 3, True)),
                                          picture(500, 100, 100, 100, 2, 2),
                                          encoded_picture((700.0, 100.0, 320.0, 160.0), (700.0, 100.0, 860.0, 260.0),
                                                          2, (16, 8), RED_BLUE_JPEG),
                                          text(10, 10, 0x200, b"x")], True),
    # A filled ring with a hole (even-odd), a dashed stroked curve, and a filled and stroked square
    # after a line, so runs of shapes are broken by other objects.
    "shapes": page(2110, 2731, [shape(3, 0x0000FF, 0, 0.0, "MLLLZMLLLZ",
                                      [(100, 100), (500, 100), (500, 500), (100, 500), (200, 200), (400, 200), (400, 400),
                                       (200, 400)]),
                                shape(4, 0, 0x00FF00, 4.5, "MC", [(600, 600), (700, 500), (800, 700), (900, 600)],
                                      dash=(12.0, 6.0), cap=1, join=1, opacity=(1.0, 0.5)),
                                line(10, 10, 500, 0, 0),
                                shape(5, 0xFFFFFF, 0x000000, 2.0, "MLLLZ", [(50, 50), (90, 50), (90, 90), (50, 90)]),
                                text(10, 10, 0x200, b"x")], True),
    # Runs of text and shapes packed on both sides of a picture, as the writer packs large runs.
    "packed-runs": page(2110, 2731, [packed([text(248, 282 + 40 * i, 0x280, b"Packed line %d" % i) for i in range(20)]
                                            + [detail(0, [(b"Times", 1)], [(248.5, 323.25, 180.0,
                                                                            [(0, 0, 0, 0, 41.4, b"Packed")])])]),
                                     encoded_picture((100.0, 100.0, 300.0, 200.0), (100.0, 100.0, 400.0, 300.0), 1,
                                                     (4, 3), png(4, 3, False)),
                                     packed([shape(1, 0x00FF00, 0, 0.0, "MLLZ", [(0, 0), (50, 0), (50, 50)]), empty()])],
                        True),
    # Words in a link to an address and a line linking to the next page, whose heading an entry of
    # the outline leads to; text boxes on the first page, flowing text on the second.
    "links": page(2110, 2731, [text(248, 282, 0x200, b"Visit example site"),
                               linked_detail([(248.5, 323.25, 400.0, [(b"Visit ", 0), (b"example site", 1)]),
                                              (248.5, 420.0, 200.0, [(b"Go on", 2)])]),
                               link((450.0, 280.0, 700.0, 330.0), 1, b"https://example.com/a b?x=1&y=<2>"),
                               link((248.0, 380.0, 450.0, 430.0), 2, source=4, target=5, top=100.0),
                               link((0.0, 0.0, 10.0, 10.0), 0),
                               outline_entry("Contents \u2160".encode(), 1, -1.0)], False)
    + page(2110, 2731, [text(248, 282, 0, b"Chapter Two"),
                        linked_detail([(248.5, 323.25, 300.0, [(b"Chapter Two", 0)])]),
                        outline_entry(b"Chapter Two", 2, 100.0)], True),
    "flowing": page(2110, 3277, [text(248, 282, 0x80, b"First"), text(248, 600, 0, b"\n\n\nSecond {x} \\")], True),
    "pictures-lines": page(2110, 2731, [picture(100, 100, 300, 200, 3, 2), line(10, 10, 500, 0, 1),
                                        line(600, 50, -100, 300, 0), text(10, 10, 0x200, b"x")], False)
    + page(1000, 1000, [picture(0, 0, 10, 10, 1, 1)], True),
    # Strokes of several pens in one run (one group of paths), a connected stroke with a rounding
    # step, a pen coming back over strokes it cannot touch, and a dashed line among them.
    "line-run": page(2110, 2731, [line(100, 100, 100, 0, 0), line(200, 101, 0, 99, 0), line(200, 200, -100, 0, 0),
                                  line(100, 300, 100, 0, 0, 3, 0x00FF00), line(300, 100, 100, 0, 0),
                                  line(100, 400, 300, 0, 1, 5, 0x0000FF), line(500, 500, 10, 10, 0, 0, 0)], True),
}
os.makedirs(sys.argv[1], exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(sys.argv[1], name), "wb") as f:
        f.write(data)
