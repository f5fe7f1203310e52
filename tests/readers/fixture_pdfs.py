"""Small PDFs written object by object for the readers' tests: exact content streams, link
annotations and outlines, with a correct cross-reference table."""


def pdf_string(data: bytes) -> bytes:
    out = b"("
    for byte in data:
        char = bytes([byte])
        out += b"\\" + char if char in b"\\()" else char
    return out + b")"


class PdfWriter:
    def __init__(self):
        self.objects = []

    def reserve(self) -> int:
        self.objects.append(None)
        return len(self.objects)

    def define(self, number: int, body: bytes):
        self.objects[number - 1] = body

    def add(self, body: bytes) -> int:
        number = self.reserve()
        self.define(number, body)
        return number

    def stream(self, data: bytes) -> int:
        return self.add(b"<< /Length %d >>\nstream\n" % len(data) + data + b"\nendstream")

    def build(self, root: int) -> bytes:
        out = b"%PDF-1.7\n"
        offsets = []
        for number, body in enumerate(self.objects, start=1):
            offsets.append(len(out))
            out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
        xref = len(out)
        out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(self.objects) + 1)
        for offset in offsets:
            out += b"%010d 00000 n \n" % offset
        out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(self.objects) + 1, root, xref)
        return out


# The address of the link whose characters a URI cannot hold as they are, and how it must come out.
ODD_ADDRESS = b'https://example.com/a b?x=1&y=<2>"q"/\xc3\xa9'
ODD_ADDRESS_ESCAPED = "https://example.com/a%20b?x=1&y=%3C2%3E%22q%22/%C3%A9"
PLAIN_ADDRESS = "https://example.com/site"


def links_and_outline_pdf() -> bytes:
    """Three pages. Page 1: a line whose middle words link to PLAIN_ADDRESS, a line linking to a
    place on page 2, a line linking to a named destination on page 3, a line linking to
    ODD_ADDRESS. Pages 2 and 3 open with the headings the outline's entries lead to; the outline
    is three levels deep: Contents > Chapter Two > Section Three."""
    pdf = PdfWriter()
    catalog = pdf.reserve()
    pages = pdf.reserve()
    outlines = pdf.reserve()
    font = pdf.add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>")
    page_numbers = [pdf.reserve() for _ in range(3)]

    def text(size, x, y, words):
        return b"BT /F1 %d Tf %d %d Td %s Tj ET\n" % (size, x, y, pdf_string(words))

    contents = [
        text(24, 72, 720, b"Contents")
        + text(12, 72, 680, b"Visit example site now")
        + text(12, 72, 650, b"Go to Chapter Two")
        + text(12, 72, 620, b"Named place ahead")
        + text(12, 72, 590, b"Odd address here"),
        text(20, 72, 720, b"Chapter Two") + text(12, 72, 690, b"Body text of chapter two."),
        text(16, 72, 720, b"Section Three") + text(12, 72, 690, b"Body text of section three."),
    ]
    # Courier at 12 points: 7.2 points a character. "example site" is characters 6 to 18.
    annotations = [
        b"/Rect [114 676 202 690] /A << /S /URI /URI %s >>" % pdf_string(PLAIN_ADDRESS.encode()),
        b"/Rect [70 646 200 662] /Dest [%d 0 R /XYZ 72 740 0]" % page_numbers[1],
        b"/Rect [70 616 200 632] /A << /S /GoTo /D (third) >>",
        b"/Rect [70 586 200 602] /A << /S /URI /URI %s >>" % pdf_string(ODD_ADDRESS),
    ]
    annotation_numbers = [pdf.add(b"<< /Type /Annot /Subtype /Link /Border [0 0 0] " + a + b" >>") for a in annotations]
    for index, number in enumerate(page_numbers):
        content = pdf.stream(contents[index])
        annots = b" /Annots [%s]" % b" ".join(b"%d 0 R" % a for a in annotation_numbers) if index == 0 else b""
        pdf.define(number, b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] /Contents %d 0 R "
                           b"/Resources << /Font << /F1 %d 0 R >> >>%s >>" % (pages, content, font, annots))
    pdf.define(pages, b"<< /Type /Pages /Kids [%s] /Count 3 >>" % b" ".join(b"%d 0 R" % n for n in page_numbers))

    first, second, third = pdf.reserve(), pdf.reserve(), pdf.reserve()
    pdf.define(first, b"<< /Title (Contents) /Parent %d 0 R /First %d 0 R /Last %d 0 R /Count 2 "
                      b"/Dest [%d 0 R /XYZ 72 750 0] >>" % (outlines, second, second, page_numbers[0]))
    pdf.define(second, b"<< /Title (Chapter Two) /Parent %d 0 R /First %d 0 R /Last %d 0 R /Count 1 "
                       b"/Dest [%d 0 R /XYZ 72 745 0] >>" % (first, third, third, page_numbers[1]))
    pdf.define(third, b"<< /Title (Section Three) /Parent %d 0 R /Dest [%d 0 R /XYZ 72 745 0] >>"
                      % (second, page_numbers[2]))
    pdf.define(outlines, b"<< /Type /Outlines /First %d 0 R /Last %d 0 R /Count 3 >>" % (first, first))
    pdf.define(catalog, b"<< /Type /Catalog /Pages %d 0 R /Outlines %d 0 R /PageMode /UseOutlines "
                        b"/Names << /Dests << /Names [(third) [%d 0 R /XYZ 0 792 0]] >> >> >>"
                        % (pages, outlines, page_numbers[2]))
    return pdf.build(catalog)
