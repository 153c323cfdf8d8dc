#!/usr/bin/env python3
"""Checks that every source folder includes only the layers below it.

    tools/check_layers.py [source-root]

A file belongs to the deepest layer in LAYERS whose folder holds it; a quoted
project include ("folder/File.h") belongs to a layer the same way. A file may
include its own layer and the layers its rule lists. Layers marked Qt-free
include no Qt header, neither directly (<Q...>) nor through a project header.
Prints file:line and the offending include for each breach; exits 1 if any.
"""
import re
import sys
from pathlib import Path

# The Qt-free part of the platform, and all of it.
PLATFORM_CORE = ["platform", "platform/linux"]
PLATFORM_ALL = PLATFORM_CORE + ["platform/linux/x11", "platform/qt"]

QT, NO_QT = True, False

# layer (folder or file prefix)   may include, besides itself            Qt
LAYERS = [
    ("engine",                    [],                                     NO_QT),
    ("checker",                   ["engine", "platform/linux"],           NO_QT),
    ("platform",                  ["engine"],                             QT),  # interfaces; engine for its small text helpers
    ("platform/linux",            ["platform"],                           NO_QT),
    ("platform/linux/x11",        ["platform", "platform/linux", "platform/qt"], QT),
    ("platform/qt",               ["platform", "platform/linux"],         QT),
    ("store",                     ["engine"] + PLATFORM_CORE,             NO_QT),
    ("watch",                     ["store", "engine"] + PLATFORM_CORE,    QT),
    # Shares watch's Qt-free part: the Qt-free check follows the includes.
    ("link",                      ["watch", "engine", "platform/linux"],  NO_QT),
    ("shellguard",                ["engine", "store"] + PLATFORM_CORE,    NO_QT),
    ("app",                       ["watch", "shellguard", "store", "engine"] + PLATFORM_ALL, QT),
    # The composition root makes the views.
    ("app/main.cpp",              ["ui", "watch", "shellguard", "store", "engine"] + PLATFORM_ALL, QT),
    ("app/AppDelegate.",          ["ui", "watch", "shellguard", "store", "engine"] + PLATFORM_ALL, QT),
    ("ui",                        ["ui/settings", "app", "watch", "shellguard", "store", "engine"] + PLATFORM_ALL, QT),
    # The settings stand on the kit and the page scaffold; the window places them.
    ("ui/settings",               ["ui", "app", "watch", "shellguard", "store", "engine"] + PLATFORM_ALL, QT),
]

# Single headers a layer may use beyond its rule. The bounded file read stands
# alone so that the engine (and mulvo-check) reads the rule file without the
# rest of the platform layer.
EXTRA = {
    "engine": ["platform/linux/BoundedFile.h"],
    # The clipboard log tool names owner changes as the X11 pasteboard does.
    "link": ["platform/linux/x11/OwnerChangeStamp.h"],
}

# Top folders with sources that are not layers: they may include any layer.
# cmake/ holds the precompiled header, made of system headers only.
UNLAYERED = {"tests", "bench", "fuzz", "tools", "build", "cmake"}

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".c"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer_of(path):
    """The deepest layer whose folder (or file prefix) holds path, or None."""
    best = None
    for name, _, _ in LAYERS:
        inside = path.startswith(name) if name.endswith((".", ".cpp")) else (
            path == name or path.startswith(name + "/"))
        if inside and (best is None or len(name) > len(best)):
            best = name
    return best


def rule_of(name):
    return next((allowed, qt) for layer, allowed, qt in LAYERS if layer == name)


def same_layer(a, b):
    # The composition-root entries are one layer with app.
    return a == b or {a, b} <= {"app", "app/main.cpp", "app/AppDelegate."}


def read_includes(file):
    """(line number, bracket, target) for each #include in file."""
    found = []
    with open(file, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                found.append((number, m.group(1), m.group(2)))
    return found


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent)
    top_folders = {p.name for p in root.iterdir() if p.is_dir() and not p.name.startswith(".")}
    layer_tops = {name.split("/")[0] for name, _, _ in LAYERS}
    sources = sorted(p for p in root.rglob("*")
                     if p.suffix in SOURCE_SUFFIXES and p.is_file()
                     and p.relative_to(root).parts[0] not in UNLAYERED
                     and not p.relative_to(root).parts[0].startswith((".", "build")))
    includes = {p.relative_to(root).as_posix(): read_includes(p) for p in sources}
    errors = []

    # Every folder with sources has a rule, so that a new one cannot slip by.
    for rel in includes:
        if "/" in rel and rel.split("/")[0] not in layer_tops:
            errors.append(f"{rel}: folder {rel.split('/')[0]}/ has no rule in {Path(__file__).name}")

    def qt_chain(rel, seen):
        """The include chain from rel to a Qt header, or None."""
        for number, bracket, target in includes.get(rel, []):
            if bracket == "<" and target.startswith("Q"):
                return [f"{rel}:{number} <{target}>"]
            if bracket == '"' and target in includes and target not in seen:
                seen.add(target)
                rest = qt_chain(target, seen)
                if rest:
                    return [f"{rel}:{number}"] + rest
        return None

    for rel, found in includes.items():
        layer = layer_of(rel)
        if layer is None:
            continue
        allowed, qt = rule_of(layer)
        for number, bracket, target in found:
            if bracket != '"' or target.split("/")[0] not in top_folders:
                continue
            target_layer = layer_of(target)
            if target in EXTRA.get(layer, []):
                continue
            if target_layer is None or not (same_layer(layer, target_layer) or target_layer in allowed):
                errors.append(f'{rel}:{number}: layer {layer} may not include "{target}"'
                              f" (allowed: {', '.join([layer] + allowed)})")
        if not qt:
            chain = qt_chain(rel, {rel})
            if chain:
                errors.append(f"{chain[0]}: layer {layer} must stay free of Qt"
                              + (f" (via {' -> '.join(chain[1:])})" if len(chain) > 1 else ""))

    for e in errors:
        print(e)
    if errors:
        print(f"{len(errors)} layering error(s)")
        return 1
    print(f"layers ok: {len(includes)} files")
    return 0


if __name__ == "__main__":
    sys.exit(main())
