#!/usr/bin/env python3
"""Checks that the source tree's includes point down its layers.

Usage: check_layers.py [SOURCE_DIR]   (default: the folder above this script)

Reads every `#include "folder/..."` of the application folders and of the engine
and prints `file:line: ...` for each one that reaches a folder of its own layer
or of a higher one, and for engine code that includes application code. Exit
status 0 when there is none, 1 when there is, 2 when SOURCE_DIR has none of the
folders. The order is the one docs/architecture.md describes; a folder not
listed here is not checked, nor are includes of folders not listed (third-party
headers, tests' own helpers).
"""

import re
import sys
from pathlib import Path

# Application folders, lowest first. A folder may include its own files and those
# of any folder of a lower rank; folders of one rank do not include each other.
APPLICATION_LAYERS = {
    "core": 0,
    "services": 1,
    "presentation": 2,
    "ui": 3,
    "model": 4,
    "content": 5,
    "app": 6,
    "camera": 7,
    "viewer": 8,
    "drawing": 9,
    "menu": 10,
    "scenes": 11,
    "samples": 12,
    "tools": 12,
    "apps": 13,
}

# The engine's libraries, lowest first, with the same rule among themselves. Every
# application folder may include any of them; they include no application folder.
ENGINE_LAYERS = {
    "core": 0,
    "platform": 1,
    "animation": 2,
    "physics": 2,
    "render": 2,
    "ui": 3,
    "host": 4,
    "bundle": 5,
}

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".inl"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(relative_parts):
    """The (kind, name, rank) of the folder a path inside the tree belongs to, or None."""
    if not relative_parts:
        return None
    top = relative_parts[0]
    if top == "engine":
        if len(relative_parts) < 2 or relative_parts[1] not in ENGINE_LAYERS:
            return None
        name = relative_parts[1]
        return ("engine", name, ENGINE_LAYERS[name])
    if top in APPLICATION_LAYERS:
        return ("application", top, APPLICATION_LAYERS[top])
    return None


def describe(layer):
    kind, name, rank = layer
    return f"engine/{name} (engine layer {rank})" if kind == "engine" else f"{name}/ (layer {rank})"


def violation(source, target):
    """Why `source` may not include `target`, or None when it may."""
    if source[0] == "engine" and target[0] == "application":
        return "the engine includes application code"
    if source[0] == "application" and target[0] == "engine":
        return None
    if source[1] == target[1]:
        return None
    if target[2] < source[2]:
        return None
    relation = "beside" if target[2] == source[2] else "above"
    return f"{describe(target)} is {relation} {describe(source)}"


def source_files(root):
    for top in list(APPLICATION_LAYERS) + ["engine"]:
        folder = root / top
        if not folder.is_dir():
            continue
        for path in sorted(folder.rglob("*")):
            if path.is_file() and path.suffix in SOURCE_SUFFIXES:
                yield path


def check(root):
    """Every offending include as (file, line, text, reason), and the number of files read."""
    problems = []
    files = 0
    for path in source_files(root):
        relative = path.relative_to(root)
        source = layer_of(relative.parts)
        if source is None:
            continue
        files += 1
        with open(path, encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, start=1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = layer_of(Path(match.group(1)).parts)
                if target is None:
                    continue
                reason = violation(source, target)
                if reason:
                    problems.append((relative.as_posix(), number, match.group(1), reason))
    return problems, files


def main(argv):
    root = Path(argv[1]) if len(argv) > 1 else Path(__file__).resolve().parent.parent
    problems, files = check(root)
    if files == 0:
        print(f"check_layers: no application or engine folder under {root}", file=sys.stderr)
        return 2
    for file, number, include, reason in problems:
        print(f'{file}:{number}: includes "{include}": {reason}')
    if problems:
        print(f"check_layers: {len(problems)} include(s) against the layer order "
              f"(docs/architecture.md) in {files} files", file=sys.stderr)
        return 1
    print(f"check_layers: {files} files, every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
