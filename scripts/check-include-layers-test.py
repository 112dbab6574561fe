#!/usr/bin/env python3
"""Runs check-include-layers.py on small trees: it reports an include across the layers
and a link to a layer that is not below, and it ends on an include given by an absolute path."""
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

    def test_a_link_to_a_layer_not_below_is_reported_even_through_another_library(self):
        files = {"Products/KIV/Source/KIVLib/Low/Low.cpp": "", "Products/KIV/Source/KIVLib/High/High.cpp": "",
                 "Products/KIV/Source/Helper/Helper.cpp": ""}

        def graph(low_links, low_layer="KIVLib 1"):
            return [
                ("Low", "STATIC_LIBRARY", "{root}/Products/KIV/Source/KIVLib/Low", "Low.cpp", low_links, "",
                 low_layer),
                ("High", "STATIC_LIBRARY", "{root}/Products/KIV/Source/KIVLib/High", "High.cpp", "Low", "Low",
                 "KIVLib 2"),
                ("Helper", "STATIC_LIBRARY", "{root}/Products/KIV/Source/Helper", "Helper.cpp", "High", "", ""),
            ]

        cases = [
            ("downward only", graph(""), 0, None),
            ("upward link", graph("High"), 1, "Low (layer 1 of KIVLib) links High (layer 2), which is not below it"),
            ("through an unlayered library", graph("Helper"), 1, "Low (layer 1 of KIVLib) links High (layer 2)"),
            ("same rank", graph("", "KIVLib 2"), 1, "High (layer 2 of KIVLib) links Low (layer 2)"),
            ("another group", graph("", "Other 3"), 0, None),
        ]
        for name, lines, code, message in cases:
            with self.subTest(name):
                result = self.run_checker(files, lines)
                self.assertEqual(result.returncode, code, result.stdout)
                if message:
                    self.assertIn(message, result.stdout)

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
