/*
 * Compares clipboard text written to and read from a QDataStream with what the stream itself does
 * for a QString of the same text, since both sides must agree byte for byte. One helper makes the
 * reference bytes through QString, another makes the bytes under test, and a shared table of
 * sample texts drives the plain write, read and device tests. The remaining tests feed input that
 * the table cannot express: lone surrogates, damaged counts and a little-endian stream.
 */
#include "common/ClipboardText.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QString>

#include <vector>

namespace {

namespace ClipboardText = kesp::ui::sequence::ClipboardText;

/// What the stream's own string writing gives for the UTF-8 text.
QByteArray QtBytes(const QByteArray& utf8)
{
    // A stream writes a string as a 32-bit count of bytes and then its UTF-16 units, big-endian by
    // default. "<" therefore gives 00 00 00 02 00 3c.
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << QString::fromUtf8(utf8);
    return bytes;
}

QByteArray OurBytes(const QByteArray& utf8)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    ClipboardText::Write(stream, utf8);
    return bytes;
}

/// Texts around the widths the conversion works in (16 bytes, chunks of 8,192 characters),
/// with characters beyond ASCII first, last, across a chunk's end and beyond the basic plane.
std::vector<std::pair<const char*, QByteArray>> Texts()
{
    // These take 2, 3 and 4 bytes in UTF-8 but 1, 1 and 2 units in UTF-16, so the byte count and
    // the unit count drift apart in different ways.
    const QByteArray e = QString(QChar(0xe9)).toUtf8();
    const QByteArray han = QString(QChar(0x4e2d)).toUtf8();
    const QByteArray clef = QString::fromUcs4(U"\U0001D11E").toUtf8();
    auto ascii = [](int size) {
        QByteArray text(size, 'x');
        // Steps of 7 through the 95 printable characters, which share no factor, so the pattern
        // repeats after 95 characters. That is no divisor of 16 or 8,192, so a block that is
        // repeated, skipped or swapped changes the text.
        for (int i = 0; i < size; ++i)
            text[i] = static_cast<char>(' ' + (i * 7) % 95);
        return text;
    };
    // 8,191 characters put the three bytes of the next one at offsets 8,191 to 8,193, across the
    // first chunk's end. 8,200 characters put the surrogate pair 8 places into the second chunk.
    return {
        {"empty", QByteArray("")},
        {"one byte", QByteArray("<")},
        {"15 bytes", ascii(15)},
        {"16 bytes", ascii(16)},
        {"17 bytes", ascii(17)},
        {"a control character and a delete", QByteArray("a\x01\x7f b")},
        {"one chunk less one", ascii(8191)},
        {"one chunk", ascii(8192)},
        {"one chunk and one", ascii(8193)},
        {"several chunks", ascii(40000)},
        {"beyond ASCII first", e + ascii(100)},
        {"beyond ASCII last", ascii(20000) + han},
        {"beyond ASCII across a chunk's end", ascii(8191) + han + ascii(9000)},
        {"beyond the basic plane in the second chunk", ascii(8200) + clef + ascii(10)},
        {"beyond ASCII only", e + han + clef},
    };
}

TEST(ClipboardTextTest, WritesTheBytesOfTheStreamsOwnStrings)
{
    for (const auto& [name, text] : Texts()) {
        SCOPED_TRACE(name);
        const QByteArray ours = OurBytes(text);
        EXPECT_EQ(ours, QtBytes(text));
        // The size is worked out from the UTF-8 length alone, so it is an upper bound: a
        // three-byte character, for example, takes just two bytes as UTF-16.
        EXPECT_LE(ours.size(), ClipboardText::WrittenSize(text.size()));
    }
}

TEST(ClipboardTextTest, ReadsTheStreamsOwnStringsAsTheirUtf8)
{
    for (const auto& [name, text] : Texts()) {
        SCOPED_TRACE(name);
        // Two texts in a row, so that a read that takes too much or too little shows.
        QByteArray bytes = QtBytes(text) + QtBytes("after");
        QDataStream stream(bytes);
        QByteArray first;
        QByteArray second;
        ASSERT_TRUE(ClipboardText::Read(stream, first));
        ASSERT_TRUE(ClipboardText::Read(stream, second));
        EXPECT_EQ(first, text);
        EXPECT_EQ(second, QByteArray("after"));
        EXPECT_TRUE(stream.atEnd());
        EXPECT_EQ(stream.status(), QDataStream::Ok);
    }
}

TEST(ClipboardTextTest, AStreamOverAnyDeviceWritesAndReadsTheSameBytes)
{
    // A stream's own array is written and read where it lies; a buffer of the caller's own
    // (its signals may be listened to) goes through the device. Both give Qt's bytes, after a
    // text already in the stream and before one more.
    for (const auto& [name, text] : Texts()) {
        SCOPED_TRACE(name);
        const QByteArray expected = QtBytes("before") + QtBytes(text) + QtBytes("after");
        QByteArray own;
        {
            QDataStream out(&own, QIODevice::WriteOnly);
            ClipboardText::Write(out, "before");
            ClipboardText::Write(out, text);
            ClipboardText::Write(out, "after");
        }
        QByteArray device;
        {
            QBuffer buffer(&device);
            buffer.open(QIODevice::WriteOnly);
            QDataStream out(&buffer);
            ClipboardText::Write(out, "before");
            ClipboardText::Write(out, text);
            ClipboardText::Write(out, "after");
        }
        EXPECT_EQ(own, expected);
        EXPECT_EQ(device, expected);

        QBuffer buffer(&device);
        buffer.open(QIODevice::ReadOnly);
        QDataStream fromDevice(&buffer);
        QDataStream fromOwn(own);
        // Both streams hold the same three texts, so one set of checks covers reading from the
        // array and from the device.
        for (QDataStream* in : {&fromOwn, &fromDevice}) {
            QByteArray read[3];
            for (QByteArray& one : read)
                ASSERT_TRUE(ClipboardText::Read(*in, one));
            EXPECT_EQ(read[0], QByteArray("before"));
            EXPECT_EQ(read[1], text);
            EXPECT_EQ(read[2], QByteArray("after"));
            EXPECT_TRUE(in->atEnd());
        }
    }
}

// The bytes have to come from a QString here, because valid UTF-8 has no form for half a surrogate
// pair and the table of texts could not hold one.
TEST(ClipboardTextTest, LoneSurrogatesReadAsTheStringsConversionTakesThem)
{
    // Any program can put these under the clipboard's formats.
    const QString lone = QStringLiteral("a") + QChar(0xd800) + QStringLiteral("b") + QChar(0xdc00);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << lone;
    }
    QDataStream in(bytes);
    QByteArray read;
    ASSERT_TRUE(ClipboardText::Read(in, read));
    EXPECT_EQ(read, lone.toUtf8());
}

TEST(ClipboardTextTest, DamagedStringsAreRefusedWithTheStreamsStatus)
{
    // The count goes through the stream and the units are appended behind its back, so the two can
    // disagree. The count is in bytes: 3 cannot be whole UTF-16 units, and 10 promises more than
    // the 4 bytes that follow.
    auto counted = [](quint32 count, const QByteArray& units) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << count;
        bytes += units;
        return bytes;
    };
    const struct {
        const char* name;
        QByteArray bytes;
        bool read;
        QDataStream::Status status;
    } rows[] = {
        {"the null string", counted(0xffffffffu, {}), true, QDataStream::Ok},
        {"an empty string", counted(0, {}), true, QDataStream::Ok},
        {"an odd count", counted(3, QByteArray("\0a\0", 3)), false, QDataStream::ReadCorruptData},
        {"a count beyond the bytes", counted(10, QByteArray("\0a\0b", 4)), false, QDataStream::ReadPastEnd},
        {"a count of its own cut short", QByteArray("\0\0", 2), false, QDataStream::ReadPastEnd},
        {"no bytes", QByteArray(), false, QDataStream::ReadPastEnd},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QDataStream stream(row.bytes);
        // Starts filled, so that a read which fails, or meets the null string, must be seen to
        // empty the caller's text.
        QByteArray text("stale");
        EXPECT_EQ(ClipboardText::Read(stream, text), row.read);
        EXPECT_EQ(stream.status(), row.status);
        EXPECT_TRUE(text.isEmpty());
    }
}

// The byte order applies to the count as well as to the units. The text is 8 units or 16 bytes
// long, so it starts with 10 00 00 00, and a reader left at big-endian would take that for a huge
// count.
TEST(ClipboardTextTest, StreamsOfAnotherByteOrderTakeTheStringsOwnWay)
{
    const QByteArray text = QByteArray("little ") + QString(QChar(0x4e2d)).toUtf8();
    QByteArray ours;
    {
        QDataStream out(&ours, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::LittleEndian);
        ClipboardText::Write(out, text);
    }
    QByteArray qt;
    {
        QDataStream out(&qt, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::LittleEndian);
        out << QString::fromUtf8(text);
    }
    EXPECT_EQ(ours, qt);
    QDataStream in(qt);
    in.setByteOrder(QDataStream::LittleEndian);
    QByteArray read;
    ASSERT_TRUE(ClipboardText::Read(in, read));
    EXPECT_EQ(read, text);
}

} // namespace
