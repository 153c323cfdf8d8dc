#!/usr/bin/env python3
"""Reads ctest's JUnit output and says what the test command must not let pass.

    scripts/ctest_report.py first BUILD_DIR JUNIT RERUN_OUT [--allow-skip NAME]...
    scripts/ctest_report.py rerun JUNIT

first: a skipped or not-run test that is not allowed fails, and so does a
failed test without the `race` label; the failed `race` tests are written to
RERUN_OUT as a ctest -R expression (empty when there are none).
rerun: names every test that passed only on its rerun; one that failed again fails.
"""
import argparse
import json
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree


def outcomes(junit):
    """Each test's name and outcome: passed, failed or skipped."""
    result = {}
    for case in ElementTree.parse(junit).getroot().iter("testcase"):
        status = case.get("status")
        if status == "run":
            result[case.get("name")] = "passed"
        elif status in ("notrun", "disabled"):
            result[case.get("name")] = "skipped"
        else:
            result[case.get("name")] = "failed"
    return result


def labels(build):
    listing = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"], capture_output=True, text=True,
                             check=True).stdout
    found = {}
    for test in json.loads(listing)["tests"]:
        for prop in test.get("properties", []):
            if prop["name"] == "LABELS":
                found[test["name"]] = set(prop["value"])
    return found


def first(args):
    results = outcomes(args.junit)
    if not results:
        print("ctest ran no tests", file=sys.stderr)
        return 1
    racing = labels(args.build)
    bad = 0
    for name, outcome in sorted(results.items()):
        if outcome == "skipped" and name not in args.allow_skip:
            print(f"skipped, but expected to run: {name}", file=sys.stderr)
            bad = 1
        elif outcome == "failed" and "race" not in racing.get(name, set()):
            bad = 1
    rerun = sorted(n for n, o in results.items() if o == "failed" and "race" in racing.get(n, set()))
    with open(args.rerun_out, "w") as f:
        f.write("|".join("^" + re.escape(n) + "$" for n in rerun))
    if rerun:
        print("failed, to be run once more as they race outside programs: " + ", ".join(rerun))
    return bad


def rerun(args):
    results = outcomes(args.junit)
    passed = sorted(n for n, o in results.items() if o == "passed")
    if passed:
        print("passed only on a rerun: " + ", ".join(passed))
    failed = sorted(n for n, o in results.items() if o != "passed")
    if failed:
        print("failed on the rerun too: " + ", ".join(failed), file=sys.stderr)
    return 1 if failed else 0


def main():
    parser = argparse.ArgumentParser()
    modes = parser.add_subparsers(dest="mode", required=True)
    one = modes.add_parser("first")
    one.add_argument("build")
    one.add_argument("junit")
    one.add_argument("rerun_out")
    one.add_argument("--allow-skip", action="append", default=[])
    two = modes.add_parser("rerun")
    two.add_argument("junit")
    args = parser.parse_args()
    return first(args) if args.mode == "first" else rerun(args)


if __name__ == "__main__":
    sys.exit(main())
