// The FBX node reader on text and binary files (good and broken), and the cameras read through
// it: lens values assimp leaves out, the default camera, held keys and the shot settings.

#include "support/FbxBinaryWriter.h"
#include "support/ShotModelFixture.h"
#include "support/TempFolder.h"
#include "support/WriteFile.h"

#include "engines/ledra/core/KespTime.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "prerender/fbx/CameraDataIO.h"
#include "prerender/fbx/FbxNodeReader.h"

#include <QFile>

#include <cmath>
#include <limits>
#include <map>
#include <sstream>

using namespace kesp::ledra;
namespace io = kesp::ui::media::CameraDataIO;
namespace fbx = kesp::ui::media::fbx;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Ticks of FBX time in one second. It divides evenly by both frame rates used below: 1847446320
// ticks a frame at 25 and 1539538600 at 30, so key times built from it fall exactly on frames.
constexpr std::int64_t kSecond = 46186158000LL;

/// One camera of a hand-written scene: its node name, its attribute name and the attribute's
/// extra property lines.
struct FileCameraEntry {
    // Has to differ between the cameras of one scene, because Scene keys its ids by this name.
    std::string node;
    std::string attribute;
    // Goes unchanged between the braces of Properties70, so each entry has to be a whole line with
    // its own line break, as Property() returns it.
    std::string properties;
    std::string parent; // a node name, empty: the root
};

/// A small text scene of cameras (ids from 100), optionally with a default camera, a frame rate,
/// a take span and extra objects and connections.
QByteArray Scene(const std::vector<FileCameraEntry>& cameras, const std::string& defaultCamera = {}, double rate = 25.0,
                 std::int64_t spanStop = 0, const std::string& objects = {}, const std::string& links = {})
{
    // A unit scale of 2.54 centimetres makes one file unit an inch. That is where the factor 25.4
    // in the expected positions and focus distances comes from, at one pixel to the millimetre.
    std::string text = "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n"
                       "\tFBXVersion: 7400\n}\nGlobalSettings:  {\n\tVersion: 1000\n\tProperties70:  {\n"
                       "\t\tP: \"UnitScaleFactor\", \"double\", \"Number\", \"\",2.54\n"
                       "\t\tP: \"TimeMode\", \"enum\", \"\", \"\",14\n";
    text += "\t\tP: \"CustomFrameRate\", \"double\", \"Number\", \"\"," + std::to_string(rate) + "\n";
    if (!defaultCamera.empty())
        text += "\t\tP: \"DefaultCamera\", \"KString\", \"\", \"\", \"" + defaultCamera + "\"\n";
    // With a span stop of 0 both span lines stay out, so a scene can take its length from an
    // animation stack or have no length at all.
    if (spanStop > 0)
        text += "\t\tP: \"TimeSpanStart\", \"KTime\", \"Time\", \"\",0\n\t\tP: \"TimeSpanStop\", \"KTime\", "
                "\"Time\", \"\","
            + std::to_string(spanStop) + "\n";
    text += "\t}\n}\nObjects:  {\n";
    std::string connections;
    std::map<std::string, int> ids;
    int id = 100;
    // All ids are given out before any text is written, so a camera may name a parent that stands
    // later in the list. The id is raised before it is stored: the first camera gets 102, the
    // second 104, and the odd number after each is its attribute. Tests that attach curves rely on
    // 102 and 103.
    for (const FileCameraEntry& c : cameras)
        ids[c.node] = id += 2;
    for (const FileCameraEntry& c : cameras) {
        const int model = ids[c.node], attribute = model + 1;
        text += "\tNodeAttribute: " + std::to_string(attribute) + ", \"NodeAttribute::" + c.attribute
            + "\", \"Camera\" {\n\t\tProperties70:  {\n" + c.properties
            + "\t\t}\n\t\tTypeFlags: \"Camera\"\n\t\tGeometryVersion: 124\n\t}\n";
        text +=
            "\tModel: " + std::to_string(model) + ", \"Model::" + c.node + "\", \"Camera\" {\n\t\tVersion: 232\n\t}\n";
        // 0 is the id of the scene's root. A parent name that no camera has also ends there, since
        // looking it up in the map creates an entry of 0.
        const int parent = c.parent.empty() ? 0 : ids[c.parent];
        // A connection names the child first and its owner second: the model goes under its
        // parent, and the attribute under its model. For a lone camera this gives 102 to 0 and 103
        // to 102.
        connections += "\tC: \"OO\"," + std::to_string(model) + "," + std::to_string(parent) + "\n";
        connections += "\tC: \"OO\"," + std::to_string(attribute) + "," + std::to_string(model) + "\n";
    }
    // The extra objects land inside the Objects block and the extra links inside Connections,
    // after the cameras' own, so callers pass complete lines without a surrounding block.
    text += objects + "}\nConnections:  {\n" + connections + links + "}\n";
    return QByteArray::fromStdString(text);
}

// Builds one Properties70 line. The value is written without quotes, and a whole number comes out
// without a decimal point, so 40.0 stands in the file as 40.
std::string Property(const char* name, const char* type, double value)
{
    std::ostringstream s;
    // Seventeen significant digits let a double survive the trip through text unchanged, which
    // matters for values such as 36 / 25.4.
    s.precision(17);
    s << "\t\t\tP: \"" << name << "\", \"" << type << "\", \"\", \"\"," << value << "\n";
    return s.str();
}

// Takes a scene from text through a real file to camera layers. Each test gets a new fixture and
// with it its own folder member, so the fixed file names below do not meet between tests.
class FbxCameraReadTest : public ::testing::Test {
protected:
    /// Writes `text` (as text, or as binary when `binary`) and reads its cameras.
    std::vector<std::shared_ptr<io::CameraSceneData>> Import(const QByteArray& text, bool binary = false,
                                                             double rate = 25.0, int width = 1000)
    {
        // The two forms get different names, so a test that imports the same scene both ways keeps
        // both files side by side.
        const QString path = folder.Path(binary ? QStringLiteral("scene-bin.fbx") : QStringLiteral("scene.fbx"));
        const QByteArray bytes = binary ? zdtest::FbxBinaryWriter::FromText(text, true) : text;
        // These checks are EXPECT and not ASSERT because the method returns a value, and ASSERT
        // works only in functions returning void. After a failure the caller still gets the list,
        // so callers check its size before they index it.
        EXPECT_FALSE(bytes.isEmpty());
        zdtest::WriteFile(path, bytes);
        std::vector<std::shared_ptr<io::CameraSceneData>> cameras;
        // The 1.0 is the scale the expected values build on: an inch in the file becomes 25.4
        // pixels. A caller that passes 0 for rate and width gets the shot settings of the file, as
        // ShotSettingsAreLimited expects.
        EXPECT_TRUE(io::ImportFbxCameras(QFile::encodeName(path).toStdString(), rate, width, 1.0, cameras));
        return cameras;
    }
    static float Static(const CameraLayer& layer, const char* name)
    {
        // boost::get throws when the property holds another type than float, so a changed property
        // type fails the test instead of being converted.
        return boost::get<float>(layer.Properties()->StaticValue(name));
    }

    zdtest::TempFolder folder;
};

TEST(FbxNodeReaderTest, TextNodesValuesAndArrays)
{
    fbx::FbxDocument doc;
    // The text covers a comment line, a negative number with an exponent, a bare word, an array
    // that goes on in the next line after a comma, an array of mixed numbers and a node with empty
    // braces.
    ASSERT_TRUE(doc.Read("; comment\nTop: 7, \"name\", -2.5e1, Y {\n\tKeys: *3 {\n\t\ta: 1,\n2,3\n\t}\n"
                         "\tMixed: *2 {\n\t\ta: 1.5,2\n\t}\n\tEmpty:  {\n\t}\n}\nNext: \"x\"\n"));
    // Node 0 is the root, and the nodes at the top level of the file are its children.
    ASSERT_EQ(doc.Node(0).children.size(), 2u);
    const int top = doc.Child(0, "Top");
    ASSERT_GE(top, 0);
    const auto& values = doc.Node(top).values;
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[0].kind, fbx::FbxValue::Integer);
    EXPECT_EQ(values[0].integer, 7);
    EXPECT_EQ(values[1].text, "name");
    EXPECT_DOUBLE_EQ(values[2].real, -25.0);
    EXPECT_EQ(values[3].text, "Y");
    const auto& keys = doc.Node(doc.Child(top, "Keys")).values;
    // The "*3" and the inner "a" node fold into a single value on the holder, so Keys has one
    // value that carries three integers, not three values.
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].integers, (std::vector<std::int64_t>{1, 2, 3}));
    // One decimal number turns the whole array into reals, so the 2 is read as 2.0.
    EXPECT_EQ(doc.Node(doc.Child(top, "Mixed")).values[0].reals, (std::vector<double>{1.5, 2.0}));
    EXPECT_GE(doc.Child(top, "Empty"), 0);
    EXPECT_EQ(doc.Node(doc.Child(0, "Next")).values[0].text, "x");
}

// A text file's words, each as the value it reads as: whole numbers within 64 bits, decimal
// numbers, and every other word as its text.
TEST(FbxNodeReaderTest, TextWordsReadAsIntegersRealsOrTexts)
{
    struct Case {
        const char* word;
        fbx::FbxValue::Kind kind;
        double number; // the integer or real read
    };
    // What decides is whether the whole word is a number. 99999999999999999999 is past the largest
    // 64-bit integer, 9223372036854775807, and becomes the real 1e20, while 12abc and 1.5.3 start
    // like numbers but stay text.
    const std::vector<Case> cases = {
        {"12", fbx::FbxValue::Integer, 12},
        {"-3", fbx::FbxValue::Integer, -3},
        {"007", fbx::FbxValue::Integer, 7},
        {"+5", fbx::FbxValue::Integer, 5},
        {"-0", fbx::FbxValue::Integer, 0},
        {"9223372036854775807", fbx::FbxValue::Integer, 9223372036854775807.0},
        {"99999999999999999999", fbx::FbxValue::Real, 1e20},
        {"0.25", fbx::FbxValue::Real, 0.25},
        {"-1.5e-07", fbx::FbxValue::Real, -1.5e-07},
        {"1e5", fbx::FbxValue::Real, 100000},
        {"+2.5", fbx::FbxValue::Real, 2.5},
        {".5", fbx::FbxValue::Real, 0.5},
        {"0.10000000149011612", fbx::FbxValue::Real, double(0.1f)},
        {"12abc", fbx::FbxValue::Text, 0},
        {"1.5.3", fbx::FbxValue::Text, 0},
        {"-", fbx::FbxValue::Text, 0},
        {"0x1F", fbx::FbxValue::Text, 0},
        {"Y", fbx::FbxValue::Text, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        fbx::FbxDocument doc;
        // The first value of a node keeps its word as well: the word is the second one here.
        ASSERT_TRUE(doc.Read(QByteArray("Node: 1, ") + c.word + "\n"));
        const auto& values = doc.Node(doc.Child(0, "Node")).values;
        ASSERT_EQ(values.size(), 2u);
        EXPECT_EQ(values[1].kind, c.kind);
        // Both sides are compared as doubles. 9223372036854775807 rounds to 2 to the power 63 on
        // either side, so for that word it is the kind checked above that shows it was read as an
        // integer.
        if (c.kind == fbx::FbxValue::Integer)
            EXPECT_EQ(double(values[1].integer), c.number);
        else if (c.kind == fbx::FbxValue::Real)
            EXPECT_EQ(values[1].real, c.number);
        else
            EXPECT_EQ(values[1].text, c.word);
    }
}

// An array's elements, each read as a value alone would be: integers while every element is
// one, otherwise reals, where a text or a starred word counts as 0.
TEST(FbxNodeReaderTest, ArrayElementsReadAsTheirValues)
{
    struct Case {
        const char* elements;
        std::vector<std::int64_t> integers;
        std::vector<double> reals;
    };
    // A case fills either integers or reals and leaves the other list empty. The empty one tells
    // the loop below which kind to expect, so a new case must not fill both.
    const std::vector<Case> cases = {
        {"+5,007,-3", {5, 7, -3}, {}},
        {"9223372036854775807", {9223372036854775807LL}, {}},
        {"1,2,0.5", {}, {1.0, 2.0, 0.5}},
        {"+2.5,1e5,3", {}, {2.5, 100000.0, 3.0}},
        {"4,\"t\",6", {}, {4.0, 0.0, 6.0}},
        {"4,*x,6", {}, {4.0, 0.0, 6.0}},
        {"12abc,1", {}, {0.0, 1.0}},
        {"99999999999999999999,1", {}, {1e20, 1.0}},
        // Numbers read where they stand, and words that only start like one.
        {"-12,-9223372036854775808", {-12, std::numeric_limits<std::int64_t>::min()}, {}},
        {"-1.5e-07,0x1A,-4", {}, {-1.5e-07, 0.0, -4.0}},
        {"-8,3.,-0.25", {}, {-8.0, 3.0, -0.25}},
        {"7,1.5.5,2", {}, {7.0, 0.0, 2.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elements);
        // One of the two lists is empty, so the sum is the number of elements. It is written as
        // the holder's count: for 1,2,0.5 the text starts with "N: *3".
        const std::size_t count = c.integers.size() + c.reals.size();
        fbx::FbxDocument doc;
        ASSERT_TRUE(
            doc.Read(QByteArray("N: *") + QByteArray::number(qulonglong(count)) + " {\n\ta: " + c.elements + "\n}\n"));
        const auto& values = doc.Node(doc.Child(0, "N")).values;
        ASSERT_EQ(values.size(), 1u);
        if (c.reals.empty()) {
            EXPECT_EQ(values[0].kind, fbx::FbxValue::Integers);
            EXPECT_EQ(values[0].integers, c.integers);
        } else {
            EXPECT_EQ(values[0].kind, fbx::FbxValue::Reals);
            EXPECT_EQ(values[0].reals, c.reals);
        }
    }
    // The holder's count must match what its "a" holds.
    fbx::FbxDocument doc;
    // Three elements under a count of 2. The text element counts as an element, although it would
    // be read as 0.
    EXPECT_FALSE(doc.Read("N: *2 {\n\ta: 1,\"t\",3\n}\n"));
    // No elements: integers in an empty "a", reals without one.
    EXPECT_TRUE(doc.Read("N: *0 {\n\ta: \n}\n"));
    // The same document is read again after a refused read, so each read has to start afresh. The
    // next one expects Reals where this one left Integers. The at() call throws when there is no
    // value, so a missing one is reported and not read out of bounds.
    EXPECT_EQ(doc.Node(doc.Child(0, "N")).values.at(0).kind, fbx::FbxValue::Integers);
    EXPECT_TRUE(doc.Read("N: *0 {\n}\n"));
    EXPECT_EQ(doc.Node(doc.Child(0, "N")).values.at(0).kind, fbx::FbxValue::Reals);
}

TEST(FbxNodeReaderTest, BinaryNodesReadTheSameAsTheirText)
{
    // 46186158000 does not fit in 32 bits, so the times have to be stored as 64-bit integers. 1.5
    // and -2 are exact in single as well as double precision, so they compare equal whichever of
    // the two the file holds.
    const QByteArray text = "Top: 7, \"name\", 2.5 {\n\tKeyTime: *3 {\n\t\ta: 1,2,46186158000\n\t}\n"
                            "\tKeyValueFloat: *2 {\n\t\ta: 1.5,-2\n\t}\n}\nNext: \"x\"\n";
    // Arrays are written once raw and once compressed, and both must give the same values.
    for (bool deflate : {false, true}) {
        SCOPED_TRACE(deflate);
        fbx::FbxDocument doc;
        ASSERT_TRUE(doc.Read(zdtest::FbxBinaryWriter::FromText(text, deflate)));
        EXPECT_TRUE(doc.IsBinary());
        const int top = doc.Child(0, "Top");
        ASSERT_GE(top, 0);
        EXPECT_EQ(doc.Node(top).values[0].integer, 7);
        EXPECT_EQ(doc.Node(top).values[1].text, "name");
        EXPECT_DOUBLE_EQ(doc.Node(top).values[2].real, 2.5);
        EXPECT_EQ(doc.Node(doc.Child(top, "KeyTime")).values[0].integers,
                  (std::vector<std::int64_t>{1, 2, 46186158000LL}));
        EXPECT_EQ(doc.Node(doc.Child(top, "KeyValueFloat")).values[0].reals, (std::vector<double>{1.5, -2.0}));
        EXPECT_GE(doc.Child(0, "Next"), 0);
    }
}

/// A binary file of one node "N" holding `values` (raw bytes of its value list).
QByteArray OneNode(const QByteArray& values, std::uint32_t count, std::int64_t endDelta = 0)
{
    // The header takes 27 bytes: 20 of signature text, three marker bytes and the 4-byte version.
    // The first node therefore starts at offset 27.
    QByteArray out("Kaydara FBX Binary  ", 20);
    out.append('\0').append('\x1a').append('\0');
    zdtest::FbxBinaryWriter::Put<std::uint32_t>(out, 7400);
    // A node's end is an offset from the start of the file. The 13 covers three 32-bit fields and
    // the name length, the 1 the name itself. With 45 bytes of values the end is 27 + 14 + 45 =
    // 86. A non-zero endDelta makes this field disagree with the bytes that follow.
    const std::uint32_t end = std::uint32_t(out.size() + 13 + 1 + values.size() + endDelta);
    zdtest::FbxBinaryWriter::Put<std::uint32_t>(out, end);
    zdtest::FbxBinaryWriter::Put<std::uint32_t>(out, count);
    zdtest::FbxBinaryWriter::Put<std::uint32_t>(out, std::uint32_t(values.size()));
    out.append(char(1)).append('N').append(values);
    // Thirteen zero bytes, an empty node head, close the list of top-level nodes.
    out.append(QByteArray(13, '\0'));
    return out;
}

// The head of an array value is its type letter, the element count, the encoding (0 raw, 1 zlib)
// and the number of stored bytes. Count and stored size are passed apart from the data so that a
// case can make them contradict it.
QByteArray ArrayValue(char type, std::uint32_t count, std::uint32_t encoding, const QByteArray& data,
                      std::uint32_t stored)
{
    QByteArray v(1, type);
    zdtest::FbxBinaryWriter::Put<std::uint32_t>(v, count);
    zdtest::FbxBinaryWriter::Put<std::uint32_t>(v, encoding);
    zdtest::FbxBinaryWriter::Put<std::uint32_t>(v, stored);
    return v + data;
}

TEST(FbxNodeReaderTest, BrokenBinaryFilesAreRefused)
{
    const QByteArray fourDoubles(32, '\0');
    // qCompress puts a 4-byte length of its own before the zlib stream. An FBX array holds the
    // bare stream, so those bytes are cut off. 80 zero bytes make ten doubles.
    const QByteArray packed = qCompress(QByteArray(80, '\0')).mid(4); // ten doubles
    // A text value that announces 1000 bytes and is followed by five.
    QByteArray text("S");
    zdtest::FbxBinaryWriter::Put<std::uint32_t>(text, 1000);
    text.append("short");
    struct Case {
        const char* name;
        QByteArray bytes;
        bool read;
    };
    // Each refused case has one field at odds with the rest. Five raw doubles need 40 bytes but 32
    // are there; eleven packed ones need 88 but 80 unpack. With a count of 40 values, the first
    // takes all 45 bytes and leaves none for the second. 40000000 doubles out of 400000 bytes is a
    // ratio of 800, which deflate can reach, so the ratio alone does not rule that case out. The
    // two good arrays show that the builders themselves write readable files.
    const Case cases[] = {
        {"a good raw array", OneNode(ArrayValue('d', 4, 0, fourDoubles, 32), 1), true},
        {"a good packed array", OneNode(ArrayValue('d', 10, 1, packed, std::uint32_t(packed.size())), 1), true},
        {"a node ending past the file", OneNode(ArrayValue('d', 4, 0, fourDoubles, 32), 1, 5000), false},
        {"more values than bytes", OneNode(ArrayValue('d', 4, 0, fourDoubles, 32), 40), false},
        {"a raw count larger than its bytes", OneNode(ArrayValue('d', 5, 0, fourDoubles, 32), 1), false},
        {"stored bytes past the node", OneNode(ArrayValue('d', 4, 0, fourDoubles, 3200), 1), false},
        {"a packed count beyond any inflation",
         OneNode(ArrayValue('d', 0xF0000000u, 1, packed, std::uint32_t(packed.size())), 1), false},
        {"a packed count past the largest array",
         OneNode(ArrayValue('d', 40000000u, 1, QByteArray(400000, '\0'), 400000u), 1), false},
        {"a packed count not matching", OneNode(ArrayValue('d', 11, 1, packed, std::uint32_t(packed.size())), 1),
         false},
        {"an unknown encoding", OneNode(ArrayValue('d', 4, 7, fourDoubles, 32), 1), false},
        {"an unknown type", OneNode(QByteArray("Zabcd"), 1), false},
        {"a text longer than its node", OneNode(text, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fbx::FbxDocument doc;
        QString error;
        EXPECT_EQ(doc.Read(c.bytes, &error), c.read) << error.toStdString();
        if (!c.read) {
            // A refused file must give a reason and leave the root empty, so that no caller works
            // on a tree that was read halfway.
            EXPECT_FALSE(error.isEmpty());
            EXPECT_TRUE(doc.Node(0).children.empty());
        }
    }
}

/// A binary file of `depth` nodes each inside the one before.
QByteArray NestedBinary(int depth)
{
    // The same 27-byte header as in OneNode.
    QByteArray out("Kaydara FBX Binary  ", 20);
    out.append('\0').append('\x1a').append('\0');
    zdtest::FbxBinaryWriter::Put<std::uint32_t>(out, 7400);
    // Where each node's head starts. A node's end is known only once everything inside it has been
    // written, so the heads go out as zeros first and are patched afterwards.
    std::vector<int> heads;
    for (int i = 0; i < depth; ++i) {
        heads.push_back(out.size());
        out.append(QByteArray(13, '\0'));
        out.append('N');
        // Byte 12 of the head is the name length. The value count and value size stay 0, as these
        // nodes carry no values.
        out[heads.back() + 12] = char(1);
    }
    // Closing runs from the innermost node outwards, because each end lies after the ends of all
    // nodes inside. For a depth of 2 the heads stand at 27 and 41 and the inner node ends at 55;
    // 13 closing bytes follow, and the outer node ends at 68.
    for (int i = depth - 1; i >= 0; --i) {
        if (i < depth - 1)
            out.append(QByteArray(13, '\0')); // closes the children of node i
        const std::uint32_t end = qToLittleEndian(std::uint32_t(out.size()));
        // The end offset is the first field of the head. It is copied as bytes because the heads
        // are not aligned to four bytes.
        std::memcpy(out.data() + heads[std::size_t(i)], &end, 4);
    }
    // Closes the top-level list, after the end of the outermost node.
    out.append(QByteArray(13, '\0'));
    return out;
}

TEST(FbxNodeReaderTest, DeepNestingIsRefusedInBothForms)
{
    // Opens depth nodes with braces and puts a leaf in the innermost, so every one of them has a
    // child.
    const auto nestedText = [](int depth) {
        QByteArray text;
        for (int i = 0; i < depth; ++i)
            text += "N: 1 {\n";
        text += "Leaf: 2\n";
        for (int i = 0; i < depth; ++i)
            text += "}\n";
        return text;
    };
    const int most = fbx::FbxDocument::MaxDepth;
    struct Case {
        const char* name;
        QByteArray bytes;
        bool read;
    };
    // What counts is how many levels have children. The innermost binary node has none, so most +
    // 1 binary nodes match most text nodes. The cases of a hundred thousand check that the limit
    // stops the reader on its way down, before the nesting can use up the stack.
    const Case cases[] = {
        {"text at the limit", nestedText(most), true},
        {"text past the limit", nestedText(most + 1), false},
        {"text a hundred thousand deep", nestedText(100000), false},
        {"binary at the limit", NestedBinary(most + 1), true}, // the innermost node has no children
        {"binary past the limit", NestedBinary(most + 2), false},
        {"binary a hundred thousand deep", NestedBinary(100000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fbx::FbxDocument doc;
        QString error;
        EXPECT_EQ(doc.Read(c.bytes, &error), c.read) << error.toStdString();
        if (!c.read) {
            // The message must speak of depth. Otherwise a file refused for another reason, such
            // as a wrong offset from NestedBinary, would pass as well.
            EXPECT_TRUE(error.contains(QStringLiteral("deep"))) << error.toStdString();
        }
    }
}

TEST(FbxNodeReaderTest, BrokenTextIsRefused)
{
    // In order: a quote left open, a brace left open, a closing brace without an opening one, a
    // count of 3 over two elements, a missing value between commas, and a stray character after a
    // value.
    const char* cases[] = {"N: \"open", "N: 1 {\n", "}\n", "N: *3 {\n a: 1,2\n}\n", "N: 1,,2\n", "N: 1 ?\n"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        fbx::FbxDocument doc;
        EXPECT_FALSE(doc.Read(QByteArray(text)));
    }
}

TEST_F(FbxCameraReadTest, TheDefaultCameraFoundThirdComesFirstInBothForms)
{
    // All three cameras hang under the root, and the default is given by its node name.
    const QByteArray text = Scene({{"A", "A", "", ""}, {"B", "B", "", ""}, {"C", "C", "", ""}}, "C");
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary);
        const auto cameras = Import(text, binary);
        ASSERT_EQ(cameras.size(), 3u);
        // The order is C, B, A, as after an exchange of the first camera with the default one.
        // Moving C to the front and shifting the others would give C, A, B.
        EXPECT_EQ(cameras[0]->camera->Name(), std::wstring(L"C"));
        EXPECT_EQ(cameras[1]->camera->Name(), std::wstring(L"B"));
        EXPECT_EQ(cameras[2]->camera->Name(), std::wstring(L"A"));
    }
}

TEST_F(FbxCameraReadTest, TheFieldOfViewFollowsTheApertureMode)
{
    // A 1000-pixel picture: zoom = 500 / tan(horizontal / 2).
    const auto zoomOf = [](double degrees) { return float(500.0 / std::tan(degrees * kPi / 360.0)); };
    // The horizontal angle for a vertical 40 degrees on a picture twice as wide as high. The
    // tangent of the half angle doubles, not the angle: tan 20 is 0.364, twice that is 0.728, and
    // its arc tangent is 36.05, so the result is about 72.1 degrees and not 80.
    const double widened = 2.0 * std::atan(std::tan(20.0 * kPi / 180.0) * 2.0) * 180.0 / kPi;
    struct Case {
        const char* name;
        std::string properties;
        double horizontal;
    };
    const std::string square = Property("AspectWidth", "double", 500) + Property("AspectHeight", "double", 500)
        + Property("PixelAspectRatio", "double", 1);
    const std::string wide = Property("AspectWidth", "double", 1000) + Property("AspectHeight", "double", 500)
        + Property("PixelAspectRatio", "double", 1);
    // FieldOfView is the vertical angle in mode 2 and the horizontal one in mode 1. In mode 0
    // FieldOfViewX decides, and the FieldOfView of 10 is there to show that it is passed over. In
    // mode 3 the angle comes from focal length and gate: 18 mm over half of 36 mm gives a half
    // angle of 45 degrees, so 90 in all and a zoom of 500.
    const Case cases[] = {
        {"vertical 40 on a square picture",
         Property("ApertureMode", "enum", 2) + Property("FieldOfView", "double", 40) + square, 40.0},
        {"vertical 40 on a 2:1 picture",
         Property("ApertureMode", "enum", 2) + Property("FieldOfView", "double", 40) + wide, widened},
        {"horizontal", Property("ApertureMode", "enum", 1) + Property("FieldOfView", "double", 50) + square, 50.0},
        {"both",
         Property("ApertureMode", "enum", 0) + Property("FieldOfViewX", "double", 60)
             + Property("FieldOfView", "double", 10) + square,
         60.0},
        {"focal length over a custom 36 mm gate",
         Property("ApertureMode", "enum", 3) + Property("ApertureFormat", "enum", 0)
             + Property("FilmWidth", "double", 36 / 25.4) + Property("FilmHeight", "double", 24 / 25.4)
             + Property("FocalLength", "double", 18),
         2.0 * std::atan(1.0) * 180.0 / kPi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto cameras = Import(Scene({{"Cam", "Cam", c.properties, ""}}));
        ASSERT_EQ(cameras.size(), 1u);
        EXPECT_NEAR(Static(*cameras[0]->camera, "zoom"), zoomOf(c.horizontal), 0.05f);
    }
}

TEST_F(FbxCameraReadTest, FilmSizesFocusAndDepthOfField)
{
    struct Case {
        const char* name;
        std::string properties;
        double width, height;
    };
    // Custom film sizes are in inches in the file and in millimetres in the layer: 1.0 by 0.5
    // becomes 25.4 by 12.7. A known format brings its own size, and an unknown one falls back to
    // the default gate instead of failing the import.
    const Case cases[] = {
        {"35mm academy", Property("ApertureFormat", "enum", 3), 21.9456, 16.001999},
        {"IMAX", Property("ApertureFormat", "enum", 11), 70.4088, 52.6288},
        {"custom",
         Property("ApertureFormat", "enum", 0) + Property("FilmWidth", "double", 1.0)
             + Property("FilmHeight", "double", 0.5),
         25.4, 12.7},
        {"unknown keeps the 36 x 24 gate", Property("ApertureFormat", "enum", 42), 36.0, 24.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The horizontal 90 degrees fix the zoom at 500 pixels on the 1000-pixel picture, as tan
        // 45 is 1. The aperture checked below then depends on the film width alone.
        const std::string lens = c.properties + Property("FocusDistance", "double", 10.0)
            + Property("UseDepthOfField", "bool", 1) + Property("FocusAngle", "double", 4.0)
            + Property("ApertureMode", "enum", 1) + Property("FieldOfView", "double", 90);
        for (bool binary : {false, true}) {
            SCOPED_TRACE(binary);
            const auto cameras = Import(Scene({{"Cam", "Cam", lens, ""}}), binary);
            ASSERT_EQ(cameras.size(), 1u);
            const CameraLayer& layer = *cameras[0]->camera;
            EXPECT_NEAR(layer.HorizontalFilmSize(), c.width, 1e-4);
            EXPECT_NEAR(layer.VerticalFilmSize(), c.height, 1e-4);
            EXPECT_TRUE(layer.HasDepthOfField());
            EXPECT_NEAR(Static(layer, "focusDistance"), 10.0 * 25.4, 1e-3); // one pixel to the mm
            // Zoom 500 px on a 1000 px picture: focal = 500 x gate / 1000; aperture = focal / 4.
            const double focal = 500.0 * c.width / 1000.0;
            // FocusAngle acts as the f-number. For the 36 mm gate the focal length is 18 mm, and
            // 18 / 4 gives an aperture of 4.5.
            EXPECT_NEAR(Static(layer, "aperture"), focal / 4.0, 1e-3);
            EXPECT_FLOAT_EQ(Static(layer, "blurDoF"), 100.f);
        }
    }
}

TEST_F(FbxCameraReadTest, AnUnnamedCameraIsCalledCamera)
{
    // Node and attribute name are both empty, so there is no name to take over and the fallback
    // must apply.
    const auto cameras = Import(Scene({{"", "", "", ""}}));
    ASSERT_EQ(cameras.size(), 1u);
    EXPECT_EQ(cameras[0]->camera->Name(), std::wstring(L"Camera"));
}

TEST_F(FbxCameraReadTest, ShotSettingsAreLimited)
{
    struct Case {
        double width, rate;
        int expectedWidth;
        double expectedRate;
    };
    // Each row goes past a limit: a width of 10000 is cut to 8192 and a rate of 120 to 100, a rate
    // of 0 is raised to 1, and a width of 0 to 1. The values within the limits, 640 and 30, pass
    // unchanged.
    const Case cases[] = {{10000, 120, 8192, 100}, {640, 0, 640, 1}, {0, 30, 1, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const std::string lens = Property("AspectWidth", "double", c.width) + Property("AspectHeight", "double", 480)
            + Property("PixelAspectRatio", "double", 2.0);
        // Rate and width go to the importer as 0, so the expected settings can come only from the
        // file's own values.
        const auto cameras = Import(Scene({{"Cam", "Cam", lens, ""}}, {}, c.rate), false, 0.0, 0);
        ASSERT_EQ(cameras.size(), 1u);
        const AudioVideoSettings& settings = cameras[0]->settings;
        EXPECT_EQ(settings.Width(), std::min(c.expectedWidth, 8192));
        EXPECT_EQ(settings.Height(), 480);
        EXPECT_DOUBLE_EQ(settings.FrameRate(), c.expectedRate);
        EXPECT_EQ(settings.PixelAspectRatio(), PAR_Anamorphic2To1);
        EXPECT_EQ(settings.FrameCount(), 5); // no animation: frames 0 to 5
    }
}

/// An animated lens value: a curve node on the camera attribute with one curve.
std::string LensCurve(int id, int attribute, const char* property, const std::vector<std::int64_t>& times,
                      const std::vector<double>& values, bool held, std::string& links)
{
    // The curve node takes id and its curve id + 1, so callers have to leave both numbers free, as
    // 500 and 600 do.
    std::string text = "\tAnimationCurveNode: " + std::to_string(id) + ", \"AnimCurveNode::" + property
        + "\", \"\" {\n\t}\n\tAnimationCurve: " + std::to_string(id + 1) + ", \"AnimCurve::\", \"\" {\n\t\tKeyTime: *"
        + std::to_string(times.size()) + " {\n\t\t\ta: ";
    for (std::size_t i = 0; i < times.size(); ++i)
        text += (i ? "," : "") + std::to_string(times[i]);
    text += "\n\t\t}\n\t\tKeyValueFloat: *" + std::to_string(values.size()) + " {\n\t\t\ta: ";
    for (std::size_t i = 0; i < values.size(); ++i)
        text += (i ? "," : "") + std::to_string(values[i]);
    // One flags entry serves all keys, as the reference count beside it says how many keys share
    // it. 2 holds each value until the next key, 4 ramps linearly.
    text += "\n\t\t}\n\t\tKeyAttrFlags: *1 {\n\t\t\ta: " + std::string(held ? "2" : "4")
        + "\n\t\t}\n\t\tKeyAttrRefCount: *1 {\n\t\t\ta: " + std::to_string(times.size()) + "\n\t\t}\n\t}\n";
    // Two links form the chain: the curve feeds the "d|" channel of the curve node, and the curve
    // node drives the named property of the camera attribute. They are added to links and replace
    // nothing, so several curves can share one string.
    links += "\tC: \"OP\"," + std::to_string(id) + "," + std::to_string(attribute) + ", \"" + property + "\"\n";
    links += "\tC: \"OP\"," + std::to_string(id + 1) + "," + std::to_string(id) + ", \"d|" + property + "\"\n";
    return text;
}

TEST_F(FbxCameraReadTest, AnimatedLensValuesAtThirtyFramesOverATakeOfFortyEight)
{
    // Camera "Cam" is model 102, attribute 103. Field of view held 40 then 60 from frame 24;
    // focus ramps from 10 to 58 inches over the take.
    std::string links;
    const std::int64_t frame = kSecond / 30;
    // The two calls may run in either order, since each appends its own complete links. No stack
    // or layer is written here: the length of the take comes from the time span passed to Scene.
    const std::string objects = LensCurve(500, 103, "FieldOfView", {0, 24 * frame}, {40.0, 60.0}, true, links)
        + LensCurve(600, 103, "FocusDistance", {0, 48 * frame}, {10.0, 58.0}, false, links);
    const std::string lens = Property("ApertureMode", "enum", 1) + Property("FieldOfView", "double", 40)
        + Property("FocusDistance", "double", 10);
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary);
        const auto cameras =
            Import(Scene({{"Cam", "Cam", lens, ""}}, {}, 30.0, 48 * frame, objects, links), binary, 30.0);
        ASSERT_EQ(cameras.size(), 1u);
        const CameraLayer& layer = *cameras[0]->camera;
        EXPECT_EQ(layer.StartFrame(), 0);
        EXPECT_EQ(layer.EndFrame(), 48);
        EXPECT_EQ(cameras[0]->settings.FrameCount(), 48);
        // The file holds the field of view, but the layer animates the zoom. The second key is 60
        // degrees at frame 24, which is 800 ms at 30 frames a second and a zoom of 500 / tan 30,
        // about 866.
        const KeyFrameList& zoom = layer.Properties()->KeyFrames("zoom");
        ASSERT_EQ(zoom.Count(), 2); // held: no ramp between the two values
        EXPECT_EQ(zoom.AtIndex(0)->Time(), 0);
        EXPECT_EQ(zoom.AtIndex(1)->Time(), KespTime::FrameToMilliseconds(24, 30.0));
        EXPECT_NEAR(boost::get<float>(zoom.AtIndex(1)->Value()), 500.0 / std::tan(30.0 * kPi / 180.0), 0.05);
        const KeyFrameList& focus = layer.Properties()->KeyFrames("focusDistance");
        // The samples run from frame 0 to 47, and the end frame 48 gets no key of its own.
        ASSERT_EQ(focus.Count(), 48); // ramped: a key at every sampled frame
        for (int f : {0, 1, 47}) {
            EXPECT_EQ(focus.AtIndex(f)->Time(), KespTime::FrameToMilliseconds(f, 30.0));
            // 48 inches over 48 frames is one inch a frame, so frame 47 lies at 57 inches, or
            // 1447.8 pixels.
            EXPECT_NEAR(boost::get<float>(focus.AtIndex(f)->Value()), (10.0 + f) * 25.4, 1e-2);
        }
    }
}

TEST_F(FbxCameraReadTest, HeldPositionKeysStayHeld)
{
    // The camera's node moves from x = 0 to x = 10 inches at frame 10 with held keys.
    std::string links;
    const std::int64_t frame = kSecond / 25;
    // The take's length stands in the animation stack here, because Scene gets a span stop of 0
    // and writes no time span. LocalStop at 20 frames is what the end frame of 20 comes from.
    std::string objects = "\tAnimationStack: 900, \"AnimStack::take\", \"\" {\n\t\tProperties70:  {\n"
                          "\t\t\tP: \"LocalStart\", \"KTime\", \"Time\", \"\",0\n\t\t\tP: \"LocalStop\", \"KTime\", "
                          "\"Time\", \"\","
        + std::to_string(20 * frame) + "\n\t\t}\n\t}\n\tAnimationLayer: 901, \"AnimLayer::layer0\", \"\" {\n\t}\n";
    links += "\tC: \"OO\",901,900\n";
    objects += "\tAnimationCurveNode: 700, \"AnimCurveNode::T\", \"\" {\n\t\tProperties70:  {\n"
               "\t\t\tP: \"d|X\", \"Number\", \"\", \"A\",0\n\t\t\tP: \"d|Y\", \"Number\", \"\", \"A\",0\n"
               "\t\t\tP: \"d|Z\", \"Number\", \"\", \"A\",0\n\t\t}\n\t}\n";
    // The curve node belongs to the layer and drives the translation of model 102, the camera's
    // node, not its attribute 103.
    links += "\tC: \"OO\",700,901\n\tC: \"OP\",700,102, \"Lcl Translation\"\n";
    const char* axes[] = {"X", "Y", "Z"};
    for (int a = 0; a < 3; ++a) {
        // Only X moves. Y and Z get curves too, with both keys at 0.
        const double to = a == 0 ? 10.0 : 0.0;
        objects += "\tAnimationCurve: " + std::to_string(710 + a)
            + ", \"AnimCurve::\", \"\" {\n\t\tDefault: 0\n\t\tKeyVer: 4009\n\t\tKeyTime: *2 {\n\t\t\ta: 0,"
            + std::to_string(10 * frame) + "\n\t\t}\n\t\tKeyValueFloat: *2 {\n\t\t\ta: 0," + std::to_string(to)
            + "\n\t\t}\n\t\tKeyAttrFlags: *1 {\n\t\t\ta: 2\n\t\t}\n\t\tKeyAttrDataFloat: *4 {\n\t\t\ta: 0,0,0,0\n"
              "\t\t}\n\t\tKeyAttrRefCount: *1 {\n\t\t\ta: 2\n\t\t}\n\t}\n";
        links += "\tC: \"OO\"," + std::to_string(710 + a) + ",901\n";
        links += "\tC: \"OP\"," + std::to_string(710 + a) + ",700, \"d|" + axes[a] + "\"\n";
    }
    const auto cameras = Import(Scene({{"Cam", "Cam", "", ""}}, {}, 25.0, 0, objects, links), false, 25.0);
    ASSERT_EQ(cameras.size(), 1u);
    const CameraLayer& layer = *cameras[0]->camera;
    EXPECT_EQ(layer.EndFrame(), 20);
    // Frames 9 and 10 stand on either side of the step. Frame 5 would show a ramp at once, as x
    // would be halfway there.
    for (int f : {0, 5, 9, 10, 15}) {
        SCOPED_TRACE(f);
        // A frame at 25 a second lasts 40 ms, so the time is exact for every frame tested.
        const Point3 at = boost::get<Point3>(layer.Properties()->ValueAtTime("position", f * 40));
        EXPECT_NEAR(at.x, f < 10 ? 0.0 : 254.0, 1e-3);
    }
}

// Keys of a camera that ramps in the file ramp in the layer too: between two sampled frames the
// camera lies between them, so that motion blur sees it move. A move that starts after the
// camera stood still ramps from its last still frame.
TEST_F(FbxCameraReadTest, RampedKeysMoveTheCameraBetweenFrames)
{
    // The camera's node stands at x = 0 until frame 5 and ramps to x = 10 inches at frame 10;
    // its focus ramps from 10 to 30 inches over frames 0 to 20.
    std::string links;
    const std::int64_t frame = kSecond / 25;
    std::string objects = "\tAnimationStack: 900, \"AnimStack::take\", \"\" {\n\t\tProperties70:  {\n"
                          "\t\t\tP: \"LocalStart\", \"KTime\", \"Time\", \"\",0\n\t\t\tP: \"LocalStop\", \"KTime\", "
                          "\"Time\", \"\","
        + std::to_string(20 * frame) + "\n\t\t}\n\t}\n\tAnimationLayer: 901, \"AnimLayer::layer0\", \"\" {\n\t}\n";
    links += "\tC: \"OO\",901,900\n";
    objects += "\tAnimationCurveNode: 700, \"AnimCurveNode::T\", \"\" {\n\t\tProperties70:  {\n"
               "\t\t\tP: \"d|X\", \"Number\", \"\", \"A\",0\n\t\t\tP: \"d|Y\", \"Number\", \"\", \"A\",0\n"
               "\t\t\tP: \"d|Z\", \"Number\", \"\", \"A\",0\n\t\t}\n\t}\n";
    links += "\tC: \"OO\",700,901\n\tC: \"OP\",700,102, \"Lcl Translation\"\n";
    const char* axes[] = {"X", "Y", "Z"};
    for (int a = 0; a < 3; ++a) {
        // The first key stands at frame 5, not 0. Until then the curve keeps its first value,
        // which makes the still part before the move.
        const double to = a == 0 ? 10.0 : 0.0;
        // Flags 4: linear interpolation.
        objects += "\tAnimationCurve: " + std::to_string(710 + a)
            + ", \"AnimCurve::\", \"\" {\n\t\tDefault: 0\n\t\tKeyVer: 4009\n\t\tKeyTime: *2 {\n\t\t\ta: "
            + std::to_string(5 * frame) + "," + std::to_string(10 * frame)
            + "\n\t\t}\n\t\tKeyValueFloat: *2 {\n\t\t\ta: 0," + std::to_string(to)
            + "\n\t\t}\n\t\tKeyAttrFlags: *1 {\n\t\t\ta: 4\n\t\t}\n\t\tKeyAttrDataFloat: *4 {\n\t\t\ta: 0,0,0,0\n"
              "\t\t}\n\t\tKeyAttrRefCount: *1 {\n\t\t\ta: 2\n\t\t}\n\t}\n";
        links += "\tC: \"OO\"," + std::to_string(710 + a) + ",901\n";
        links += "\tC: \"OP\"," + std::to_string(710 + a) + ",700, \"d|" + axes[a] + "\"\n";
    }
    // Ids 600 and 601 are clear of the translation's 700 and 710 to 712. The focus is on the
    // attribute, 103, so this scene animates both the node and the lens.
    objects += LensCurve(600, 103, "FocusDistance", {0, 20 * frame}, {10.0, 30.0}, false, links);
    const std::string lens = Property("FocusDistance", "double", 10);
    {
        const auto cameras = Import(Scene({{"Cam", "Cam", lens, ""}}, {}, 25.0, 0, objects, links), false, 25.0);
        ASSERT_EQ(cameras.size(), 1u);
        const CameraLayer& layer = *cameras[0]->camera;
        ASSERT_EQ(layer.EndFrame(), 20);
        // Frames of 40 ms; x in pixels (25.4 a inch).
        struct Row {
            double frames;
            double x;
            double focus;
        };
        // X and focus are in inches here and are scaled when checked. X gains 2 inches a frame
        // from frame 5, so 6.5 gives 3.0, and it stays at 10 after frame 10. Focus gains 1 inch a
        // frame from 10, so 6.5 gives 16.5. The row at 4.5 shows that the move does not start
        // early.
        const Row rows[] = {
            {0.5, 0.0, 10.5},   {4.5, 0.0, 14.5},   {5.0, 0.0, 15.0},   {6.5, 3.0, 16.5},
            {7.25, 4.5, 17.25}, {9.75, 9.5, 19.75}, {10.0, 10.0, 20.0}, {12.5, 10.0, 22.5},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.frames);
            // Times between frames need a fraction: frame 6.5 is 260 ms and 7.25 is 290 ms, both
            // between two sampled keys.
            const double time = row.frames * 40.0;
            const Point3 at = boost::get<Point3>(layer.Properties()->ValueAtFractionalTime("position", false, time));
            EXPECT_NEAR(at.x, row.x * 25.4, 1e-2);
            EXPECT_NEAR(at.y, 0.0, 1e-3);
            EXPECT_NEAR(boost::get<float>(layer.Properties()->ValueAtFractionalTime("focusDistance", false, time)),
                        row.focus * 25.4, 1e-2);
        }
    }
}

TEST_F(FbxCameraReadTest, ABrokenBinaryFileHasNoCamera)
{
    QByteArray bytes = zdtest::FbxBinaryWriter::FromText(Scene({{"Cam", "Cam", "", ""}}));
    ASSERT_FALSE(bytes.isEmpty());
    // The first node's end offset points far past the file.
    const std::uint32_t far = qToLittleEndian(std::uint32_t(0x7FFFFFF0));
    // Offset 27 is the first byte after the header, where the end offset of the first node stands.
    // The replacement has the same length, so nothing else in the file moves.
    bytes.replace(27, 4, reinterpret_cast<const char*>(&far), 4);
    const QString path = folder.Path(QStringLiteral("broken.fbx"));
    zdtest::WriteFile(path, bytes);
    std::vector<std::shared_ptr<io::CameraSceneData>> cameras;
    // The result of the call is left open here. What the test asks is that the list stays empty.
    io::ImportFbxCameras(QFile::encodeName(path).toStdString(), 25.0, 1000, 1.0, cameras);
    EXPECT_TRUE(cameras.empty());
}

} // namespace
