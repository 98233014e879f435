#pragma once

#include <QString>

namespace kesp::ledra {

/// The decimal texts the data model writes for numbers. Each gives the same characters as
/// `QString::number` with the matching arguments ("nan", "inf", "-inf", "1e-07", "100000"),
/// so files keep their bytes, but formats straight into a small buffer with `std::to_chars`
/// instead of going through the locale machinery.
class NumberText {
public:
    /// The shortest text that reads back to the same double; the same characters as
    /// `QString::number(value, 'g', QLocale::FloatingPointShortest)`.
    static QString Shortest(double value);
    /// `digits` significant digits (1 to 17), trailing zeros dropped; the same characters as
    /// `QString::number(value, 'g', digits)`.
    static QString Significant(double value, int digits);
    static QString Integer(long long value);
    static QString Unsigned(unsigned long long value);

    /// The most characters the writers below put out.
    static constexpr int Room = 48;
    /// `Shortest` and `Significant` written to `out` (`Room` characters at least), without
    /// the string: returns the characters written.
    static int WriteShortest(double value, char* out);
    static int WriteSignificant(double value, int digits, char* out);

    /// True when the text from `begin` to `end` is a plain decimal as the writers put numbers:
    /// an optional minus, digits, optionally a point and digits, optionally an exponent of
    /// digits. Such text reads the same by any correctly rounding reader.
    static bool IsPlainDecimal(const char* begin, const char* end);
};

} // namespace kesp::ledra
