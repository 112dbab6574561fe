#!/usr/bin/env python3
"""Checks that no file includes a header of a target that its target does not link.

The allowed table is the build's own link graph (LinkGraph.tsv, written by CMake
at configure time): a target may include its own headers, those of the targets it
links, and those that these pass on to their users (CMake's PUBLIC links). So the
CMake links are the one statement of which target uses which, and this check
keeps the includes to them.

A library may carry a layer in the graph ("KIVLib 3": a group and a rank). Within
a group a library may link, directly or through others, only libraries of lower
rank: the links state what each library uses, the ranks the order they must keep.

A file belongs to the targets that list it as a source; a header that no target
lists belongs to the libraries owning the nearest folder that holds their sources.
Headers beside programs (test fixtures) may be included by any target. An include resolves against the include roots; includes of files outside them
(system and third-party headers) are not checked.
"""
import os
import re
import sys

INCLUDE_ROOTS = ["HBK/Source", "Products/KIV/Source", "Products/KIV/Tools", "HBK/Tests"]
CHECKED_FOLDERS = ["HBK/Source", "Products/KIV/Source", "Products/KIV/Plugins", "Products/KIV/Tools",
                   "HBK/Tests", "Products/KIV/Tests"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


class LinkGraph:
    def __init__(self, root, graph_path):
        self.root = root
        self.links = {}
        self.passed_on = {}
        self.owners_of_file = {}
        self.owners_of_folder = {}
        self.programs = set()
        self.layers = {}
        with open(graph_path, encoding="utf-8") as graph:
            for line in graph:
                fields = line.rstrip("\n").split("\t")
                if len(fields) in (6, 7):
                    self._add_target(*fields[:6])
                if len(fields) == 7 and fields[6]:
                    group, rank = fields[6].rsplit(" ", 1)
                    self.layers[fields[0]] = (group, int(rank))
        known = set(self.links)
        for table in (self.links, self.passed_on):
            for target in table:
                table[target] = [name for name in table[target] if name in known]

    def _add_target(self, target, kind, folder, sources, links, passed_on):
        self.links[target] = links.split("|") if links else []
        if kind == "EXECUTABLE":
            self.programs.add(target)
        self.passed_on[target] = passed_on.split("|") if passed_on else []
        for source in sources.split("|"):
            if not source:
                continue
            path = os.path.relpath(os.path.normpath(os.path.join(folder, source)), self.root)
            self.owners_of_file.setdefault(path, set()).add(target)
            self.owners_of_folder.setdefault(os.path.dirname(path), set()).add(target)

    def owners(self, relative_path):
        """The targets a file is checked for: those listing it, or for a header that no
        target lists, the libraries owning the nearest folder of their sources."""
        if relative_path in self.owners_of_file:
            return self.owners_of_file[relative_path]
        folder = os.path.dirname(relative_path)
        while folder:
            libraries = self.owners_of_folder.get(folder, set()) - self.programs
            if libraries:
                return libraries
            parent = os.path.dirname(folder)
            # An absolute path ends at "/", which is its own parent.
            if parent == folder:
                break
            folder = parent
        return set()

    def libraries_owning(self, relative_path):
        """The libraries a header belongs to; a program's headers (test fixtures) are shared text."""
        return self.owners(relative_path) - self.programs

    def linked(self, target):
        """Every target that `target` links, directly or through the targets it links."""
        found = set()
        pending = list(self.links[target])
        while pending:
            current = pending.pop()
            if current not in found:
                found.add(current)
                pending.extend(self.links[current])
        return found

    def includable(self, target):
        """The targets whose headers `target` may include."""
        allowed = {target}
        pending = list(self.links[target])
        while pending:
            current = pending.pop()
            if current not in allowed:
                allowed.add(current)
                pending.extend(self.passed_on[current])
        return allowed


def resolve_include(root, including_file, included):
    beside = os.path.normpath(os.path.join(os.path.dirname(including_file), included))
    if os.path.isfile(os.path.join(root, beside)):
        return beside
    for include_root in INCLUDE_ROOTS:
        candidate = os.path.join(include_root, included)
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def source_files(root):
    for checked in CHECKED_FOLDERS:
        for folder, _, names in os.walk(os.path.join(root, checked)):
            for name in sorted(names):
                if name.endswith((".h", ".cpp")):
                    yield os.path.relpath(os.path.join(folder, name), root)


def violations(root, graph):
    found = []
    for relative_path in source_files(root):
        for target in sorted(graph.owners(relative_path)):
            allowed = graph.includable(target)
            with open(os.path.join(root, relative_path), encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    included = resolve_include(root, relative_path, match.group(1))
                    owners = graph.libraries_owning(included) if included else set()
                    if owners and not owners & allowed:
                        found.append(f"{relative_path}:{number}: {target} includes {match.group(1)} of "
                                     f"{', '.join(sorted(owners))}, which it does not link")
    return found


def links_against_the_layers(graph):
    found = []
    for target, (group, rank) in sorted(graph.layers.items()):
        for linked in sorted(graph.linked(target)):
            linked_group, linked_rank = graph.layers.get(linked, (None, 0))
            if linked_group == group and linked_rank >= rank:
                found.append(f"{target} (layer {rank} of {group}) links {linked} (layer {linked_rank}), "
                             f"which is not below it")
    return found


def main():
    if len(sys.argv) != 3:
        print("usage: check-include-layers.py <source folder> <LinkGraph.tsv>")
        return 2
    root = os.path.abspath(sys.argv[1])
    graph = LinkGraph(root, sys.argv[2])
    upward = links_against_the_layers(graph)
    found = violations(root, graph)
    for line in upward + found:
        print(line)
    if upward:
        print(f"{len(upward)} links reach a layer that is not below their own")
    if found:
        print(f"{len(found)} includes reach a target that their own does not link")
    return 1 if upward or found else 0


if __name__ == "__main__":
    sys.exit(main())
