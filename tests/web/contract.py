#!/usr/bin/env python3
"""The names the page, the program in it and the browser's tests share,
against their one table (screens/platform/web/contract.js): every name that
starts with "kelumo" in the page, its service worker, the program's C++ and
the browser's tests must be one of the table's, the program's JavaScript
must take its names from the table and name no other, every mark of the
page's times must be the table's, and every name of the table must be used
by at least one of them.

usage: contract.py [SOURCE_ROOT]   (by default the tree this file is in)
"""
import glob
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
WEB = os.path.join(ROOT, "screens", "platform", "web")
CONTRACT = os.path.join(WEB, "contract.js")

# A name of the page: kelumoSomething, or kelumo-some-thing (or, spelt
# wrong, kelumo_some_thing).
NAME = re.compile(r"kelumo(?:[A-Z]\w*|[-_][\w.-]*)")
# What the table's parts stand for.
PARTS = {"Screen": r"[A-Z][A-Za-z0-9]*", "Control": r"[A-Z][A-Za-z0-9]*", "n": r"[0-9]+",
         "worker": r"sw\.[0-9a-f]+"}


def read(path):
    with open(path, encoding="utf-8") as file:
        return file.read()


def contract():
    """The table's names by key, and the page's marks."""
    text = read(CONTRACT)
    table = re.search(r"\$kelumoContract:\s*Object\.freeze\(\{(.*?)\n\s*\}\),", text, re.S)
    if not table:
        sys.exit("%s: no $kelumoContract: Object.freeze({...}) in it" % CONTRACT)
    body = table.group(1)
    marks = re.search(r"\bmarks:\s*Object\.freeze\(\[(.*?)\]\)", body, re.S)
    names = dict(re.findall(r"^\s*(\w+):\s*\"([^\"]*)\",?\s*$", body, re.M))
    if not marks or not names:
        sys.exit("%s: the table has no names or no marks" % CONTRACT)
    return names, re.findall(r"\"(\w+)\"", marks.group(1))


def pattern(name, problems):
    """The regular expression of a name of the table, and those of its
    beginnings up to each part (a name put together in pieces)."""
    pieces = re.split(r"\{(\w+)\}", name)
    whole, beginnings = "", []
    for index, piece in enumerate(pieces):
        if index % 2:
            if piece not in PARTS:
                problems.append("contract.js: %s has the part {%s}, which stands for nothing" % (name, piece))
            beginnings.append(whole)
            whole += "(?:%s)" % PARTS.get(piece, "(?!)")
        else:
            whole += re.escape(piece)
    return re.compile(whole), [re.compile(b) for b in beginnings]


def names_in(path, text):
    """The page's names that a file uses, with their lines: C++ names them
    in its strings; a test's temporary folders are not the page's."""
    found = []
    for number, line in enumerate(text.splitlines(), 1):
        if path.endswith(".py") and "mkdtemp(" in line:
            continue
        if path.endswith((".cpp", ".h")):
            line = " ".join(re.findall(r"\"([^\"\\]*)\"", line))
        for name in NAME.findall(line):
            found.append((name.rstrip("."), number))
    return found


def main():
    problems = []
    names, marks = contract()
    patterns = {key: pattern(name, problems) for key, name in names.items()}
    used = set()

    def known(name):
        keys = [key for key, (whole, beginnings) in patterns.items()
                if whole.fullmatch(name) or (name.endswith("-") and any(b.fullmatch(name) for b in beginnings))]
        used.update(keys)
        return keys

    sides = [os.path.join(ROOT, "packaging", "web", "index.html"), os.path.join(ROOT, "packaging", "web", "sw.js")]
    sides += sorted(glob.glob(os.path.join(WEB, "*.cpp")) + glob.glob(os.path.join(WEB, "*.h")))
    tests = sorted(set(glob.glob(os.path.join(ROOT, "tools", "web", "*.py"))
                       + glob.glob(os.path.join(ROOT, "tools", "web", "*.mjs"))
                       + glob.glob(os.path.join(ROOT, "tests", "web", "*.py"))
                       + glob.glob(os.path.join(ROOT, "tests", "web", "*.mjs"))) - {os.path.abspath(__file__)})
    if not tests:
        problems.append("no browser's tests found")
    for path in sides + tests:
        text = read(path)
        where = os.path.relpath(path, ROOT)
        for name, line in names_in(path, text):
            if not known(name):
                problems.append("%s:%d: %s is not a name of contract.js" % (where, line, name))
        # The page's times, by their marks.
        if where.endswith("index.html"):
            marked = set(re.findall(r"\bmark\(\"(\w+)\"\)", text))
            for mark in sorted(marked - set(marks)):
                problems.append("%s: marks %s, which is not a mark of contract.js" % (where, mark))
            for mark in sorted(set(marks) - marked):
                problems.append("%s: never marks %s, a mark of contract.js" % (where, mark))
        read_marks = (re.findall(r"kelumoTimes\.(\w+)", text)
                      + re.findall(r"[\"'](\w+)[\"']\s+in\s+(?:window\.)?kelumoTimes", text))
        for mark in sorted(set(read_marks) - set(marks)):
            problems.append("%s: reads the mark %s, which is not one of contract.js" % (where, mark))

    # The program's JavaScript: its names from the table alone.
    for path in sorted(glob.glob(os.path.join(WEB, "*.js"))):
        if path == CONTRACT:
            continue
        text = read(path)
        where = os.path.relpath(path, ROOT)
        for number, line in enumerate(text.splitlines(), 1):
            for literal in re.findall(r"[\"'`](kelumo[^\"'`]*)[\"'`]", line):
                problems.append("%s:%d: names %s itself, not through kelumoContract" % (where, number, literal))
            for key in re.findall(r"\bkelumoContract\.(\w+)", line):
                if key not in names:
                    problems.append("%s:%d: kelumoContract.%s is not in contract.js" % (where, number, key))
                used.add(key)

    if names.get("splashSeen") not in marks:
        problems.append("contract.js: splashSeen (%s) is not one of its marks" % names.get("splashSeen"))
    for key in sorted(set(names) - used):
        problems.append("contract.js: %s (%s) is used by none of the page, the program and the tests"
                        % (key, names[key]))

    if problems:
        print("\n".join(problems), file=sys.stderr)
        sys.exit(1)
    files = len(sides) + len(tests) + len(glob.glob(os.path.join(WEB, "*.js")))
    print("the page's %d names and %d marks, as contract.js has them, in %d files of the page, program and tests"
          % (len(names), len(marks), files))


if __name__ == "__main__":
    main()
