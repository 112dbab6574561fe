#!/usr/bin/env python3
"""Checks that ARCHITECTURE.md describes the tree as it is.

Every name the page writes in backticks is looked up in the way that fits its kind:
- A repository path exists (a "<name>" or "*" in it stands for any name, and must match
  something); a file named by its bare name ("BrickCatalog.cpp", "*Test.cpp") exists
  somewhere in the tree. Paths under build/ are made by the build and are not checked.
- A qualified name ("Scene::LoadFromStorageScene", "ModelLoader::Error") names a type that
  the sources declare, and the sources spell the qualified name.
- A name in capitals with underscores ("VARO_ASSERT") is a macro the sources define.
- A name with template arguments or a call ("Make<T>(...)") is a template the sources
  declare.
- Any other name is a target of the build, a test (a CTest test or a GoogleTest suite), a
  CTest label, a type, namespace or function the sources declare, or a folder of the tree;
  a name of a dependency ("QString") is one a source includes by that name.
- A command ("cmake --build build/debug --target HBKStorageTests") runs a script that exists,
  and the targets, tests, labels and options it names exist; an environment setting
  ("QT_QPA_PLATFORM=offscreen") is one a script or CMake file makes; an include line names a
  header of the sources.
The few that cannot be looked up are words of the language itself ("new", "#pragma once"),
listed in LANGUAGE_WORDS: there is nothing in the tree that declares them.

Its tables whose first column is "library", "program" or "target" name targets of the
build: each row's target exists, in the folder the row gives (a "<name>" in a target's name
or folder stands for any text; such a row stands for every target that fits both), and
comes after every target of the tables that it links, so the rows stay lowest first. Every
library and every program of the build is named in such a row: those of the link graph
(written by CMake at configure time) and those that a CMake file declares by a literal name.
"""
import fnmatch
import glob
import os
import re
import sys

LIBRARY_TYPES = {"STATIC_LIBRARY", "SHARED_LIBRARY", "MODULE_LIBRARY", "OBJECT_LIBRARY", "INTERFACE_LIBRARY"}
PROGRAM_TYPES = {"EXECUTABLE"}
TARGET_TABLE_HEADINGS = {"library", "program", "target"}
SKIPPED_FOLDERS = {".git", "build"}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".inl")
CMAKE_NAMES = ("CMakeLists.txt",)
INLINE_CODE = re.compile(r"`([^`]+)`")
BARE_FILE = re.compile(r"^[A-Za-z0-9_.+*-]+\.[A-Za-z0-9]+$")
DECLARED_TARGET = re.compile(
    r"\badd_(library|executable)\(\s*([A-Za-z_][A-Za-z0-9_-]*)\s+(STATIC|SHARED|MODULE|OBJECT|INTERFACE)?")
LINK_ONLY = re.compile(r"^\$<LINK_ONLY:(.*)>$")
IDENTIFIER = re.compile(r"^[A-Za-z_][A-Za-z0-9_-]*$")
QUALIFIED = re.compile(r"^([A-Za-z_]\w*)((?:::[A-Za-z_]\w*)+)$")
MACRO = re.compile(r"^[A-Z][A-Z0-9]*(_[A-Z0-9]+)+$")
TEMPLATE_OR_CALL = re.compile(r"^([A-Za-z_]\w*)(<[^<>]*>)?(\(.*\))?$")
ENVIRONMENT_SETTING = re.compile(r"^([A-Z_][A-Z0-9_]*)=(\S+)$")
INCLUDE_LINE = re.compile(r'^#include\s+"([^"]+)"$')
# Words of the language: nothing in the tree declares them.
LANGUAGE_WORDS = {"new", "#pragma once"}
# The folders include paths start from.
INCLUDE_ROOTS = ("HBK/Source", "Products/KIV/Source", "Products/KIV/Tools", "HBK/Tests")

TYPE_DECLARATION = re.compile(r"\b(?:class|struct|union|enum(?:\s+class)?|namespace)\s+(?:\[\[[^\]]*\]\]\s*)?"
                              r"(?:[A-Z_]+_EXPORT\s+)?([A-Za-z_]\w*)")
ALIAS_DECLARATION = re.compile(r"\busing\s+([A-Za-z_]\w*)\s*=|\btypedef\b[^;]*?\b([A-Za-z_]\w*)\s*;")
# A declaration or definition starts its line with a type: `RefPointer<T> Make(`, `int main(`.
FUNCTION_DECLARATION = re.compile(r"^\s*(?:template\s*<[^;{]*>\s*)?(?:[\w:<>,*&]+\s+)+[*&]*([A-Za-z_]\w*)\s*\(",
                                  re.MULTILINE)
NOT_A_TYPE = {"return", "else", "new", "delete", "throw", "case", "co_return", "goto", "typedef", "using"}
MACRO_DEFINITION = re.compile(r"^\s*#\s*define\s+([A-Za-z_]\w*)", re.MULTILINE)
SYSTEM_INCLUDE = re.compile(r"^\s*#\s*include\s*<([^>]+)>", re.MULTILINE)
GTEST_SUITE = re.compile(r"\b(?:TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\(\s*([A-Za-z_]\w*)\s*,")
CTEST_NAME = re.compile(r"\badd_test\(\s*NAME\s+([A-Za-z_][\w-]*)")
CTEST_LABEL = re.compile(r"\bLABELS?\s+\"?([A-Za-z_]\w*)")
CMAKE_OPTION = re.compile(r"\b(?:option\(\s*|set\(\s*)([A-Z_][A-Z0-9_]*)\b")


class Target:
    def __init__(self, kind, folder, links):
        self.kind = kind
        self.folder = folder
        self.links = links


class Tree:
    """What the tree declares, gathered once: files, folders, names of the sources, tests,
    labels, CMake options and the scripts' environment settings."""

    def __init__(self, root):
        self.root = root
        self.files = list(walk_tree(root))
        self.file_names = {os.path.basename(relative) for relative in self.files}
        self.folder_names = {os.path.basename(os.path.dirname(relative)) for relative in self.files}
        self.types = set()
        self.functions = set()
        self.macros = set()
        self.system_includes = set()
        self.tests = set()
        self.labels = set()
        self.options = set()
        self.declared = {}
        self.source_text = []
        self.settings_text = []
        for relative in self.files:
            name = os.path.basename(relative)
            is_source = name.endswith(SOURCE_SUFFIXES)
            is_cmake = name in CMAKE_NAMES or name.endswith(".cmake")
            is_script = name.endswith((".sh", ".py"))
            if not (is_source or is_cmake or is_script):
                continue
            with open(os.path.join(root, relative), encoding="utf-8", errors="replace") as file:
                text = file.read()
            if is_source:
                self.read_source(text)
            if is_cmake:
                self.read_cmake(relative, text)
            if is_cmake or is_script:
                self.settings_text.append(text)

    def read_source(self, text):
        self.source_text.append(text)
        self.types.update(TYPE_DECLARATION.findall(text))
        for alias in ALIAS_DECLARATION.findall(text):
            self.types.update(name for name in alias if name)
        self.functions.update(name for name in FUNCTION_DECLARATION.findall(text) if name not in NOT_A_TYPE)
        self.macros.update(MACRO_DEFINITION.findall(text))
        self.system_includes.update(os.path.basename(include) for include in SYSTEM_INCLUDE.findall(text))
        self.tests.update(GTEST_SUITE.findall(text))

    def read_cmake(self, relative, text):
        for match in DECLARED_TARGET.finditer(text):
            kind = "library" if match.group(1) == "library" else "program"
            if kind == "library" and not match.group(3):
                continue
            self.declared.setdefault(match.group(2), (kind, relative))
        self.tests.update(CTEST_NAME.findall(text))
        self.labels.update(CTEST_LABEL.findall(text))
        self.options.update(CMAKE_OPTION.findall(text))

    def spells(self, text):
        pattern = re.compile(r"(?<![\w:])" + re.escape(text) + r"\b")
        return any(pattern.search(source) for source in self.source_text)

    def sets(self, variable, value):
        return any(re.search(re.escape(variable) + r"\W", line) and value in line
                   for text in self.settings_text for line in text.splitlines())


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
            tokens.append((number, stripped))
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


class NameChecker:
    def __init__(self, tree, targets):
        self.tree = tree
        self.targets = targets

    def problem(self, token):
        """Why the token names nothing of the tree; None when it does."""
        token = token.strip()
        if token in LANGUAGE_WORDS or token.startswith("build/"):
            return None
        if is_repository_path(token) and " " not in token:
            return None if path_exists(self.tree.root, token) else f"{token} does not exist"
        if BARE_FILE.match(token):
            found = fnmatch.filter(self.tree.file_names, token)
            return None if found else f"no file of the tree is named {token}"
        include = INCLUDE_LINE.match(token)
        if include:
            return None if self.is_header(include.group(1)) else f"{token} includes no header of the sources"
        setting = ENVIRONMENT_SETTING.match(token)
        if setting:
            return None if self.tree.sets(*setting.groups()) else f"no script or CMake file sets {token}"
        if " " in token:
            return self.command_problem(token)
        qualified = QUALIFIED.match(token)
        if qualified:
            if qualified.group(1) not in self.tree.types:
                return f"the sources declare no type {qualified.group(1)} (in {token})"
            return None if self.tree.spells(token) else f"the sources never spell {token}"
        if MACRO.match(token):
            return None if token in self.tree.macros else f"the sources define no macro {token}"
        if IDENTIFIER.match(token):
            return None if self.is_name(token) else f"{token} names nothing of the tree or the build"
        call = TEMPLATE_OR_CALL.match(token)
        if call:
            name = call.group(1)
            declared = name in self.tree.functions or name in self.tree.types
            return None if declared else f"the sources declare no template or function {name} (in {token})"
        return f"{token} is of no kind the check knows"

    def is_header(self, include):
        return any(os.path.isfile(os.path.join(self.tree.root, folder, include)) for folder in INCLUDE_ROOTS)

    def is_target(self, name):
        return name in self.targets or name in self.tree.declared

    def is_name(self, name):
        tree = self.tree
        return (self.is_target(name) or name in tree.tests or name in tree.labels or name in tree.types
                or name in tree.functions or name in tree.folder_names or name in tree.system_includes)

    def command_problem(self, command):
        words = command.split()
        while words and ENVIRONMENT_SETTING.match(words[0]):
            problem = self.problem(words.pop(0))
            if problem:
                return problem
        if not words:
            return None
        program = words[0]
        if "/" in program and not path_exists(self.tree.root, program):
            return f"{program} does not exist (in {command})"
        for flag, value in zip(words, words[1:]):
            if flag == "--target" and not self.is_target(value):
                return f"{value} is no target of the build (in {command})"
            if flag == "-R" and value not in self.tree.tests:
                return f"{value} is no test (in {command})"
            if flag == "-L" and value not in self.tree.labels:
                return f"{value} is no label of the tests (in {command})"
        for word in words:
            option = re.match(r"^-D([A-Z_][A-Z0-9_]*)=", word)
            if option and not option.group(1).startswith("CMAKE_") and option.group(1) not in self.tree.options:
                return f"the build has no option {option.group(1)} (in {command})"
        return None


def check_names(checker, tokens):
    found = []
    for number, token in tokens:
        problem = checker.problem(token)
        if problem:
            found.append(f"ARCHITECTURE.md:{number}: {problem}")
    return found


def row_targets(name, folder, known, graph):
    """The targets a row stands for: its own, or every one that fits its placeholders."""
    matched = sorted(fnmatch.filter(known, as_pattern(name)))
    if "<" not in name or folder is None:
        return matched
    return [target for target in matched
            if target not in graph or fnmatch.fnmatch(graph[target].folder, as_pattern(folder))]


def folder_exists(root, folder):
    return folder is not None and (os.path.isdir(os.path.join(root, folder))
                                   or ("<" in folder and path_exists(root, folder)))


def check_rows(root, rows, graph, declared):
    found = []
    known = set(graph) | set(declared)
    position = {}
    for index, (number, name, folder) in enumerate(rows):
        matched = row_targets(name, folder, known, graph)
        if not matched:
            found.append(f"ARCHITECTURE.md:{number}: {name} is no target of the build")
        if not folder_exists(root, folder):
            found.append(f"ARCHITECTURE.md:{number}: {name} is given no folder that exists")
        for target in matched:
            position.setdefault(target, index)
            if target in graph and folder is not None and "<" not in folder and \
                    graph[target].folder != os.path.normpath(folder):
                found.append(f"ARCHITECTURE.md:{number}: {target} is built in {graph[target].folder}, "
                             f"not in {folder}")
    for target, index in sorted(position.items(), key=lambda item: item[1]):
        for linked in graph[target].links if target in graph else []:
            if position.get(linked, -1) > index:
                found.append(f"ARCHITECTURE.md:{rows[index][0]}: {target} links {linked}, "
                             f"which is named below it")
    for kind, types in (("library", LIBRARY_TYPES), ("program", PROGRAM_TYPES)):
        wanted = {name for name, target in graph.items() if target.kind in types}
        wanted |= {name for name, (declared_kind, _) in declared.items() if declared_kind == kind}
        for name in sorted(wanted - set(position)):
            where = graph[name].folder if name in graph else declared[name][1]
            found.append(f"ARCHITECTURE.md names no row for the {kind} {name} ({where})")
    return found


def main():
    if len(sys.argv) not in (3, 4):
        print("usage: check-architecture.py <source folder> <LinkGraph.tsv> [<document>]")
        return 2
    root = os.path.abspath(sys.argv[1])
    document = sys.argv[3] if len(sys.argv) == 4 else os.path.join(root, "ARCHITECTURE.md")
    with open(document, encoding="utf-8") as page:
        tokens, rows = parse_document(page.read())
    tree = Tree(root)
    graph = read_link_graph(root, sys.argv[2])
    found = check_names(NameChecker(tree, graph), tokens) + check_rows(root, rows, graph, tree.declared)
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} statements of ARCHITECTURE.md do not hold for the tree")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
