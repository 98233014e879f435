// Qt's waiting checks (QTRY_VERIFY, QTRY_COMPARE and their forms with a timeout) report a
// failure to Qt's own test logger and return, which inside a GoogleTest body ends the test as
// passed. Every test program includes this header first (zd_add_test) so that a wait that runs
// out fails the test through GoogleTest. A wait ends as soon as its condition holds; its limit
// is four times the one written, so a loaded machine or the sanitizer build does not fail a
// condition that would have come true.
#pragma once

#include <QTest>

#include <gtest/gtest.h>

namespace zdtest {
constexpr int kWaitScale = 4;
} // namespace zdtest

#undef QTRY_VERIFY_WITH_TIMEOUT
#define QTRY_VERIFY_WITH_TIMEOUT(expr, timeout)                                                                        \
    do {                                                                                                               \
        if (!QTest::qWaitFor([&]() { return static_cast<bool>(expr); }, (timeout)*zdtest::kWaitScale))                 \
            GTEST_FAIL() << "Waited " << (timeout)*zdtest::kWaitScale << " ms in vain for: " #expr;                    \
    } while (false)

#undef QTRY_VERIFY2_WITH_TIMEOUT
#define QTRY_VERIFY2_WITH_TIMEOUT(expr, message, timeout)                                                              \
    do {                                                                                                               \
        if (!QTest::qWaitFor([&]() { return static_cast<bool>(expr); }, (timeout)*zdtest::kWaitScale))                 \
            GTEST_FAIL() << "Waited " << (timeout)*zdtest::kWaitScale << " ms in vain for: " #expr << ": "             \
                         << (message);                                                                                 \
    } while (false)

#undef QTRY_COMPARE_WITH_TIMEOUT
#define QTRY_COMPARE_WITH_TIMEOUT(expr, expected, timeout)                                                             \
    do {                                                                                                               \
        if (!QTest::qWaitFor([&]() { return (expr) == (expected); }, (timeout)*zdtest::kWaitScale)) {                  \
            ASSERT_EQ((expr), (expected)) << "after waiting " << (timeout)*zdtest::kWaitScale << " ms";                \
        }                                                                                                              \
    } while (false)
