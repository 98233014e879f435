/*
 * Feeds sample report texts to SanitizerReportHoldsAFault and compares the verdicts with the
 * table. Memory errors, leaks, undefined behaviour and a failed internal check count as faults,
 * while a report of a fatal signal alone does not.
 */
#include "support/ChildSanitizerReports.h"

#include <QByteArray>
#include <gtest/gtest.h>

// The lines by which the sanitizer suite tells a child program's fault from a crash that a
// test caused on purpose.
TEST(SanitizerReports, FaultsAreToldFromFatalSignals)
{
    // The row that joins two reports matters most: its SEGV alone would give false, but the
    // stack-buffer-overflow after it must turn the verdict to true.
    const struct {
        const char* report;
        bool fault;
    } rows[] = {
        {"==12==ERROR: AddressSanitizer: heap-use-after-free on address 0x6020", true},
        {"==12==ERROR: AddressSanitizer: heap-buffer-overflow on address 0x6020", true},
        {"==12==ERROR: LeakSanitizer: detected memory leaks\n\nDirect leak of 8 byte(s)", true},
        {"a.cpp:3:5: runtime error: signed integer overflow: 2147483647 + 1", true},
        {"==12==AddressSanitizer CHECK failed: asan_allocator.cpp:190", true},
        {"==12==ERROR: AddressSanitizer: SEGV on unknown address 0x000000000000", false},
        {"==12==ERROR: AddressSanitizer: ABRT on unknown address 0x03e800000c", false},
        {"==12==ERROR: AddressSanitizer: SEGV on unknown address 0x0\n==13==ERROR: AddressSanitizer: "
         "stack-buffer-overflow on address 0x7ffd",
         true},
        {"", false},
        {"AddressSanitizer:DEADLYSIGNAL", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(zdtest::SanitizerReportHoldsAFault(row.report), row.fault) << row.report;
}
