"""Reads an exported bill of materials the way a spreadsheet program does and prints what it
found, one fact a line, for the test to compare."""
import posixpath
import sys
import zipfile
import xml.etree.ElementTree as ElementTree

try:
    import openpyxl
    import PIL.Image
except ImportError as error:
    print("cannot import %s: install python3-openpyxl and python3-pil (scripts/install-deps.sh)" % error.name)
    sys.exit(2)

path = sys.argv[1]
with zipfile.ZipFile(path) as package:
    names = package.namelist()
    print("members", sum(1 for name in names if name.endswith(".xml") or name.endswith(".rels")))
    pictures = sorted(name for name in names if name.startswith("xl/media/") and not name.endswith("/"))
    sizes = set()
    drawn = 0
    for name in pictures:
        with package.open(name) as data:
            picture = PIL.Image.open(data)
            sizes.add("%dx%d" % picture.size)
            # A picture shows something when some pixel is not fully transparent.
            if picture.mode == "RGBA" and picture.getchannel("A").getextrema()[1] > 0:
                drawn += 1
    print("pictures", len(pictures), ",".join(sorted(sizes)), "drawn", drawn)
    for name in names:
        if not name.endswith(".rels"):
            continue
        source_folder = posixpath.dirname(posixpath.dirname(name))
        for relationship in ElementTree.fromstring(package.read(name)):
            target = posixpath.normpath(posixpath.join(source_folder, relationship.get("Target")))
            if target not in names:
                print("dangling", name, relationship.get("Target"))

workbook = openpyxl.load_workbook(path)
print("sheets", len(workbook.worksheets))
sheet = workbook.worksheets[0]
for row in sheet.iter_rows():
    print("row", "|".join("" if cell.value is None else str(cell.value) for cell in row))
anchors = sorted(image.anchor._from.row for image in sheet._images)
print("images", ",".join(str(row) for row in anchors))
