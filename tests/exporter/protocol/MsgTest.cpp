/*
 * Pins down the exporter's messages as bytes: two big-endian bytes of length, two of type, then
 * the payload, where the length counts type and payload but not itself. Msg::Create gives an empty
 * message for a type number, MsgReader::BuildFrame turns a message into a frame, and ReadAll sends
 * bytes through a new MsgReader to get messages back. The tests compare frames with fixed hex,
 * send one message both ways and feed in broken frames. The last test leaves frames aside and
 * covers the marked error lines in a client's text output.
 */
#include "exporter/protocol/ClientErrorLine.h"
#include "exporter/protocol/InitializeMsg.h"
#include "exporter/protocol/MsgReader.h"
#include "exporter/protocol/StartMsg.h"
#include "exporter/protocol/StateChangedMsg.h"
#include "exporter/protocol/WarningMsg.h"

#include <QBuffer>
#include <QDataStream>
#include <gtest/gtest.h>

#include <limits>

using namespace kesp::ui::exporter;

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so a space inside a row changes
// nothing.
QByteArray Hex(const char* text) { return QByteArray::fromHex(text); }

// The bytes as a device would deliver them, read in one go.
std::vector<MsgPtr> ReadAll(const QByteArray& bytes, bool* intact = nullptr)
{
    // Each call gets its own buffer and reader, so a half-read frame from one row cannot leak into
    // the next.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    MsgReader reader;
    std::vector<MsgPtr> out;
    const bool ok = reader.ReadAvailable(buffer, out);
    // The result is kept apart from the messages: on a broken stream it is false while `out` still
    // holds what was decoded before the break.
    if (intact)
        *intact = ok;
    return out;
}

} // namespace

TEST(Msg, KindsByTypeIdWithTheirNames)
{
    const struct {
        quint16 type;
        const char* name;
    } rows[] = {{1001, "Initialize"}, {1002, "Start"},   {1003, "VideoInfo"},  {1004, "AudioInfo"},
                {1005, "Suspend"},    {1006, "Resume"},  {1007, "Cancel"},     {1008, "StateChanged"},
                {1009, "Progress"},   {1010, "Preview"}, {1011, "WarningMsg"}, {1012, "ErrorMsg"}};
    for (const auto& row : rows) {
        MsgPtr msg = Msg::Create(row.type);
        ASSERT_TRUE(msg) << row.type;
        EXPECT_EQ(msg->Type(), row.type);
        EXPECT_EQ(msg->Name(), QString::fromLatin1(row.name));
    }
    // 1000 and 1013 sit right beside the valid range 1001 to 1012. Create refuses 1000 although a
    // plain Msg reports that very number as its type.
    for (quint16 type : {quint16(0), quint16(1000), quint16(1013), quint16(2000), quint16(0xFFFF)})
        EXPECT_FALSE(Msg::Create(type)) << type;
    Msg base;
    EXPECT_EQ(base.Type(), 1000);
    EXPECT_EQ(base.Name(), "Invalid");
}

TEST(Msg, NewMessagesHoldTheirInitialValues)
{
    // The cast checks the concrete class behind the MsgPtr; it yields null if Create mapped the
    // number to another kind.
    auto init = std::dynamic_pointer_cast<InitializeMsg>(Msg::Create(1001));
    ASSERT_TRUE(init);
    EXPECT_EQ(init->edition, 6000);
    EXPECT_TRUE(init->reserved.isNull());
    auto state = std::dynamic_pointer_cast<StateChangedMsg>(Msg::Create(1008));
    ASSERT_TRUE(state);
    EXPECT_EQ(state->state, 0);
    StartMsg start;
    EXPECT_TRUE(start.taskId.isNull());
    EXPECT_EQ(start.endFrame, -1);
    EXPECT_EQ(start.previewWidth, -1);
    EXPECT_EQ(start.previewHeight, -1);
    EXPECT_EQ(start.diskSpaceLimitMB, 0u);
    EXPECT_FALSE(start.useProxies);
}

TEST(Msg, FramesAreByteExact)
{
    InitializeMsg init;
    init.edition = 5000;
    WarningMsg warning;
    warning.text = QStringLiteral("Ab");
    // Suspend is 0x03ED = 1005 without payload, so its length is 2. Initialize has 2 (type) + 4
    // (edition, 0x1388 = 5000) + 4 (FFFFFFFF, QDataStream's mark for a null value) = 10. The
    // warning has 2 + 4 (count) + 4 (two UTF-16 units) = 10; its count is 4 because it counts
    // bytes, not characters.
    const struct {
        MsgPtr msg;
        const char* hex;
    } rows[] = {
        {Msg::Create(1005), "000203ED"},
        {Msg::Create(1006), "000203EE"},
        {Msg::Create(1007), "000203EF"},
        {std::make_shared<InitializeMsg>(init), "000A03E9000013 88FFFFFFFF"},
        {std::make_shared<WarningMsg>(warning), "000A03F3000000040041 0062"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(MsgReader::BuildFrame(*row.msg).toHex(' '), Hex(row.hex).toHex(' ')) << row.msg->Name().toStdString();
}

TEST(Msg, StartRoundTripsEveryField)
{
    // The values strain the encoding: a null clip among real identifiers, a negative end frame, a
    // space and a non-ASCII letter in the paths, and a limit that needs all 64 bits. Neighbouring
    // fields of one type differ, so swapped reads would show.
    StartMsg sent;
    sent.taskId = QUuid::createUuid();
    sent.projectPath = QStringLiteral("/tmp/snap shot_abcdef.cvxs");
    sent.timelineId = QUuid::createUuid();
    sent.clipId = QUuid();
    sent.startFrame = 12;
    sent.resumeOffset = 7;
    sent.endFrame = -1;
    sent.outputPath = QStringLiteral("/out/f\u00e9te.mp4");
    sent.diskSpaceLimitMB = std::numeric_limits<quint64>::max();
    sent.presetPath = QStringLiteral("PreRenderPreset");
    sent.previewWidth = 480;
    sent.previewHeight = 270;
    sent.useProxies = true;

    const QByteArray frame = MsgReader::BuildFrame(sent);
    bool intact = false;
    const std::vector<MsgPtr> got = ReadAll(frame, &intact);
    ASSERT_TRUE(intact);
    ASSERT_EQ(got.size(), 1u);
    auto read = std::dynamic_pointer_cast<StartMsg>(got[0]);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->taskId, sent.taskId);
    EXPECT_EQ(read->projectPath, sent.projectPath);
    EXPECT_EQ(read->timelineId, sent.timelineId);
    EXPECT_TRUE(read->clipId.isNull());
    EXPECT_EQ(read->startFrame, 12);
    EXPECT_EQ(read->resumeOffset, 7);
    EXPECT_EQ(read->endFrame, -1);
    EXPECT_EQ(read->outputPath, sent.outputPath);
    EXPECT_EQ(read->diskSpaceLimitMB, std::numeric_limits<quint64>::max());
    EXPECT_EQ(read->presetPath, sent.presetPath);
    EXPECT_EQ(read->previewWidth, 480);
    EXPECT_EQ(read->previewHeight, 270);
    EXPECT_TRUE(read->useProxies);
    // The task identifier travels in RFC 4122 order right behind length and type.
    EXPECT_EQ(frame.mid(4, 16), sent.taskId.toRfc4122());
}

TEST(Msg, BrokenFramesStopTheReader)
{
    // Each row: bytes after one good Suspend frame; the Suspend is still delivered.
    const struct {
        const char* what;
        // Type 0x03F0 is StateChanged, which reads 4 payload bytes: length 4 leaves it 2, length 8
        // gives it 6. Type 0x03F3 is the warning, whose count of 0xFFFFFFF0 bytes has nothing
        // behind it in a frame of length 6.
        const char* hex;
    } rows[] = {
        {"length 0", "0000"},
        {"length 1", "000103"},
        {"payload shorter than its kind reads", "000403F00000"},
        {"payload longer than its kind reads", "000803F0000000010203"},
        {"string count past the frame", "000603F3FFFFFFF0"},
    };
    for (const auto& row : rows) {
        bool intact = true;
        // The Resume frame at the end is well formed, yet must not be delivered: after a break the
        // reader does not search for the next good frame.
        const std::vector<MsgPtr> got = ReadAll(Hex("000203ED") + Hex(row.hex) + Hex("000203EE"), &intact);
        EXPECT_FALSE(intact) << row.what;
        ASSERT_EQ(got.size(), 1u) << row.what;
        EXPECT_EQ(got[0]->Type(), 1005) << row.what;
    }
}

TEST(Msg, TooLongMessageBuildsNoFrame)
{
    WarningMsg warning;
    warning.text = QString(32766, QLatin1Char('x')); // 4 + 2 * 32766 + 2 = 65,538 bytes
    // A 16-bit length can state at most 65,535 bytes. The refusal shows as an empty array, not as
    // an exception or a cut text.
    EXPECT_TRUE(MsgReader::BuildFrame(warning).isEmpty());
    warning.text.chop(2); // 65,534 bytes: the largest body that fits, 2 bytes spare
    EXPECT_EQ(MsgReader::BuildFrame(warning).size(), 2 + 65534);
}

TEST(ClientErrorLine, MarkedPiecesBecomeErrors)
{
    EXPECT_EQ(ClientErrorLine::Make(QStringLiteral("No server")),
              QByteArray("356C94D6-D5EA-4BDF-85F6-0FAAFE0EE695No server\n"));
    // The marker is matched in either letter case and unmarked text is dropped. The last two
    // markers share one line, so they give the single error "xy", with the second marker and the
    // carriage return removed.
    const QByteArray output = "plain line\r\n356c94d6-d5ea-4bdf-85f6-0faafe0ee695Bad name\n\n"
                              "356C94D6-D5EA-4BDF-85F6-0FAAFE0EE695\rx356C94D6-D5EA-4BDF-85F6-0FAAFE0EE695y";
    EXPECT_EQ(ClientErrorLine::Parse(output), QStringList({"Bad name", "xy"}));
}
