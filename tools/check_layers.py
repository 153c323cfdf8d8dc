#!/usr/bin/env python3
"""Checks that every source folder includes only the layers below it.

    tools/check_layers.py [source-root]         the check (the CTest test `layers`)
    tools/check_layers.py --markdown            the folder table of docs/ARCHITECTURE.md
    tools/check_layers.py --write-doc [root]    writes that table into the page

A file belongs to the deepest layer in LAYERS whose folder holds it; a quoted
project include ("folder/File.h") belongs to a layer the same way. A file may
include its own layer and the layers its rule lists, but no header that
FORBIDDEN keeps from its folder. Layers marked Qt-free
include no Qt header, neither directly (<Q...>) nor through a project header.
An include must also be reachable through the links its library declares: the
library that lists the included file is the file's own or one it links
(target_link_libraries, followed through the libraries linked). The table
between the markers of docs/ARCHITECTURE.md must be the one --markdown prints.
Prints file:line and the offending include for each breach; exits 1 if any.
"""
import re
import sys
from pathlib import Path

QT, NO_QT = True, False

# The Qt-free part of the platform, and all of it.
PLATFORM_CORE = ["platform", "platform/linux"]
PLATFORM_ALL = PLATFORM_CORE + ["platform/linux/x11", "platform/qt"]
BELOW_APP = ["watch", "shellguard", "store", "engine", "base"] + PLATFORM_CORE + ["platform/qt"]
BELOW_VIEWS = ["app"] + BELOW_APP

# layer (folder), what it holds, what it may include besides itself, Qt
LAYERS = [
    ("base", "text and file helpers every layer borrows: hex, UTF-8 (ICU), byte ranges, epoch seconds, descriptors",
     [], NO_QT),
    ("engine", "the secret engine: rules, keyword automaton, detectors, masking (`engine/README.md`)",
     ["base"], NO_QT),
    ("checker", "`mulvo-check`, the command the shell hooks run; links the engine alone",
     ["engine", "base", "platform/linux"], NO_QT),
    ("platform", "interfaces of the platform services, and `Desktop`, the set of them (`platform/README.md`)",
     ["base"], NO_QT),
    ("platform/linux", "their Linux implementations: keyring, settings file, the seal, the launcher, desktop entries",
     ["platform", "base"], NO_QT),
    ("platform/linux/x11", "their xcb implementations: clipboard, workspace, watches, keys, floating windows",
     ["platform", "platform/linux", "platform/qt", "base"], QT),
    ("platform/qt", "their Qt implementations: scheduler, colour scheme, file manager, main thread, web pages",
     ["platform", "platform/linux", "base"], QT),
    ("store", "clip records, the sealed history, the history key, the key book, token facts",
     ["engine", "base"] + PLATFORM_CORE, NO_QT),
    ("watch", "preferences, the clipboard watcher and the link client (Qt Core); tables and frames without Qt",
     ["store", "engine", "base"] + PLATFORM_CORE + ["platform/qt"], QT),
    ("link", "the link service and `mulvo-clipboard-log`: who wrote and who read the clipboard",
     ["watch", "engine", "base", "platform/linux"], NO_QT),
    ("shellguard", "shell history: the known files, a reader per format, scan, removal, backups, hooks",
     ["engine", "store", "base"] + PLATFORM_CORE, NO_QT),
    ("app", "the model over the services, UI state, storage, password gate, demo mode, updates, hot key, paste keys",
     BELOW_APP, QT),
    ("ui/kit", "the theme, fonts, symbols, controls, clip labels and the clip list",
     BELOW_VIEWS, QT),
    ("ui/scaffold", "what every page stands on: scrolling, titles, empty notes, modal cards, fades",
     ["ui/kit"] + BELOW_VIEWS, QT),
    ("ui/menubar", "the tray icon, floating panels, corner card, paste guard and picker",
     ["ui/kit"] + BELOW_VIEWS, QT),
    ("ui/settings", "the Settings page, the onboarding, the acknowledgements, the careful-apps editor",
     ["ui/scaffold", "ui/kit"] + BELOW_VIEWS, QT),
    ("ui/window", "the main window's content: root view, sidebar, the pages",
     ["ui/settings", "ui/scaffold", "ui/kit"] + BELOW_VIEWS, QT),
    ("program", "the composition root: the entry, the desktop's services, the delegate, one instance, quit signals,"
     " screenshot hooks", ["ui/window", "ui/settings", "ui/scaffold", "ui/menubar", "ui/kit", "app"] + BELOW_APP
     + ["platform/linux/x11"], QT),
]

# Single headers a layer may use beyond its rule. The bounded file read stands
# alone so that the engine (and mulvo-check) reads the rule file without the
# rest of the platform layer.
EXTRA = {
    "engine": ["platform/linux/BoundedFile.h"],
    # The clipboard log tool names owner changes as the X11 pasteboard does,
    # and frees xcb's replies the same way.
    "link": ["platform/linux/x11/OwnerChangeStamp.h", "platform/linux/x11/XcbReply.h"],
}

# Single headers a folder's files may not include although their layer's rule
# reaches the header's layer, and why.
FORBIDDEN = [
    ("ui", "app/AppModel.h",
     "a view takes the parts of the model it uses (app/ClipParts.h, Preferences, UIState, ...) by reference; "
     "the composition root in program/ hands them out of its AppModel"),
]

# Includes of constants alone, which need no link.
HEADER_ONLY = {
    # The tool's command line, shared with the parser of its lines.
    ("mulvo-clipboard-log", "watch/CorePboardLog.h"),
}

# Top folders that are no layer: those with sources may include any layer.
UNLAYERED = {
    "tests": "tests, mirroring the tree; fakes and fixtures in `tests/support/`",
    "bench": "benchmarks and the hosts and scripts that time the real program",
    "fuzz": "libFuzzer targets and their seeds",
    "tools": "the rule-set converter, the rule pack writer, the layer check, the kit gallery, screenshots",
    "cmake": "build helpers and the precompiled header (system headers only)",
}
# Top folders without sources.
PLAIN = {
    "resources": "the rules, fonts, icons, licences, desktop entry and polkit policy the program ships",
    "scripts": "setup and the whole test run",
    "docs": "this page",
}

DOC = "docs/ARCHITECTURE.md"
DOC_BEGIN = "<!-- folders: generated by tools/check_layers.py --write-doc -->"
DOC_END = "<!-- end of folders -->"

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".c"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer_of(path):
    """The deepest layer whose folder holds path, or None."""
    best = None
    for name, _, _, _ in LAYERS:
        if (path == name or path.startswith(name + "/")) and (best is None or len(name) > len(best)):
            best = name
    return best


def rule_of(name):
    return next((allowed, qt) for layer, _, allowed, qt in LAYERS if layer == name)


def forbidden(rel, target):
    """Why rel may not include target, or None."""
    for folder, header, why in FORBIDDEN:
        if target == header and (rel == folder or rel.startswith(folder + "/")):
            return why
    return None


def read_includes(file):
    """(line number, bracket, target) for each #include in file."""
    found = []
    with open(file, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                found.append((number, m.group(1), m.group(2)))
    return found


def shown(allowed):
    """The rule in words: the layers under the views or the app said once."""
    for group, words in ((BELOW_VIEWS, "`app` and below"), (BELOW_APP, "`watch`, `shellguard` and below")):
        if set(group) <= set(allowed):
            return [a for a in allowed if a not in group and a != "platform/linux/x11"] + [words] + (
                ["`platform/linux/x11`"] if "platform/linux/x11" in allowed else [])
    return [f"`{a}`" for a in allowed]


def markdown():
    rows = ["| folder | what | may include |", "|---|---|---|"]
    for name, what, allowed, qt in LAYERS:
        below = ", ".join([f"`{a}`" if not a.startswith("`") else a for a in shown(allowed)]
                          + [f"`{a}`" for a in EXTRA.get(name, [])]) or "nothing"
        kept = [header for folder, header, _ in FORBIDDEN if name == folder or name.startswith(folder + "/")]
        if kept:
            below += "; not " + ", ".join(f"`{h}`" for h in kept)
        rows.append(f"| `{name}/` | {what}{'' if qt else '; no Qt'} | {below} |")
    for name, what in UNLAYERED.items():
        rows.append(f"| `{name}/` | {what} | anything |")
    for name, what in PLAIN.items():
        rows.append(f"| `{name}/` | {what} | |")
    return "\n".join(rows) + "\n"


# Libraries and their files, read from the CMakeLists of the layers.
COMMAND = re.compile(r"\b(add_library|add_executable|target_sources|target_link_libraries)\s*\(([^)]*)\)", re.S)
KEYWORDS = {"STATIC", "SHARED", "OBJECT", "INTERFACE", "PUBLIC", "PRIVATE", "EXCLUDE_FROM_ALL"}


def read_targets(root, layer_tops):
    """({file: target}, {target: set of linked targets}) of the layers' CMakeLists."""
    owner, links = {}, {}
    for cmake in sorted(root.rglob("CMakeLists.txt")):
        rel = cmake.relative_to(root)
        if len(rel.parts) < 2 or rel.parts[0] not in layer_tops:
            continue
        folder = cmake.parent.relative_to(root).as_posix()
        text = re.sub(r"#[^\n]*", "", cmake.read_text(encoding="utf-8"))
        for command, body in COMMAND.findall(text):
            words = body.split()
            if not words:
                continue
            target, rest = words[0], [w for w in words[1:] if w not in KEYWORDS]
            if command == "target_link_libraries":
                links.setdefault(target, set()).update(w for w in rest if "$" not in w and "::" not in w)
                continue
            links.setdefault(target, set())
            for word in rest:
                if Path(word).suffix in SOURCE_SUFFIXES:
                    owner[f"{folder}/{word}"] = target
    return owner, links


def reachable(target, links):
    seen, todo = set(), [target]
    while todo:
        for linked in links.get(todo.pop(), ()):
            if linked not in seen:
                seen.add(linked)
                todo.append(linked)
    return seen


def check_doc(root):
    doc = root / DOC
    if not doc.is_file():
        return []
    text = doc.read_text(encoding="utf-8")
    if DOC_BEGIN not in text or DOC_END not in text:
        return [f"{DOC}: the folder table's markers are missing"]
    table = text.split(DOC_BEGIN, 1)[1].split(DOC_END, 1)[0].strip("\n") + "\n"
    if table != markdown():
        return [f"{DOC}: the folder table differs from this check's; run tools/check_layers.py --write-doc"]
    return []


def write_doc(root):
    doc = root / DOC
    text = doc.read_text(encoding="utf-8")
    head, rest = text.split(DOC_BEGIN, 1)
    tail = rest.split(DOC_END, 1)[1]
    doc.write_text(f"{head}{DOC_BEGIN}\n{markdown()}{DOC_END}{tail}", encoding="utf-8")


def main(argv):
    if "--markdown" in argv:
        sys.stdout.write(markdown())
        return 0
    args = [a for a in argv if not a.startswith("--")]
    root = Path(args[0] if args else Path(__file__).resolve().parent.parent)
    if "--write-doc" in argv:
        write_doc(root)
        return 0
    top_folders = {p.name for p in root.iterdir() if p.is_dir() and not p.name.startswith(".")}
    layer_tops = {name.split("/")[0] for name, _, _, _ in LAYERS}
    sources = sorted(p for p in root.rglob("*")
                     if p.suffix in SOURCE_SUFFIXES and p.is_file()
                     and p.relative_to(root).parts[0] not in UNLAYERED
                     and not p.relative_to(root).parts[0].startswith((".", "build")))
    includes = {p.relative_to(root).as_posix(): read_includes(p) for p in sources}
    owner, links = read_targets(root, layer_tops)
    errors = []

    # Every folder with sources has a rule, so that a new one cannot slip by.
    for rel in includes:
        if layer_of(rel) is None:
            errors.append(f"{rel}: folder {rel.rsplit('/', 1)[0] if '/' in rel else '.'}/ has no rule in "
                          f"{Path(__file__).name}")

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
        mine = owner.get(rel)
        for number, bracket, target in found:
            if bracket != '"' or target.split("/")[0] not in top_folders:
                continue
            target_layer = layer_of(target)
            if target not in EXTRA.get(layer, []) and (
                    target_layer is None or not (target_layer == layer or target_layer in allowed)):
                errors.append(f'{rel}:{number}: layer {layer} may not include "{target}"'
                              f" (allowed: {', '.join([layer] + allowed)})")
                continue
            why = forbidden(rel, target)
            if why:
                errors.append(f'{rel}:{number}: {rel.split("/")[0]}/ may not include "{target}": {why}')
                continue
            theirs = owner.get(target) or (owner.get(target[:-2] + ".cpp") if target.endswith(".h") else None)
            if (mine and theirs and theirs != mine and (mine, target) not in HEADER_ONLY
                    and theirs not in reachable(mine, links)):
                errors.append(f'{rel}:{number}: {mine} includes "{target}" of {theirs} but does not link it')
        if not qt:
            chain = qt_chain(rel, {rel})
            if chain:
                errors.append(f"{chain[0]}: layer {layer} must stay free of Qt"
                              + (f" (via {' -> '.join(chain[1:])})" if len(chain) > 1 else ""))

    errors += check_doc(root)
    for e in errors:
        print(e)
    if errors:
        print(f"{len(errors)} layering error(s)")
        return 1
    print(f"layers ok: {len(includes)} files")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
