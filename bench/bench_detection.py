#!/usr/bin/env python3
"""Recall and false alarms of the engine on the detection corpus, by class.

A secret item is found when one finding covers each of its secret spans; a
look-alike raises a false alarm when anything at all is reported in it.
Single lines and multi-line copies are counted apart. Given a second build
(the landed engine, say), both are measured on the same corpus side by side.

    bench/bench_detection.py [--build DIR] [--baseline DIR] [--show CLASS] [--limit N]
"""
import argparse
import collections
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import detection_corpus  # noqa: E402


def run(build, items):
    runner = os.path.join(build, "bench", "detection_runner")
    rules = os.path.join(build, "stage", "share", "mulvo", "rules.json")
    for path in (runner, rules):
        if not os.path.exists(path):
            sys.exit(f"no {path}; build the detection_runner target first")
    feed = bytearray()
    for item in items:
        data = item["text"].encode()
        feed += f"{len(data)}\n".encode() + data
    out = subprocess.run([runner, rules], input=bytes(feed), capture_output=True, check=True).stdout.decode()
    lines = out.split("\n")[:len(items)]
    findings = []
    for line in lines:
        found = []
        for part in filter(None, line.split("\t")):
            start, end, rule = part.split(" ", 2)
            found.append((int(start), int(end), rule))
        findings.append(found)
    return findings


def judge(item, found):
    """True when the item is answered rightly."""
    if not item["secret"]:
        return not found
    return all(any(s <= start and end <= e for s, e, _ in found) for start, end in item["spans"])


def table(items, results, names):
    rows = collections.OrderedDict()
    for item in items:
        rows.setdefault(item["class"], item["secret"])
    header = f"{'class':24} {'kind':10} {'n':>5}" + "".join(f" {name:>14}" for name in names)
    print(header)
    print("-" * len(header))
    for cls, secret in rows.items():
        members = [i for i, item in enumerate(items) if item["class"] == cls]
        cells = []
        for result in results:
            good = sum(result[i] for i in members)
            rate = good / len(members) if secret else 1 - good / len(members)
            cells.append(f" {rate:14.3f}")
        print(f"{cls:24} {'recall' if secret else 'false':10} {len(members):5}" + "".join(cells))
    print("-" * len(header))
    for secret in (True, False):
        for form in ("line", "multi", None):
            members = [i for i, item in enumerate(items) if item["secret"] == secret and form in (None, item["form"])]
            cells = []
            for result in results:
                good = sum(result[i] for i in members)
                rate = good / len(members) if secret else 1 - good / len(members)
                cells.append(f" {rate:14.3f}")
            label = ("recall" if secret else "false alarms") + (f" ({form})" if form else " (all)")
            print(f"{label:35} {len(members):5}" + "".join(cells))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(here, "..", "build"))
    parser.add_argument("--baseline", help="a second build measured beside the first")
    parser.add_argument("--show", metavar="CLASS", help="print the items of CLASS answered wrongly (by the first build)")
    parser.add_argument("--limit", type=int, default=20)
    args = parser.parse_args()

    items = detection_corpus.build()
    builds = [args.build] + ([args.baseline] if args.baseline else [])
    findings = [run(build, items) for build in builds]
    results = [[judge(item, found) for item, found in zip(items, each)] for each in findings]
    names = ["this build"] + (["baseline"] if args.baseline else [])
    table(items, results, names)

    if args.show:
        shown = 0
        for item, ok, found in zip(items, results[0], findings[0]):
            if item["class"] != args.show or ok or shown >= args.limit:
                continue
            shown += 1
            data = item["text"].encode()
            print(f"\n#{item['id']} {item['class']}: {item['text']!r}")
            for start, end in item["spans"]:
                print(f"  secret   {data[start:end].decode(errors='replace')!r}")
            for start, end, rule in found:
                print(f"  reported {data[start:end].decode(errors='replace')!r} ({rule})")


if __name__ == "__main__":
    main()
