#!/usr/bin/env python3
"""Runs check-file-local-names.py on small trees: it reports a file-local name that two
sources of one target define, and it reads past what only looks like a declaration."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check-file-local-names.py")


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as file:
        file.write(text)


class CheckFileLocalNamesTest(unittest.TestCase):
    def run_checker(self, files, graph_lines):
        with tempfile.TemporaryDirectory() as root:
            for relative, text in files.items():
                write(os.path.join(root, relative), text)
            graph = os.path.join(root, "LinkGraph.tsv")
            write(graph, "".join("\t".join(fields).replace("{root}", root) + "\n" for fields in graph_lines))
            return subprocess.run([sys.executable, CHECKER, root, graph], capture_output=True, text=True,
                                  timeout=30)

    def run_on_two_files(self, first, second):
        """The checker's result for a library of two sources with the given texts."""
        files = {"Lib/First.cpp": first, "Lib/Second.cpp": second}
        graph = [("Lib", "STATIC_LIBRARY", "{root}/Lib", "First.cpp|Second.cpp", "", "")]
        return self.run_checker(files, graph)

    def test_a_name_two_files_of_a_library_keep_is_reported(self):
        first = "namespace VARO {\nnamespace {\nconstexpr int kTopRight = 0x13;\n}\n}\n"
        second = "namespace VARO {\nnamespace {\nconstexpr unsigned kTopRight = 3u | (1u << 4);\n}\n}\n"
        repeated = self.run_on_two_files(first, second)
        self.assertEqual(repeated.returncode, 1, repeated.stdout)
        self.assertIn("Lib: VARO::kTopRight is file-local in 2 files: Lib/First.cpp, Lib/Second.cpp",
                      repeated.stdout)

        renamed = self.run_on_two_files(first, second.replace("kTopRight", "kMarkerTopRight"))
        self.assertEqual(renamed.returncode, 0, renamed.stdout)

    def test_the_same_name_in_two_targets_is_left_alone(self):
        text = "namespace {\nint Count() { return 1; }\n}\n"
        files = {"One/Count.cpp": text, "Two/Count.cpp": text}
        graph = [("One", "STATIC_LIBRARY", "{root}/One", "Count.cpp", "", ""),
                 ("Two", "EXECUTABLE", "{root}/Two", "Count.cpp", "One", "")]
        result = self.run_checker(files, graph)
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_each_kind_of_declaration_is_seen(self):
        cases = {
            "function": "namespace {\nstatic int Helper(int a) { if (a) { return 1; } return 0; }\n}\n",
            "declared function": "namespace {\nvoid Helper();\n}\n",
            "template function": "namespace {\ntemplate <typename T, int N = 2>\n"
                                 "T Helper(T a) { return a; }\n}\n",
            "braced constant": "namespace {\nconst std::array<int, 2> Helper{1, 2};\n}\n",
            "lambda": "namespace {\nconst auto Helper = [](int a) { return a + 1; };\n}\n",
            "direct initialisation": 'namespace {\nconst QString Helper("{");\n}\n',
            "second declarator": "namespace {\nint first = 1, Helper = 2;\n}\n",
            "struct": "namespace {\nstruct Helper : Base {\n    int a{};\n    void Run() {}\n};\n}\n",
            "enum class": "namespace {\nenum class Helper : int { A, B };\n}\n",
            "table of an unnamed type": "namespace {\nconstexpr struct { int a; } Helper[] = {{1}};\n}\n",
            "alias of another type": "namespace {\nusing Helper = std::vector<int>;\n}\n",
            "nested anonymous": "namespace Outer {\nnamespace {\nnamespace Inner {\nint Helper;\n}\n}\n}\n",
        }
        for kind, text in cases.items():
            with self.subTest(kind=kind):
                result = self.run_on_two_files(text, text.replace("std::vector<int>", "int"))
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn("Helper is file-local in 2 files", result.stdout)

    def test_names_after_an_extern_c_block_are_seen(self):
        cases = {
            "included header": 'extern "C" {\n#include <lua.h>\n}\n\n'
                               "namespace VARO {\nnamespace {\nconst int Helper[2] = {1, 2};\n}\n}\n",
            "declarations": 'extern "C" {\nint lua_gettop(void* state);\n}\n'
                            "namespace {\nint Helper() { return 1; }\n}\n",
            "inside the anonymous namespace": 'namespace {\nextern "C" {\nint lua_gettop(void* state);\n}\n'
                                              "int Helper = 1;\n}\n",
        }
        for kind, text in cases.items():
            with self.subTest(kind=kind):
                result = self.run_on_two_files(text, text)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn("Helper is file-local in 2 files", result.stdout)
                self.assertNotIn("lua_gettop", result.stdout)

    def test_what_only_looks_like_a_local_name_is_not_reported(self):
        cases = {
            "named namespace": "namespace VARO {\nint Helper() { return 1; }\n}\n",
            "inside a function": "namespace {\nvoid Run() { int Helper = 1; (void)Helper; }\n}\n",
            "inside a class": "namespace {\nstruct Holder { static int Helper; };\n}\n",
            "member definition": "namespace {\nint Holder::Helper = 0;\n}\n",
            "comment": "namespace {\n// int Helper = 1;\n/* void Helper() {} */\n}\n",
            "string with braces": 'namespace {\nconst char* text = "}";\n}\nint Helper = 2;\n',
            "raw string": 'namespace {\nconst char* raw = R"(} int Helper;)";\n}\n',
            "macro invocation": "namespace {\nTEST_F(Fixture, Helper) { EXPECT_TRUE(true); }\n}\n",
            "preprocessor line": "namespace {\n#define Helper(value) value;\n}\n",
            "alias of the same type": "namespace {\nusing Helper = std::vector<int>;\n}\n",
        }
        for kind, text in cases.items():
            with self.subTest(kind=kind):
                # The second file names its own helpers apart, so only `Helper` could repeat.
                second = text
                for own, other in (("Run", "Walk"), ("Holder", "Keeper"), ("text", "words"),
                                   ("raw", "quoted")):
                    second = second.replace(own, other)
                result = self.run_on_two_files(text, second)
                self.assertEqual(result.returncode, 0, result.stdout)


if __name__ == "__main__":
    unittest.main()
