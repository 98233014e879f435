/*
 * Checks that IdentifierText and AppendIdentifierText give the same text as QvID::ToStdString,
 * which serves as the reference. Counting builds identifiers from sixteen consecutive byte values,
 * and the test runs these, a null one and two default-constructed ones through both functions.
 */
#include "commands/IdentifierText.h"

#include "qvtl/QvID.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using kesp::ui::common::AppendIdentifierText;
using kesp::ui::common::IdentifierText;

namespace {

/// An identifier whose 16 bytes, in the order the text writes them, are `first`, `first + 1`, ...
qvtl::QvID Counting(int first)
{
    qvtl::QvID id = qvtl::QvID::Null();
    std::uint8_t bytes[16];
    for (int b = 0; b < 16; ++b)
        bytes[b] = std::uint8_t(first + b);
    // The fields are packed high byte first: with first = 1, Data1 is 0x01020304, Data2 0x0506 and
    // Data3 0x0708. Values wrap after 255, so first = 250 ends in 0 to 9.
    id.Data1 = std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
    id.Data2 = std::uint16_t(bytes[4] << 8 | bytes[5]);
    id.Data3 = std::uint16_t(bytes[6] << 8 | bytes[7]);
    std::memcpy(id.Data4, bytes + 8, 8);
    return id;
}

} // namespace

TEST(IdentifierText, IsTheTextTheIdentifierWritesForEveryByteInEveryPlace)
{
    std::vector<qvtl::QvID> ids = {qvtl::QvID::Null(), qvtl::QvID(), qvtl::QvID()};
    // Every byte value reaches every one of the sixteen places.
    for (int first = 0; first < 256; ++first)
        ids.push_back(Counting(first));
    for (const qvtl::QvID& id : ids) {
        const QString expected = QString::fromStdString(id.ToStdString());
        SCOPED_TRACE(expected.toStdString());
        EXPECT_EQ(IdentifierText(id), expected);
        QString text = QStringLiteral("before-");
        AppendIdentifierText(text, id);
        AppendIdentifierText(text, ids[1]);
        EXPECT_EQ(text, QStringLiteral("before-") + expected + QString::fromStdString(ids[1].ToStdString()));
    }
}
