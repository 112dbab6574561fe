#!/usr/bin/env python3
"""Runs check-include-layers.py on small trees: it reports an include across the layers,
and it ends on an include given by an absolute path."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check-include-layers.py")


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as file:
        file.write(text)


class CheckIncludeLayersTest(unittest.TestCase):
    def run_checker(self, files, graph_lines):
        with tempfile.TemporaryDirectory() as root:
            for relative, text in files.items():
                write(os.path.join(root, relative), text.replace("{root}", root))
            graph = os.path.join(root, "LinkGraph.tsv")
            write(graph, "".join("\t".join(fields).replace("{root}", root) + "\n" for fields in graph_lines))
            return subprocess.run([sys.executable, CHECKER, root, graph], capture_output=True, text=True,
                                  timeout=30)

    def test_an_include_of_a_library_not_linked_is_reported(self):
        files = {
            "HBK/Source/Low/Low.h": "#pragma once\n",
            "HBK/Source/Low/Low.cpp": '#include "Low/Low.h"\n',
            "HBK/Source/High/High.cpp": '#include "Low/Low.h"\n',
        }
        graph = [
            ("Low", "STATIC_LIBRARY", "{root}/HBK/Source/Low", "Low.cpp", "", ""),
            ("High", "STATIC_LIBRARY", "{root}/HBK/Source/High", "High.cpp", "", ""),
        ]
        unlinked = self.run_checker(files, graph)
        self.assertEqual(unlinked.returncode, 1, unlinked.stdout)
        self.assertIn("HBK/Source/High/High.cpp:1: High includes Low/Low.h of Low", unlinked.stdout)

        graph[1] = ("High", "STATIC_LIBRARY", "{root}/HBK/Source/High", "High.cpp", "Low", "")
        linked = self.run_checker(files, graph)
        self.assertEqual(linked.returncode, 0, linked.stdout)

    def test_an_include_by_absolute_path_is_left_alone(self):
        files = {
            "HBK/Source/Low/Low.cpp": '#include "{root}/Outside/Outside.h"\n',
            "Outside/Outside.h": "#pragma once\n",
        }
        graph = [("Low", "STATIC_LIBRARY", "{root}/HBK/Source/Low", "Low.cpp", "", "")]
        result = self.run_checker(files, graph)
        self.assertEqual(result.returncode, 0, result.stdout)


if __name__ == "__main__":
    unittest.main()
