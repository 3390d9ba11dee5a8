#!/usr/bin/env python3
"""sort-cmake-sources.py: sorts the file lists of hb_sources(...) and hb_tests(...) calls.

    tools/sort-cmake-sources.py [--check] [CMakeLists.txt ...]

Without files it works on every tracked CMakeLists.txt. Each call is sorted on its own (the
topic groups and their comments stay where they are); a call must list one file per line and
close with a line holding only ")". Files sort by their path without the extension, byte by
byte, so a class comes before its category files (HBTreeNode.cpp, HBTreeNode-Filtering.cpp,
HBTreeNodeRepresentedObjectObservers.cpp), and tests in the order of the files they test
(Tests/HBTreeControllerTests.cpp before Tests/HBTreeController-SelectionTests.cpp). Running
it twice changes nothing the second time.

With --check nothing is written: it prints the files whose lists are out of order and exits 1
when there is any.
"""
import os
import re
import subprocess
import sys

CALL = re.compile(r"^\s*hb_(sources|tests)\(\s*[A-Za-z0-9_${}]+\s*$")
ENTRY = re.compile(r"^\s+\S+$")


def sort_key(line):
    name = line.strip()
    stem = os.path.splitext(name)[0]
    if stem.startswith("Tests/") and stem.endswith("Tests"):
        stem = stem[: -len("Tests")]  # tests in the order of the files they test
    return (stem, name)


def sorted_text(text, path):
    lines = text.split("\n")
    out = []
    i = 0
    while i < len(lines):
        out.append(lines[i])
        if not CALL.match(lines[i]):
            i += 1
            continue
        j = i + 1
        entries = []
        while j < len(lines) and lines[j].strip() != ")":
            if not ENTRY.match(lines[j]):
                raise SystemExit(f"{path}:{j + 1}: expected one file per line, found: {lines[j]!r}")
            entries.append(lines[j])
            j += 1
        if j == len(lines):
            raise SystemExit(f"{path}:{i + 1}: list without a closing ')' line")
        out.extend(sorted(entries, key=sort_key))
        i = j
    return "\n".join(out)


def main(argv):
    check = "--check" in argv
    paths = [a for a in argv if a != "--check"]
    if not paths:
        root = subprocess.check_output(["git", "rev-parse", "--show-toplevel"], text=True).strip()
        os.chdir(root)
        listed = subprocess.check_output(["git", "ls-files", "-z", "CMakeLists.txt", "*/CMakeLists.txt"])
        paths = [p for p in listed.decode().split("\0") if p]
    unsorted = []
    for path in paths:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        new = sorted_text(text, path)
        if new == text:
            continue
        unsorted.append(path)
        if not check:
            with open(path, "w", encoding="utf-8") as f:
                f.write(new)
    for path in unsorted:
        print(("unsorted: " if check else "sorted: ") + path)
    return 1 if check and unsorted else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
