#!/usr/bin/env python3
"""Checks the shipped HTML building-instruction templates: each placeholder stands in the
template where the exporter replaces it, and the page that the exporter assembles from them
with sample values is plain, valid HTML5 (every element closed in order, no script) whose
pictures and style sheet resolve beside it.

Usage: check_html_templates.py <built Templates folder>"""

import os
import re
import sys
from html.parser import HTMLParser

PAGE = "BITemplate.html"
STEP = "BIStepTemplate.html"
PALETTE = "BIPaletteListTemplate.html"
PART = "PartListTemplate.html"
ELEMENT = "ElementListTemplate.html"

# Where the exporter replaces each placeholder; a placeholder anywhere else would stay in the
# page as it is written.
PLACEHOLDERS = {
    PAGE: {"#ModelName#", "#ModelNameOrNoName#", "#PaletteList#", "#OverviewImageSize#",
           "#StepImageWidth#", "#StepImageWidth2#", "#BISteps#", "#OverviewImage#", "#ImageDir#",
           "#ElementList#", "#MaxStepNumber#", "#BrickCount#"},
    STEP: {"#StepImageSize#", "#StepNumber#", "#PartList#", "#StepImage#"},
    PALETTE: {"#PaletteCount#", "#PaletteName#"},
    PART: {"#BrickImageSize#", "#BrickImage#", "#BrickAmount#"},
    ELEMENT: {"#BrickCount#", "#ImageDir#", "#BrickImageSize#", "#BrickImage#", "#BrickNumber#",
              "#BrickName#"},
}
PLACEHOLDER_COUNT = 23
PLACEHOLDER = re.compile(r"#[A-Za-z][A-Za-z0-9]*#")

VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source",
        "track", "wbr"}
KNOWN = VOID | {"html", "head", "title", "style", "body", "div", "span", "p", "b", "i", "em",
                "strong", "small", "h1", "h2", "h3", "h4", "header", "footer", "main", "section",
                "article", "nav", "aside", "figure", "figcaption", "ul", "ol", "li", "dl", "dt",
                "dd", "table", "thead", "tbody", "tr", "th", "td", "a"}
FORBIDDEN = {"script", "iframe", "object", "embed", "form", "noscript"}
# Elements that end an open paragraph: a browser would close the <p> before them and the page
# would nest otherwise than it reads.
BLOCKS = {"div", "p", "h1", "h2", "h3", "h4", "header", "footer", "main", "section", "article", "nav",
          "aside", "figure", "ul", "ol", "dl", "table"}


class Sample:
    """The values of one export: a model, its palettes and its steps, each step a list of
    (brick picture, amount) pairs; the elements are (count, picture, item number, name)."""

    def __init__(self, model, brick_count, palettes, steps, elements):
        self.model = model
        self.brick_count = brick_count
        self.palettes = palettes
        self.steps = steps
        self.elements = elements

    @property
    def image_dir(self):
        return "Building Instructions [" + (self.model or "No Name") + "]-images"


SAMPLES = [
    Sample("Racer [blue]", "7", ["Basic bricks", "Beams & more"],
           [[("Brick0.png", "2"), ("Brick1.png", "1")], [], [("Brick0.png", "3"), ("", "1")]],
           [("5", "Brick0.png", "300121", "Brick 2x4 - Bright Red"),
            ("1", "Brick1.png", "302401, 4211088", "Plate 1x1 - Black,White"),
            ("1", "Brick2.png", "", " - ")]),
    # No file name, no generator to count bricks, one step, an empty palette.
    Sample("", "", [], [[("Brick0.png", "1")]], [("1", "Brick0.png", "300121", "Brick 2x4 - ")]),
]


def replace(text, placeholder, value):
    return text.replace(placeholder, value)


def assemble(templates, sample):
    """The page as the exporter puts it together, in the exporter's order."""
    page = templates[PAGE]
    step_template = templates[STEP]
    part_template = templates[PART]
    palette_list = ""
    for name in sample.palettes:
        palette_list += templates[PALETTE]
        palette_list = replace(palette_list, "#PaletteCount#", "1")
        palette_list = replace(palette_list, "#PaletteName#", name)
    for placeholder, value in [("#ModelName#", sample.model),
                               ("#ModelNameOrNoName#", sample.model or "No Name"),
                               ("#PaletteList#", palette_list),
                               ("#OverviewImageSize#", 'height="600" width="800"'),
                               ("#StepImageWidth#", "800"), ("#StepImageWidth2#", "1024")]:
        page = replace(page, placeholder, value)
    step_template = replace(step_template, "#StepImageSize#", 'height="600" width="800"')
    part_template = replace(part_template, "#BrickImageSize#", 'height="64" width="64"')
    for number, parts in enumerate(sample.steps, start=1):
        block = replace(step_template, "#StepNumber#", str(number))
        part_list = ""
        for picture, amount in parts:
            part_list += part_template
            part_list = replace(part_list, "#BrickImage#", picture)
            part_list = replace(part_list, "#BrickAmount#", amount)
        block = replace(block, "#PartList#", part_list)
        block = replace(block, "#StepImage#", "Step%d.png" % number)
        page = replace(page, "#BISteps#", block + "#BISteps#")
    element_list = ""
    for count, picture, item_number, name in sample.elements:
        block = templates[ELEMENT]
        for placeholder, value in [("#BrickCount#", count), ("#ImageDir#", sample.image_dir),
                                   ("#BrickImageSize#", 'height="64" width="64"'),
                                   ("#BrickImage#", picture), ("#BrickNumber#", item_number),
                                   ("#BrickName#", name)]:
            block = replace(block, placeholder, value)
        element_list += block
    last = len(sample.steps)
    for placeholder, value in [("#OverviewImage#", "Step%d.png" % last), ("#BISteps#", ""),
                               ("#ImageDir#", sample.image_dir), ("#ElementList#", element_list),
                               ("#MaxStepNumber#", str(last)),
                               ("#BrickCount#", sample.brick_count)]:
        page = replace(page, placeholder, value)
    return page


class Checker(HTMLParser):
    """Collects the faults of one HTML text: elements closed out of order or not at all,
    unknown or scripted elements, pictures without size or text."""

    def __init__(self, whole_page):
        super().__init__(convert_charrefs=True)
        self.whole_page = whole_page
        self.open = []
        self.faults = []
        self.references = []
        self.ids = set()
        self.seen = []
        self.doctype = None
        self.before_doctype = False

    def where(self):
        return "line %d" % self.getpos()[0]

    def handle_decl(self, declaration):
        self.doctype = declaration

    def handle_starttag(self, tag, attributes):
        self.start(tag, attributes, closed=False)

    def handle_startendtag(self, tag, attributes):
        self.start(tag, attributes, closed=True)

    def start(self, tag, attributes, closed):
        if self.whole_page and self.doctype is None:
            self.before_doctype = True
        self.seen.append(tag)
        if tag in FORBIDDEN:
            self.faults.append("%s: <%s> has no place in the page" % (self.where(), tag))
        elif tag not in KNOWN:
            self.faults.append("%s: unknown element <%s>" % (self.where(), tag))
        names = [name for name, _ in attributes]
        for name in set(names):
            if names.count(name) > 1:
                self.faults.append("%s: <%s> repeats the attribute %s" % (self.where(), tag, name))
        values = dict(attributes)
        for name, value in attributes:
            if name.startswith("on") or (value or "").strip().lower().startswith("javascript:"):
                self.faults.append("%s: <%s %s> scripts the page" % (self.where(), tag, name))
        if "id" in values:
            if values["id"] in self.ids:
                self.faults.append("%s: the id %s is used twice" % (self.where(), values["id"]))
            self.ids.add(values["id"])
        if tag == "img":
            for needed in ("src", "alt", "width", "height"):
                if needed not in values:
                    self.faults.append("%s: <img> without %s" % (self.where(), needed))
        for name in ("src", "href"):
            if values.get(name):
                self.references.append(values[name])
        self.check_nesting(tag)
        if tag in VOID:
            return
        if closed:
            self.faults.append("%s: <%s/> is not a void element" % (self.where(), tag))
            return
        self.open.append((tag, self.where()))

    def check_nesting(self, tag):
        parent = self.open[-1][0] if self.open else None
        if parent in ("ul", "ol") and tag != "li":
            self.faults.append("%s: <%s> stands in a <%s> outside any <li>" % (self.where(), tag, parent))
        # A block of a list stands on its own until the page takes it in.
        if tag == "li" and parent not in ("ul", "ol") and (self.whole_page or parent is not None):
            self.faults.append("%s: <li> outside a list" % self.where())
        if tag in BLOCKS and any(opened == "p" for opened, _ in self.open):
            self.faults.append("%s: <%s> inside a <p>" % (self.where(), tag))

    def handle_endtag(self, tag):
        if tag in VOID:
            self.faults.append("%s: </%s> closes a void element" % (self.where(), tag))
            return
        if not self.open:
            self.faults.append("%s: </%s> closes nothing" % (self.where(), tag))
            return
        opened, at = self.open.pop()
        if opened != tag:
            self.faults.append("%s: </%s> closes <%s> of %s" % (self.where(), tag, opened, at))

    def finish(self):
        self.close()
        for tag, at in self.open:
            self.faults.append("<%s> of %s is never closed" % (tag, at))
        if self.whole_page:
            if self.doctype is None or self.doctype.lower() != "doctype html" or self.before_doctype:
                self.faults.append("the page does not start with <!DOCTYPE html>")
            for needed in ("html", "head", "meta", "title", "body"):
                if needed not in self.seen:
                    self.faults.append("the page has no <%s>" % needed)
        return self.faults


def check_html(text, whole_page):
    checker = Checker(whole_page)
    checker.feed(text)
    return checker.finish(), checker.references


def check_placeholders(templates):
    faults = []
    every = set().union(*PLACEHOLDERS.values())
    if len(every) != PLACEHOLDER_COUNT:
        faults.append("the checker knows %d placeholders, not %d" % (len(every), PLACEHOLDER_COUNT))
    for name, needed in PLACEHOLDERS.items():
        found = set(PLACEHOLDER.findall(templates[name]))
        for placeholder in sorted(needed - found):
            faults.append("%s lacks %s" % (name, placeholder))
    return faults


def check_references(references, sample, folder):
    faults = []
    for reference in references:
        if reference.startswith(sample.image_dir + "/Images/"):
            path = os.path.join(folder, "Images", reference[len(sample.image_dir + "/Images/"):])
            if not os.path.isfile(path):
                faults.append("%s names no file of Images" % reference)
        elif reference.startswith(sample.image_dir + "/"):
            picture = reference[len(sample.image_dir) + 1:]
            if picture and not re.fullmatch(r"(Step|Brick)\d+\.png", picture):
                faults.append("%s names no picture of the export" % reference)
        elif not reference.startswith("#"):
            faults.append("%s lies outside the export" % reference)
    return faults


def check_print_style(folder):
    path = os.path.join(folder, "Images", "Instructions.css")
    if not os.path.isfile(path):
        return ["Images/Instructions.css is missing"]
    with open(path, encoding="utf-8") as file:
        css = file.read()
    faults = []
    depth = 0
    for character in re.sub(r"/\*.*?\*/", "", css, flags=re.S):
        depth += {"{": 1, "}": -1}.get(character, 0)
        if depth < 0:
            break
    if depth != 0:
        faults.append("Instructions.css opens and closes its blocks unevenly")
    if "@media print" not in css:
        faults.append("Instructions.css has no print style")
    if not re.search(r"\.step[^{]*\{[^}]*break-before:\s*page", css.split("@media print", 1)[-1]):
        faults.append("on paper a step does not start a page of its own")
    if "url(" in css or "@import" in css:
        faults.append("Instructions.css reaches for other files")
    return faults


def check(folder):
    templates = {}
    faults = []
    for name in PLACEHOLDERS:
        path = os.path.join(folder, name)
        try:
            with open(path, encoding="utf-8") as file:
                templates[name] = file.read()
        except OSError as error:
            return ["%s cannot be read: %s" % (name, error)]
    faults += check_placeholders(templates)
    for name in (STEP, PALETTE, PART, ELEMENT):
        # Each block on its own, with the sizes the exporter gives its pictures.
        block = replace(templates[name], "#StepImageSize#", 'height="600" width="800"')
        block = replace(block, "#BrickImageSize#", 'height="64" width="64"')
        block_faults, _ = check_html(block, whole_page=False)
        faults += ["%s: %s" % (name, fault) for fault in block_faults]
    for sample in SAMPLES:
        page = assemble(templates, sample)
        label = "page of \"%s\"" % sample.model
        for leftover in sorted(set(PLACEHOLDER.findall(page))):
            faults.append("%s: %s is left in the page" % (label, leftover))
        page_faults, references = check_html(page, whole_page=True)
        faults += ["%s: %s" % (label, fault) for fault in page_faults]
        faults += ["%s: %s" % (label, fault) for fault in check_references(references, sample, folder)]
    faults += check_print_style(folder)
    return faults


def main(arguments):
    if len(arguments) != 2:
        print(__doc__)
        return 2
    faults = check(arguments[1])
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print("The templates make a valid page.")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
