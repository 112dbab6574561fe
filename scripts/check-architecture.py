#!/usr/bin/env python3
"""Checks that ARCHITECTURE.md describes the tree as it is.

- Every repository path the page names in backticks exists (a "<name>" or "*" in it
  stands for any name, and must match something); every file it names by its bare name
  ("BrickCatalog.cpp") exists somewhere in the tree. Paths under build/ are made by the
  build and are not checked.
- Its tables whose first column is "library", "program" or "target" name targets of the build: each
  row's target exists, in the folder the row gives (a "<name>" in a target's name stands
  for any text), and comes after every target of the tables that it links, so the rows
  stay lowest first.
- Every library of the build is named in such a row: those of the link graph (written by
  CMake at configure time) and those that a CMake file declares by a literal name.
"""
import fnmatch
import glob
import os
import re
import sys

LIBRARY_TYPES = {"STATIC_LIBRARY", "SHARED_LIBRARY", "MODULE_LIBRARY", "OBJECT_LIBRARY", "INTERFACE_LIBRARY"}
TARGET_TABLE_HEADINGS = {"library", "program", "target"}
SKIPPED_FOLDERS = {".git", "build"}
INLINE_CODE = re.compile(r"`([^`]+)`")
BARE_FILE = re.compile(r"^[A-Za-z0-9_.+-]+\.(h|cpp|py|sh|cmake|txt|md|xml)$")
DECLARED_LIBRARY = re.compile(r"\badd_library\(\s*([A-Za-z_][A-Za-z0-9_]*)\s+(STATIC|SHARED|MODULE|OBJECT|INTERFACE)\b")
LINK_ONLY = re.compile(r"^\$<LINK_ONLY:(.*)>$")


class Target:
    def __init__(self, kind, folder, links):
        self.kind = kind
        self.folder = folder
        self.links = links


def read_link_graph(root, graph_path):
    targets = {}
    with open(graph_path, encoding="utf-8") as graph:
        for line in graph:
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 6:
                continue
            name, kind, folder = fields[0], fields[1], fields[2]
            links = []
            for field in (fields[4], fields[5]):
                for link in filter(None, field.split("|")):
                    only = LINK_ONLY.match(link)
                    links.append(only.group(1) if only else link)
            targets[name] = Target(kind, os.path.relpath(folder, root), links)
    return targets


def walk_tree(root):
    """Every file of the tree, as paths relative to it; the build's folders left out."""
    for folder, subfolders, names in os.walk(root):
        subfolders[:] = sorted(name for name in subfolders
                               if name not in SKIPPED_FOLDERS and not name.startswith("build"))
        for name in sorted(names):
            yield os.path.relpath(os.path.join(folder, name), root)


def declared_libraries(root, files):
    """Libraries that a CMake file declares by a literal name (object libraries among them,
    which the link graph leaves out)."""
    found = {}
    for relative in files:
        if os.path.basename(relative) != "CMakeLists.txt" and not relative.endswith(".cmake"):
            continue
        with open(os.path.join(root, relative), encoding="utf-8", errors="replace") as cmake:
            for match in DECLARED_LIBRARY.finditer(cmake.read()):
                found.setdefault(match.group(1), relative)
    return found


def as_pattern(text):
    """A name or path with "<placeholder>" parts as a glob pattern."""
    return re.sub(r"<[^<>/]*>", "*", text)


def is_repository_path(token):
    return ("/" in token and not re.search(r"\s", token) and "::" not in token
            and not token.startswith(("/", "~", "$", "-", "build/", "http:", "https:")))


def parse_document(text):
    """The inline code of the page outside its tables' first two columns of target rows,
    and the target rows: (line number, name, folder)."""
    tokens = []
    rows = []
    lines = text.splitlines()
    in_target_table = False
    in_fence = False
    for number, line in enumerate(lines, 1):
        stripped = line.strip()
        if stripped.startswith("```"):
            in_fence = not in_fence
            continue
        if in_fence:
            tokens.extend((number, word) for word in stripped.split())
            continue
        if not stripped.startswith("|"):
            in_target_table = False
            tokens.extend((number, token) for token in INLINE_CODE.findall(line))
            continue
        cells = [cell.strip() for cell in stripped.strip("|").split("|")]
        if set("".join(cells)) <= set("-: "):
            continue
        next_line = lines[number].strip() if number < len(lines) else ""
        if next_line.startswith("|") and set(next_line) <= set("|-: "):
            in_target_table = cells[0].lower() in TARGET_TABLE_HEADINGS
            continue
        if in_target_table:
            name = INLINE_CODE.fullmatch(cells[0])
            folder = INLINE_CODE.fullmatch(cells[1]) if len(cells) > 1 else None
            rows.append((number, name.group(1) if name else cells[0], folder.group(1) if folder else None))
            for cell in cells[2:]:
                tokens.extend((number, token) for token in INLINE_CODE.findall(cell))
        else:
            tokens.extend((number, token) for token in INLINE_CODE.findall(line))
    return tokens, rows


def path_exists(root, path):
    pattern = as_pattern(path.rstrip("/"))
    if "*" in pattern:
        return bool(glob.glob(os.path.join(glob.escape(root), pattern)))
    return os.path.exists(os.path.join(root, pattern))


def check_paths(root, tokens, file_names):
    found = []
    for number, token in tokens:
        if is_repository_path(token):
            if not path_exists(root, token):
                found.append(f"ARCHITECTURE.md:{number}: {token} does not exist")
        elif BARE_FILE.match(token) and token not in file_names:
            found.append(f"ARCHITECTURE.md:{number}: no file of the tree is named {token}")
    return found


def check_rows(root, rows, graph, declared):
    found = []
    known = set(graph) | set(declared)
    position = {}
    for index, (number, name, folder) in enumerate(rows):
        matched = sorted(fnmatch.filter(known, as_pattern(name)))
        if not matched:
            found.append(f"ARCHITECTURE.md:{number}: {name} is no target of the build")
        if folder is None or not os.path.isdir(os.path.join(root, folder)):
            found.append(f"ARCHITECTURE.md:{number}: {name} is given no folder that exists")
        for target in matched:
            position.setdefault(target, index)
            if target in graph and folder is not None and graph[target].folder != os.path.normpath(folder):
                found.append(f"ARCHITECTURE.md:{number}: {target} is built in {graph[target].folder}, "
                             f"not in {folder}")
    for target, index in sorted(position.items(), key=lambda item: item[1]):
        for linked in graph[target].links if target in graph else []:
            if position.get(linked, -1) > index:
                found.append(f"ARCHITECTURE.md:{rows[index][0]}: {target} links {linked}, "
                             f"which is named below it")
    libraries = {name for name, target in graph.items() if target.kind in LIBRARY_TYPES} | set(declared)
    for library in sorted(libraries - set(position)):
        where = graph[library].folder if library in graph else declared[library]
        found.append(f"ARCHITECTURE.md names no row for the library {library} ({where})")
    return found


def main():
    if len(sys.argv) not in (3, 4):
        print("usage: check-architecture.py <source folder> <LinkGraph.tsv> [<document>]")
        return 2
    root = os.path.abspath(sys.argv[1])
    document = sys.argv[3] if len(sys.argv) == 4 else os.path.join(root, "ARCHITECTURE.md")
    with open(document, encoding="utf-8") as page:
        tokens, rows = parse_document(page.read())
    files = list(walk_tree(root))
    file_names = {os.path.basename(relative) for relative in files}
    graph = read_link_graph(root, sys.argv[2])
    found = check_paths(root, tokens, file_names) + check_rows(root, rows, graph, declared_libraries(root, files))
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} statements of ARCHITECTURE.md do not hold for the tree")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
