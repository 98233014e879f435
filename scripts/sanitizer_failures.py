#!/usr/bin/env python3
"""Reads the JUnit report of a sanitizer test run and says whether its failures may be run again.

A failed test whose output holds a sanitizer report (an AddressSanitizer or
UndefinedBehaviorSanitizer error, a leak report, the sanitizer's own failed check), in the test
program or in a child program it started (whose reports the test program prints from its report
folder), stands: that is what this run is for. So does a failure without any report: a wait
missed or a race lost under the sanitizers' load is a fault of the product or of the test, and a
second run would hide it. Only LeakSanitizer's own tracer crash may be run again, alone: the
tracer now and then crashes while it stops a process's threads for the exit-time check
("LeakSanitizer has encountered a fatal error"), which says nothing of the program under test.
The second run must pass; its faults stand like the first run's.

Usage: sanitizer_failures.py <junit.xml>
Exit status: 0 no failure, 2 every failure was the tracer's crash and may be run again (their
names on standard output, the reason of each on standard error), 1 a failure stands (named on standard error), 3 the report
cannot be read.
"""

import sys
import xml.etree.ElementTree as ElementTree

TRACER_CRASH = "LeakSanitizer has encountered a fatal error"
# Signs of a fault the sanitizers found in the program under test.
FAULTS = (
    "ERROR: AddressSanitizer",
    "ERROR: LeakSanitizer: detected memory leaks",
    "runtime error:",
    "SUMMARY: UndefinedBehaviorSanitizer",
    "AddressSanitizer CHECK failed",
    "A child program's sanitizer report",
)


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 3
    try:
        root = ElementTree.parse(argv[1]).getroot()
    except (OSError, ElementTree.ParseError) as error:
        print(f"The test report {argv[1]} cannot be read: {error}", file=sys.stderr)
        return 3
    again, stands = [], []
    for case in root.iter("testcase"):
        status = case.get("status", "")
        failed = case.find("failure") is not None or case.find("error") is not None
        if not failed and status not in ("fail", "failed"):
            continue
        name = case.get("name", "?")
        output = "".join(node.text or "" for node in case.iter("system-out"))
        if any(sign in output for sign in FAULTS):
            stands.append((name, "a sanitizer report"))
        elif TRACER_CRASH in output:
            again.append((name, "the leak checker crashed"))
        else:
            stands.append((name, "failed without a sanitizer report"))
    if stands:
        for name, why in stands:
            print(f"failed: {name} ({why})", file=sys.stderr)
        return 1
    if again:
        for name, why in again:
            print(f"{name}: {why}", file=sys.stderr)
        print("\n".join(name for name, _ in again))
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
