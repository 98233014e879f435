/*
 * Checks how an encoded video frame is stored on disk by writing items, comparing the raw bytes
 * with a layout assembled independently here, and reading the file back. Item makes the input,
 * ExpectedFile the reference bytes, and ExpectSame compares both ends of the round trip. The
 * damage tests take the bytes of one good file, change a copy and write it to a second path, so
 * the good bytes serve each case afresh. A damaged file has to read either as nothing or as an
 * item with sizes within bounds.
 */
#include "support/TempFolder.h"

#include "render/EncodedFrameCacheItem.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

using namespace kesp::ui::viewer;

namespace {

// The data follows i * 31 + 7 cut to a byte (7, 38, 69, ...), which repeats only after 256 bytes,
// so a shifted byte shows up in a comparison. The four default sizes all differ, so two swapped
// fields cannot compare equal.
std::shared_ptr<EncodedFrameCacheItem> Item(int length, int codec = 6, int width = 642, int height = 480,
                                            int displayWidth = 641, int displayHeight = 361)
{
    tso::media::QvEncodedFrame frame;
    frame.data.resize(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i)
        frame.data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 31 + 7);
    frame.length = length;
    frame.width = width;
    frame.height = height;
    frame.codec = static_cast<tso::media::QvVideoCodec>(codec);
    return std::make_shared<EncodedFrameCacheItem>(frame, displayWidth, displayHeight);
}

// A failed open is recorded as a test failure but does not stop the test; the caller then goes on
// with an empty array.
QByteArray Bytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Truncate matters because the tests write the same path again and again: a shorter file must not
// keep the tail of a longer one. The QFile closes on return, so the bytes are written out before
// the caller reads the path.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Stores the low byte first on any machine: 701 (0x2BD) becomes BD 02 00 00. It overwrites in
// place, so the four bytes must exist already; AppendInt adds them first.
void PutInt(QByteArray& bytes, int offset, std::int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>(static_cast<std::uint32_t>(value) >> (8 * i));
}

void AppendInt(QByteArray& bytes, std::int32_t value)
{
    bytes.append(4, '\0');
    PutInt(bytes, bytes.size() - 4, value);
}

// The file as the layout says it must be, built here byte by byte.
QByteArray ExpectedFile(const EncodedFrameCacheItem& item)
{
    // The magic fills bytes 0 to 7, then come length at 8, width at 12, height at 16 and codec at
    // 20. Data starts at 24 and the display sizes end the file, so everything but the data takes
    // 32 bytes.
    QByteArray bytes("KESPCVFR");
    AppendInt(bytes, item.Length());
    AppendInt(bytes, item.Width());
    AppendInt(bytes, item.Height());
    AppendInt(bytes, item.Codec());
    if (item.Codec() == 4 || item.Codec() == 6) {
        for (int i = 0; i < item.Length(); ++i) {
            auto byte = item.EncodedFrame().data[static_cast<std::size_t>(i)];
            // The five key bytes are used in turn, so byte 7 takes key index 2. Byte 500 is the
            // first one stored as it is.
            if (i < 500)
                byte ^= EncodedFrameCacheItem::kScrambleKey[i % 5];
            bytes.append(static_cast<char>(byte));
        }
    }
    AppendInt(bytes, item.DisplayWidth());
    AppendInt(bytes, item.DisplayHeight());
    return bytes;
}

void ExpectSame(const EncodedFrameCacheItem& a, const EncodedFrameCacheItem& b)
{
    EXPECT_EQ(a.Length(), b.Length());
    EXPECT_EQ(a.Width(), b.Width());
    EXPECT_EQ(a.Height(), b.Height());
    EXPECT_EQ(a.Codec(), b.Codec());
    EXPECT_EQ(a.DisplayWidth(), b.DisplayWidth());
    EXPECT_EQ(a.DisplayHeight(), b.DisplayHeight());
    EXPECT_EQ(a.EncodedFrame().data, b.EncodedFrame().data);
}

} // namespace

TEST(FrameFiles, WrittenByteExactAndReadBack)
{
    zdtest::TempFolder folder;
    const struct {
        int length;
        // The lengths sit around the 500-byte limit of the scrambled part: past it, exactly on it,
        // one short of it, less than one round of the key, and no data at all.
        int codec;
    } rows[] = {{1200, 6}, {500, 6}, {3, 4}, {499, 4}, {0, 6}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.length);
        auto item = Item(row.length, row.codec);
        const QString path = folder.Path("frame.cvfr");
        ASSERT_TRUE(item->WriteFile(path));
        const QByteArray bytes = Bytes(path);
        EXPECT_EQ(bytes, ExpectedFile(*item));
        EXPECT_EQ(bytes.size(), 32 + row.length);
        if (row.length > 500) {
            EXPECT_EQ(bytes[24 + 500], static_cast<char>(item->EncodedFrame().data[500])) << "stored unchanged";
        }
        auto back = ReadFrameFile(path);
        ASSERT_TRUE(back);
        ExpectSame(*item, *back);
    }
}

TEST(FrameFiles, OtherCodecsHoldNoDataAndDecodeToNothing)
{
    zdtest::TempFolder folder;
    const QString path = folder.Path("frame.cvfr");
    auto item = Item(40, 3);
    ASSERT_TRUE(item->WriteFile(path));
    EXPECT_EQ(Bytes(path).size(), 32) << "no data written for codec 3";
    auto back = ReadFrameFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Codec(), 3);
    EXPECT_TRUE(back->EncodedFrame().data.empty());
}

TEST(FrameFiles, BadFilesReadAsNothing)
{
    zdtest::TempFolder folder;
    const QString good = folder.Path("good.cvfr");
    ASSERT_TRUE(Item(700)->WriteFile(good));
    const QByteArray bytes = Bytes(good);
    const struct {
        const char* name;
        // Each function gets its own copy of the good bytes, so damage does not add up from row to
        // row.
        std::function<QByteArray(QByteArray)> damage;
    } rows[] = {
        {"last byte missing", [](QByteArray b) { return b.left(b.size() - 1); }},
        {"empty", [](QByteArray) { return QByteArray(); }},
        {"header only", [](QByteArray b) { return b.left(20); }},
        {"wrong magic",
         [](QByteArray b) {
             b[3] = 'X';
             return b;
         }},
        {"negative length",
         [](QByteArray b) {
             PutInt(b, 8, -1);
             return b;
         }},
        {"length beyond the file",
         [](QByteArray b) {
             // The file holds 700 data bytes, so a 701st would be the first byte of the display
             // width.
             PutInt(b, 8, 701);
             return b;
         }},
        {"huge length",
         [](QByteArray b) {
             // Adding the 32 other bytes to this largest 32-bit int would overflow in 32 bits,
             // which makes it a different case from 701.
             PutInt(b, 8, 0x7FFFFFFF);
             return b;
         }},
        {"width 0",
         [](QByteArray b) {
             PutInt(b, 12, 0);
             return b;
         }},
        {"height above 16384",
         [](QByteArray b) {
             PutInt(b, 16, 16385);
             return b;
         }},
        {"display width negative",
         [](QByteArray b) {
             PutInt(b, b.size() - 8, -641);
             return b;
         }},
    };
    for (const auto& row : rows) {
        const QString path = folder.Path("bad.cvfr");
        WriteBytes(path, row.damage(bytes));
        EXPECT_FALSE(ReadFrameFile(path)) << row.name;
    }
    EXPECT_FALSE(ReadFrameFile(folder.Path("missing.cvfr")));
    EXPECT_FALSE(ReadFrameFile(folder.Path("")));
    EXPECT_FALSE(Item(10)->WriteFile(folder.Path("no/such/folder/frame.cvfr")));
}

TEST(FrameFiles, SeededDamageNeverReadsBeyondTheFile)
{
    zdtest::TempFolder folder;
    const QString good = folder.Path("good.cvfr");
    ASSERT_TRUE(Item(900)->WriteFile(good));
    const QByteArray bytes = Bytes(good);
    // The seed is constant and the sequence of mt19937 is set by the C++ standard, so each run
    // makes the same damage and the round number in a failure is enough to find it again.
    std::mt19937 random(20251217);
    const QString path = folder.Path("mutated.cvfr");
    int read = 0;
    for (int round = 0; round < 400; ++round) {
        QByteArray mutated = bytes;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            // One draw per statement: the order of draws inside one expression is unspecified, and
            // the damage must be the same whatever the compiler chooses.
            const unsigned kind = random() % 3;
            const unsigned where = random();
            const auto value = static_cast<std::uint32_t>(random());
            // The shortening at the end of this loop can leave no bytes at all, and where % 0
            // would be undefined in the next edit.
            if (mutated.isEmpty())
                break;
            switch (kind) {
            case 0: mutated[static_cast<int>(where % mutated.size())] = static_cast<char>(value); break;
            case 1: mutated.truncate(static_cast<int>(where % mutated.size())); break;
            case 2: {
                // Picks offset 8, 12, 16 or 20, which are length, width, height and codec.
                const int offset = 8 + 4 * static_cast<int>(where % 4);
                if (offset + 4 <= mutated.size())
                    PutInt(mutated, offset, static_cast<std::int32_t>(value));
                break;
            }
            }
            // Anything shorter than the smallest whole file is replaced by a prefix of 0 to 39
            // good bytes, which gives short files on both sides of that limit.
            if (mutated.size() < 32)
                mutated = bytes.left(static_cast<int>(random() % 40));
        }
        WriteBytes(path, mutated);
        if (auto item = ReadFrameFile(path)) {
            ++read;
            EXPECT_LE(static_cast<long long>(item->EncodedFrame().data.size()) + 32, mutated.size()) << round;
            EXPECT_GE(item->Width(), 1);
            EXPECT_LE(item->Height(), 16384);
            EXPECT_GE(item->DisplayWidth(), 1);
        }
    }
    // A reader that refused every file would skip the checks in the loop, and this line catches
    // that.
    EXPECT_GT(read, 0) << "data-only damage still reads";
}
