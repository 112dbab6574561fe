#!/usr/bin/env python3
"""Runs check-architecture.py on small trees, and on the repository's own page with one
library renamed, a name misspelt and a program's row taken out: it reports a library,
folder, type, function, macro or program the page names that is gone, a library or program
the page does not name, and a row named above what it links.

    check-architecture-test.py [<LinkGraph.tsv of this tree>]
"""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPTS = os.path.dirname(os.path.abspath(__file__))
CHECKER = os.path.join(SCRIPTS, "check-architecture.py")
REPOSITORY = os.path.dirname(SCRIPTS)
LINK_GRAPH = sys.argv.pop(1) if len(sys.argv) > 1 and not sys.argv[1].startswith("-") else None

PAGE = """# The tree

Libraries include from `Lib/Low`; build with `scripts/build.sh`, into `build/debug`.

| library | folder | owns |
|---|---|---|
| `Low` | `Lib/Low` | the bottom, in `Low.cpp` |
| `High` | `Lib/High` | the top |

| target | folder | makes |
|---|---|---|
| `Headers` | `cmake` | precompiled headers |
| `Probe_<kind>` | `Lib/Probe` | probes, one per `Lib/Probe/<kind>.cpp` |
| `tool` | `Lib/High` | the tool |

`Low::Run` starts it, `LOW_CHECK` guards it, `Maker<T>` makes its parts and `tool` runs it.
"""

FILES = {
    "Lib/Low/Low.h": "#define LOW_CHECK(x) x\nclass Low\n{\npublic:\n    void Run();\n};\n"
                     "template <typename T>\nT* Maker();\n",
    "Lib/Low/Low.cpp": "void Low::Run() {}\n",
    "Lib/High/High.cpp": "",
    "Lib/Probe/a.cpp": "",
    "scripts/build.sh": "",
    "CMakeLists.txt": "add_library(Headers OBJECT cmake/Headers.cpp)\n",
    "cmake/Headers.cpp": "",
}


def graph_lines(low_folder="Lib/Low", extra=()):
    lines = [
        ("Low", "STATIC_LIBRARY", "{root}/" + low_folder, "Low.cpp", "", ""),
        ("High", "STATIC_LIBRARY", "{root}/Lib/High", "High.cpp", "Low|Qt6::Core", "Low"),
        ("Probe_a", "MODULE_LIBRARY", "{root}/Lib/Probe", "a.cpp", "", ""),
        ("Probe_b", "MODULE_LIBRARY", "{root}/Lib/Probe", "a.cpp", "", ""),
        ("tool", "EXECUTABLE", "{root}/Lib/High", "Tool.cpp", "High", "", ""),
    ]
    return lines + list(extra)


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as file:
        file.write(text)


def run_checker(root, graph, page=None):
    arguments = [sys.executable, CHECKER, root, graph] + ([page] if page else [])
    return subprocess.run(arguments, capture_output=True, text=True, timeout=120)


class CheckArchitectureTest(unittest.TestCase):
    def check(self, page=PAGE, graph=None, files=None):
        with tempfile.TemporaryDirectory() as root:
            for relative, text in (FILES if files is None else files).items():
                write(os.path.join(root, relative), text)
            write(os.path.join(root, "ARCHITECTURE.md"), page)
            graph_path = os.path.join(root, "build", "LinkGraph.tsv")
            lines = graph_lines() if graph is None else graph
            write(graph_path, "".join("\t".join(fields).replace("{root}", root) + "\n" for fields in lines))
            return run_checker(root, graph_path)

    def test_a_page_that_names_the_tree_as_it_is_passes(self):
        result = self.check()
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_each_statement_that_no_longer_holds_is_reported(self):
        without_probe = dict(FILES)
        del without_probe["Lib/Probe/a.cpp"]
        cases = [
            ("a library renamed on the page", PAGE.replace("`High`", "`Top`"), None, None,
             ["ARCHITECTURE.md:8: Top is no target of the build", "names no row for the library High (Lib/High)"]),
            ("a library the page does not name", PAGE,
             graph_lines(extra=[("Middle", "STATIC_LIBRARY", "{root}/Lib/High", "M.cpp", "", "")]), None,
             ["names no row for the library Middle (Lib/High)"]),
            ("an object library the page does not name", PAGE.replace("| `Headers` | `cmake` | precompiled headers |\n", ""),
             None, None, ["names no row for the library Headers (CMakeLists.txt)"]),
            ("a library built elsewhere", PAGE, graph_lines(low_folder="Lib/Bottom"), None,
             ["ARCHITECTURE.md:7: Low is built in Lib/Bottom, not in Lib/Low"]),
            ("a row above a library it links", PAGE.replace("| `Low` | `Lib/Low` | the bottom, in `Low.cpp` |\n", "")
             .replace("| `High` | `Lib/High` | the top |\n",
                      "| `High` | `Lib/High` | the top |\n| `Low` | `Lib/Low` | the bottom |\n"), None, None,
             ["ARCHITECTURE.md:7: High links Low, which is named below it"]),
            ("a folder gone", PAGE.replace("`scripts/build.sh`", "`scripts/make.sh`"), None, None,
             ["ARCHITECTURE.md:3: scripts/make.sh does not exist"]),
            ("a file gone", PAGE.replace("`Low.cpp`", "`Bottom.cpp`"), None, None,
             ["ARCHITECTURE.md:7: no file of the tree is named Bottom.cpp"]),
            ("a pattern that matches nothing", PAGE, None, without_probe,
             ["ARCHITECTURE.md:13: Lib/Probe/<kind>.cpp does not exist"]),
            ("a class misspelt", PAGE.replace("`Low::Run`", "`Lo::Run`"), None, None,
             ["ARCHITECTURE.md:16: the sources declare no type Lo (in Lo::Run)"]),
            ("a function misspelt", PAGE.replace("`Low::Run`", "`Low::Ran`"), None, None,
             ["ARCHITECTURE.md:16: the sources never spell Low::Ran"]),
            ("a macro misspelt", PAGE.replace("`LOW_CHECK`", "`LOW_CHEK`"), None, None,
             ["ARCHITECTURE.md:16: the sources define no macro LOW_CHEK"]),
            ("a template misspelt", PAGE.replace("`Maker<T>`", "`Make<T>`"), None, None,
             ["ARCHITECTURE.md:16: the sources declare no template or function Make (in Make<T>)"]),
            ("a program misspelt in the text", PAGE.replace("and `tool` runs", "and `tol` runs"), None, None,
             ["ARCHITECTURE.md:16: tol names nothing of the tree or the build"]),
            ("a program without a row", PAGE,
             graph_lines(extra=[("other", "EXECUTABLE", "{root}/Lib/High", "Other.cpp", "High", "")]), None,
             ["names no row for the program other (Lib/High)"]),
            ("a row whose folder is gone", PAGE.replace("| `tool` | `Lib/High` |", "| `tool` | `Lib/Tool` |"), None,
             None, ["ARCHITECTURE.md:14: tool is given no folder that exists",
                    "ARCHITECTURE.md:14: tool is built in Lib/High, not in Lib/Tool"]),
        ]
        for name, page, graph, files, messages in cases:
            with self.subTest(name):
                result = self.check(page, graph, files)
                self.assertEqual(result.returncode, 1, result.stdout)
                for message in messages:
                    self.assertIn(message, result.stdout)

    @unittest.skipUnless(LINK_GRAPH, "needs the build's link graph")
    def test_the_repository_page_with_a_library_renamed_fails(self):
        with open(os.path.join(REPOSITORY, "ARCHITECTURE.md"), encoding="utf-8") as page:
            text = page.read()
        self.assertIn("`HBKStorage`", text)
        with tempfile.TemporaryDirectory() as folder:
            renamed = os.path.join(folder, "ARCHITECTURE.md")
            write(renamed, text.replace("`HBKStorage`", "`HBKStore`"))
            result = run_checker(REPOSITORY, LINK_GRAPH, renamed)
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn("HBKStore is no target of the build", result.stdout)
        self.assertIn("names no row for the library HBKStorage (HBK/Source/Storage)", result.stdout)

    @unittest.skipUnless(LINK_GRAPH, "needs the build's link graph")
    def test_the_repository_page_with_a_misspelt_name_and_a_program_without_its_row_fails(self):
        with open(os.path.join(REPOSITORY, "ARCHITECTURE.md"), encoding="utf-8") as page:
            text = page.read()
        row = next(line for line in text.splitlines() if line.startswith("| `qbz-metadata` |"))
        self.assertIn("`ModelLoaderQBZML5`", text)
        with tempfile.TemporaryDirectory() as folder:
            changed = os.path.join(folder, "ARCHITECTURE.md")
            write(changed, text.replace(row + "\n", "").replace("`ModelLoaderQBZML5`", "`ModelLoaderQBZML6`"))
            result = run_checker(REPOSITORY, LINK_GRAPH, changed)
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn("ModelLoaderQBZML6 names nothing of the tree or the build", result.stdout)
        self.assertIn("names no row for the program qbz-metadata (Products/KIV/Plugins)", result.stdout)


if __name__ == "__main__":
    unittest.main()
