/*
 * Exercises the XML layer from bytes to typed values and back. Texts are read from memory and from
 * files, and a refusal is checked by its result code, by the absent root and often by the exact
 * message with line and column. Written trees are compared byte for byte, either with the text
 * they were read from or with what Qt's QXmlStreamWriter gives for the same calls. Seeded random
 * builders feed two writers the same elements, so a failing seed can be run again. Conversions of
 * numbers, identifiers, settings and colours are checked through the elements that hold them,
 * including the error code each bad text raises.
 */
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/InvalidProjectVersionException.h"
#include "engines/ledra/xml/ValueXml.h"
#include "engines/ledra/xml/XmlHelper.h"
#include "engines/ledra/xml/XmlParseException.h"
#include "engines/ledra/xml/XmlSink.h"
#include "engines/ledra/xml/XmlWriter.h"
#include "qvtl/QvID.h"

#include "support/TempFolder.h"
#include "support/Unprivileged.h"

#include <QBuffer>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamWriter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace kesp::ledra;

namespace {

// ZD_TEST_DATA_DIR must expand to a string literal, because it is joined to "/" by literal
// concatenation at compile time.
QString FixturePath(const QString& name) { return QStringLiteral(ZD_TEST_DATA_DIR "/") + name; }

// The file is flushed and closed when the QFile goes out of scope at the return, so a caller may
// read the path straight away. A failed assertion ends only this helper: the calling test runs on,
// already marked as failed.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

/// The text is refused with the error, read from memory and from a file at the path alike; the
/// document read from the file holds no root after the refusal.
void ExpectRefusedBothWays(const QString& path, const QByteArray& text, const QString& error)
{
    XmlDocument document;
    EXPECT_FALSE(document.Read(text));
    EXPECT_EQ(document.ErrorText(), error);
    WriteBytes(path, text);
    // A second document takes the file, so neither its error nor its missing root can be left over
    // from the read from memory.
    XmlDocument fromFile;
    EXPECT_EQ(fromFile.ReadFile(path), XmlDocument::ContentUnreadable);
    EXPECT_EQ(fromFile.ErrorText(), error);
    EXPECT_TRUE(fromFile.RootElementNode().IsNull());
}

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look
// alike here. Callers therefore compare the result with content that is not empty.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One row of the ReadFile table: the bytes to put on disk and the result to expect for them.
struct ReadFileCase {
    // Becomes part of the test's name, so it has to be unique within the table and made of
    // letters, digits and underscores.
    const char* name;
    const char* content; // null: no file is created
    // A plain number instead of an enumerator, so the test also fails when the result codes are
    // renumbered.
    int expected;
};

class ReadFileTest : public ::testing::TestWithParam<ReadFileCase> { };

} // namespace

TEST_P(ReadFileTest, ReportsItsResultCode)
{
    const ReadFileCase& row = GetParam();
    zdtest::TempFolder folder;
    const QString path = folder.Path(QStringLiteral("file.xml"));
    // An empty literal is still a non-null pointer. The "Empty" row thus creates a file of no
    // bytes and expects 3, while "Missing" creates nothing and expects 1.
    if (row.content)
        WriteBytes(path, QByteArray(row.content));
    XmlDocument document;
    EXPECT_EQ(document.ReadFile(path), row.expected);
    // The root and the error text have to agree with the code: a root on success, and on any other
    // result no root together with a message.
    if (row.expected == XmlDocument::ReadOk) {
        EXPECT_FALSE(document.RootElementNode().IsNull());
    } else {
        EXPECT_TRUE(document.RootElementNode().IsNull()) << "nothing is half-read";
        EXPECT_FALSE(document.ErrorText().isEmpty());
    }
}

// The rows run from a good document over a missing file to several kinds of bad content, which
// share the code 3. In "EntityBomb" four levels each repeat the one below sixteen times, so a
// single &e; would expand to 65,536 copies of a; the row expects the same refusal as for malformed
// text.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadFileTest,
    ::testing::Values(ReadFileCase{"Ok", "<?xml version=\"1.0\"?><Root><A>1</A></Root>", 0},
                      ReadFileCase{"Missing", nullptr, 1}, ReadFileCase{"Empty", "", 3},
                      ReadFileCase{"Truncated", "<?xml version=\"1.0\"?><Root><A>1</A><B>", 3},
                      ReadFileCase{"Malformed", "<Root><A>1</B></Root>", 3},
                      ReadFileCase{"NotXml", "PK\x03\x04 binary", 3}, ReadFileCase{"TwoRoots", "<Root/><Root/>", 3},
                      ReadFileCase{
                          "EntityBomb",
                          "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
                          "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                          "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                          "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                          "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]><r>&e;&e;&e;</r>",
                          3}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder exists, so it must not be reported as a missing file; it is one that cannot be opened.
TEST(XmlDocumentTest, AFolderCannotBeOpenedAsAFile)
{
    zdtest::TempFolder folder;
    XmlDocument document;
    EXPECT_EQ(document.ReadFile(folder.Path()), XmlDocument::FileNotOpened);
}

// What is not a plain file is refused before it is opened: a named pipe without a writer would
// block the open, and a device would be read without end.
TEST(XmlDocumentTest, OnlyPlainFilesAreOpened)
{
    zdtest::TempFolder folder;
    const QString pipe = folder.Path(QStringLiteral("pipe.xml"));
    // Mode 0600 lets the owner read the pipe, so a refusal cannot come from missing permission.
    // The path is handed over in the file system's encoding, in a temporary that lives until the
    // call returns.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Reading /dev/null ends at once without a byte, so for that path nothing would hang. There it
    // is the code and the message that show the refusal rests on the kind of file and not on its
    // content.
    for (const QString& path : {pipe, QStringLiteral("/dev/zero"), QStringLiteral("/dev/null")}) {
        XmlDocument document;
        EXPECT_EQ(document.ReadFile(path), XmlDocument::FileNotOpened) << path.toStdString();
        EXPECT_EQ(document.ErrorText(), QStringLiteral("The path does not name a plain file."));
    }
    // A link to a plain file is read as the file.
    const QString target = folder.Path(QStringLiteral("target.xml"));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<Root/>");
    // Closed by hand because the QFile lives until the end of the test: bytes still in its buffer
    // would not be on disk when the link is read.
    file.close();
    const QString link = folder.Path(QStringLiteral("link.xml"));
    ASSERT_TRUE(QFile::link(target, link));
    XmlDocument document;
    EXPECT_EQ(document.ReadFile(link), XmlDocument::ReadOk);
}

TEST(XmlDocumentTest, AFileWithoutReadPermissionCannotBeOpened)
{
    zdtest::RunUnprivileged([] {
        zdtest::TempFolder folder;
        const QString path = folder.Path(QStringLiteral("locked.xml"));
        WriteBytes(path, "<Root/>");
        ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
        // Permission bits do not bind every user. If the file can still be read the expectation
        // below would be wrong, so the case is skipped in place of failing.
        if (QFileInfo(path).isReadable())
            GTEST_SKIP() << "permissions do not bind the superuser";
        XmlDocument document;
        EXPECT_EQ(document.ReadFile(path), XmlDocument::FileNotOpened);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    });
}

// Unlike the short truncated row in the table above, this is a whole project file cut off. The
// error must still point to a place by its line.
TEST(XmlDocumentTest, TruncatedFixtureIsUnreadable)
{
    XmlDocument document;
    EXPECT_EQ(document.ReadFile(FixturePath(QStringLiteral("project-truncated.zavpx"))),
              XmlDocument::ContentUnreadable);
    EXPECT_TRUE(document.ErrorText().contains(QStringLiteral("line"))) << document.ErrorText().toStdString();
}

TEST(XmlDocumentTest, WrittenTextReadsBackToTheSameText)
{
    XmlDocument document;
    document.AppendXmlDeclaration();
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
    root.SetAttribute(QStringLiteral("Version"), QStringLiteral("0"));
    root.SetAttribute(QStringLiteral("AppEdition"), QStringLiteral("5000"));
    root.SetAttribute(QStringLiteral("CurrentScreen"), QStringLiteral("2"));
    XmlNode child = root.AppendElementNode(QStringLiteral("Child"));
    XmlHelper::Append(child, QStringLiteral("Name"), QStringLiteral("  padded <&> \"quoted\" \u00e9\U0001F600 "));
    // Text made of blanks alone looks like indentation. It has to be kept because it is all the
    // element holds, and a reader that trimmed it would give an empty string further down.
    XmlHelper::Append(child, QStringLiteral("Spaces"), QStringLiteral("   "));
    XmlHelper::Append(child, QStringLiteral("Lines"), QStringLiteral("one\ntwo\tthree"));
    XmlHelper::Append(child, QStringLiteral("Empty"), QString());
    const QString text = document.ToXmlString();

    XmlDocument reread;
    ASSERT_TRUE(reread.Read(text)) << reread.ErrorText().toStdString();
    // Comparing the text written again covers the whole tree at once, attributes included; the
    // checks after it show that the values themselves are right and not merely damaged the same
    // way twice.
    EXPECT_EQ(reread.ToXmlString(), text);
    const XmlNode name = reread.RootElementNode().ChildNode(QStringLiteral("Child")).ChildNode(QStringLiteral("Name"));
    EXPECT_EQ(name.Text(), QStringLiteral("  padded <&> \"quoted\" \u00e9\U0001F600 "));
    EXPECT_EQ(reread.RootElementNode().ChildNode(QStringLiteral("Child")).ChildNode(QStringLiteral("Spaces")).Text(),
              QStringLiteral("   "));
    EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\"")));
}

// Every kind of character XML holds, in element text and in attributes, comes back from a
// saved file as it was, and the next save writes the same bytes: line breaks of every
// convention, blanks, markup, references spelled as text and characters outside the BMP.
TEST(XmlDocumentTest, EveryCharacterXmlHoldsSurvivesASaveAndARead)
{
    // An XML reader turns a literal carriage return, alone or before a line feed, into one line
    // feed, and literal tabs and breaks in an attribute into blanks. These values come back only
    // if the writer spells such characters as references. The text "&#13; &amp;" is the opposite
    // case: it looks like references and must return as those very characters, so its ampersands
    // need escaping.
    const QString texts[] = {QStringLiteral("one\rtwo"),
                             QStringLiteral("windows\r\nline"),
                             QStringLiteral("\r"),
                             QStringLiteral("\r\r\n\n"),
                             QStringLiteral("lf\nonly"),
                             QStringLiteral("\ttab\t"),
                             QStringLiteral("  <&>\"' "),
                             QStringLiteral("&#13; &amp;"),
                             QStringLiteral("]]>"),
                             QStringLiteral("\u00e9\u4e2d\uFFFD"),
                             QStringLiteral("\U0001F600\U0010FFFD"),
                             QStringLiteral(" \r\n ")};
    zdtest::TempFolder folder;
    const QString path = folder.Path(QStringLiteral("characters.xml"));
    XmlDocument document;
    document.AppendXmlDeclaration();
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
    for (const QString& text : texts) {
        // Append returns the new element, so the same text can be stored a second time as an
        // attribute, where the rules for blanks and quotes differ from those for element text.
        XmlNode element = XmlHelper::Append(root, QStringLiteral("Text"), text);
        element.SetAttribute(QStringLiteral("Value"), text);
    }
    ASSERT_EQ(document.WriteFile(path), XmlDocument::WriteOk);

    XmlDocument reread;
    ASSERT_EQ(reread.ReadFile(path), XmlDocument::ReadOk) << reread.ErrorText().toStdString();
    // The elements are walked as siblings in the order of the array. The assertion inside the loop
    // stops at the first missing one, before a null node would add a failure for each text left.
    XmlNode element = reread.RootElementNode().ChildNode(QStringLiteral("Text"));
    for (const QString& text : texts) {
        ASSERT_FALSE(element.IsNull());
        EXPECT_EQ(element.Text(), text);
        EXPECT_EQ(element.Attribute(QStringLiteral("Value")), text);
        element = element.NextSiblingNode(QStringLiteral("Text"));
    }
    // Compared as std::string, so that a failure prints readable text.
    EXPECT_EQ(reread.ToByteArray().toStdString(), document.ToByteArray().toStdString());
}

TEST(XmlDocumentTest, CharactersXmlCannotHoldAreLeftOutSoTheFileStaysReadable)
{
    zdtest::TempFolder folder;
    const QString path = folder.Path(QStringLiteral("names.xml"));
    XmlDocument document;
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
    // A control character, a nul and a high surrogate without its partner. Each is dropped with
    // nothing put in its place, while its neighbours stay, such as the blank after the bell.
    XmlHelper::Append(root, QStringLiteral("Name"), QString::fromUtf8("bell\x07 and nul") + QChar(0) + QChar(0xD800));
    ASSERT_EQ(document.WriteFile(path), XmlDocument::WriteOk);
    XmlDocument reread;
    ASSERT_EQ(reread.ReadFile(path), XmlDocument::ReadOk) << reread.ErrorText().toStdString();
    EXPECT_EQ(reread.RootElementNode().ChildNode(QStringLiteral("Name")).Text(), QStringLiteral("bell and nul"));
}

TEST(XmlDocumentTest, WriteReplacesTheFileAndAFailedWriteLeavesNoFile)
{
    zdtest::TempFolder folder;
    const QString path = folder.Path(QStringLiteral("out.xml"));
    // The old content is longer than the seven bytes that replace it, so a write that did not cut
    // the file to its new length would leave a tail and fail the comparison.
    WriteBytes(path, "old content");
    XmlDocument document;
    document.AppendRootElementNode(QStringLiteral("New"));
    ASSERT_EQ(document.WriteFile(path), XmlDocument::WriteOk);
    EXPECT_EQ(ReadBytes(path), QByteArray("<New/>\n"));

    // The folders on the way do not exist and must not be created by the write; the failure is
    // reported by the code and a message, and the path stays absent.
    const QString missingFolder = folder.Path(QStringLiteral("no/such/folder/out.xml"));
    EXPECT_NE(document.WriteFile(missingFolder), XmlDocument::WriteOk);
    EXPECT_FALSE(QFileInfo::exists(missingFolder));
    EXPECT_FALSE(document.ErrorText().isEmpty());
}

TEST(XmlDocumentTest, AFailedWriteKeepsThePreviousFile)
{
    zdtest::RunUnprivileged([] {
        zdtest::TempFolder folder;
        const QString path = folder.Path(QStringLiteral("kept.xml"));
        WriteBytes(path, "<Old/>");
        const auto writable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        // Taking write permission from the folder bars new, renamed and removed entries, while
        // kept.xml itself stays writable. The write must therefore fail: opening the old file in
        // place would still work and would lose its content, which the last comparison would show.
        ASSERT_TRUE(QFile::setPermissions(folder.Path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        if (QFileInfo(folder.Path()).isWritable()) {
            QFile::setPermissions(folder.Path(), writable);
            GTEST_SKIP() << "permissions do not bind the superuser";
        }
        XmlDocument document;
        document.AppendRootElementNode(QStringLiteral("New"));
        EXPECT_NE(document.WriteFile(path), XmlDocument::WriteOk);
        // The folder gets its write permission back before the checks end, since without it the
        // entries in it could not be deleted.
        QFile::setPermissions(folder.Path(), writable);
        EXPECT_EQ(ReadBytes(path), QByteArray("<Old/>"));
    });
}

TEST(XmlDocumentTest, NodesFromAnotherDocumentAreCopiedAndRemovedChildrenVanish)
{
    XmlDocument source;
    ASSERT_TRUE(source.Read(QStringLiteral("<Screen Type=\"Dazezov\"><Panel>1</Panel></Screen>")));
    XmlDocument target;
    XmlNode root = target.AppendRootElementNode(QStringLiteral("Root"));
    XmlNode screens = root.AppendElementNode(QStringLiteral("Screens"));
    // The node belongs to another document, so a copy is put into the target and that copy is
    // returned. The source's root must survive, which a move would break.
    const XmlNode appended = screens.AppendChildNode(source.RootElementNode());
    EXPECT_EQ(appended.Attribute(QStringLiteral("Type")), QStringLiteral("Dazezov"));
    EXPECT_FALSE(source.RootElementNode().IsNull()) << "the source keeps its element";

    // Three steps show that order follows the calls: A is added before B, removed, and added again
    // with another value. The new A then stands after B and not in the old place, and the count of
    // 3 is Screens, B and A.
    XmlNode a = root.AppendTextElementNode(QStringLiteral("A"), QStringLiteral("1"));
    root.AppendTextElementNode(QStringLiteral("B"), QStringLiteral("2"));
    root.RemoveChildNode(a);
    root.AppendTextElementNode(QStringLiteral("A"), QStringLiteral("3"));
    EXPECT_EQ(
        root.ToXmlString(),
        QStringLiteral("<Root>\n  <Screens>\n    <Screen Type=\"Dazezov\">\n      <Panel>1</Panel>\n    </Screen>\n"
                       "  </Screens>\n  <B>2</B>\n  <A>3</A>\n</Root>\n"));
    EXPECT_EQ(root.ChildNodeCount(), 3);
}

// Pins the number that tells callers what went wrong: 4 for an element of another name, 5 for a
// missing node, 6 for a missing version attribute and 7 for a value that cannot be converted. The
// message texts are pinned along with them.
TEST(XmlHelperTest, ExceptionsCarryTheirKindsCodesAndTexts)
{
    XmlDocument document;
    ASSERT_TRUE(document.Read(QStringLiteral("<Project Version=\"abc\" New=\"2\"><Name>x</Name><N>1.5</N></Project>")));
    const XmlNode root = document.RootElementNode();

    EXPECT_NO_THROW(XmlHelper::ExpectNodeName(root, QStringLiteral("project")));
    // FAIL is reached only when nothing was thrown, and it returns from the test without throwing.
    // An exception of a type the handler does not name passes through it and fails the test as
    // well.
    try {
        XmlHelper::ExpectNodeName(root, QStringLiteral("Screens"));
        FAIL();
    } catch (const XmlParseException& e) {
        EXPECT_EQ(e.Kind(), 0);
        EXPECT_EQ(e.Code(), 4);
        EXPECT_EQ(e.NarrowText(), "Expected: Screens\nFound: Project");
    }
    try {
        XmlHelper::RequiredChild(root, QStringLiteral("AssetList"));
        FAIL();
    } catch (const XmlParseException& e) {
        EXPECT_EQ(e.Code(), 5);
        EXPECT_EQ(std::string(e.what()), "Expected: AssetList");
    }
    try {
        // With an empty expected name the message is empty too, where "Expected: " with nothing
        // after it might be thought of.
        XmlHelper::ExpectNode(XmlNode(), QString());
        FAIL();
    } catch (const XmlParseException& e) {
        EXPECT_EQ(e.Code(), 5);
        EXPECT_EQ(e.NarrowText(), "");
    }
    try {
        XmlHelper::ReadVersion(root, 0, QStringLiteral("AppVersion"));
        FAIL();
    } catch (const XmlParseException& e) {
        EXPECT_EQ(e.Code(), 6);
        EXPECT_EQ(e.NarrowText(), "Expected:AppVersion");
    }
    EXPECT_EQ(XmlHelper::ReadVersion(root, 0, QStringLiteral("Version")), 0u) << "text that is no number reads as 0";
    try {
        // The attribute holds 2 while 1 is passed, and this raises an exception of its own type,
        // with kind 1 and no text. Just above, a version read as 0 passes against 0.
        XmlHelper::ReadVersion(root, 1, QStringLiteral("New"));
        FAIL();
    } catch (const InvalidProjectVersionException& e) {
        EXPECT_EQ(e.Kind(), 1);
        EXPECT_TRUE(e.Text().empty());
    }
    try {
        XmlHelper::ReadInt(root, QStringLiteral("N"));
        FAIL();
    } catch (const XmlParseException& e) {
        EXPECT_EQ(e.Code(), 7);
    }
    try {
        XmlHelper::ReadQvID(root, QStringLiteral("Name"));
        // Caught by the more general XmlException, so this pins only the kind 0 for an identifier
        // that cannot be read, not its code.
        FAIL();
    } catch (const XmlException& e) {
        EXPECT_EQ(e.Kind(), 0);
    }
}

TEST(XmlHelperTest, DoublesAndIdentifiersSurviveText)
{
    XmlDocument document;
    XmlNode root = document.AppendRootElementNode(QStringLiteral("R"));
    // These values are compared with == after the trip through text, so the writer has to give
    // enough digits to name each double exactly; 0.1 and 1.0 / 3.0 have no finite binary form and
    // show a shortened text at once.
    const double values[] = {0.1, 29.97002997002997, 1e-300, -123456789.123456789, 1.0 / 3.0};
    for (double value : values)
        XmlHelper::Append(root, QStringLiteral("D"), value);
    const qvtl::QvID id;
    XmlHelper::Append(root, QStringLiteral("ID"), id);
    // A literal needs an overload of Append that takes it as text. Turning a pointer into a bool
    // is a built-in conversion and is preferred to building a QString, so without such an overload
    // the truth value would be written in place of "text".
    XmlHelper::Append(root, QStringLiteral("Literal"), "text");
    int i = 0;
    for (XmlNode d = root.ChildNode(QStringLiteral("D")); !d.IsNull(); d = d.NextSiblingNode(QStringLiteral("D")))
        EXPECT_EQ(XmlHelper::ToDouble(d), values[i++]);
    // The counter shows that all five elements were found; a loop that ended early would otherwise
    // pass without comparing the rest.
    EXPECT_EQ(i, 5);
    EXPECT_EQ(XmlHelper::ReadQvID(root, QStringLiteral("ID")), id);
    EXPECT_EQ(XmlHelper::ReadText(root, QStringLiteral("Literal")), QStringLiteral("text"));
}

TEST(XmlHelperTest, WholeNumbersTruthsAndIdentifiersAreWrittenAsTheirPlainText)
{
    const qvtl::QvID id("0a1b2c3d-4e5f-6789-abcd-ef0123456789");
    XmlDocument document;
    XmlNode root = document.AppendRootElementNode(QStringLiteral("R"));
    // The smallest int has no positive counterpart, so writing the digits of its negated value
    // would overflow. The largest unsigned value a few lines on shows that unsigned numbers do not
    // pass through int.
    XmlHelper::Append(root, QStringLiteral("I"), std::numeric_limits<int>::min());
    XmlHelper::Append(root, QStringLiteral("I"), 0);
    XmlHelper::Append(root, QStringLiteral("I"), -7);
    XmlHelper::Append(root, QStringLiteral("I"), std::numeric_limits<int>::max());
    XmlHelper::Append(root, QStringLiteral("U"), 0u);
    XmlHelper::Append(root, QStringLiteral("U"), std::numeric_limits<unsigned>::max());
    XmlHelper::Append(root, QStringLiteral("B"), true);
    XmlHelper::Append(root, QStringLiteral("B"), false);
    // A null identifier is written out as its text and not as an empty element, and it reads back
    // as null in the last check.
    XmlHelper::Append(root, QStringLiteral("N"), qvtl::QvID::Null());
    XmlHelper::Append(root, QStringLiteral("ID"), id);
    const QString expected =
        QStringLiteral("<R>\n  <I>-2147483648</I>\n  <I>0</I>\n  <I>-7</I>\n  <I>2147483647</I>\n"
                       "  <U>0</U>\n  <U>4294967295</U>\n  <B>1</B>\n  <B>0</B>\n  <N>%1</N>\n"
                       "  <ID>%2</ID>\n</R>\n")
            .arg(QString::fromStdString(qvtl::QvID::Null().ToStdString()), QString::fromStdString(id.ToStdString()));
    EXPECT_EQ(root.ToXmlString(), expected);
    EXPECT_EQ(XmlHelper::ReadQvID(root, QStringLiteral("ID")), id);
    EXPECT_EQ(XmlHelper::ReadQvID(root, QStringLiteral("N")), qvtl::QvID::Null());
}

TEST(XmlHelperTest, NumbersReadAsTheGeneralReaderReadsThem)
{
    // Each text as the stored value of an element; what it reads as is what Qt's reader of the
    // trimmed text gives, the same bits (the sign of a zero too), or code 7 where that refuses
    // it or gives no finite number.
    const char* const texts[] = {"0",
                                 "-0",
                                 "0.0",
                                 "-0.000",
                                 "1",
                                 "2.5",
                                 "2.5e1",
                                 "-1.5E+3",
                                 "1.5e0001",
                                 "00012",
                                 "29.97002997002997",
                                 "0.1000000000000000055511151231257827",
                                 "3.14159265358979323846264338327950288",
                                 "123456789012345678901234567890",
                                 "1e308",
                                 "1.7976931348623157e308",
                                 "1.7976931348623159e308",
                                 "1e400",
                                 "2.2250738585072014e-308",
                                 "2.2250738585072011e-308",
                                 "4.9e-324",
                                 "1e-400",
                                 "0e400",
                                 "-1e-400",
                                 "1.",
                                 ".5",
                                 "+1",
                                 "1e",
                                 "1e+",
                                 "--1",
                                 "0x10",
                                 "inf",
                                 "-inf",
                                 "nan",
                                 " 1.5 ",
                                 "\n2.5\t",
                                 "1,5",
                                 "1.5x",
                                 "",
                                 "1 5",
                                 "1e5.5"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        XmlDocument document;
        XmlNode root = document.AppendRootElementNode(QStringLiteral("R"));
        // The text goes in as a QString, so it reaches the element as spelled and is not first
        // converted to a number and formatted again.
        const XmlNode d = XmlHelper::Append(root, QStringLiteral("D"), QString::fromLatin1(text));
        bool ok = false;
        const double expected = QString::fromLatin1(text).trimmed().toDouble(&ok);
        // The expectation is computed for each row, so no verdict has to be kept by hand in the
        // list. The finite test is needed beside ok: "inf" must be refused with code 7 even if Qt
        // reads it as an infinity.
        if (!ok || !std::isfinite(expected)) {
            try {
                XmlHelper::ToDouble(d);
                ADD_FAILURE() << "read";
            } catch (const XmlParseException& e) {
                EXPECT_EQ(e.Code(), 7);
            }
            continue;
        }
        const double read = XmlHelper::ToDouble(d);
        // The bytes are compared because == calls 0.0 and -0.0 equal; a reader that lost the sign
        // of "-0.000" would pass with it.
        EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << read << " " << expected;
    }
}

TEST(XmlHelperTest, IdentifiersReadAsTheirOwnReaderReadsThem)
{
    // Written identifiers, in lower and upper case, and texts that are none: each reads as the
    // identifier's own reader of the text reads it, or is refused with code 7 where that refuses it.
    std::vector<std::string> texts;
    for (int i = 0; i < 50; ++i) {
        std::string text = qvtl::QvID().ToStdString();
        if (i % 2 == 1)
            std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
        texts.push_back(text);
    }
    const std::string good = texts.front();
    texts.push_back("00000000-0000-0000-0000-000000000000");
    texts.push_back("ffffffff-ffff-ffff-ffff-ffffffffffff");
    // In the 8-4-4-4-12 form the places 8, 13, 18 and 23 hold hyphens, the others tried here hold
    // digits, and 35 is the last of the 36 characters. The characters tried include the direct
    // neighbours of the digit ranges, such as '/' before '0' and '`' before 'a', which catch a
    // bound that is off by one. A '-' put where a hyphen stands leaves the identifier valid, so
    // four of these 81 texts are to be read.
    for (std::size_t at : {0u, 7u, 8u, 9u, 13u, 18u, 22u, 23u, 35u}) {
        for (char c : {'g', 'G', '-', ' ', '/', ':', '@', '`', 'x'}) {
            std::string bad = good;
            bad[at] = c;
            texts.push_back(bad);
        }
    }
    texts.push_back(good.substr(0, 35));
    texts.push_back(good + "0");
    texts.push_back("{" + good + "}");
    texts.push_back(" " + good);
    // Without its first hyphen but with a digit added at the end, the text keeps 36 characters, so
    // a check of the length alone would let it pass.
    texts.push_back(good.substr(0, 8) + good.substr(9) + "0");
    texts.push_back("");
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        XmlDocument document;
        XmlNode root = document.AppendRootElementNode(QStringLiteral("R"));
        const XmlNode element = XmlHelper::Append(root, QStringLiteral("ID"), QString::fromStdString(text));
        // Stays empty when the identifier's own constructor throws, and so records both the
        // expected value and whether there should be one.
        std::optional<qvtl::QvID> expected;
        try {
            expected = qvtl::QvID(QString::fromStdString(text).trimmed().toStdString().c_str());
        } catch (const std::runtime_error&) {
        }
        try {
            const qvtl::QvID read = XmlHelper::ToQvID(element);
            ASSERT_TRUE(expected.has_value());
            EXPECT_EQ(read, *expected);
            // Reading brings upper-case digits to lower case: an identifier stored in capitals is
            // given back in small letters.
            EXPECT_EQ(read.ToStdString(), QString::fromStdString(text).trimmed().toLower().toStdString());
        } catch (const XmlParseException& e) {
            EXPECT_FALSE(expected.has_value());
            EXPECT_EQ(e.Code(), 7);
        }
    }
}

TEST(XmlHelperTest, ExpectedNamesMatchWithoutRegardToCase)
{
    struct Case {
        const char* element;
        const char* expected;
        bool matches;
    };
    // The rows cover a name one letter too long or too short, an empty expected name, and letters
    // outside ASCII: a small and a capital u with umlaut match each other, while neither counts as
    // a plain u.
    const Case cases[] = {
        {"Model3DGroup", "Model3DGroup", true},
        {"model3dgroup", "Model3DGroup", true},
        {"MODEL3DGROUP", "model3dGroup", true},
        {"Model3DGroupX", "Model3DGroup", false},
        {"Model3DGrou", "Model3DGroup", false},
        {"Model3DGroup", "", false},
        {"M\xC3\xBC"
         "nze",
         "M\xC3\x9C"
         "NZE",
         true},
        {"M\xC3\xBC"
         "nze",
         "Munze", false},
        {"Munze",
         "M\xC3\xBC"
         "nze",
         false},
        {"B", "A", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.element) + " / " + c.expected);
        XmlDocument document;
        const XmlNode element = document.AppendRootElementNode(QString::fromUtf8(c.element));
        try {
            XmlHelper::ExpectNodeName(element, QString::fromUtf8(c.expected));
            // Reached only when the names were accepted, as the handler below is only when they
            // were refused; each checks the row's verdict from its side.
            EXPECT_TRUE(c.matches);
        } catch (const XmlParseException& e) {
            EXPECT_FALSE(c.matches);
            EXPECT_EQ(e.Code(), 4);
            // The message quotes both names in the spelling given, not in the folded form used to
            // compare them.
            EXPECT_EQ(e.NarrowText(), std::string("Expected: ") + c.expected + "\nFound: " + c.element);
        }
    }
    try {
        XmlHelper::ExpectNodeName(XmlNode(), QStringLiteral("Name"));
        ADD_FAILURE() << "a null node matched";
    } catch (const XmlParseException& e) {
        EXPECT_EQ(e.NarrowText(), "Expected: Name\nFound: ");
    }
}

TEST(ValueXmlTest, SettingsAndColoursReadAsWrittenAndNameTheirMissingOrBadField)
{
    AudioVideoSettings settings;
    settings.SetWidth(1920);
    settings.SetHeight(1080);
    settings.SetFrameRate(29.97002997002997);
    settings.SetFrameCount(1234);
    settings.SetPixelAspectRatio(PAR_Custom);
    settings.SetCustomPixelAspectRatio(1.25);
    settings.SetAudioSampleRate(AudioSamplingRate_96000);
    const KespColor colour(0.25f, 0.5f, 0.125f, 0.75f, false);
    XmlDocument written;
    XmlNode root = written.AppendRootElementNode(QStringLiteral("Root"));
    ValueXml::Append(root, QStringLiteral("AudioVideoSettings"), settings);
    ValueXml::Append(root, QStringLiteral("Color"), colour);
    const QString text = QString::fromUtf8(written.ToByteArray());
    // The outcome of reading the text with one field removed or changed: the values read or the error.
    const auto outcome = [](const QString& changed) -> std::string {
        XmlDocument document;
        if (!document.Read(changed))
            return "unreadable";
        const XmlNode r = document.RootElementNode();
        try {
            // The settings are read before the colour, so of two bad fields, one in each, the one
            // in the settings would be reported.
            const AudioVideoSettings read = ValueXml::ReadAudioVideoSettings(r.ChildNode("AudioVideoSettings"));
            const KespColor c = ValueXml::ReadColor(r.ChildNode("Color"));
            return "value " + std::to_string(read.Width()) + " " + std::to_string(read.Height()) + " "
                + std::to_string(read.FrameRate()) + " " + std::to_string(read.FrameCount()) + " "
                + std::to_string(read.PixelAspectRatio()) + " " + std::to_string(read.CustomPixelAspectRatioValue())
                + " " + std::to_string(read.AudioSampleRate()) + " " + std::to_string(c.R(false)) + " "
                + std::to_string(c.G(false)) + " " + std::to_string(c.B(false)) + " " + std::to_string(c.A());
        } catch (const XmlParseException& e) {
            return "error " + std::to_string(e.Code()) + " " + e.NarrowText();
        }
    };
    EXPECT_EQ(outcome(text),
              "value 1920 1080 " + std::to_string(29.97002997002997) + " 1234 8 " + std::to_string(1.25) + " "
                  + std::to_string(int(AudioSamplingRate_96000)) + " " + std::to_string(0.25f) + " "
                  + std::to_string(0.5f) + " " + std::to_string(0.125f) + " " + std::to_string(0.75f));
    // Gives the range [from, to) of the first element with the name in the written text. Searching
    // for "<R>" with its bracket keeps "<Root>" from matching, and the closing tag is one
    // character longer than the opening one, hence the size plus 1. An absent name gives -1 in
    // from, which the caller checks.
    const auto field = [&text](const char* name) {
        const QString open = QStringLiteral("<%1>").arg(QLatin1String(name));
        const int from = text.indexOf(open);
        const int to = text.indexOf(QStringLiteral("</%1>").arg(QLatin1String(name)), from) + open.size() + 1;
        return std::make_pair(from, to);
    };
    for (const char* name : {"Width", "Height", "FrameRate", "FrameCount", "PixelAspectRatio", "CustomPixelAspectRatio",
                             "AudioSampleRate", "R", "G", "B", "A"}) {
        SCOPED_TRACE(name);
        const auto [from, to] = field(name);
        ASSERT_GE(from, 0);
        // Every field is tried in three ways: removed, which gives code 5 and its name; filled
        // with "x", which gives code 7 with the name and the quoted text; and followed by a
        // second, bad element of the same name, which must change nothing.
        QString removed = text;
        removed.remove(from, to - from);
        EXPECT_EQ(outcome(removed), std::string("error 5 Expected: ") + name);
        QString bad = text;
        bad.replace(from, to - from, QStringLiteral("<%1>x</%1>").arg(QLatin1String(name)));
        EXPECT_EQ(outcome(bad), std::string("error 7 Invalid value of ") + name + ": \"x\"");
        // A second field of the name is never read: the first one is.
        QString twice = text;
        twice.insert(to, QStringLiteral("<%1>x</%1>").arg(QLatin1String(name)));
        EXPECT_EQ(outcome(twice), outcome(text));
    }
    // These are good integers that stand for no accepted setting: 9 is one past PAR_Custom, which
    // reads well above. They raise the same code and message as a text that is no number.
    for (const auto& [name, value] : std::vector<std::pair<const char*, const char*>>{
             {"PixelAspectRatio", "9"}, {"PixelAspectRatio", "-1"}, {"AudioSampleRate", "99"}}) {
        SCOPED_TRACE(name);
        const auto [from, to] = field(name);
        QString bad = text;
        bad.replace(from, to - from, QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name), QLatin1String(value)));
        EXPECT_EQ(outcome(bad), std::string("error 7 Invalid value of ") + name + ": \"" + value + "\"");
    }
    // With several channels of a colour bad, the error names the first of them in R, G, B, A order.
    QString twoBad = text;
    // The ranges come from the unedited text, so the element standing later has to be replaced
    // first. Replacing G first would shift A by the change in length and the second edit would hit
    // the wrong characters.
    for (const char* name : {"A", "G"}) {
        const auto [from, to] = field(name);
        twoBad.replace(from, to - from, QStringLiteral("<%1>x</%1>").arg(QLatin1String(name)));
    }
    EXPECT_EQ(outcome(twoBad), "error 7 Invalid value of G: \"x\"");
}

TEST(XmlDocumentTest, ScratchFilesAreWrittenWithoutIndentation)
{
    XmlDocument document;
    document.AppendXmlDeclaration();
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
    root.AppendTextElementNode(QStringLiteral("A"), QStringLiteral("1"));
    // A scratch file leaves out the line break after the declaration as well as the indentation,
    // but still ends in a line break.
    EXPECT_EQ(document.ToByteArray(XmlDocument::ScratchFile).toStdString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><A>1</A></Root>\n");
    EXPECT_EQ(document.ToByteArray(XmlDocument::UserFile),
              QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root>\n  <A>1</A>\n</Root>\n"));
}

namespace {

/// `levels` elements, each inside the one before.
QByteArray Nested(int levels)
{
    QByteArray bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    bytes.reserve(bytes.size() + 7 * levels);
    for (int i = 0; i < levels; ++i)
        bytes += "<D>";
    for (int i = 0; i < levels; ++i)
        bytes += "</D>";
    return bytes;
}

// One text for the reader and whether it is to be accepted.
struct HostileCase {
    const char* name;
    // A function and not the bytes themselves, so that texts of megabytes or of thousands of
    // levels are built when their own test runs and not when the table is set up.
    std::function<QByteArray()> content;
    bool readable;
};

class HostileTextTest : public ::testing::TestWithParam<HostileCase> { };

} // namespace

TEST_P(HostileTextTest, IsRefusedAsUnreadableOrReadAsWritten)
{
    const HostileCase& row = GetParam();
    zdtest::TempFolder folder;
    const QString path = folder.Path(QStringLiteral("file.xml"));
    WriteBytes(path, row.content());
    XmlDocument document;
    // A refusal must carry a place as well as the code, even for a text as deep as 200,000 levels;
    // a reader that recursed once per level could run out of stack before it reported anything.
    const int result = document.ReadFile(path);
    if (row.readable) {
        EXPECT_EQ(result, XmlDocument::ReadOk) << document.ErrorText().toStdString();
        EXPECT_FALSE(document.RootElementNode().IsNull());
    } else {
        EXPECT_EQ(result, XmlDocument::ContentUnreadable);
        EXPECT_TRUE(document.RootElementNode().IsNull());
        EXPECT_TRUE(document.ErrorText().contains(QStringLiteral("line"))) << document.ErrorText().toStdString();
    }
}

// Most rows come in pairs around a limit or a rule. 256 nested elements are read and 257 are not;
// names sharing a first letter or a beginning are distinct while the same name twice is refused;
// an undeclared reference is a fault in text and in attributes, but plain characters inside a
// comment or character data.
INSTANTIATE_TEST_SUITE_P(
    Texts, HostileTextTest,
    ::testing::Values(
        HostileCase{"ExternalEntity",
                    [] {
                        // Resolving this entity would place the content of a file of the machine
                        // in the document. The text must be refused and not read with the entity
                        // left out.
                        return QByteArray("<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM "
                                          "\"file:///etc/hostname\">]><r>&x;</r>");
                    },
                    false},
        HostileCase{"DeclaredButUnused", [] { return QByteArray("<!DOCTYPE r [<!ENTITY x \"text\">]><r>plain</r>"); },
                    false},
        HostileCase{"UndeclaredEntity", [] { return QByteArray("<r>&nbsp;</r>"); }, false},
        HostileCase{"EntityInAttribute", [] { return QByteArray("<r a=\"&x;\"/>"); }, false},
        HostileCase{"ReferenceToAControlCharacter", [] { return QByteArray("<r>&#1;</r>"); }, false},
        HostileCase{"ControlCharacter", [] { return QByteArray("<r>a\x01z</r>"); }, false},
        HostileCase{"ControlCharacterAmongBreaksAndTabs", [] { return QByteArray("<r>\n\t\r\x0B\t\n</r>"); }, false},
        HostileCase{"BreaksAndTabsInEveryPlace",
                    [] { return QByteArray("<r\ta=\"1\"\r\n>\n\t\t<c>a\tb\r\nc</c>\n\t</r>\n"); }, true},
        HostileCase{"BrokenUtf8", [] { return QByteArray("<r>\xC3\x28</r>"); }, false},
        HostileCase{"EncodedSurrogate", [] { return QByteArray("<r>\xED\xA0\x80</r>"); }, false},
        HostileCase{"AttributeTwice", [] { return QByteArray("<r a=\"1\" b=\"2\" a=\"3\"/>"); }, false},
        HostileCase{"OnlyTwoAttributesTheSame", [] { return QByteArray("<r a=\"1\" a=\"3\"/>"); }, false},
        HostileCase{"TwoAttributesOneNamePrefixingTheOther",
                    [] { return QByteArray("<r><c ab=\"1\" a=\"2\"/><c a=\"1\" ab=\"2\"/></r>"); }, true},
        HostileCase{"ThreeAttributesTheLastTwoTheSame", [] { return QByteArray("<r a=\"1\" b=\"2\" b=\"3\"/>"); },
                    false},
        HostileCase{"TwoAttributesTheSameInADeeperElement",
                    [] { return QByteArray("<r a=\"1\" b=\"2\"><c x=\"1\" y=\"2\"/><c x=\"1\" x=\"2\"/></r>"); },
                    false},
        HostileCase{"AttributesSharingTheirFirstLetter",
                    [] { return QByteArray("<r min=\"0\" max=\"1\" mode=\"2\" m=\"3\"/>"); }, true},
        HostileCase{"TwentyAttributesTheLastTwice",
                    [] {
                        QByteArray text("<r");
                        for (int i = 0; i < 20; ++i)
                            text += " a" + QByteArray::number(i) + "=\"1\"";
                        // a7 was already given among a0 to a19, so the repeat stands twelve
                        // attributes away from the first; comparing neighbours alone would not
                        // find it.
                        return text + " a7=\"2\"/>";
                    },
                    false},
        HostileCase{"TwentyAttributesAllDifferent",
                    [] {
                        QByteArray text("<r");
                        for (int i = 0; i < 20; ++i)
                            text += " a" + QByteArray::number(i) + "=\"1\"";
                        return text + "/>";
                    },
                    true},
        HostileCase{"TextAfterTheRoot", [] { return QByteArray("<r/>junk"); }, false},
        HostileCase{"TextBeforeTheRoot", [] { return QByteArray("junk<r/>"); }, false},
        HostileCase{"OnlyBlanks", [] { return QByteArray("  \n "); }, false},
        HostileCase{"NestedOneLevelTooDeep", [] { return Nested(257); }, false},
        HostileCase{"Nested40000Levels", [] { return Nested(40000); }, false},
        HostileCase{"Nested200000Levels", [] { return Nested(200000); }, false},
        HostileCase{"NestedAtTheLimit", [] { return Nested(256); }, true},
        HostileCase{"TextAndCommentsAtTheLimit",
                    [] {
                        QByteArray deepest = Nested(256);
                        // The first closing tag belongs to the innermost element, so the insertion
                        // lands inside level 256. Text, comments and character data there do not
                        // count as a further level.
                        return deepest.insert(deepest.indexOf("</D>"), "text<!-- note --><![CDATA[x]]>");
                    },
                    true},
        HostileCase{"SecondBranchOneLevelTooDeep",
                    [] {
                        QByteArray text("<r>");
                        // Under r the two branches reach levels 256 and 257. The depth has to fall
                        // back when the first branch ends: a count that only grew would refuse too
                        // early, and one that looked at the first branch alone would miss the
                        // second.
                        for (const int levels : {255, 256}) {
                            text += QByteArray("<D>").repeated(levels);
                            text += QByteArray("</D>").repeated(levels);
                        }
                        return text + "</r>";
                    },
                    false},
        HostileCase{"UndeclaredEntityInCharacterData", [] { return QByteArray("<r><![CDATA[&x; &#1;]]></r>"); }, true},
        HostileCase{"UndeclaredEntityInAComment", [] { return QByteArray("<r><!-- &x; --><c/></r>"); }, true},
        HostileCase{"UndeclaredEntityInTextAfterADeepBranch",
                    [] { return QByteArray("<r><a><b><c/></b>&amp;</a>&x;</r>"); }, false},
        HostileCase{"UndeclaredEntityInAnAttributeAfterADeepBranch",
                    [] { return QByteArray("<r><a><b><c/></b></a><d e=\"1\" f=\"&x;\"/></r>"); }, false},
        HostileCase{"ReferencesAtTheLimit",
                    [] {
                        QByteArray deepest = Nested(256);
                        // The last "<D>" is the opening tag of the innermost element. Its three
                        // bytes are exchanged for a tag with an attribute, and the closing tag
                        // already in place still matches.
                        return deepest.replace(deepest.lastIndexOf("<D>"), 3, "<D a=\"&lt;&#65;\">&amp;");
                    },
                    true},
        HostileCase{"UndeclaredEntityInAnAttributeAtTheLimit",
                    [] {
                        QByteArray deepest = Nested(256);
                        // The same place as in the row before, now with a reference nobody
                        // declared: the deepest level that is read must also be checked.
                        return deepest.replace(deepest.lastIndexOf("<D>"), 3, "<D a=\"&x;\">");
                    },
                    false},
        HostileCase{"HugeAttribute", [] { return "<r a=\"" + QByteArray(4 * 1024 * 1024, 'x') + "\"><c/></r>"; }, true},
        HostileCase{"PredefinedAndCharacterReferences",
                    [] { return QByteArray("<r a=\"&lt;&#x41;&quot;\">&amp;&#65;&apos;&gt;<!-- & --></r>"); }, true},
        HostileCase{"Latin1Declared",
                    [] { return QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>caf\xE9</r>"); }, true},
        HostileCase{"Utf8ByteOrderMarkBeforeTheDeclaration",
                    [] { return QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><r a=\"1\"/>"); },
                    true},
        HostileCase{"BlanksBeforeTheRootWithoutADeclaration", [] { return QByteArray("\n\t <r/>\n"); }, true},
        HostileCase{"CutOffInsideAnElementName", [] { return QByteArray("<?xml version=\"1.0\"?><r><abc"); }, false},
        HostileCase{"CutOffInsideAnAttributeValue", [] { return QByteArray("<r><c a=\"12"); }, false},
        HostileCase{"CutOffInsideACharacterReference", [] { return QByteArray("<r>&#x4"); }, false},
        HostileCase{"TenThousandAttributesAllDifferent",
                    [] {
                        // Comparing each name with all earlier ones would take about 50 million
                        // comparisons for 10,000 attributes, so these two rows also show that the
                        // check for repeats copes with many names.
                        QByteArray text("<r");
                        for (int i = 0; i < 10000; ++i)
                            text += " a" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + "\"";
                        return text + "/>";
                    },
                    true},
        HostileCase{"TenThousandAttributesTheFirstGivenAgainLast",
                    [] {
                        QByteArray text("<r");
                        for (int i = 0; i < 10000; ++i)
                            text += " a" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + "\"";
                        // The repeat of a0 comes last, as far from the first as it can stand.
                        return text + " a0=\"x\"/>";
                    },
                    false},
        HostileCase{"Utf16WithByteOrderMark",
                    [] {
                        // Kept in a variable because utf16() points into the string, which has to
                        // live until the bytes are copied. The length is given in bytes, two per
                        // unit, since the data holds nul bytes at which a length found by scanning
                        // would stop. The units are in the byte order of the machine, so the mark
                        // FF FE fits a little-endian one.
                        const QString text = QStringLiteral("<r>caf\u00e9</r>");
                        return QByteArray("\xFF\xFE", 2)
                            + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
                    },
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

// Each fault the check of the tree finds is named with the place of the node it stands in, read
// from a file as from text.
TEST(XmlDocumentTest, TreeFaultsAreNamedWhereTheirNodeStands)
{
    // A fault in an element or its attributes is placed at the element's name, one past the '<',
    // and a fault in text where that text starts. At level 257, 256 tags of three bytes come
    // first, the '<' is at column 769 and the name at 770. In "SecondBranchTooDeep" the sum is 3 +
    // 1785 + 3 + 762 + 2 = 2555. In "SecondRoot" eleven characters precede the '<' of s, so the
    // column is 13.
    const struct {
        const char* name;
        QByteArray text;
        QString error;
    } cases[] = {
        {"OneLevelTooDeep", Nested(257), QStringLiteral("Elements are nested too deeply (line 2, column 770)")},
        {"SecondBranchTooDeep",
         "<r>" + QByteArray("<D>").repeated(255) + QByteArray("</D>").repeated(255) + "<E>"
             + QByteArray("<D>").repeated(255) + QByteArray("</D>").repeated(255) + "</E></r>",
         QStringLiteral("Elements are nested too deeply (line 1, column %1)").arg(3 + 255 * 7 + 3 + 254 * 3 + 2)},
        {"EntityInTextAfterADeepBranch", "<r><a><b><c/></b></a>&x;</r>",
         QStringLiteral("Undeclared entity or bad character reference: x (line 1, column 22)")},
        {"EntityInTheSecondAttribute", "<r><a><b/></a><d e=\"1\" f=\"&x;\"/></r>",
         QStringLiteral("Undeclared entity or bad character reference: x (line 1, column 16)")},
        {"AttributeTwiceInADeeperElement", "<r><a/><a><b x=\"1\" x=\"2\"/></a></r>",
         QStringLiteral("Attribute redefined (line 1, column 12)")},
        {"SecondRoot", "<r><a/></r><s/>", QStringLiteral("Extra content at end of document (line 1, column 13)")},
    };
    zdtest::TempFolder folder;
    const QString path = folder.Path(QStringLiteral("tree.xml"));
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ExpectRefusedBothWays(path, row.text, row.error);
    }
}

// A file read for its structure alone (a cache only the program writes) is not refused for a
// character or an attribute given twice, and is for everything else the exact read refuses.
TEST(XmlDocumentTest, AReadOfTheStructureAloneRefusesAllButCharactersAndRepeatedAttributes)
{
    // Each row holds the verdict of both kinds of read. The first three differ, and the refusals
    // after them are the same for both, so leaving out checks must not loosen the rules on depth,
    // document types, references or a complete tree.
    const struct {
        const char* name;
        QByteArray content;
        bool exact;
        bool structure;
    } cases[] = {
        {"AttributeTwice", "<r a=\"1\" b=\"2\" a=\"3\"/>", false, true},
        {"ControlCharacter", "<r>a\x01z</r>", false, true},
        {"BrokenUtf8", "<r n=\"\xC3\x28\"/>", false, true},
        {"NestedOneLevelTooDeep", Nested(257), false, false},
        {"DocumentType", "<!DOCTYPE r [<!ENTITY x \"text\">]><r>&x;</r>", false, false},
        {"UndeclaredEntity", "<r>&nbsp;</r>", false, false},
        {"TextAfterTheRoot", "<r/>junk", false, false},
        {"Truncated", "<r><Bundle folder=\"/a\" binary=", false, false},
        {"References", "<r a=\"&lt;&#x41;\"/>", true, true},
    };
    zdtest::TempFolder folder;
    const QString path = folder.Path(QStringLiteral("file.xml"));
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        WriteBytes(path, row.content);
        // The same file is read under both settings, each time into a new document, so no root or
        // error is carried from one to the other.
        for (const int checks : {int(XmlDocument::CheckExact), int(XmlDocument::CheckStructure)}) {
            const bool readable = checks == XmlDocument::CheckExact ? row.exact : row.structure;
            XmlDocument document;
            const int result = document.ReadFile(path, checks);
            EXPECT_EQ(result, readable ? XmlDocument::ReadOk : XmlDocument::ContentUnreadable) << checks;
            EXPECT_EQ(document.RootElementNode().IsNull(), !readable) << checks;
            if (!readable) {
                EXPECT_TRUE(document.ErrorText().contains(QStringLiteral("line")))
                    << document.ErrorText().toStdString();
            }
        }
    }
    // Leaving out checks does not leave out decoding: the references in the attribute still become
    // "<A".
    XmlDocument resolved;
    WriteBytes(path, "<r a=\"&lt;&#x41;\"/>");
    ASSERT_EQ(resolved.ReadFile(path, XmlDocument::CheckStructure), XmlDocument::ReadOk);
    EXPECT_EQ(resolved.RootElementNode().Attribute(QStringLiteral("a")), QStringLiteral("<A"));
}

namespace {

// A file holding a misleading opener, and what the refusal must say about it.
struct HiddenMarkupCase {
    const char* fixture;
    // The beginning of the error text.
    const char* reason;
    // Looked for anywhere in the error text, so a row may give the line alone or the line and the
    // column.
    const char* position;
};

class HiddenMarkupTest : public ::testing::TestWithParam<HiddenMarkupCase> { };

} // namespace

// A comment or character-data opener inside an attribute value is a value, not markup: what
// follows it up to the next closer is checked like any other text.
TEST_P(HiddenMarkupTest, IsRefusedWhereItStands)
{
    const HiddenMarkupCase& row = GetParam();
    XmlDocument document;
    EXPECT_EQ(document.ReadFile(FixturePath(QString::fromLatin1(row.fixture))), XmlDocument::ContentUnreadable);
    EXPECT_TRUE(document.RootElementNode().IsNull());
    EXPECT_TRUE(document.ErrorText().startsWith(QString::fromLatin1(row.reason))) << document.ErrorText().toStdString();
    EXPECT_TRUE(document.ErrorText().contains(QString::fromLatin1(row.position))) << document.ErrorText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, HiddenMarkupTest,
    ::testing::Values(HiddenMarkupCase{"comment-marker-in-attribute-hides-entity.xml",
                                       "Undeclared entity or bad character reference: undeclared", "line 3"},
                      HiddenMarkupCase{"comment-marker-in-attribute-hides-bad-utf8.xml",
                                       "Encountered incorrectly encoded content", "line 3, column 12"},
                      HiddenMarkupCase{"cdata-marker-in-attribute-hides-entity.xml",
                                       "Undeclared entity or bad character reference: undeclared", "line 3"},
                      HiddenMarkupCase{"document-type.xml", "Document types and entity declarations are not read",
                                       "line 2"}),
    [](const auto& info) {
        // Test names may not hold a dot or a hyphen. The file name is cut at its first dot and
        // hyphens become underscores: "document-type.xml" gives "document_type".
        std::string name = info.param.fixture;
        name = name.substr(0, name.find('.'));
        for (char& c : name)
            c = c == '-' ? '_' : c;
        return name;
    });

TEST(XmlDocumentTest, MarkupSpelledInsideValuesReadsAsTextAndIsWrittenBack)
{
    XmlDocument document;
    // The attribute and the text hold openers spelled with &lt;, so no comment or character data
    // begins in them, while the comment after Name is a real one and may hold a bare ampersand.
    ASSERT_TRUE(document.Read(QByteArray("<Root Note=\"&lt;!-- not a comment\"><Name>&amp;undeclared; &lt;![CDATA["
                                         "</Name><!-- a & comment --></Root>")));
    const XmlNode root = document.RootElementNode();
    const QString note = QStringLiteral("<!-- not a comment");
    const QString name = QStringLiteral("&undeclared; <![CDATA[");
    EXPECT_EQ(root.Attribute(QStringLiteral("Note")), note);
    EXPECT_EQ(root.ChildNode(QStringLiteral("Name")).Text(), name);
    XmlDocument again;
    // Writing has to escape these openers again. Written as they are, "<!--" and "<![CDATA[" would
    // be markup to the second read, and "&undeclared;" a fault.
    ASSERT_TRUE(again.Read(document.ToByteArray())) << again.ErrorText().toStdString();
    EXPECT_EQ(again.RootElementNode().Attribute(QStringLiteral("Note")), note);
    EXPECT_EQ(again.RootElementNode().ChildNode(QStringLiteral("Name")).Text(), name);
}

TEST(XmlDocumentTest, ReferencesAndOtherEncodingsReadToTheirCharacters)
{
    XmlDocument document;
    // In an attribute a literal tab reads as a blank, but the break given as &#10; stays a break.
    // In the element, references are resolved in the text and left as spelled in the character
    // data, so "&A'" is followed by "&x;".
    ASSERT_TRUE(document.Read(QByteArray("<r a=\"&lt;&#x41;&#10;b\tc\">&amp;&#65;&apos;<![CDATA[&x;]]></r>")));
    EXPECT_EQ(document.RootElementNode().Attribute(QStringLiteral("a")), QStringLiteral("<A\nb c"));
    EXPECT_EQ(document.RootElementNode().Text(), QStringLiteral("&A'&x;"));
    // Read into the same document, which then gives the new root. The byte E9 alone would be
    // broken UTF-8; the declared encoding makes it an e with acute accent.
    ASSERT_TRUE(document.Read(QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>caf\xE9</r>")));
    EXPECT_EQ(document.RootElementNode().Text(), QStringLiteral("caf\u00e9"));
}

// The characters are checked in blocks of bytes: a character is found, and named at its own
// column, at every place in and between the blocks, and a valid one read back whole, also
// where it spans two blocks or ends the text.
TEST(XmlDocumentTest, EveryCharacterIsCheckedWhereverItStandsInTheText)
{
    // Each row is one character or broken sequence, with the error it must raise. 0xC0 0xAF is a
    // slash spelled in two bytes where one is enough, and 0xEF 0xBF 0xBE is U+FFFE, correctly
    // encoded but no XML character. 0x7F is a control code that XML allows.
    const struct {
        const char* name;
        QByteArray character;
        const char* reason; // null: the text reads
    } cases[] = {
        {"ControlCharacter", "\x01", "Invalid XML character"},
        {"Escape", "\x1B", "Invalid XML character"},
        {"BrokenSequence", "\xC3\x28", "Encountered incorrectly encoded content"},
        {"LoneContinuationByte", "\x80", "Encountered incorrectly encoded content"},
        {"OverlongSlash", "\xC0\xAF", "Encountered incorrectly encoded content"},
        {"NotACharacter", "\xEF\xBF\xBE", "Invalid XML character"},
        {"Tab", "\t", nullptr},
        {"Delete", "\x7F", nullptr},
        {"TwoBytes", "\xC3\xA9", nullptr},
        {"ThreeBytes", "\xE2\x82\xAC", nullptr},
        {"FourBytes", "\xF0\x9F\x98\x80", nullptr},
    };
    // Letters and tabs before the character, at every place in the first blocks of bytes the
    // check looks at together; the same read from a file.
    const QByteArray pattern = "abc\td\t";
    zdtest::TempFolder folder;
    const QString path = folder.Path(QStringLiteral("characters.xml"));
    for (const auto& row : cases) {
        // Moving the character through 200 places puts it at each offset of any block up to that
        // size, and across the border of two blocks.
        for (int before = 0; before < 200; ++before) {
            SCOPED_TRACE(std::string(row.name) + " after " + std::to_string(before) + " letters");
            QByteArray letters;
            for (int i = 0; i < before; ++i)
                letters += pattern[i % pattern.size()];
            // The tail of zero to six letters varies the distance to the end of the text. With
            // none, the character stands directly before the closing tag.
            const QByteArray text = "<r>" + letters + row.character + QByteArray(before % 7, 'b') + "</r>";
            XmlDocument document;
            const bool read = document.Read(text);
            WriteBytes(path, text);
            XmlDocument fromFile;
            const int fileResult = fromFile.ReadFile(path);
            if (!row.reason) {
                ASSERT_TRUE(read) << document.ErrorText().toStdString();
                ASSERT_EQ(fileResult, XmlDocument::ReadOk) << fromFile.ErrorText().toStdString();
                const QString expected = QString::fromUtf8(letters) + QString::fromUtf8(row.character)
                    + QString(before % 7, QLatin1Char('b'));
                EXPECT_EQ(document.RootElementNode().Text(), expected);
                EXPECT_EQ(fromFile.RootElementNode().Text(), expected);
                continue;
            }
            const QString error =
                QStringLiteral("%1 (line 1, column %2)").arg(QLatin1String(row.reason)).arg(before + 4);
            EXPECT_FALSE(read);
            EXPECT_EQ(document.ErrorText(), error);
            EXPECT_EQ(fileResult, XmlDocument::ContentUnreadable);
            EXPECT_EQ(fromFile.ErrorText(), error);
        }
    }
    // A sequence cut off by the end of the text, at every length of the text before it.
    for (int before = 0; before < 40; ++before) {
        SCOPED_TRACE(before);
        // The document is already complete here and the first two bytes of a three-byte character
        // follow it. With no letters the text is seven bytes long and the error is at column 8:
        // broken encoding is reported, not content after the root.
        const QByteArray text = "<r>" + QByteArray(before, 'a') + "</r>";
        XmlDocument document;
        EXPECT_FALSE(document.Read(text + "\xE2\x82"));
        EXPECT_EQ(document.ErrorText(),
                  QStringLiteral("Encountered incorrectly encoded content (line 1, column %1)").arg(text.size() + 1));
    }
}

TEST(XmlDocumentTest, BlanksAreKeptWhereTheyAreTextAndDroppedWhereTheyAreIndentation)
{
    XmlDocument document;
    // Blanks that are all an element holds are its text; blanks between child elements are layout.
    // That is why r has an empty text and three children in spite of its line breaks.
    ASSERT_TRUE(document.Read(QByteArray("<r>\n  <Name>   </Name>\n  <Other> a </Other>\n  <Tab>\t</Tab>\n</r>")));
    const XmlNode root = document.RootElementNode();
    EXPECT_EQ(root.ChildNode(QStringLiteral("Name")).Text(), QStringLiteral("   "));
    EXPECT_EQ(root.ChildNode(QStringLiteral("Other")).Text(), QStringLiteral(" a "));
    EXPECT_EQ(root.ChildNode(QStringLiteral("Tab")).Text(), QStringLiteral("\t"));
    EXPECT_EQ(root.Text(), QString());
    EXPECT_EQ(root.ChildNodeCount(), 3);
}

TEST(XmlDocumentTest, ChildLookUpsFindTheFirstMatchInAnyOrder)
{
    XmlDocument document;
    // A and B occur twice, so a search going on from where the last one ended would find 3 or 5;
    // the first of the name, 1 or 2, is always wanted.
    ASSERT_TRUE(document.Read(QByteArray("<r><A>1</A><B>2</B><A>3</A><C>4</C><B>5</B></r>")));
    const XmlNode root = document.RootElementNode();
    // In order, backwards, repeated and missing: always the first child of the name.
    const char* const order[][2] = {{"A", "1"}, {"B", "2"}, {"C", "4"}, {"A", "1"}, {"B", "2"}, {"X", ""},
                                    {"C", "4"}, {"B", "2"}, {"A", "1"}, {"C", "4"}, {"X", ""},  {"A", "1"}};
    for (const auto& [name, text] : order) {
        const XmlNode child = root.ChildNode(QString::fromLatin1(name));
        // An empty text in the table marks a name the element does not have, which must give a
        // null node and no text.
        EXPECT_EQ(child.IsNull(), *text == '\0') << name;
        EXPECT_EQ(child.Text(), QString::fromLatin1(text)) << name;
    }
    // A look-up after the tree changed under the node's cursor.
    XmlNode copy = root;
    EXPECT_EQ(copy.ChildNode(QStringLiteral("C")).Text(), QStringLiteral("4"));
    XmlNode editable = root;
    // The children are removed through another node of the same element than the one used for the
    // look-ups. With C and the first A gone, B 2, A 3 and B 5 are left, so copy must find no C,
    // and 3 for A.
    editable.RemoveChildNode(editable.ChildNode(QStringLiteral("C")));
    editable.RemoveChildNode(editable.ChildNode(QStringLiteral("A")));
    EXPECT_TRUE(copy.ChildNode(QStringLiteral("C")).IsNull());
    EXPECT_EQ(copy.ChildNode(QStringLiteral("A")).Text(), QStringLiteral("3"));
    EXPECT_EQ(copy.ChildNode(QStringLiteral("B")).Text(), QStringLiteral("2"));
    // A name looked for in vain is found once a child of that name is appended, by either form
    // of the name.
    EXPECT_TRUE(copy.ChildNode(QStringLiteral("D")).IsNull());
    EXPECT_TRUE(copy.ChildNode("D").IsNull());
    // Appended through editable after copy has looked for D in vain: a miss remembered by one node
    // must not hide a child added through another.
    editable.AppendTextElementNode(QStringLiteral("D"), QStringLiteral("6"));
    EXPECT_EQ(copy.ChildNode(QStringLiteral("D")).Text(), QStringLiteral("6"));
    EXPECT_EQ(copy.ChildNode("B").Text(), QStringLiteral("2"));
    EXPECT_EQ(copy.ChildNode("D").Text(), QStringLiteral("6"));
    EXPECT_TRUE(copy.ChildNode("\xC3\xA9").IsNull());
}

TEST(XmlDocumentTest, NodesKeepTheirTreeAliveAndRereadingLeavesThemAlone)
{
    XmlNode kept;
    {
        XmlDocument document;
        ASSERT_TRUE(document.Read(QByteArray("<r><A>1</A></r>")));
        // The node is taken from the first tree before the document reads a second text. It must
        // then outlive both the replaced tree and, after the block, the document itself.
        kept = document.RootElementNode().ChildNode(QStringLiteral("A"));
        ASSERT_TRUE(document.Read(QByteArray("<s/>")));
        EXPECT_EQ(document.RootElementNode().Name(), QStringLiteral("s"));
    }
    EXPECT_EQ(kept.Text(), QStringLiteral("1"));
}

namespace {

/// Builds the same random tree through `XmlNode` and through `QXmlStreamWriter` given the
/// attributes in name order, which is how saved files have always been written.
class TreeBuilder {
public:
    // The generator's sequence is fixed by the seed, so the same seed gives the same tree in each
    // run.
    explicit TreeBuilder(unsigned seed)
        : m_random(seed)
    {
    }

    // Each name and text is drawn once and handed to both sides, so the trees cannot drift apart.
    // The call opens one element and closes it again, leaving the stream writer at the parent's
    // level.
    void Element(XmlNode& parent, QXmlStreamWriter& writer, int depth)
    {
        const QString name = Pick({"A", "Bb", "Name", "x-y", "\u00e9l\u00e9ment"});
        XmlNode element = parent.AppendElementNode(name);
        writer.writeStartElement(name);
        std::map<QString, QString> attributes;
        for (int i = Below(4); i > 0; --i)
            attributes[Pick({"Version", "Key", "a", "Z", "id"})] = Text();
        // Set on the node from the last name to the first, while the stream writer gets them from
        // first to last. The outputs can be equal only if the program's writer sorts by name;
        // capitals come first, so Z stands before a.
        for (auto it = attributes.rbegin(); it != attributes.rend(); ++it)
            element.SetAttribute(it->first, it->second);
        for (const auto& [key, value] : attributes)
            writer.writeAttribute(key, value);
        // A quarter of the elements hold text, a quarter nothing and the rest zero to three
        // children. From depth 6 on it is text alone, which ends the recursion.
        const int kind = Below(4);
        if (kind == 0 || depth > 5) {
            const QString text = Text();
            element.SetText(text);
            // Qt's writer ends the start tag even for an empty text and would give "<A></A>" where
            // an element without content is "<A/>".
            if (!text.isEmpty())
                writer.writeCharacters(text);
        } else if (kind != 1) {
            for (int i = Below(4); i > 0; --i)
                Element(element, writer, depth + 1);
        }
        writer.writeEndElement();
    }

private:
    // A number from 0 to n - 1, so n must be positive.
    int Below(int n) { return static_cast<int>(m_random() % static_cast<unsigned>(n)); }
    QString Pick(std::initializer_list<const char*> choices)
    {
        return QString::fromUtf8(*(choices.begin() + Below(static_cast<int>(choices.size()))));
    }
    QString Text()
    {
        // U+0007 and U+FFFE are no XML characters and "]]>" needs its bracket escaped, so the
        // texts also compare how the two writers treat what cannot be written as it is.
        static const QString pieces[] = {
            QStringLiteral("plain"),      QStringLiteral("   "),     QStringLiteral("<&>\"'"),
            QStringLiteral("a\nb"),       QStringLiteral("\t"),      QStringLiteral("\u00e9\u4e2d"),
            QStringLiteral("\U0001F600"), QStringLiteral("]]>"),     QString(QChar(7)),
            QString(QChar(0xFFFE)),       QStringLiteral("1.5e-07"), QString()};
        QString text;
        // Joins zero to three pieces; an empty text is therefore common, both from no piece and
        // from the empty one.
        for (int i = Below(4); i > 0; --i)
            text += pieces[Below(static_cast<int>(std::size(pieces)))];
        return text;
    }

    std::mt19937 m_random;
};

/// Qt's own XML writer, indenting by two spaces into a byte array: what the program's writer is
/// compared with.
struct QtWriter {
    QtWriter()
        : buffer(&bytes)
    {
        buffer.open(QIODevice::WriteOnly);
        writer.setDevice(&buffer);
        writer.setAutoFormatting(true);
        writer.setAutoFormattingIndent(2);
    }

    // The order of the three members matters: the buffer holds a pointer to the bytes and the
    // writer one to the buffer. They are built in this order and destroyed in reverse, so neither
    // ever points to something gone.
    QByteArray bytes;
    QBuffer buffer;
    QXmlStreamWriter writer;
};

} // namespace

TEST(XmlDocumentTest, WrittenTextIsTheSameAsEverSavedFilesWere)
{
    // Each tree is written in both layouts, since line breaks around text and elements are decided
    // separately from escaping and attribute order.
    for (const bool indent : {true, false}) {
        for (unsigned seed = 1; seed <= 200; ++seed) {
            XmlDocument document;
            document.AppendXmlDeclaration();
            XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
            QByteArray expected;
            QBuffer buffer(&expected);
            buffer.open(QIODevice::WriteOnly);
            QXmlStreamWriter writer(&buffer);
            writer.setCodec("UTF-8");
            writer.setAutoFormatting(indent);
            writer.setAutoFormattingIndent(2);
            writer.writeStartDocument(QStringLiteral("1.0"));
            writer.writeStartElement(QStringLiteral("Root"));
            TreeBuilder builder(seed);
            for (int i = 0; i < 3; ++i)
                builder.Element(root, writer, 0);
            writer.writeEndElement();
            writer.writeEndDocument();
            const QByteArray written = document.ToByteArray(indent ? XmlDocument::UserFile : XmlDocument::ScratchFile);
            ASSERT_EQ(written.toStdString(), expected.toStdString()) << "seed " << seed;

            XmlDocument reread;
            ASSERT_TRUE(reread.Read(written)) << reread.ErrorText().toStdString() << "\nseed " << seed;
            // A text made only of characters XML cannot hold leaves "<A></A>", read back as "<A/>".
            if (indent && !written.contains("></")) {
                // Compared for the indented layout only, because ToByteArray without an argument
                // indents and so would not repeat a text written without breaks.
                ASSERT_EQ(reread.ToByteArray().toStdString(), written.toStdString()) << "seed " << seed;
            }
        }
    }
}

TEST(XmlDocumentTest, DeeplyNestedElementsAreIndentedTwoSpacesALevelAllTheWayDown)
{
    // Deeper than any run of spaces the writer keeps at hand, with text at the bottom.
    for (const int depth : {1, 31, 32, 33, 65, 200}) {
        XmlDocument document;
        XmlNode node = document.AppendRootElementNode(QStringLiteral("Root"));
        QtWriter qt;
        QByteArray& expected = qt.bytes;
        QXmlStreamWriter& writer = qt.writer;
        writer.writeStartElement(QStringLiteral("Root"));
        // Root is level 0 and the elements E fill the levels 1 to depth - 1, so T stands at level
        // depth behind 2 * depth blanks: 400 for the deepest row.
        for (int level = 1; level < depth; ++level) {
            node = node.AppendElementNode(QStringLiteral("E"));
            writer.writeStartElement(QStringLiteral("E"));
        }
        node.AppendTextElementNode(QStringLiteral("T"), QStringLiteral("x"));
        writer.writeTextElement(QStringLiteral("T"), QStringLiteral("x"));
        // Closes every element still open, which is why the loop needs no matching end calls.
        writer.writeEndDocument();
        // Without a declaration the text opens with the root's tag, not a line break.
        expected.remove(0, 1);
        EXPECT_EQ(document.ToByteArray().toStdString(), expected.toStdString()) << "depth " << depth;
    }
}

TEST(XmlDocumentTest, LongTextsAndManyElementsAreWrittenWhole)
{
    // Pieces ending around where the writer's room runs out, and one far past it, in a text
    // and in an attribute, with escapes and non-ASCII characters throughout.
    const QString unit = QStringLiteral("a<&>\"\u00e9\U0001F600 ");
    for (const int length : {4000, 4095, 4096, 4097, 9000, 100000}) {
        for (const int elements : {1, 3, 700}) {
            QString text;
            while (text.size() < length)
                text += unit;
            // The unit is nine UTF-16 units long with its surrogate pair at the seventh and
            // eighth, so a length that leaves 7 when divided by nine would cut the pair apart. The
            // check below then drops the lone half. None of the present lengths does this, but a
            // new one might.
            text.truncate(length);
            if (text.at(text.size() - 1).isHighSurrogate())
                text.chop(1);
            XmlDocument document;
            XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
            QtWriter qt;
            QByteArray& expected = qt.bytes;
            QXmlStreamWriter& writer = qt.writer;
            writer.writeStartElement(QStringLiteral("Root"));
            for (int i = 0; i < elements; ++i) {
                // Only the first element carries the long text, in its content and in its
                // attribute; the others are short, so that many small pieces follow a large one.
                XmlNode node = root.AppendTextElementNode(QStringLiteral("T"), i == 0 ? text : QStringLiteral("x"));
                node.SetAttribute(QStringLiteral("N"), i == 0 ? text : QString::number(i));
                writer.writeStartElement(QStringLiteral("T"));
                writer.writeAttribute(QStringLiteral("N"), i == 0 ? text : QString::number(i));
                writer.writeCharacters(i == 0 ? text : QStringLiteral("x"));
                writer.writeEndElement();
            }
            writer.writeEndDocument();
            expected.remove(0, 1);
            const QByteArray written = document.ToByteArray();
            ASSERT_EQ(written.toStdString(), expected.toStdString()) << length << " " << elements;
            // The text of the root node alone equals that of the document, which has no
            // declaration to add.
            EXPECT_EQ(root.ToXmlString(), QString::fromUtf8(expected)) << length << " " << elements;
        }
    }
}

TEST(XmlDocumentTest, TextsWrittenOneAfterAnotherOverOneArrayAreEachWrittenWhole)
{
    // The array starts larger than any text and shared with a copy that must stay as it was;
    // now and then a text outgrows the room the earlier ones left.
    const QByteArray before(200000, 'x');
    // A QByteArray shares its data when copied, so both names refer to the same bytes until the
    // first write. Writing must detach out from before, which the comparison after the loop
    // confirms.
    QByteArray out = before;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        XmlDocument document;
        XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
        QtWriter qt;
        qt.writer.writeStartElement(QStringLiteral("Root"));
        TreeBuilder builder(seed);
        for (int i = 0; i < 3; ++i)
            builder.Element(root, qt.writer, 0);
        // Every tenth tree gets a text of 5000 characters per seed. From seed 40 on, that text and
        // its markup exceed the 200,000 bytes the array began with, so the writer has to make
        // room.
        if (seed % 10 == 0) {
            const QString text(static_cast<int>(seed) * 5000, QLatin1Char('t'));
            root.AppendTextElementNode(QStringLiteral("Long"), text);
            qt.writer.writeTextElement(QStringLiteral("Long"), text);
        }
        qt.writer.writeEndDocument();
        qt.bytes.remove(0, 1);
        // The array is passed in still holding the previous text. It has to end up with the new
        // text alone, with nothing left behind a shorter one.
        XmlWriter::Write(root.PugiNode(), false, true, out);
        ASSERT_EQ(out.toStdString(), qt.bytes.toStdString()) << "seed " << seed;
    }
    EXPECT_EQ(before, QByteArray(200000, 'x'));
}

/// Random runs of elements written to a sink, the same run for the same seed: attributes in any
/// order, texts empty and full and beside elements, empty elements, chains deeper than the
/// indents kept in one run of spaces, and trees appended whole with comments, character data and
/// text among their elements.
class SinkScript {
public:
    explicit SinkScript(unsigned seed)
        : m_random(seed)
    {
    }

    // Writes one whole element, ending what it starts on each path. The drawn strings are
    // temporaries that live only for the call they are passed to, so a sink has to copy what it
    // needs before it returns.
    void Element(XmlSink& sink, int depth)
    {
        sink.Start(Pick({"A", "Bb", "Name", "x-y", "\xc3\xa9l\xc3\xa9ment"}));
        // The names are shuffled and then taken by falling index, so no attribute is given twice
        // and the order is arbitrary. A draw of 3 takes the places 3, 2 and 1; place 0 is never
        // used.
        std::vector<const char*> names = {"Version", "Key", "a", "Z", "id", "Zz", "K"};
        std::shuffle(names.begin(), names.end(), m_random);
        for (int i = Below(5); i > 0; --i)
            sink.Attribute(names[static_cast<std::size_t>(i)], Text().c_str());
        // Below depth 3 only text or nothing is drawn, which bounds the recursion; higher up there
        // are seven choices, of which 5 and 6 share the default branch with its one to four
        // children.
        switch (depth > 3 ? Below(2) : Below(7)) {
        case 0: sink.Text(Text().c_str()); break;
        case 1: break;
        case 2:
            sink.Text(Text().c_str());
            Element(sink, depth + 1);
            sink.Text(Text().c_str());
            break;
        // The callback draws from the same generator as the script. A sink must run it once and
        // during the call, or the draws that follow would differ between two sinks given the same
        // seed.
        case 3: sink.Tree([this](XmlNode& parent) { Tree(parent); }); break;
        case 4:
            // Forty levels opened in a row and closed in a row, with a text at the bottom, so both
            // deep indents and a long run of closing tags are written.
            for (int i = 0; i < 40; ++i)
                sink.Start("Deep");
            sink.TextElement("Bottom", Text().c_str());
            for (int i = 0; i < 40; ++i)
                sink.End();
            break;
        default:
            for (int i = Below(4); i >= 0; --i)
                Element(sink, depth + 1);
        }
        sink.End();
    }

private:
    void Tree(XmlNode& parent)
    {
        // Comments, character data and loose text are appended through pugi directly, to put nodes
        // other than elements among the children.
        pugi::xml_node node = parent.PugiNode();
        for (int i = Below(4); i >= 0; --i) {
            switch (Below(4)) {
            case 0: node.append_child(pugi::node_comment).set_value(Text().c_str()); break;
            // The value holds "]]>", which would end the section early, so it can be written only
            // by splitting it over two sections.
            case 1: node.append_child(pugi::node_cdata).set_value(("x]]>" + Text()).c_str()); break;
            case 2: node.append_child(pugi::node_pcdata).set_value(Text().c_str()); break;
            default: {
                XmlNode element = parent.AppendElementNode(QStringLiteral("T"));
                element.SetAttribute(QStringLiteral("b"), QString::fromStdString(Text()));
                // Set after b though it sorts before it, so that the order by name is also checked
                // in trees appended whole.
                element.SetAttribute(QStringLiteral("a"), QStringLiteral("1"));
                element.AppendTextElementNode(QStringLiteral("U"), QString::fromStdString(Text()));
            }
            }
        }
    }

    int Below(int n) { return static_cast<int>(m_random() % static_cast<unsigned>(n)); }
    const char* Pick(std::initializer_list<const char*> choices)
    {
        return *(choices.begin() + Below(static_cast<int>(choices.size())));
    }
    std::string Text()
    {
        static const char* const pieces[] = {"plain", "   ", "<&>\"'",       "a\nb", "\t",      "\xc3\xa9\xe4\xb8\xad",
                                             "\x07",  "]]>", "\xef\xbf\xbe", "",     "1.5e-07", "\xf0\x9f\x98\x80"};
        std::string text;
        for (int i = Below(4); i > 0; --i)
            text += pieces[Below(static_cast<int>(std::size(pieces)))];
        return text;
    }

    std::mt19937 m_random;
};

TEST(XmlDocumentTest, ElementsWrittenStraightAsTextAreTheTextOfTheTreeTheSameCallsBuild)
{
    // One array for every text written straight, shared at first with a copy that must stay as
    // it was; the texts grow and shrink from one seed to the next.
    const QByteArray before(3000, 'x');
    QByteArray out = before;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        XmlDocument document;
        // Scratch is only a parent for the tree sink to append to; its own tags are not part of
        // the comparison, which starts at the first element written.
        XmlNode scratch = document.AppendRootElementNode(QStringLiteral("Scratch"));
        XmlTreeSink tree(scratch);
        SinkScript(seed).Element(tree, 0);
        ASSERT_EQ(tree.First(), scratch.FirstChildNode()) << "seed " << seed;
        // The reference text comes from the tree through XmlWriter, which the tests above compare
        // with Qt's writer. The direct writer is thereby held to the same layout.
        const QByteArray expected = XmlWriter::Write(tree.First().PugiNode(), false, true);

        XmlTextWriter text(out, true);
        // A new script from the same seed repeats the calls the tree sink received.
        SinkScript(seed).Element(text, 0);
        // Finish has to come before out is read. It completes the text, and after it the array
        // holds no more than that, even when the text of the seed before was longer.
        text.Finish();
        ASSERT_EQ(out.toStdString(), expected.toStdString()) << "seed " << seed;
    }
    EXPECT_EQ(before, QByteArray(3000, 'x'));
}

TEST(XmlDocumentTest, ElementsLeftOpenAreEndedWhenTheStraightTextIsFinished)
{
    QByteArray out;
    XmlTextWriter writer(out, true);
    writer.Start("A");
    writer.Attribute("k", "v");
    writer.Start("B");
    writer.Text("t");
    // A and B are still open here. Both are closed, the inner one first, and the indented form
    // ends in a line break; the unindented one below has none.
    writer.Finish();
    EXPECT_EQ(out.toStdString(), "<A k=\"v\">\n  <B>t</B>\n</A>\n");

    QByteArray flat;
    XmlTextWriter unindented(flat, false);
    unindented.Start("A");
    unindented.Start("B");
    unindented.End();
    // An empty text after the ended B adds nothing, and A is closed as usual.
    unindented.Text("");
    unindented.Finish();
    EXPECT_EQ(flat.toStdString(), "<A><B/></A>");
}

TEST(XmlDocumentTest, CommentsAndCharacterDataAreWrittenBackAsTheyWere)
{
    // Shows where breaks are written: an element after text stays on its line, as in "t<E/>u",
    // while a comment at the end puts the closing tag on a new one. The character data is "a]]>b"
    // cut between its brackets and the '>', so that neither section holds the closer; reading
    // joins the two again.
    const QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r>\n  <!--note-->\n"
                            "  <M>t<E/>u<!--c2-->\n  </M>\n  <N>\n    <!--c3-->\n  </N>\n"
                            "  <C><![CDATA[a]]]]><![CDATA[>b]]></C>\n  <D>\n    <E/>after</D>\n</r>\n";
    XmlDocument document;
    ASSERT_TRUE(document.Read(text)) << document.ErrorText().toStdString();
    EXPECT_EQ(document.ToByteArray().toStdString(), text.toStdString());
    EXPECT_EQ(document.RootElementNode().ChildNode(QStringLiteral("C")).Text(), QStringLiteral("a]]>b"));
}

TEST(XmlDocumentTest, EveryFixtureIsWrittenBackByteForByte)
{
    const QDir folder(QStringLiteral(ZD_TEST_DATA_DIR));
    int compared = 0;
    // Takes every file of the folder, so a new one is covered without being listed here. Files the
    // reader refuses are passed over, as other tests check those.
    for (const QString& name : folder.entryList(QDir::Files)) {
        XmlDocument document;
        if (document.ReadFile(folder.filePath(name)) != XmlDocument::ReadOk)
            continue; // the damaged ones
        // An element written with an empty text ("<A></A>") reads as an empty element: the one
        // difference between a saved file and the same file read and written again.
        const QString saved = QString::fromUtf8(ReadBytes(folder.filePath(name)))
                                  .replace(QRegularExpression(QStringLiteral("<([^\\s/>]+)([^<>]*)></\\1>")),
                                           QStringLiteral("<\\1\\2/>"));
        EXPECT_EQ(document.ToByteArray().toStdString(), saved.toStdString()) << name.toStdString();
        ++compared;
    }
    // Without a lower bound the test would pass with nothing compared, for example if the folder
    // were empty or every file were refused.
    EXPECT_GE(compared, 10);
}

TEST(XmlDocumentTest, DomElementsCrossIntoTheTreeAndBackAsCopies)
{
    QDomDocument dom;
    ASSERT_TRUE(dom.setContent(QByteArray("<P Key=\"k\"><V>1</V><W><![CDATA[x]]></W></P>")));
    // Building a node from a DOM element copies it, character data included as such; the change
    // made to the DOM afterwards must not show in the copy.
    const XmlNode copy(dom.documentElement());
    EXPECT_EQ(copy.ToXmlString(), QStringLiteral("<P Key=\"k\">\n  <V>1</V>\n  <W><![CDATA[x]]></W>\n</P>\n"));
    dom.documentElement().setAttribute(QStringLiteral("Key"), QStringLiteral("changed"));
    EXPECT_EQ(copy.Attribute(QStringLiteral("Key")), QStringLiteral("k"));
    // The way back gives a copy as well, so editing the DOM element leaves the node as it was.
    QDomElement back = copy.DomElement();
    EXPECT_EQ(back.firstChildElement(QStringLiteral("V")).text(), QStringLiteral("1"));
    back.setAttribute(QStringLiteral("Key"), QStringLiteral("other"));
    EXPECT_EQ(copy.Attribute(QStringLiteral("Key")), QStringLiteral("k"));
}

TEST(XmlHelperTest, NumbersReadTheSameWhateverTheirSpelling)
{
    // One spelling with its outcome for the signed and for the unsigned reader; a value counts
    // only where its flag is true.
    struct Row {
        const char* text;
        bool intOk;
        int intValue;
        bool uintOk;
        unsigned uintValue;
    };
    // 2147483648 is one past the largest int and still a good unsigned, and 4294967296 is one past
    // both. The unsigned reader refuses a minus sign even in "-0". The smallest int is written as
    // -2147483647 - 1, because the literal 2147483648 does not fit an int. The last row is a digit
    // three of another script, which is not taken as a number.
    const Row rows[] = {
        {"7", true, 7, true, 7u},
        {"+5", true, 5, true, 5u},
        {"-12", true, -12, false, 0u},
        {"-0", true, 0, false, 0u},
        {"007", true, 7, true, 7u},
        {" 42\n", true, 42, true, 42u},
        {"2147483647", true, 2147483647, true, 2147483647u},
        {"2147483648", false, 0, true, 2147483648u},
        {"-2147483648", true, -2147483647 - 1, false, 0u},
        {"4294967296", false, 0, false, 0u},
        {"99999999999999999999999", false, 0, false, 0u},
        {"", false, 0, false, 0u},
        {"+", false, 0, false, 0u},
        {"-", false, 0, false, 0u},
        {"1.5", false, 0, false, 0u},
        {"12a", false, 0, false, 0u},
        {"\u0663", false, 0, false, 0u},
    };
    for (const Row& row : rows) {
        XmlDocument document;
        XmlNode root = document.AppendRootElementNode(QStringLiteral("R"));
        const XmlNode n = XmlHelper::Append(root, QStringLiteral("N"), QString::fromUtf8(row.text));
        if (row.intOk)
            EXPECT_EQ(XmlHelper::ToInt(n), row.intValue) << row.text;
        else
            EXPECT_THROW(XmlHelper::ToInt(n), XmlParseException) << row.text;
        if (row.uintOk)
            EXPECT_EQ(XmlHelper::ToUInt(n), row.uintValue) << row.text;
        else
            EXPECT_THROW(XmlHelper::ToUInt(n), XmlParseException) << row.text;
    }
    XmlDocument document;
    // Blanks around a truth value are ignored and "true" is accepted beside 1, but 2 is refused. A
    // text read as a wide string keeps its blanks.
    ASSERT_TRUE(document.Read(QByteArray("<R><B> 1 </B><C>true</C><D>2</D><W> a b </W><U>caf\xC3\xA9</U></R>")));
    const XmlNode root = document.RootElementNode();
    EXPECT_TRUE(XmlHelper::ReadBool(root, QStringLiteral("B")));
    EXPECT_TRUE(XmlHelper::ReadBool(root, QStringLiteral("C")));
    EXPECT_THROW(XmlHelper::ReadBool(root, QStringLiteral("D")), XmlParseException);
    EXPECT_EQ(XmlHelper::ReadWString(root, QStringLiteral("W")), L" a b ");
    EXPECT_EQ(XmlHelper::ReadWString(root, QStringLiteral("U")), L"caf\u00e9");
}

// An element's text reads, copies, converts, writes back and is replaced the same wherever it
// stands among the element's children, and a bad reference in it is refused where the text starts.
TEST(XmlDocumentTest, ElementTextReadsTheSameWhereverItStandsAmongChildren)
{
    const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const struct {
        const char* name;
        QByteArray element;
        QString text;
    } cases[] = {
        {"OnlyText", "<a>t</a>", QStringLiteral("t")},
        {"OnlyBlanks", "<a>  </a>", QStringLiteral("  ")},
        {"TextWithReferences", "<a>x &amp; &lt;y&gt;</a>", QStringLiteral("x & <y>")},
        {"TextBeforeAndAfterAChild", "<a>t<b/>u</a>", QStringLiteral("tu")},
        {"TextThenCharacterData", "<a>t<![CDATA[<c>]]></a>", QStringLiteral("t<c>")},
        {"CharacterDataThenText", "<a><![CDATA[c]]>t</a>", QStringLiteral("ct")},
        {"CommentThenText", "<a>\n    <!--c-->t</a>", QStringLiteral("t")},
        {"NoText", "<a/>", QString()},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The element is set in the layout the writer itself uses, so the document has to come
        // back byte for byte.
        const QByteArray text = declaration + "<r>\n  " + row.element + "\n</r>\n";
        XmlDocument document;
        ASSERT_TRUE(document.Read(text)) << document.ErrorText().toStdString();
        EXPECT_EQ(document.ToByteArray().toStdString(), text.toStdString());
        XmlNode a = document.RootElementNode().ChildNode("a");
        EXPECT_EQ(a.Text(), row.text);
        // The DOM form of the element must join its pieces of text in the same way, over child
        // elements, comments and character data.
        EXPECT_EQ(a.DomElement().text(), row.text);

        XmlDocument other;
        other.AppendXmlDeclaration();
        XmlNode root = other.AppendRootElementNode(QStringLiteral("r"));
        // The copy goes into another document and must give the same bytes there, so the kind and
        // the order of the pieces are kept and not just the joined text.
        root.AppendChildNode(a);
        EXPECT_EQ(other.ToByteArray().toStdString(), text.toStdString());

        // Setting a text replaces the whole content: the child b, the comment and the character
        // data of the rows above all go, and "<a>new</a>" is left.
        a.SetText(QStringLiteral("new"));
        EXPECT_EQ(a.Text(), QStringLiteral("new"));
        EXPECT_EQ(document.ToByteArray().toStdString(), (declaration + "<r>\n  <a>new</a>\n</r>\n").toStdString());
        // An empty text leaves no text node behind, so the element is written as "<a/>".
        a.SetText(QString());
        EXPECT_EQ(a.Text(), QString());
        EXPECT_EQ(document.ToByteArray().toStdString(), (declaration + "<r>\n  <a/>\n</r>\n").toStdString());
    }

    // A bad reference is placed at the start of its piece of text, not at the reference: in the
    // first row the text begins at column 7 and the ampersand stands at 10. In the third row the
    // piece after c is a new one, starting at column 13. A bad character is named at its own
    // column, 8 in the last row.
    const struct {
        const char* name;
        QByteArray text;
        QString error;
    } refused[] = {
        {"OnlyText", "<r><a>ok &x;</a></r>",
         QStringLiteral("Undeclared entity or bad character reference: x (line 1, column 7)")},
        {"TextBeforeAChild", "<r>\n<a b=\"&amp;\">&#0;<c/></a></r>",
         QStringLiteral("Undeclared entity or bad character reference: #0 (line 2, column 14)")},
        {"TextAfterAChild", "<r><a>ok<c/>&x;</a></r>",
         QStringLiteral("Undeclared entity or bad character reference: x (line 1, column 13)")},
        {"BadCharacter", "<r><a>o\x01</a></r>", QStringLiteral("Invalid XML character (line 1, column 8)")},
    };
    zdtest::TempFolder folder;
    const QString path = folder.Path(QStringLiteral("text.xml"));
    for (const auto& row : refused) {
        SCOPED_TRACE(row.name);
        ExpectRefusedBothWays(path, row.text, row.error);
    }
}
