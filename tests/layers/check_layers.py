#!/usr/bin/env python3
"""Computes the folder include graph of the sources and fails on any edge the table does not allow.

usage: check_layers.py SOURCE_ROOT TABLE
       check_layers.py SOURCE_ROOT --pairs
A folder is a top-level folder, or its first sub-folder for viewer/, tests/, bench/ and tools/.
Only quoted includes with a folder in them count ("exchange/file_io.h"); system headers do not.
With --pairs it fails instead on two files that include each other's headers (a.cpp includes b.h
while b.h or b.cpp includes a.h): inside a folder, too, the includes run one way.
"""
import os
import re
import sys

NESTED = ("viewer", "tests", "bench", "tools")
SKIP = {"work", "docs", "examples", "scripts"}
INCLUDE = re.compile(r'\s*#\s*include\s+"([^"]+)"')


def folder_of(path):
    parts = path.split("/")
    if parts[0] in NESTED and len(parts) > 2:
        return parts[0] + "/" + parts[1]
    return parts[0]


def read_table(path):
    allowed = {}
    with open(path) as table:
        for number, line in enumerate(table, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            if ":" not in line:
                sys.exit(f"{path}:{number}: expected 'folder: folders...'")
            name, uses = line.split(":", 1)
            allowed[name.strip()] = set(uses.split())
    return allowed


def quoted_includes(root):
    """(file, line, included path) for every quoted include with a folder in it."""
    for directory, subdirs, files in os.walk(root):
        subdirs[:] = sorted(d for d in subdirs if not d.startswith((".", "build")) and
                            not (directory == root and d in SKIP))
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.relpath(os.path.join(directory, name), root)
            with open(os.path.join(root, path), errors="replace") as text:
                for number, line in enumerate(text, 1):
                    match = INCLUDE.match(line)
                    if match and "/" in match.group(1):
                        yield path, number, match.group(1)


def include_edges(root):
    """(source folder, included folder, file, line) for every quoted include across folders."""
    for path, number, included in quoted_includes(root):
        source, target = folder_of(path), folder_of(included)
        if target != source:
            yield source, target, path, number


def mutual_includes(root):
    """"a.cpp:3 and b.h:7" for every two units (a header with its source) that include each other."""
    first = {}  # (unit, included unit) -> "file:line" of its first include
    for path, number, included in quoted_includes(root):
        unit, target = os.path.splitext(path)[0], os.path.splitext(included)[0]
        if unit != target:
            first.setdefault((unit, target), f"{path}:{number}")
    return sorted(f"{where} and {first[(b, a)]} include each other's headers"
                  for (a, b), where in first.items() if a < b and (b, a) in first)


def main():
    root = sys.argv[1]
    if sys.argv[2] == "--pairs":
        faults = mutual_includes(root)
        done = "no two files include each other's headers"
    else:
        table = sys.argv[2]
        allowed = read_table(table)
        faults = [f"{path}:{number}: {source} may not include {target} (see {table})"
                  for source, target, path, number in include_edges(root)
                  if target not in allowed.get(source, set())]
        done = "every include follows the layer table"
    for fault in faults:
        print(fault)
    if faults:
        sys.exit(1)
    print(done)


if __name__ == "__main__":
    main()
