#!/usr/bin/env python3
"""Prints the end of each failed test's own output from a ctest JUnit report.

ctest prints a failed test's output where the test ended, somewhere in the middle of a run of
thousands; a reader of the run's last lines sees only the names. This repeats, after the run,
the lines that say why: GoogleTest's failures and unexpected Qt messages in full, then the last
lines of the output.

Usage: failed_test_output.py <junit.xml> [lines]
Exit status: 0 the report was read (with or without failures), 3 it cannot be read.
"""

import sys
import xml.etree.ElementTree as ElementTree

SIGNS = ("Failure", "Unexpected Qt message", "Expected", "Actual", "Which is", "Value of")


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 3
    tail = int(argv[2]) if len(argv) == 3 else 40
    try:
        root = ElementTree.parse(argv[1]).getroot()
    except (OSError, ElementTree.ParseError) as error:
        print(f"The test report {argv[1]} cannot be read: {error}", file=sys.stderr)
        return 3
    for case in root.iter("testcase"):
        status = case.get("status", "")
        failed = case.find("failure") is not None or case.find("error") is not None
        if not failed and status not in ("fail", "failed"):
            continue
        lines = "".join(node.text or "" for node in case.iter("system-out")).splitlines()
        print(f"==== failed: {case.get('name', '?')}")
        signs = [line for line in lines if any(sign in line for sign in SIGNS)]
        for line in signs[:20]:
            print(f"  ! {line}")
        for line in lines[-tail:]:
            print(f"  | {line}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
