/*
 * Exercises the workspace store through real files: a test either saves records with Write or
 * places raw XML in the shipped folder, then reads the outcome back through List or from the disk.
 * Small static helpers build user records and predict the path a record is saved under, so a test
 * can check a single file as well as the listing. Parse and Serialize are also called directly
 * where the exact text or the exact error matters. The tests share process-wide state, namely HOME
 * and the machine folder, which has to be set before the store is used.
 */
#include "shell/Workspaces.h"
#include "platform/RegistryHives.h"
#include "shell/docking/ScreenXmlException.h"
#include "support/Unprivileged.h"
#include "support/WorkspaceHomeTest.h"
#include "support/WriteFile.h"
#include "support/XmlMutator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>

using kesp::ui::common::ScreenXmlException;
using kesp::ui::common::WorkspaceInfo;
namespace Workspaces = kesp::ui::common::Workspaces;
using namespace kesp::platform;

namespace {

const char* const kLayout = "<Screen Type=\"Dazezov\" Version=\"2\"><ScreenLayout/></Screen>";

class WorkspacesTest : public zdtest::WorkspaceHomeTest {
protected:
    // Mirrors the naming that Write uses: the text of the id plus the extension. Tests that expect
    // a file to be gone depend on this match, because a wrong path would also report a missing
    // file; they therefore pair it with a check that another file exists.
    static QString UserFile(const qvtl::QvID& id)
    {
        return Workspaces::UserFolder() + "/" + QString::fromStdString(id.ToStdString()) + ".cvw";
    }
    // The default-constructed id is a fresh one for each record, so two calls with the same name
    // still give two different file names. Static, so that the lambda without captures further
    // down can call it.
    static WorkspaceInfo User(const QString& name, const QString& layout = kLayout)
    {
        return WorkspaceInfo{qvtl::QvID(), false, name, layout};
    }
    static QStringList Names(const QList<WorkspaceInfo>& listing)
    {
        QStringList names;
        for (const WorkspaceInfo& info : listing)
            names << info.name;
        return names;
    }
};

} // namespace

TEST_F(WorkspacesTest, FileTextIsExactlyTheWorkspaceElementWithEscapedNameAndCdataLayout)
{
    // The layout contains the one sequence that would end a CDATA section early. The writer closes
    // the section after the two brackets and opens a new one before the angle bracket, so a reader
    // joins both pieces back into the same text. The name is ordinary element text and is escaped
    // instead.
    const WorkspaceInfo info{qvtl::QvID(), false, "Colour & <Light>", "<a/>]]><b/>"};
    // The auto-formatting writer opens the text with a line break; there is no declaration.
    EXPECT_EQ(Workspaces::Serialize(info).toStdString(),
              "\n<Workspace Version=\"0\" Type=\"0\">\n"
              "    <Name>Colour &amp; &lt;Light&gt;</Name>\n"
              "    <Layout><![CDATA[<a/>]]]]><![CDATA[><b/>]]></Layout>\n"
              "</Workspace>");
    // A copy that differs in one flag alone, which shows that isDefault decides the Type
    // attribute: 0 for a user workspace, 1 for a shipped one.
    WorkspaceInfo shipped = info;
    shipped.isDefault = true;
    EXPECT_TRUE(Workspaces::Serialize(shipped).startsWith("\n<Workspace Version=\"0\" Type=\"1\">"));
}

TEST_F(WorkspacesTest, WrittenWorkspaceReadsBackUnchangedAsUtf8WithoutDeclaration)
{
    // The layout mixes a CDATA end marker, a line break and an entity. Inside CDATA the entity is
    // plain text, so it has to come back as written and not as a bare ampersand.
    const WorkspaceInfo info{qvtl::QvID(), false, QString::fromUtf8("Grüße & Co"), "<x>]]></x>\n<y a=\"&amp;\"/>"};
    Workspaces::Write(info);
    QFile file(UserFile(info.id));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A line break as the very first byte rules out both a declaration and a byte order mark.
    EXPECT_TRUE(bytes.startsWith("\n<Workspace ")) << bytes.left(20).toStdString();
    EXPECT_TRUE(bytes.contains(QString::fromUtf8("Grüße").toUtf8()));

    const QList<WorkspaceInfo> listing = Workspaces::List();
    ASSERT_EQ(listing.size(), 1);
    EXPECT_EQ(listing[0].id, info.id);
    EXPECT_FALSE(listing[0].isDefault);
    EXPECT_EQ(listing[0].name, info.name);
    EXPECT_EQ(listing[0].layout, info.layout);
}

// A layout whose panel titles hold characters an XML file cannot hold is saved without them:
// the file reads again and the workspace stays in the listing.
TEST_F(WorkspacesTest, CharactersAFileCannotHoldAreLeftOutAndTheWorkspaceStaysListed)
{
    // Three code units cannot be stored: a control character, a noncharacter and a high surrogate
    // that is followed by a plain letter. The pair D83C DFAC is one valid character, U+1F3AC, and
    // has to survive, so a filter that drops surrogates one by one would fail here.
    const QString layout = QString("<Screen><Panel Name=\"a") + QChar(0x01) + QChar(0xFFFE) + QChar(0xD800) + "b"
        + QChar(0xD83C) + QChar(0xDFAC) + "\"/></Screen>";
    const WorkspaceInfo info{qvtl::QvID(), false, "Titled", layout};
    Workspaces::Write(info);
    const QList<WorkspaceInfo> listing = Workspaces::List();
    ASSERT_EQ(listing.size(), 1);
    EXPECT_EQ(listing[0].name, "Titled");
    EXPECT_EQ(listing[0].layout, QString("<Screen><Panel Name=\"ab") + QChar(0xD83C) + QChar(0xDFAC) + "\"/></Screen>");
}

TEST_F(WorkspacesTest, SavingUnderANameInOtherCaseReplacesTheOldFile)
{
    const WorkspaceInfo first = User("Compositing");
    const WorkspaceInfo other = User("Keying");
    // Same name as the first record apart from case, but with its own id and so its own file.
    // Without the name comparison in Write both files would remain and the menu name would be
    // listed twice.
    const WorkspaceInfo second = User("COMPOSITING", "<Second/>");
    Workspaces::Write(first);
    Workspaces::Write(other);
    Workspaces::Write(second);
    EXPECT_FALSE(QFile::exists(UserFile(first.id)));
    EXPECT_TRUE(QFile::exists(UserFile(second.id)));
    const QList<WorkspaceInfo> listing = Workspaces::List();
    QStringList names = Names(listing);
    // Files are listed by file name, which here is a fresh id, so the order changes from run to
    // run and must be sorted before comparing.
    names.sort();
    EXPECT_EQ(names, QStringList({"COMPOSITING", "Keying"}));
}

TEST_F(WorkspacesTest, RemoveDeletesOnlyTheUsersFile)
{
    const WorkspaceInfo info = User("Paint");
    Workspaces::Write(info);
    zdtest::WriteFile(ShippedFolder() + "/paint.cvw",
                      "<Workspace Type=\"1\"><Name>Shipped</Name><Layout>x</Layout></Workspace>");
    ASSERT_EQ(Workspaces::List().size(), 2);
    // The loop runs over a listing taken before the first removal, so deleting files does not
    // disturb it. The shipped record is passed to Remove as well, and its file has to stay.
    for (const WorkspaceInfo& listed : Workspaces::List())
        Workspaces::Remove(listed);
    EXPECT_FALSE(QFile::exists(UserFile(info.id)));
    EXPECT_TRUE(QFile::exists(ShippedFolder() + "/paint.cvw"));
    EXPECT_EQ(Names(Workspaces::List()), QStringList({"Shipped"}));
}

TEST_F(WorkspacesTest, ListingRulesForVersionTypeAndFileName)
{
    const QString id = "0b7d3d2e-8f6a-4c59-9d1e-3a2b1c0d9e8f";
    struct Row {
        const char* fileName;
        const char* text;
        bool listed;
    };
    // Type must be present and convert to 0 or 1, and a number such as +001 counts as 1. Version
    // is looser: a missing or non-numeric one is accepted. The type, not the folder, decides
    // whether the file name must be an id, which is why the two Type 0 rows differ although both
    // lie in the shipped folder.
    const Row rows[] = {
        {"version-1", "<Workspace Version=\"1\" Type=\"1\"><Name>v1</Name></Workspace>", false},
        {"no-version", "<Workspace Type=\"1\"><Name>no-version</Name></Workspace>", true},
        {"word-version", "<Workspace Version=\"new\" Type=\"1\"><Name>word-version</Name></Workspace>", true},
        {"type-2", "<Workspace Type=\"2\"><Name>type-2</Name></Workspace>", false},
        {"no-type", "<Workspace><Name>no-type</Name></Workspace>", false},
        {"type-plus-one", "<Workspace Type=\"+001\"><Name>type-plus-one</Name></Workspace>", true},
        {"user-bad-name", "<Workspace Type=\"0\"><Name>user-bad-name</Name></Workspace>", false},
        {"0b7d3d2e-8f6a-4c59-9d1e-3a2b1c0d9e8f", "<Workspace Type=\"0\"><Name>user</Name></Workspace>", true},
        {"broken", "<Workspace Type=\"1\"><Name>broken</Name>", false},
        {"name-with-child", "<Workspace Type=\"1\"><Name>a<b/></Name></Workspace>", false},
        {"extra-elements", "<Workspace Type=\"1\"><Other>1</Other><Name>extra-elements</Name></Workspace>", true},
    };
    for (const Row& row : rows)
        zdtest::WriteFile(ShippedFolder() + "/" + row.fileName + ".cvw", row.text);
    // Valid content under another extension, so its absence from the listing comes from the file
    // name.
    zdtest::WriteFile(ShippedFolder() + "/not-a-workspace.xml", "<Workspace Type=\"1\"><Name>xml</Name></Workspace>");

    const QList<WorkspaceInfo> listing = Workspaces::List();
    const QStringList names = Names(listing);
    for (const Row& row : rows) {
        // The row whose file name is an id carries the name "user" inside, so it is looked up by
        // that.
        const QString name = QString(row.fileName) == id ? "user" : row.fileName;
        EXPECT_EQ(names.contains(name), row.listed) << row.fileName;
    }
    EXPECT_FALSE(names.contains("xml"));
    // File-name order: "0b7d…" first, then the others by name.
    EXPECT_EQ(names.first(), "user");
    // A user workspace takes its id from the file name; the XML holds none.
    EXPECT_EQ(listing.first().id, qvtl::QvID(id.toLatin1().constData()));
}

TEST_F(WorkspacesTest, ShippedWorkspacesGetAFreshIdAtEveryListingAndComeFirst)
{
    // "Shipped" sorts after "A user workspace", so the order expected below cannot come from
    // sorting by name.
    zdtest::WriteFile(ShippedFolder() + "/z.cvw", "<Workspace Type=\"1\"><Name>Shipped</Name></Workspace>");
    Workspaces::Write(User("A user workspace"));
    const QList<WorkspaceInfo> first = Workspaces::List();
    const QList<WorkspaceInfo> second = Workspaces::List();
    ASSERT_EQ(Names(first), QStringList({"Shipped", "A user workspace"}));
    EXPECT_TRUE(first[0].isDefault);
    EXPECT_FALSE(first[0].id.IsNull());
    // An id from one listing therefore does not find a shipped workspace in the next one, while a
    // user workspace keeps the id of its file name.
    EXPECT_NE(first[0].id, second[0].id);
    EXPECT_EQ(first[1].id, second[1].id);
}

TEST_F(WorkspacesTest, ParseCornerCases)
{
    // Valid XML without a workspace element: a record with a null id and empty texts.
    const WorkspaceInfo empty = Workspaces::Parse("<Other><Name>n</Name></Other>", "x");
    EXPECT_TRUE(empty.id.IsNull());
    EXPECT_FALSE(empty.isDefault);
    // Name and Layout read wherever they stand; several Workspace elements: the last values.
    const WorkspaceInfo last = Workspaces::Parse("<All><Workspace Type=\"1\"><Name>one</Name></Workspace><Workspace "
                                                 "Type=\"1\"><Name>two</Name></Workspace></All>",
                                                 "x");
    EXPECT_EQ(last.name, "two");
    EXPECT_TRUE(last.isDefault);

    struct Row {
        const char* text;
        const char* message;
    };
    const Row rows[] = {
        {"<Workspace Version=\"3\" Type=\"1\"/>", "Line number: 1 - Invalid version - 3"},
        {"<Workspace/>", "Line number: 1 - Missing attribute - Type"},
        {"<Workspace Type=\"true\"/>", "Line number: 1 - Attribute conversion error - Type"},
        {"<Workspace Type=\"0\"/>", "Line number: 0 - Invalid workspace filename - "},
        {"<Workspace Type=\"1\"><Name><i/></Name></Workspace>", "Line number: 0 - Failed to read workspace Name - "},
        {"<Workspace Type=\"1\"><Layout><i/></Layout></Workspace>",
         "Line number: 0 - Failed to read workspace Layout - "},
        {"<Workspace Type=\"1\">", "Line number: 0 - Failed to load workspace - "},
    };
    for (const Row& row : rows) {
        try {
            // The bad file name matters to the Type 0 row alone. The Type 1 rows get past it and
            // fail on their own fault.
            Workspaces::Parse(row.text, "not-an-id");
            // Reached when Parse returns normally, which would otherwise pass unnoticed.
            ADD_FAILURE() << row.text;
        } catch (const ScreenXmlException& error) {
            EXPECT_STREQ(error.what(), row.message) << row.text;
        }
    }
}

TEST_F(WorkspacesTest, WithoutAUsableUserFolderNothingIsWrittenAnywhere)
{
    // A home that is a plain file: the user's workspace folder cannot be made.
    zdtest::WriteFile(m_folder.Path("home-file"), "not a folder");
    qputenv("HOME", m_folder.Path("home-file").toUtf8());
    const WorkspaceInfo info = User("Nowhere");
    Workspaces::Write(info);
    const QString fileName = QString::fromStdString(info.id.ToStdString()) + ".cvw";
    // Where the file would land if an empty folder name were joined with a slash; the next check
    // covers a path relative to the working directory.
    EXPECT_FALSE(QFile::exists("/" + fileName));
    EXPECT_FALSE(QFile::exists(fileName));
    Workspaces::Remove(info);
    EXPECT_TRUE(Workspaces::List().isEmpty());
}

TEST_F(WorkspacesTest, OneUnreadableFileEmptiesTheListingAndIsNeverRewritten)
{
    // Root ignores permission bits, so the locked file would still be readable and the test would
    // show nothing.
    zdtest::RunUnprivileged([] {
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        qputenv("HOME", home.path().toUtf8());
        qunsetenv("ZD_MACHINE_REGISTRY_DIR");
        RegistryHives::SetMachineFolder(home.path() + "/machine");
        const WorkspaceInfo readable = User("Readable");
        const WorkspaceInfo locked = User("Locked");
        Workspaces::Write(readable);
        Workspaces::Write(locked);
        ASSERT_EQ(Workspaces::List().size(), 2);
        // Reading is denied but writing stays possible, so a mistaken rewrite would succeed and be
        // noticed once the file is readable again.
        QFile::setPermissions(UserFile(locked.id), QFileDevice::WriteOwner);
        EXPECT_TRUE(Workspaces::List().isEmpty());
        // Saving another workspace leaves the locked file as it was.
        Workspaces::Write(User("Another"));
        // Reading has to be allowed again first, or the listing would stay empty. The three are
        // Readable, Locked and Another.
        QFile::setPermissions(UserFile(locked.id), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_EQ(Workspaces::List().size(), 3);
        RegistryHives::SetMachineFolder(QString());
    });
}

TEST_F(WorkspacesTest, DamagedFilesAreSkippedWithoutHarmingTheOthers)
{
    // Shipped workspaces are listed first, so this user workspace is the last entry whether or not
    // the damaged file is accepted.
    const WorkspaceInfo good = User("Good");
    Workspaces::Write(good);
    const QString seed = Workspaces::Serialize(WorkspaceInfo{qvtl::QvID(), true, "Seed", kLayout});
    const zdtest::XmlMutator mutator(seed, {"", "2", "-1", "abc", "]]>", "\xC3\xA9"}, "Type");
    // A fixed seed gives the same 200 damaged texts on each run, so a failure can be repeated.
    std::mt19937 random(1414);
    for (int round = 0; round < 200; ++round) {
        // The remainder steps through the kinds of damage in turn, while the generator picks the
        // details.
        const QString damaged = mutator.Mutate(random, round % zdtest::XmlMutator::KindCount);
        zdtest::WriteFile(ShippedFolder() + "/damaged.cvw", damaged.toUtf8());
        QList<WorkspaceInfo> listing;
        ASSERT_NO_THROW(listing = Workspaces::List()) << damaged.toStdString();
        ASSERT_GE(listing.size(), 1) << damaged.toStdString();
        EXPECT_EQ(listing.last().id, good.id);
        EXPECT_EQ(listing.last().layout, QString(kLayout));
    }
}
