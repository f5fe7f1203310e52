"""What Word refuses to open that the Open XML validator lets pass, looked for in a .docx:
a table cell or row without a paragraph, a bookmark start without its end (or an end without
its start), two bookmarks of one name, two drawing objects of one id, a hyperlink whose
relationship is missing."""

import re
import zipfile
from xml.etree import ElementTree

W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"
WP = "{http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing}"
R = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
PACKAGE_RELATIONSHIPS = "{http://schemas.openxmlformats.org/package/2006/relationships}"


def problems(path: str) -> list:
    found = []
    with zipfile.ZipFile(path) as package:
        body = ElementTree.fromstring(package.read("word/document.xml"))
        relationships = ElementTree.fromstring(package.read("word/_rels/document.xml.rels"))
    for row in body.iter(W + "tr"):
        cells = row.findall(W + "tc")
        if not cells:
            found.append("a table row without cells")
        for cell in cells:
            if cell.find(W + "p") is None:
                found.append("a table cell without a paragraph")
    starts, ends, names = {}, set(), {}
    for start in body.iter(W + "bookmarkStart"):
        ident, name = start.get(W + "id"), start.get(W + "name")
        if ident in starts:
            found.append(f"two bookmark starts of id {ident}")
        starts[ident] = name
        names[name] = names.get(name, 0) + 1
        if not name or len(name) > 40 or " " in name or not re.match(r"[A-Za-z]", name):
            found.append(f"the bookmark name {name!r} is not one Word takes")
    for end in body.iter(W + "bookmarkEnd"):
        ends.add(end.get(W + "id"))
    for ident, name in starts.items():
        if ident not in ends:
            found.append(f"bookmark {name} starts and never ends")
    for ident in ends - set(starts):
        found.append(f"a bookmark end of id {ident} without its start")
    for name, count in names.items():
        if count > 1:
            found.append(f"{count} bookmarks named {name}")
    drawing_ids = {}
    for properties in body.iter(WP + "docPr"):
        ident = properties.get("id")
        drawing_ids[ident] = drawing_ids.get(ident, 0) + 1
    for ident, count in drawing_ids.items():
        if count > 1:
            found.append(f"{count} drawing objects of id {ident}")
    relationship_ids = {r.get("Id") for r in relationships.iter(PACKAGE_RELATIONSHIPS + "Relationship")}
    for link in body.iter(W + "hyperlink"):
        ident = link.get(R + "id")
        if ident is not None and ident not in relationship_ids:
            found.append(f"a hyperlink to the missing relationship {ident}")
        anchor = link.get(W + "anchor")
        if anchor is not None and anchor not in names:
            found.append(f"a hyperlink to the missing bookmark {anchor}")
    return found
