/*
 * Checks how the web page's helper finds a downloaded library item, imports it and passes on the
 * page's other commands. The table cases lay out files in a private home, describe the item as
 * JSON, ask whether it is present and then open it; the outcome is read from the document's
 * signals and from the texts of message boxes. Files have to be in place before the description is
 * built, because archive sizes are measured from disk. The tests after the table cover parsing of
 * the JSON, the restart request with its stored preference, and which addresses are handed to the
 * browser.
 */
#include "dialogs/KespWebHelper.h"
#include "common/KespSignals.h"
#include "common/application/KespDocument.h"
#include "common/application/WebPages.h"
#include "common/settings/KespUserPref.h"
#include "support/BoxAnswerer.h"
#include "support/TempFolder.h"
#include "support/WriteFile.h"
#include "support/WriteZip.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>

using namespace kesp::ui::common;

namespace {

/// A private home with a downloads folder and the two library folders.
class LibraryFolders {
public:
    // The old HOME is read in the initializer list, before the body overwrites it. HOME has to be
    // replaced before the helper is used, as the downloads folder is laid out beneath it.
    LibraryFolders()
        : m_savedHome(qgetenv("HOME"))
    {
        qputenv("HOME", m_home.Path().toUtf8());
        QDir().mkpath(Downloads());
        QDir().mkpath(Media());
        QDir().mkpath(Templates());
        KespUserPref::SetValue(QStringLiteral("Options"), QStringLiteral("LibraryMediaPath"), Media());
        KespUserPref::SetValue(QStringLiteral("Options"), QStringLiteral("LibraryTemplatePath"), Templates());
    }
    ~LibraryFolders() { qputenv("HOME", m_savedHome); }

    QString Downloads(const QString& name = QString()) const { return Under(QStringLiteral("Downloads"), name); }
    QString Media(const QString& name = QString()) const { return Under(QStringLiteral("Library/Media"), name); }
    QString Templates(const QString& name = QString()) const
    {
        return Under(QStringLiteral("Library/Templates"), name);
    }

private:
    // An empty name gives the folder itself without a trailing slash, which is what mkpath and the
    // preferences receive.
    QString Under(const QString& folder, const QString& name) const
    {
        const QString path = m_home.Path(folder);
        return name.isEmpty() ? path : path + QLatin1Char('/') + name;
    }

    zdtest::TempFolder m_home;
    QByteArray m_savedHome;
};

// Sizes are written as JSON strings, not numbers, since the parser reads a bare number as 0. The
// five-argument arg() substitutes in one pass, so a percent sign in a name is not taken for a
// placeholder.
QString Description(const QString& type, const QString& fileName, qint64 fileSize, const QString& zipName,
                    qint64 zipSize)
{
    return QStringLiteral(
               R"({"type":"%1","fileName":"%2","fileSizeBytes":"%3","zipFileName":"%4","zipFileSizeBytes":"%5"})")
        .arg(type, fileName, QString::number(fileSize), zipName, QString::number(zipSize));
}

// QFileInfo reports 0 for a file that does not exist, so an archive has to be written before its
// size goes into a description.
qint64 SizeOf(const QString& path) { return QFileInfo(path).size(); }

// The content is arbitrary; the cases rely on its length of 100 bytes, which the description
// states and the unpacked file is compared with.
const QByteArray kClip(100, 'c');
const QByteArray kShot("<Project/>\n");

// Which signal the import is expected to raise: InsertMediaAsset, InsertCompShot or neither.
enum class Import { Media, Template, Nothing };

struct Case {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique in the table.
    const char* name;
    /// Lays out the folders and returns the description the page passes.
    std::function<QString(const LibraryFolders&)> setup;
    // Independent of the import: an item can be present and still fail to import, as with the
    // upper-case extension.
    bool downloaded;
    Import import;
    /// The box of a failed import; empty when none shows.
    QString error;
    /// The path the signal names, relative to the home's library.
    QString imported;
};

class WebHelperTable : public ::testing::TestWithParam<Case> { };

TEST_P(WebHelperTable, PresenceAndImport)
{
    const Case& c = GetParam();
    LibraryFolders folders;
    auto document = std::make_shared<KespDocument>();
    // The setup runs before the helper is asked anything, because it puts the files on disk that
    // both calls look for.
    const QString description = c.setup(folders);
    KespWebHelper helper(document, nullptr);

    EXPECT_EQ(helper.isFileDownloaded(description), c.downloaded);

    // A QSignalSpy records only what is emitted after its construction, so both are created before
    // the item is opened.
    QSignalSpy media(document->Signals().get(), &KespSignals::InsertMediaAsset);
    QSignalSpy shots(document->Signals().get(), &KespSignals::InsertCompShot);
    zdtest::BoxAnswerer answerer(QMessageBox::Ok);
    helper.openDownloadedFile(description);

    EXPECT_EQ(media.count(), c.import == Import::Media ? 1 : 0);
    EXPECT_EQ(shots.count(), c.import == Import::Template ? 1 : 0);
    // With Nothing expected this falls back to the media spy, but the block below is then skipped.
    // The count check there keeps at(0) from reading an empty spy.
    const QSignalSpy& fired = c.import == Import::Template ? shots : media;
    if (c.import != Import::Nothing && fired.count() == 1) {
        const QString path = fired.at(0).at(0).toString();
        // Sections 0 to -3 drop the last two components, so home/Library/Media becomes home, to
        // which the expected relative path is appended.
        EXPECT_EQ(path, folders.Media().section('/', 0, -3) + QLatin1Char('/') + c.imported);
        EXPECT_TRUE(QFileInfo(path).isFile());
    }
    if (c.error.isEmpty())
        EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join('|').toStdString();
    else
        EXPECT_EQ(answerer.texts, QStringList{c.error});
}

const Case kCases[] = {
    {"CompleteArchiveNotUnpacked",
     [](const LibraryFolders& f) {
         // Nothing is in the media folder yet, so the path checked later exists only if opening
         // the item unpacks the archive.
         zdtest::WriteZip(f.Downloads("pack.zip"), {{"clip.mp4", kClip}});
         return Description("media", "clip.mp4", kClip.size(), "pack.zip", SizeOf(f.Downloads("pack.zip")));
     },
     true, Import::Media, QString(), "Library/Media/clip.mp4"},
    {"UnpackedWithArchiveDeleted",
     [](const LibraryFolders& f) {
         // No archive exists here; the unpacked file with the stated 100 bytes is enough, and the
         // archive size 1234 matches nothing on disk.
         zdtest::WriteFile(f.Media("clip.mp4"), kClip);
         return Description("media", "clip.mp4", kClip.size(), "pack.zip", 1234);
     },
     true, Import::Media, QString(), "Library/Media/clip.mp4"},
    {"WrongSizes",
     [](const LibraryFolders& f) {
         // Both candidates miss by size: the unpacked file has 40 bytes instead of 100, and the
         // description claims one byte more than the archive has. The box names the item without
         // its extension.
         zdtest::WriteZip(f.Downloads("pack.zip"), {{"clip.mp4", kClip}});
         zdtest::WriteFile(f.Media("clip.mp4"), kClip.left(40));
         return Description("media", "clip.mp4", kClip.size(), "pack.zip", SizeOf(f.Downloads("pack.zip")) + 1);
     },
     false, Import::Nothing, "Unable to import clip.", QString()},
    {"NumberedCopyIsFoundBySubstringAndSize",
     [](const LibraryFolders& f) {
         // The exact name exists with the wrong size, and the second file lacks "pack" in its
         // name. Only "pack (1).zip" contains the base name and has the stated size, so it is the
         // one unpacked.
         zdtest::WriteFile(f.Downloads("pack.zip"), "an older download of another size");
         zdtest::WriteFile(f.Downloads("other (1).zip"), "not this one");
         zdtest::WriteZip(f.Downloads("pack (1).zip"), {{"clip.mp4", kClip}});
         return Description("media", "clip.mp4", kClip.size(), "pack.zip", SizeOf(f.Downloads("pack (1).zip")));
     },
     true, Import::Media, QString(), "Library/Media/clip.mp4"},
    {"TemplateIsImportedAsCompositeShot",
     [](const LibraryFolders& f) {
         zdtest::WriteZip(f.Downloads("shot.zip"), {{"shot.zavpxcs", kShot}});
         return Description("template", "shot.zavpxcs", kShot.size(), "shot.zip", SizeOf(f.Downloads("shot.zip")));
     },
     true, Import::Template, QString(), "Library/Templates/shot.zavpxcs"},
    {"UpperCaseTemplateExtensionCannotBeOpened",
     [](const LibraryFolders& f) {
         // The archive is complete, so the item counts as downloaded, yet the import refuses it:
         // unlike the case above, the extension differs in letter case.
         zdtest::WriteZip(f.Downloads("shot.zip"), {{"shot.ZAVPXCS", kShot}});
         return Description("template", "shot.ZAVPXCS", kShot.size(), "shot.zip", SizeOf(f.Downloads("shot.zip")));
     },
     true, Import::Nothing, "Unable to import shot.", QString()},
    {"AnotherTypeImportsNothing",
     [](const LibraryFolders& f) {
         // Presence does not depend on the type, so this is reported as downloaded; the import
         // knows no signal for a font and ends in the error box.
         zdtest::WriteZip(f.Downloads("font.zip"), {{"font.ttf", kClip}});
         return Description("font", "font.ttf", kClip.size(), "font.zip", SizeOf(f.Downloads("font.zip")));
     },
     true, Import::Nothing, "Unable to import font.", QString()},
    {"NameOutsideItsFolderNeverMatches",
     [](const LibraryFolders& f) {
         // Seen from the media folder, "../Media/clip.mp4" would lead to this very file, and its
         // size agrees. The parser drops names with more than one component, so nothing matches
         // and the box shows an empty name.
         zdtest::WriteFile(f.Media("clip.mp4"), kClip);
         return Description("media", "../Media/clip.mp4", kClip.size(), "../pack.zip", 10);
     },
     false, Import::Nothing, "Unable to import .", QString()},
};

INSTANTIATE_TEST_SUITE_P(Items, WebHelperTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(WebHelper, AnUnpackedItemLeavesTheArchiveAlone)
{
    LibraryFolders folders;
    auto document = std::make_shared<KespDocument>();
    zdtest::WriteFile(folders.Media("clip.mp4"), kClip);
    // The extra entry is a marker: it would turn up in the media folder if the archive were
    // unpacked although the clip is already there.
    zdtest::WriteZip(folders.Downloads("pack.zip"), {{"clip.mp4", kClip}, {"extra.wav", "only in the archive"}});
    KespWebHelper helper(document, nullptr);
    helper.openDownloadedFile(
        Description("media", "clip.mp4", kClip.size(), "pack.zip", SizeOf(folders.Downloads("pack.zip"))));
    EXPECT_FALSE(QFileInfo::exists(folders.Media("extra.wav")));
}

TEST(WebHelper, DescriptionsAreReadLikeThePageWritesThem)
{
    // Sizes are read leniently: leading blanks are skipped and reading stops at the first
    // non-digit, so " 12abc" gives 12. 99999999999 does not fit and is held at the largest 32-bit
    // int.
    const LibraryFileInfo full = ParseLibraryFileInfo(
        R"({"type":"media","fileName":"a.mp4","fileSizeBytes":" 12abc","zipFileName":"a.zip","zipFileSizeBytes":"99999999999"})");
    EXPECT_EQ(full.type, "media");
    EXPECT_EQ(full.fileName, "a.mp4");
    EXPECT_EQ(full.fileSizeBytes, 12);
    EXPECT_EQ(full.zipFileName, "a.zip");
    EXPECT_EQ(full.zipFileSizeBytes, 2147483647);

    // Broken JSON, an array in place of an object and an empty text give a blank description with
    // sizes of 0.
    for (const char* text : {"{not json", "[1,2]", ""}) {
        const LibraryFileInfo empty = ParseLibraryFileInfo(QString::fromUtf8(text));
        EXPECT_TRUE(empty.type.isEmpty() && empty.fileName.isEmpty() && empty.zipFileName.isEmpty()) << text;
        EXPECT_EQ(empty.fileSizeBytes, 0);
        EXPECT_EQ(empty.zipFileSizeBytes, 0);
    }
    // Members that are not strings stay empty; names of more than one component are dropped.
    const LibraryFileInfo odd = ParseLibraryFileInfo(
        R"({"type":1,"fileName":"/etc/passwd","fileSizeBytes":12,"zipFileName":"..","zipFileSizeBytes":"-5"})");
    EXPECT_TRUE(odd.type.isEmpty());
    EXPECT_TRUE(odd.fileName.isEmpty());
    // The number 12 without quotes is not a string and so counts as 0, while the quoted "-5" below
    // is parsed and keeps its sign.
    EXPECT_EQ(odd.fileSizeBytes, 0);
    EXPECT_TRUE(odd.zipFileName.isEmpty());
    EXPECT_EQ(odd.zipFileSizeBytes, -5);
    // Backslashes are doubled to survive JSON. Left single, the "\b" in the second name would be
    // read as a backspace escape and the separator would never reach the check.
    for (const char* name : {"a/b.mp4", "..\\b.mp4", "C:b.mp4", "."})
        EXPECT_TRUE(ParseLibraryFileInfo(
                        QStringLiteral(R"({"fileName":"%1"})").arg(QString::fromUtf8(name).replace("\\", "\\\\")))
                        .fileName.isEmpty())
            << name;
}

TEST(WebHelper, RestartStoresTheOnboardingWishOnlyWhenAsked)
{
    auto document = std::make_shared<KespDocument>();
    KespWebHelper helper(document, nullptr);
    QSignalSpy restart(document->Signals().get(), &KespSignals::RequestRestart);
    // Starts from a known false, so that the true found after the second call can only come from
    // that call.
    KespUserPref::SetValue(QStringLiteral("Options"), QStringLiteral("OpenOnboardingProject"), false);

    helper.restartApplication();
    EXPECT_EQ(restart.count(), 1);
    EXPECT_FALSE(KespUserPref::Value(QStringLiteral("Options"), QStringLiteral("OpenOnboardingProject")).toBool());

    helper.restartApplication(true);
    EXPECT_EQ(restart.count(), 2);
    EXPECT_TRUE(KespUserPref::Value(QStringLiteral("Options"), QStringLiteral("OpenOnboardingProject")).toBool());

    // Through the meta-object system, as the page's channel calls it.
    KespUserPref::SetValue(QStringLiteral("Options"), QStringLiteral("OpenOnboardingProject"), false);
    // The call passes no argument and still resolves, because moc also registers the form that
    // leaves out the defaulted parameter. The spy keeps counting across the calls, hence 3.
    EXPECT_TRUE(QMetaObject::invokeMethod(&helper, "restartApplication"));
    EXPECT_EQ(restart.count(), 3);
    EXPECT_FALSE(KespUserPref::Value(QStringLiteral("Options"), QStringLiteral("OpenOnboardingProject")).toBool());
}

TEST(WebHelper, PlainCommands)
{
    auto document = std::make_shared<KespDocument>();
    KespWebHelper helper(document, nullptr);
    EXPECT_EQ(helper.locale(), "en");
    QSignalSpy created(document->Signals().get(), &KespSignals::CreateNewProject);
    helper.newEmptyProject();
    EXPECT_EQ(created.count(), 1);

    // Only web addresses reach the browser, and the wait cursor does not stay.
    QList<QUrl> opened;
    // The opener captures a local list by reference, so it has to be replaced before this test
    // returns; the empty one set after the loop does that.
    SetWebPageOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    for (const char* url :
         {"https://example.com/a", "file:///etc/passwd", "javascript:alert(1)", "http://example.com/"})
        helper.openURLInBrowser(QString::fromUtf8(url));
    SetWebPageOpener({});
    // The file and javascript addresses are missing, and the two web addresses arrive in the order
    // they were passed.
    EXPECT_EQ(opened, QList<QUrl>({QUrl("https://example.com/a"), QUrl("http://example.com/")}));
    // Qt returns null here only when its stack of override cursors is empty, so a wait cursor left
    // behind by one of the four calls would show.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
