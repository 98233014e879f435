/*
 * Makes identifiers from text, from single fields or bytes and from the generator, and checks how
 * they are written, read, compared and hashed. Text is the common measure: fields are set by hand
 * and compared with the written form, and written forms are parsed back to the same identifier.
 * Malformed text has to end in one fixed exception message, which ThrownMessage hands to the
 * tests. Two hash values are fixed numbers, so a changed hash function shows even if it still
 * tells identifiers apart.
 */
#include "qvtl/QvID.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

using qvtl::QvID;

namespace {

// Gives back the message of the exception, or a default string when the text is accepted, so
// comparing with the expected message also fails for wrongly accepted text. Exceptions of other
// types pass through to the test framework.
std::string ThrownMessage(const char* text)
{
    try {
        QvID id(text);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return {};
}

} // namespace

TEST(QvID, NullHashAndText)
{
    const QvID null = QvID::Null();
    EXPECT_TRUE(null.IsNull());
    EXPECT_EQ(std::hash<QvID>()(null), 0xE78B07F2u);
    EXPECT_EQ(null.ToStdString(), "00000000-0000-0000-0000-000000000000");
}

TEST(QvID, EveryByteValueInEveryPlaceIsWrittenAsItsTwoLowerCaseDigits)
{
    const std::string digits = "0123456789abcdef";
    // Where each byte's digits stand, in the order Data1 (high byte first), Data2, Data3, Data4.
    const int at[16] = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
    for (int place = 0; place < 16; ++place)
        for (int value = 0; value < 256; ++value) {
            QvID id = QvID::Null();
            // Places count the text's bytes from the left, so a field's first byte is its high
            // one: place 0 shifts by 24, place 3 by 0, place 4 by 8. Data4 is a byte array and
            // needs no shift.
            if (place < 4)
                id.Data1 = static_cast<decltype(id.Data1)>(unsigned(value) << (8 * (3 - place)));
            else if (place < 6)
                id.Data2 = static_cast<decltype(id.Data2)>(unsigned(value) << (8 * (5 - place)));
            else if (place < 8)
                id.Data3 = static_cast<decltype(id.Data3)>(unsigned(value) << (8 * (7 - place)));
            else
                id.Data4[place - 8] = static_cast<unsigned char>(value);
            std::string expected = "00000000-0000-0000-0000-000000000000";
            // For place 4 and value 0xA7, at[4] is 9, so 'a' goes to position 9 and '7' to
            // position 10, just after the first dash.
            expected[at[place]] = digits[value >> 4];
            expected[at[place] + 1] = digits[value & 0xF];
            ASSERT_EQ(id.ToStdString(), expected) << "byte " << place << " value " << value;
            ASSERT_EQ(QvID(expected.c_str()), id) << expected;
        }
}

TEST(QvID, TextRoundTripIsLowerCaseAndCaseInsensitive)
{
    const QvID upper("3372E10A-F85D-4711-8012-20E83328C4E6");
    EXPECT_EQ(upper.ToStdString(), "3372e10a-f85d-4711-8012-20e83328c4e6");
    EXPECT_EQ(upper.ToWString(), L"3372e10a-f85d-4711-8012-20e83328c4e6");
    EXPECT_EQ(upper, QvID("3372e10a-f85d-4711-8012-20e83328c4e6"));
    EXPECT_EQ(upper, QvID(L"3372E10A-F85D-4711-8012-20E83328C4E6"));
    // The fields hold the numbers as read from the text, high digits first, whatever byte order
    // the machine uses.
    EXPECT_EQ(upper.Data1, 0x3372E10Au);
    EXPECT_EQ(upper.Data2, 0xF85Du);
    EXPECT_EQ(upper.Data3, 0x4711u);
    EXPECT_EQ(upper.Data4[0], 0x80);
    EXPECT_EQ(upper.Data4[7], 0xE6);
}

class QvIDBadText : public ::testing::TestWithParam<const char*> { };

TEST_P(QvIDBadText, Throws) { EXPECT_EQ(ThrownMessage(GetParam()), "Cannot construct QvID from string"); }

// The texts depart from the written form by braces, missing dashes, a digit too few or too many, a
// dash moved by one place, a letter past F, a plus sign for a dash or a leading space. The null
// pointer must give the same exception instead of being read.
INSTANTIATE_TEST_SUITE_P(
    Texts, QvIDBadText,
    ::testing::Values("{3372E10A-F85D-4711-8012-20E83328C4E6}", "3372E10AF85D4711801220E83328C4E6",
                      "3372E10A-F85D-4711-8012-20E83328C4E", "3372E10A-F85D-4711-8012-20E83328C4E6A",
                      "3372E10AF-85D-4711-8012-20E83328C4E6", "3372E10G-F85D-4711-8012-20E83328C4E6",
                      "3372E10A-F85D-4711-8012+20E83328C4E6", " 3372E10A-F85D-4711-8012-20E83328C4E6", "", nullptr));

// Each digit of the written form lands in its own four bits, whichever digit and case it is;
// any other character in any place, and any text cut short, is refused. Cut texts are held in
// buffers of exactly their size, so a read past their end shows under the address checker.
TEST(QvID, EveryPlaceOfTheWrittenFormIsReadAndChecked)
{
    const std::string good = "3372e10a-f85d-4711-8012-20e83328c4e6";
    // Works out the bytes without the tested parser: dashes are dropped and the 32 remaining
    // digits are read in pairs.
    const auto expectedBytes = [](const std::string& text) {
        std::vector<int> bytes;
        std::string digits;
        for (char c : text)
            if (c != '-')
                digits += c;
        for (std::size_t i = 0; i < digits.size(); i += 2)
            bytes.push_back(std::stoi(digits.substr(i, 2), nullptr, 16));
        return bytes;
    };
    // Takes the fields apart by shifting instead of reading memory, so the bytes come in the order
    // of the text on any machine.
    const auto bytesOf = [](const QvID& id) {
        return std::vector<int>{int(id.Data1 >> 24),
                                int((id.Data1 >> 16) & 0xFF),
                                int((id.Data1 >> 8) & 0xFF),
                                int(id.Data1 & 0xFF),
                                int(id.Data2 >> 8),
                                int(id.Data2 & 0xFF),
                                int(id.Data3 >> 8),
                                int(id.Data3 & 0xFF),
                                id.Data4[0],
                                id.Data4[1],
                                id.Data4[2],
                                id.Data4[3],
                                id.Data4[4],
                                id.Data4[5],
                                id.Data4[6],
                                id.Data4[7]};
    };
    const std::string digits = "0123456789abcdefABCDEF";
    for (std::size_t at = 0; at < good.size(); ++at) {
        const bool dash = good[at] == '-';
        if (!dash) {
            for (char d : digits) {
                std::string text = good;
                text[at] = d;
                EXPECT_EQ(bytesOf(QvID(text.c_str())), expectedBytes(text)) << text;
                const std::wstring wide(text.begin(), text.end());
                EXPECT_EQ(bytesOf(QvID(wide.c_str())), expectedBytes(text)) << text;
            }
        }
        // Among the refused characters are the direct neighbours of the digit ranges: '/' and ':'
        // around 0 to 9, '@' and 'G' around A to F, '`' and 'g' around a to f. A bound off by one
        // would let one of them in.
        for (char bad : std::string(dash ? "0a_+ " : "-gG/:@`_ ")) {
            std::string text = good;
            text[at] = bad;
            EXPECT_EQ(ThrownMessage(text.c_str()), "Cannot construct QvID from string") << text;
        }
        // A wide character whose low byte is a digit or a dash.
        std::wstring wide(good.begin(), good.end());
        // For '3', which is 0x33, this gives 0x133. A parser that narrowed characters to a byte
        // before checking would take it for the digit.
        wide[at] = static_cast<wchar_t>(0x100 + good[at]);
        EXPECT_THROW(QvID(wide.c_str()), std::runtime_error) << at;
        // Holds the first at characters and a terminating zero, so the loop tries each length from
        // 0 to 35.
        std::unique_ptr<char[]> cut(new char[at + 1]);
        std::memcpy(cut.get(), good.data(), at);
        cut[at] = 0;
        EXPECT_EQ(ThrownMessage(cut.get()), "Cannot construct QvID from string") << at;
    }
}

TEST(QvID, WideTextWithCharactersBeyondLatinIsRejected)
{
    // The last character is the Arabic-Indic digit six. It is a digit in Unicode and the text has
    // its full 36 characters, so just the limit to plain hexadecimal digits rejects it.
    EXPECT_THROW(QvID(L"3372E10A-F85D-4711-8012-20E83328C4E\u0666"), std::runtime_error);
}

TEST(QvID, FreshIdentifiersDifferAndAreNotNull)
{
    std::unordered_set<QvID> seen;
    for (int i = 0; i < 1000; ++i) {
        // Default construction draws a fresh identifier; the null one has to be asked for with
        // QvID::Null().
        QvID id;
        EXPECT_FALSE(id.IsNull());
        EXPECT_TRUE(seen.insert(id).second);
    }
    const QvID a = QvID::Generate();
    // The temporary string lives until the end of the full expression, so the pointer stays valid
    // while the constructor reads it.
    EXPECT_EQ(a, QvID(a.ToStdString().c_str()));
}

TEST(QvID, FreshIdentifiersAreRandomVersionFourOnEveryThread)
{
    // Four threads draw at once; no identifier repeats, within a thread or across them, and
    // each says in its text that it is a random (version 4, RFC variant) identifier.
    constexpr int perThread = 20000;
    // Each thread appends to its own inner vector, and the outer one keeps its size while they
    // run, so no lock is needed.
    std::vector<std::vector<QvID>> drawn(4);
    std::vector<std::thread> threads;
    for (auto& ids : drawn)
        threads.emplace_back([&ids] {
            for (int i = 0; i < perThread; ++i)
                ids.push_back(QvID::Generate());
        });
    // All threads must have ended before their vectors are read below.
    for (auto& thread : threads)
        thread.join();
    std::unordered_set<QvID> seen;
    for (const auto& ids : drawn)
        for (const QvID& id : ids) {
            ASSERT_TRUE(seen.insert(id).second);
            const std::string text = id.ToStdString();
            // Position 14 is the first digit of the third group, the version. Position 19 is the
            // first digit of the fourth group, whose top two bits are 10 for this variant, leaving
            // 8, 9, a or b.
            ASSERT_EQ(text[14], '4') << text;
            ASSERT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;
        }
    EXPECT_EQ(seen.size(), 4u * perThread);
}

TEST(QvID, EqualityIsFieldWise)
{
    QvID a = QvID::Null();
    QvID b = QvID::Null();
    b.Data4[7] = 1;
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
    b.Data4[7] = 0;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
}

TEST(QvID, EqualityFollowsEveryByte)
{
    // Each of the sixteen bytes, set alone in one identifier, makes it differ from the null one
    // and from the identifier with that byte set one higher; the same bytes make equal ones.
    const QvID text("3372e10a-f85d-4711-8012-20e83328c4e6");
    for (std::size_t at = 0; at < sizeof(QvID); ++at) {
        QvID one = QvID::Null();
        QvID other = QvID::Null();
        // Access through unsigned char is allowed for any object, and it reaches each byte without
        // regard to field borders.
        reinterpret_cast<unsigned char*>(&one)[at] = 1;
        reinterpret_cast<unsigned char*>(&other)[at] = 2;
        EXPECT_FALSE(one == QvID::Null()) << at;
        EXPECT_FALSE(one == other) << at;
        EXPECT_TRUE(one != other) << at;
        reinterpret_cast<unsigned char*>(&other)[at] = 1;
        EXPECT_TRUE(one == other) << at;
        QvID changed = text;
        // Flips the top bit of the byte, which the values 1 and 2 above leave untested, and does
        // so in an identifier whose other bytes are not zero.
        reinterpret_cast<unsigned char*>(&changed)[at] ^= 0x80;
        EXPECT_FALSE(changed == text) << at;
    }
}

TEST(QvID, HashFollowsEveryField)
{
    const std::hash<QvID> hash;
    QvID one = QvID::Null();
    one.Data1 = 1;
    EXPECT_NE(hash(one), hash(QvID::Null()));
    QvID last = QvID::Null();
    last.Data4[7] = 1;
    EXPECT_NE(hash(last), hash(QvID::Null()));
    // The hash stays within 32 bits even where std::size_t is wider.
    EXPECT_LE(hash(QvID()), 0xFFFFFFFFu);
}

TEST(QvID, HashOfAWrittenIdentifierIsKeptAndFollowsTheOrderOfItsBytes)
{
    // The value is the one every earlier build gave; the same bytes in another order hash apart.
    const std::hash<QvID> hash;
    const QvID id("3372e10a-f85d-4711-8012-20e83328c4e6");
    EXPECT_EQ(hash(id), 0xDE16A96Au);
    QvID swapped = id;
    // These bytes are 0xC4 and 0xE6, so the swap does change the identifier. A hash that merely
    // added or xored bytes would not notice it.
    std::swap(swapped.Data4[6], swapped.Data4[7]);
    EXPECT_NE(hash(swapped), hash(id));
    QvID head = id;
    std::swap(head.Data4[0], head.Data4[1]);
    EXPECT_NE(hash(head), hash(id));
}
