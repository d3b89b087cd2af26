#!/usr/bin/env python3
"""Holds every test of a build to exactly one of the suite's labels.

Usage: test_labels_check.py CTEST BUILD_DIR LABEL...

Asks ctest for the tests of the build (their list only, nothing is run) and names each test that
carries no label, more than one, or one that is not in the list. A test without its label would
silently drop out of `ctest -L unit` and the like.
"""
import json
import subprocess
import sys


def main() -> int:
    ctest, build, allowed = sys.argv[1], sys.argv[2], set(sys.argv[3:])
    listing = subprocess.run([ctest, "--test-dir", build, "--show-only=json-v1"],
                             check=True, capture_output=True, text=True).stdout
    faults = []
    tests = json.loads(listing).get("tests", [])
    for test in tests:
        labels = []
        for prop in test.get("properties", []):
            if prop.get("name") == "LABELS":
                labels = prop.get("value", [])
        if len(labels) != 1 or labels[0] not in allowed:
            faults.append(f"{test['name']}: {labels or 'no label'}")
    for fault in faults:
        print(fault)
    print(f"{len(tests)} tests, {len(faults)} without exactly one of {sorted(allowed)}")
    return 1 if faults or not tests else 0


if __name__ == "__main__":
    sys.exit(main())
