#!/usr/bin/env python3
"""Checks docs/reference.md against the public headers (include/om/*.h).

Every operation declared in a namespace omSystem, omDraw or omSound block of a
public header must appear in the reference as `omX::Name`, and every such name
in the reference must still be declared. Prints what is missing or stale and
exits 1 when anything is; with --list prints the declared names (to start a
new section of the reference).

    python3 tools/check_reference.py [--list] [SOURCE_DIR]
"""

import os
import re
import sys

NAMESPACES = ("omSystem", "omDraw", "omSound")
DECLARATION = re.compile(r"^[A-Za-z_][\w:<>\*&\s,]*?\b([A-Z]\w*)\s*\(", re.M)


def declared(include_dir):
    names = {}
    for file in sorted(os.listdir(include_dir)):
        if not file.endswith(".h"):
            continue
        text = open(os.path.join(include_dir, file), encoding="utf-8").read()
        text = re.sub(r"//[^\n]*", "", text)
        for block in re.finditer(r"namespace\s+(om\w+)\s*\{", text):
            space = block.group(1)
            if space not in NAMESPACES:
                continue
            depth, i = 1, block.end()
            while depth and i < len(text):
                depth += {"{": 1, "}": -1}.get(text[i], 0)
                i += 1
            body = text[block.end():i]
            # Only declarations at the block's own level (not inside inline bodies).
            flat, depth = [], 0
            for ch in body:
                if ch == "{":
                    depth += 1
                elif ch == "}":
                    depth -= 1
                elif depth == 0:
                    flat.append(ch)
            for m in DECLARATION.finditer("".join(flat)):
                names.setdefault(f"{space}::{m.group(1)}", file)
    return names


def main(argv):
    listing = "--list" in argv
    args = [a for a in argv if a != "--list"]
    root = args[0] if args else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    names = declared(os.path.join(root, "include", "om"))
    if listing:
        for name, file in sorted(names.items(), key=lambda kv: (kv[1], kv[0])):
            print(f"{file}\t{name}")
        return 0
    doc = open(os.path.join(root, "docs", "reference.md"), encoding="utf-8").read()
    documented = set(re.findall(r"`((?:%s)::\w+)" % "|".join(NAMESPACES), doc))
    missing = sorted(set(names) - documented, key=lambda n: (names[n], n))
    stale = sorted(documented - set(names))
    for name in missing:
        print(f"undocumented: {name} (include/om/{names[name]})")
    for name in stale:
        print(f"documented but not declared: {name}")
    if missing or stale:
        print(f"docs/reference.md: {len(missing)} undocumented, {len(stale)} stale of {len(names)} operations")
        return 1
    print(f"docs/reference.md covers all {len(names)} operations")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
