#!/usr/bin/env python3
"""Reads the JUnit report of a sanitizer test run and says whether its failures may be run again.

A failed test may be run again only when its output shows LeakSanitizer's tracer crash
("LeakSanitizer has encountered a fatal error"), in the test program or in a child program it
started and forwarded the line of, and no sanitizer report: no AddressSanitizer or
UndefinedBehaviorSanitizer error, no leak report. A failed assertion does not stop the second run
then: a child that ends with the checker's crash fails the test's check of its exit status. The
second run must pass. Any other failure stands.

Usage: sanitizer_failures.py <junit.xml>
Exit status: 0 no failure, 2 every failure may be run again (their names on standard output),
1 a failure stands (named on standard error), 3 the report cannot be read.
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
        if TRACER_CRASH in output and not any(sign in output for sign in FAULTS):
            again.append(name)
        else:
            stands.append(name)
    if stands:
        for name in stands:
            print(f"failed: {name}", file=sys.stderr)
        return 1
    if again:
        print("\n".join(again))
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
