#!/usr/bin/env python3
"""Which failures of a sanitizer run stand and which run again: made-up JUnit reports through
scripts/sanitizer_failures.py, as the sanitizer suite calls it.

Usage: sanitizer_failures_test.py <path of sanitizer_failures.py>
"""

import os
import subprocess
import sys
import tempfile
from xml.sax.saxutils import escape

TRACER = "==123==LeakSanitizer has encountered a fatal error.\nHINT: For debugging, try setting ..."
ASAN = "==7==ERROR: AddressSanitizer: heap-use-after-free on address 0x6020"
LEAK = "==7==ERROR: LeakSanitizer: detected memory leaks\nDirect leak of 8 byte(s)"
UBSAN = "Foo.cpp:12:5: runtime error: signed integer overflow"
CHILD = "A child program's sanitizer report (render client, pid 99):\n..."
WAIT = "Failure\nValue of: QTest::qWaitFor(...)\n  Actual: false\nExpected: true"


def case(name, output=None):
    """A test case element: passed when `output` is None, else failed with that output."""
    if output is None:
        return f'<testcase name="{name}" status="run"><system-out>ok</system-out></testcase>'
    return (f'<testcase name="{name}" status="fail"><failure message="Failed"/>'
            f'<system-out>{escape(output)}</system-out></testcase>')


# (what, cases, exit status, names printed for a second run)
TABLE = [
    ("nothing failed", [case("A"), case("B")], 0, []),
    ("the tracer crashed", [case("A", TRACER), case("B")], 2, ["A"]),
    ("two tracer crashes", [case("A", TRACER), case("B", TRACER)], 2, ["A", "B"]),
    ("a failure without any report stands", [case("A", WAIT)], 1, []),
    ("an AddressSanitizer error stands", [case("A", ASAN)], 1, []),
    ("a leak stands", [case("A", LEAK)], 1, []),
    ("undefined behaviour stands", [case("A", UBSAN)], 1, []),
    ("a child program's report stands", [case("A", CHILD)], 1, []),
    ("a leak before the tracer's crash stands", [case("A", LEAK + "\n" + TRACER)], 1, []),
    ("a tracer crash beside a missed wait: the wait stands", [case("A", TRACER), case("B", WAIT)], 1,
     []),
]


def run(script, cases):
    with tempfile.TemporaryDirectory() as folder:
        report = os.path.join(folder, "report.xml")
        with open(report, "w", encoding="utf-8") as out:
            out.write('<?xml version="1.0" encoding="UTF-8"?>\n<testsuite name="t">')
            out.write("".join(cases))
            out.write("</testsuite>\n")
        done = subprocess.run([sys.executable, script, report], capture_output=True, text=True,
                              check=False)
        return done.returncode, done.stdout.split()


def main(argv):
    script = argv[1]
    failed = 0
    for what, cases, status, names in TABLE:
        got_status, got_names = run(script, cases)
        if (got_status, got_names) != (status, names):
            print(f"FAILED {what}: exit {got_status} naming {got_names}, "
                  f"expected exit {status} naming {names}")
            failed += 1
        else:
            print(f"ok {what}")
    got_status, _ = run(script, ["<testsuite"])
    if got_status != 3:
        print(f"FAILED an unreadable report: exit {got_status}, expected 3")
        failed += 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
