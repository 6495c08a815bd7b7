#!/usr/bin/env python3
"""Computes the folder include graph of the sources and fails on any edge the table does not allow.

usage: check_layers.py SOURCE_ROOT TABLE
A folder is a top-level folder, or its first sub-folder for viewer/, tests/, bench/ and tools/.
Only quoted includes with a folder in them count ("exchange/file_io.h"); system headers do not.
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


def include_edges(root):
    """(source folder, included folder, file, line) for every quoted include across folders."""
    for directory, subdirs, files in os.walk(root):
        subdirs[:] = sorted(d for d in subdirs if not d.startswith((".", "build")) and
                            not (directory == root and d in SKIP))
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.relpath(os.path.join(directory, name), root)
            source = folder_of(path)
            with open(os.path.join(root, path), errors="replace") as text:
                for number, line in enumerate(text, 1):
                    match = INCLUDE.match(line)
                    if match and "/" in match.group(1):
                        target = folder_of(match.group(1))
                        if target != source:
                            yield source, target, path, number


def main():
    root, table = sys.argv[1], sys.argv[2]
    allowed = read_table(table)
    faults = []
    for source, target, path, number in include_edges(root):
        if target not in allowed.get(source, set()):
            faults.append(f"{path}:{number}: {source} may not include {target} (see {table})")
    for fault in faults:
        print(fault)
    if faults:
        sys.exit(1)
    print("every include follows the layer table")


if __name__ == "__main__":
    main()
