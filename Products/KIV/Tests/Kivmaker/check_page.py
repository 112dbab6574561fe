"""Reads a written web page the way a browser's parser does and prints what it found, one fact
a line, for the test to compare: every element must close in the order it opened."""
import html.parser
import sys
import urllib.parse

# Elements that have no end tag.
VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr"}


class Checker(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.open = []
        self.faults = []
        self.images = []

    def handle_starttag(self, tag, attrs):
        if tag == "img":
            self.images.append(urllib.parse.unquote(dict(attrs).get("src") or ""))
        if tag not in VOID:
            self.open.append((tag, self.getpos()[0]))

    def handle_startendtag(self, tag, attrs):
        if tag == "img":
            self.images.append(urllib.parse.unquote(dict(attrs).get("src") or ""))

    def handle_endtag(self, tag):
        if tag in VOID:
            return
        if not self.open or self.open[-1][0] != tag:
            expected = self.open[-1][0] if self.open else "nothing"
            self.faults.append("line %d closes %s where %s is open" % (self.getpos()[0], tag, expected))
            return
        self.open.pop()


checker = Checker()
with open(sys.argv[1], encoding="utf-8") as page:
    checker.feed(page.read())
checker.close()
for tag, line in checker.open:
    checker.faults.append("%s of line %d is never closed" % (tag, line))
for fault in checker.faults:
    print("fault", fault)
for image in checker.images:
    print("image", image)
print("elements closed in order" if not checker.faults else "elements not closed in order")
