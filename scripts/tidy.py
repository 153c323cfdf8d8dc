#!/usr/bin/env python3
"""clang-tidy over the product's own sources, with clean results cached.

    scripts/tidy.py BUILD_DIR [--jobs N] [--cache DIR] [--profile]

Takes the files of BUILD_DIR/compile_commands.json that belong to the product:
under the checkout, not in a build tree, not tests, benchmarks or fuzz
targets. Files the build compiles in a batch are checked as that batch, so
that its headers are parsed once. A batch or file whose preprocessed text,
compile command, .clang-tidy and clang-tidy version are those of an earlier
clean run is not checked again: the preprocessed text holds every header it
reads, so a change to any of them checks it anew. Findings are never cached.
Exits 1 on any finding.
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

NOT_PRODUCT = ("tests/", "bench/", "fuzz/")
# gcc's precompiled header and the warnings it turns off (cmake/Precompiled.cmake):
# clang cannot read it, and every file includes what it needs.
PCH_FLAGS = ("-Winvalid-pch", "-fpch-preprocess", "-Wno-array-bounds", "-Wno-stringop-overflow",
             "-Wno-stringop-overread", "-Wno-restrict")


def batch_sources(entry):
    """The files a batch (a generated file that includes them) compiles, or None for a plain entry."""
    batch = os.path.join(entry["directory"], entry["file"])
    if "/Unity/unity_" not in batch:
        return None
    with open(batch) as f:
        return [os.path.normpath(os.path.join(os.path.dirname(batch), source))
                for source in re.findall(r'^#include "([^"]+)"', f.read(), re.M)]


def is_product(root, path):
    relative = os.path.relpath(path, root)
    return not (relative.startswith("..") or relative.startswith("build") or relative.startswith(NOT_PRODUCT) or
                "_autogen/" in relative or not relative.endswith(".cpp"))


def own_entries(root, database):
    """What to check: the build compiles a target's files in batches, and a batch of
    product files is checked whole (its headers parsed once, not once per file);
    a plain product file, or one batched with others, on its own."""
    entries = []
    for entry in database:
        arguments = without_pch(arguments_of(entry))
        path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        sources = batch_sources(entry)
        if sources is None:
            if is_product(root, path):
                entries.append(dict(entry, file=path, arguments=arguments, sources=[path]))
            continue
        own = [source for source in sources if is_product(root, source)]
        if own and len(own) == len(sources):
            entries.append(dict(entry, file=path, arguments=arguments, sources=own))
            continue
        for source in own:
            entries.append(dict(entry, file=source, arguments=[source if a == entry["file"] else a for a in arguments],
                                sources=[source]))
    return entries


def arguments_of(entry):
    return entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])


def without_pch(arguments):
    """Drops the flags and the "-include <...>/cmake_pch.hxx" of the precompiled header."""
    result, i = [], 0
    while i < len(arguments):
        if arguments[i] == "-include" and i + 1 < len(arguments) and "cmake_pch" in arguments[i + 1]:
            i += 2
            continue
        if arguments[i] not in PCH_FLAGS:
            result.append(arguments[i])
        i += 1
    return result


def preprocess_arguments(arguments, source):
    """The compile command turned into clang's preprocessor run over the file."""
    out, i = ["clang++"], 1
    while i < len(arguments):
        argument = arguments[i]
        if argument in ("-o", "-MF", "-MT", "-MQ"):
            i += 2
            continue
        if argument in ("-c", "-MD", "-MMD") or argument == source:
            i += 1
            continue
        out.append(argument)
        i += 1
    # Without line markers, so that moving lines in a header changes nothing and
    # checkouts at other paths share the cache.
    return out + ["-E", "-P", "-w", source]


def key_of(entry, root, salt):
    preprocessed = subprocess.run(preprocess_arguments(entry["arguments"], entry["file"]), cwd=entry["directory"],
                                  capture_output=True)
    if preprocessed.returncode != 0:
        return None  # clang-tidy reports what is wrong
    digest = hashlib.sha256(salt)
    # The flags without where the object goes: a file keeps its result when the
    # batch it is built in changes.
    digest.update(" ".join(preprocess_arguments(entry["arguments"], entry["file"])).replace(root, "").encode())
    digest.update(preprocessed.stdout)
    return digest.hexdigest()


def header_filter(root, entries):
    """The product's headers: those in the folders of its sources (llvm's regex has no look-ahead)."""
    folders = sorted({os.path.relpath(source, root).split("/")[0] for e in entries for source in e["sources"]})
    return "^" + re.escape(root) + "/(" + "|".join(re.escape(f) for f in folders) + ")/"


def tidy(entry, database_dir, root, headers, cache, salt, profile):
    key = key_of(entry, root, salt)
    if key and os.path.exists(os.path.join(cache, key)):
        return entry["sources"], 0, "", True
    command = ["clang-tidy", "--quiet", "-p", database_dir, "--header-filter", headers, entry["file"]]
    if entry["sources"] != [entry["file"]]:
        # Findings in the batch's files and headers only: the batch itself is
        # nothing but its includes of .cpp files, which a check would report.
        shown = [{"name": source} for source in entry["sources"]] + [{"name": ".h"}]
        command += ["--line-filter", json.dumps(shown)]
    if profile:
        command.append("--enable-check-profile")
    result = subprocess.run(command, capture_output=True, text=True)
    output = result.stdout + (result.stderr if result.returncode else "")
    if result.returncode == 0 and key:
        open(os.path.join(cache, key), "w").close()
    return entry["sources"], result.returncode, output if result.returncode or profile else "", False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--cache", default=os.path.join(os.path.expanduser("~/.cache"), "mulvo-tidy"))
    parser.add_argument("--profile", action="store_true", help="print each check's time (nothing is cached)")
    args = parser.parse_args()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    with open(os.path.join(args.build, "compile_commands.json")) as f:
        entries = own_entries(root, json.load(f))
    os.makedirs(args.cache, exist_ok=True)
    version = subprocess.run(["clang-tidy", "--version"], capture_output=True, text=True).stdout
    with open(os.path.join(root, ".clang-tidy"), "rb") as f:
        salt = version.encode() + f.read()

    failed = reused = 0
    with tempfile.TemporaryDirectory() as database_dir:
        with open(os.path.join(database_dir, "compile_commands.json"), "w") as f:
            json.dump([{"directory": e["directory"], "file": e["file"], "arguments": e["arguments"]} for e in entries], f)
        cache = tempfile.mkdtemp() if args.profile else args.cache
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            headers = header_filter(root, entries)
            runs = [pool.submit(tidy, e, database_dir, root, headers, cache, salt, args.profile) for e in entries]
            for run in concurrent.futures.as_completed(runs):
                sources, status, output, cached = run.result()
                reused += len(sources) if cached else 0
                if status:
                    failed += len(sources)
                    print(f"clang-tidy: {', '.join(os.path.relpath(source, root) for source in sources)}", flush=True)
                if output:
                    print(output, flush=True)
    files = sum(len(e["sources"]) for e in entries)
    print(f"clang-tidy: {files} files in {len(entries)} runs, {reused} unchanged since a clean run, "
          f"{failed} in a run with findings")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
