#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/InvalidProjectVersionException.h"
#include "engines/ledra/xml/XmlHelper.h"
#include "engines/ledra/xml/XmlParseException.h"

#include "support/TempFolder.h"
#include "support/Unprivileged.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace kesp::ledra;

namespace {

QString FixturePath(const QString& name) { return QStringLiteral(ZD_TEST_DATA_DIR "/") + name; }

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct ReadFileCase {
    const char* name;
    const char* content; // null: no file is created
    int expected;
};

class ReadFileTest : public ::testing::TestWithParam<ReadFileCase> { };

} // namespace

TEST_P(ReadFileTest, ReportsItsResultCode)
{
    const ReadFileCase& row = GetParam();
    zdtest::TempFolder folder;
    const QString path = folder.Path(QStringLiteral("file.xml"));
    if (row.content)
        WriteBytes(path, QByteArray(row.content));
    XmlDocument document;
    EXPECT_EQ(document.ReadFile(path), row.expected);
    if (row.expected == XmlDocument::ReadOk) {
        EXPECT_FALSE(document.RootElementNode().IsNull());
    } else {
        EXPECT_TRUE(document.RootElementNode().IsNull()) << "nothing is half-read";
        EXPECT_FALSE(document.ErrorText().isEmpty());
    }
}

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

TEST(XmlDocumentTest, AFolderCannotBeOpenedAsAFile)
{
    zdtest::TempFolder folder;
    XmlDocument document;
    EXPECT_EQ(document.ReadFile(folder.Path()), XmlDocument::FileNotOpened);
}

TEST(XmlDocumentTest, AFileWithoutReadPermissionCannotBeOpened)
{
    zdtest::RunUnprivileged([] {
        zdtest::TempFolder folder;
        const QString path = folder.Path(QStringLiteral("locked.xml"));
        WriteBytes(path, "<Root/>");
        ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
        if (QFileInfo(path).isReadable())
            GTEST_SKIP() << "permissions do not bind the superuser";
        XmlDocument document;
        EXPECT_EQ(document.ReadFile(path), XmlDocument::FileNotOpened);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    });
}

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
    XmlHelper::Append(child, QStringLiteral("Spaces"), QStringLiteral("   "));
    XmlHelper::Append(child, QStringLiteral("Lines"), QStringLiteral("one\ntwo\tthree"));
    XmlHelper::Append(child, QStringLiteral("Empty"), QString());
    const QString text = document.ToXmlString();

    XmlDocument reread;
    ASSERT_TRUE(reread.Read(text)) << reread.ErrorText().toStdString();
    EXPECT_EQ(reread.ToXmlString(), text);
    const XmlNode name = reread.RootElementNode().ChildNode(QStringLiteral("Child")).ChildNode(QStringLiteral("Name"));
    EXPECT_EQ(name.Text(), QStringLiteral("  padded <&> \"quoted\" \u00e9\U0001F600 "));
    EXPECT_EQ(reread.RootElementNode().ChildNode(QStringLiteral("Child")).ChildNode(QStringLiteral("Spaces")).Text(),
              QStringLiteral("   "));
    EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\"")));
}

TEST(XmlDocumentTest, CharactersXmlCannotHoldAreLeftOutSoTheFileStaysReadable)
{
    zdtest::TempFolder folder;
    const QString path = folder.Path(QStringLiteral("names.xml"));
    XmlDocument document;
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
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
    WriteBytes(path, "old content");
    XmlDocument document;
    document.AppendRootElementNode(QStringLiteral("New"));
    ASSERT_EQ(document.WriteFile(path), XmlDocument::WriteOk);
    EXPECT_EQ(ReadBytes(path), QByteArray("<New/>\n"));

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
        ASSERT_TRUE(QFile::setPermissions(folder.Path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        if (QFileInfo(folder.Path()).isWritable()) {
            QFile::setPermissions(folder.Path(), writable);
            GTEST_SKIP() << "permissions do not bind the superuser";
        }
        XmlDocument document;
        document.AppendRootElementNode(QStringLiteral("New"));
        EXPECT_NE(document.WriteFile(path), XmlDocument::WriteOk);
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
    const XmlNode appended = screens.AppendChildNode(source.RootElementNode());
    EXPECT_EQ(appended.Attribute(QStringLiteral("Type")), QStringLiteral("Dazezov"));
    EXPECT_FALSE(source.RootElementNode().IsNull()) << "the source keeps its element";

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

TEST(XmlHelperTest, ExceptionsCarryTheirKindsCodesAndTexts)
{
    XmlDocument document;
    ASSERT_TRUE(document.Read(QStringLiteral("<Project Version=\"abc\" New=\"2\"><Name>x</Name><N>1.5</N></Project>")));
    const XmlNode root = document.RootElementNode();

    EXPECT_NO_THROW(XmlHelper::ExpectNodeName(root, QStringLiteral("project")));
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
        FAIL();
    } catch (const XmlException& e) {
        EXPECT_EQ(e.Kind(), 0);
    }
}

TEST(XmlHelperTest, DoublesAndIdentifiersSurviveText)
{
    XmlDocument document;
    XmlNode root = document.AppendRootElementNode(QStringLiteral("R"));
    const double values[] = {0.1, 29.97002997002997, 1e-300, -123456789.123456789, 1.0 / 3.0};
    for (double value : values)
        XmlHelper::Append(root, QStringLiteral("D"), value);
    const qvtl::QvID id;
    XmlHelper::Append(root, QStringLiteral("ID"), id);
    XmlHelper::Append(root, QStringLiteral("Literal"), "text");
    int i = 0;
    for (XmlNode d = root.ChildNode(QStringLiteral("D")); !d.IsNull(); d = d.NextSiblingNode(QStringLiteral("D")))
        EXPECT_EQ(XmlHelper::ToDouble(d), values[i++]);
    EXPECT_EQ(i, 5);
    EXPECT_EQ(XmlHelper::ReadQvID(root, QStringLiteral("ID")), id);
    EXPECT_EQ(XmlHelper::ReadText(root, QStringLiteral("Literal")), QStringLiteral("text"));
}

TEST(XmlDocumentTest, ScratchFilesAreWrittenWithoutIndentation)
{
    XmlDocument document;
    document.AppendXmlDeclaration();
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
    root.AppendTextElementNode(QStringLiteral("A"), QStringLiteral("1"));
    EXPECT_EQ(document.ToByteArray(XmlDocument::ScratchFile).toStdString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><A>1</A></Root>\n");
    EXPECT_EQ(document.ToByteArray(XmlDocument::UserFile),
              QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root>\n  <A>1</A>\n</Root>\n"));
}
