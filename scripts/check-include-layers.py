#!/usr/bin/env python3
"""Checks that no library includes a header of a library above it.

The layers are DESIGN.md's link order. A source file belongs to the library of
the longest folder prefix below; an include belongs to the library whose
folder holds the included file. Tests are not checked: they may reach any
library they link.
"""
import os
import re
import sys

# (folder, library), longest prefixes first where folders nest.
LIBRARY_FOLDERS = [
    ("HBK/Source/Base", "HBKBase"),
    ("HBK/Source/Storage", "HBKStorage"),
    ("HBK/Source/Resources", "HBKResources"),
    ("HBK/Source/Platform", "HBKPlatform"),
    ("HBK/Source/Connectivity/ConnectionFields", "HBKConnectionFields"),
    ("HBK/Source/BrickDatabase", "HBKBrickDatabase"),
    ("HBK/Source/Physics/Interfaces", "HBKPhysicsInterfaces"),
    ("HBK/Source/Connectivity/ModelIO", "HBKModelIO"),
    ("HBK/Source/Connectivity", "HBKConnectivity"),
    ("HBK/Source/Physics", "HBKPhysics"),
    ("HBK/Source/Render", "HBKRender"),
    ("HBK/Source/UI", "HBKUI"),
    ("HBK/Source/Script", "HBKScript"),
    ("Products/KIV/Source/KIVLib", "KIVLib"),
    ("Products/KIV/Source/Kivmaker", "Kivmaker"),
    ("Products/KIV/Plugins", "Plugins"),
    ("Products/KIV/Tools", "Tools"),
]

# What each library may include directly; what those may include follows.
ALLOWED = {
    "HBKBase": [],
    "HBKStorage": ["HBKBase"],
    "HBKResources": ["HBKStorage"],
    "HBKPlatform": ["HBKResources"],
    "HBKConnectionFields": ["HBKResources"],
    "HBKBrickDatabase": ["HBKConnectionFields"],
    "HBKPhysicsInterfaces": ["HBKBrickDatabase"],
    "HBKConnectivity": ["HBKPhysicsInterfaces"],
    "HBKPhysics": ["HBKConnectivity"],
    "HBKModelIO": ["HBKPhysics"],
    "HBKRender": ["HBKModelIO", "HBKPlatform"],
    "HBKUI": ["HBKRender"],
    "HBKScript": ["HBKUI"],
    "KIVLib": ["HBKScript"],
    "Kivmaker": ["KIVLib"],
    "Plugins": ["HBKModelIO"],
    "Tools": ["KIVLib"],
}

INCLUDE_ROOTS = ["HBK/Source", "Products/KIV/Source", "Products/KIV/Tools"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def reachable(library):
    seen = set()
    pending = [library]
    while pending:
        current = pending.pop()
        if current not in seen:
            seen.add(current)
            pending.extend(ALLOWED[current])
    return seen


def library_of(relative_path):
    for folder, library in LIBRARY_FOLDERS:
        if relative_path == folder or relative_path.startswith(folder + "/"):
            return library
    return None


def owner_of_include(root, included):
    for include_root in INCLUDE_ROOTS:
        candidate = os.path.join(include_root, included)
        if os.path.isfile(os.path.join(root, candidate)):
            return library_of(candidate)
    return None


def source_files(root):
    for include_root in INCLUDE_ROOTS + ["Products/KIV/Plugins"]:
        for folder, _, names in os.walk(os.path.join(root, include_root)):
            for name in sorted(names):
                if name.endswith((".h", ".cpp")):
                    yield os.path.relpath(os.path.join(folder, name), root)


def violations(root):
    found = []
    for relative_path in source_files(root):
        library = library_of(relative_path)
        if library is None:
            continue
        allowed = reachable(library)
        with open(os.path.join(root, relative_path), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                owner = owner_of_include(root, match.group(1))
                if owner is not None and owner not in allowed:
                    found.append(f"{relative_path}:{number}: {library} includes {match.group(1)} of {owner}")
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    found = violations(os.path.abspath(root))
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} includes reach above their library's layer")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
