/*
 * Runs the write check, the remembered-folder lookup and the reveal call on real temporary files,
 * while the volume query and the desktop's URL opener are replaced by the helpers below. Both
 * replacements are process-wide: FakeVolume clears its query when it goes out of scope, while a
 * test that sets a URL handler must unset it by hand. The permission cases run through
 * RunUnprivileged, because root may write in spite of the mode bits. Expected texts are compared
 * whole, so the order in which the conditions are tested shows in which text comes back.
 */
#include "projectio/FileUtilities.h"
#include "app/UserPrefTestFixture.h"
#include "common/settings/KespUserPref.h"
#include "projectio/DirectoryUtilities.h"
#include "support/Unprivileged.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QUrl>

#include <sys/stat.h>

#include <functional>
#include <vector>

using namespace kesp::ui::common;
using DirectoryUtilities::VolumeInfo;

namespace {

constexpr std::int64_t kMB = 1048576;

/// Answers the volume query with a made-up volume for the life of the object.
class FakeVolume {
public:
    // The query ignores the path it is asked about, so while the object lives every path appears
    // to lie on this one volume. The lambda holds its own copy of the info and does not depend on
    // the argument staying alive.
    explicit FakeVolume(VolumeInfo info)
    {
        DirectoryUtilities::SetVolumeQuery([info](const QString&) { return info; });
    }
    // Hands over nullptr, not the query that was set before. An outer FakeVolume therefore does
    // not resume when an inner one ends; a test that nests them must install a new one for each
    // later check.
    ~FakeVolume() { DirectoryUtilities::SetVolumeQuery(nullptr); }
};

/// Receives the URLs the desktop would open.
class UrlCatcher : public QObject {
    Q_OBJECT

public slots:
    // Called by name through the string "Open" given to setUrlHandler, so it has to stay a slot,
    // and renaming it breaks the tests at run time, not at compile time.
    void Open(const QUrl& url) { opened << url; }

public:
    QList<QUrl> opened;
};

// Creates an empty file, or empties one that is there. A failed ASSERT leaves only this helper,
// and the calling test goes on.
void MakeFile(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

void Chmod(const QString& path, int mode) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0); }

} // namespace

TEST(CheckWritable, TheFirstFailingTestDecidesTheText)
{
    zdtest::TempFolder folder;
    MakeFile(folder.Path("existing.mp4"));
    const QString missingFolder = folder.Path("absent/out.mp4");
    struct Row {
        const char* name;
        QString path;
        VolumeInfo volume;
        QString expected; ///< empty: writable
    };
    // Clearing the first flag gives the "invalid volume" row, clearing the second the "volume not
    // ready" row; both lead to the same wording.
    const VolumeInfo roomy{true, true, "/vol", 500 * kMB};
    // The limit is inclusive: 100 * 1048576 = 104857600 bytes free passes and 104857599 fails. The
    // last row breaks two conditions at once, an absent folder and 0 bytes free, and the folder's
    // text must win.
    const std::vector<Row> rows = {
        {"writable new file", folder.Path("out.mp4"), roomy, ""},
        {"writable existing file", folder.Path("existing.mp4"), roomy, ""},
        {"exactly 100 MB free", folder.Path("out.mp4"), {true, true, "/vol", 100 * kMB}, ""},
        {"99 MB free",
         folder.Path("out.mp4"),
         {true, true, "/vol", 100 * kMB - 1},
         "The volume '/vol' has less than 100 MBs available.\nPlease free some space and try again."},
        {"volume not ready",
         folder.Path("out.mp4"),
         {true, false, "/media/disc", 500 * kMB},
         "The volume '/media/disc' is invalid or unavailable.\nPlease check the drive/volume and try again."},
        {"invalid volume",
         folder.Path("out.mp4"),
         {false, true, "", 500 * kMB},
         "The volume '' is invalid or unavailable.\nPlease check the drive/volume and try again."},
        {"missing folder on a full volume",
         missingFolder,
         {true, true, "/vol", 0},
         "The directory '" + QDir::toNativeSeparators(folder.Path("absent"))
             + "' does not exist.\nPlease create the directory and check that you have permission to write to it."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Built inside the loop so that each row's fake is gone before the next is made; an
        // overlap would let the old destructor clear the new query.
        FakeVolume volume(row.volume);
        // A marker that shows a successful check leaves the caller's message untouched.
        QString message = "unchanged";
        EXPECT_EQ(DirectoryUtilities::CheckWritable(row.path, message), row.expected.isEmpty());
        EXPECT_EQ(message.toStdString(), row.expected.isEmpty() ? "unchanged" : row.expected.toStdString());
    }
}

TEST(CheckWritable, PermissionsAreToldBeforeAnyVolumeTest)
{
    zdtest::RunUnprivileged([] {
        zdtest::TempFolder folder;
        // With 0 bytes free, a volume test made too early would give the text about free space in
        // place of the one about the file.
        FakeVolume full({true, true, "/vol", 0});
        const QString readOnly = folder.Path("read-only.mp4");
        MakeFile(readOnly);
        Chmod(readOnly, 0444);
        QString message;
        EXPECT_FALSE(DirectoryUtilities::CheckWritable(readOnly, message));
        EXPECT_EQ(message.toStdString(),
                  ("The file path '" + readOnly
                   + "' is not writable.\nPlease check that the file is not Read-only and that you have permission to "
                     "write to it.")
                      .toStdString());

        // A folder that refuses new files: the last test, with room on the volume. The folder is
        // named; only a volume mounted read-only is.
        const QString locked = folder.Path("locked");
        QDir().mkpath(locked);
        // Mode 0555 has no write bit for anyone, while the folder can still be entered and listed.
        Chmod(locked, 0555);
        {
            FakeVolume roomy({true, true, "/vol", 500 * kMB});
            EXPECT_FALSE(DirectoryUtilities::CheckWritable(locked + "/new.mp4", message));
            EXPECT_EQ(message.toStdString(),
                      ("The directory '" + QDir::toNativeSeparators(locked)
                       + "' is not writable.\nPlease check that you have permission to write to it.")
                          .toStdString());
        }
        {
            // Differs from the roomy volume only in the fifth flag. The folder is refused in the
            // same way, but now the volume gets the blame.
            FakeVolume readOnly({true, true, "/vol", 500 * kMB, true});
            EXPECT_FALSE(DirectoryUtilities::CheckWritable(locked + "/new.mp4", message));
            EXPECT_EQ(message.toStdString(),
                      "The volume '/vol' is read only.\nPlease check the drive/volume and try again.");
        }
        Chmod(locked, 0755);
    });
}

class RememberedFolders : public zdtest::UserPrefTest { };

TEST_F(RememberedFolders, AFolderThatCanNoLongerBeUsedGivesTheDefault)
{
    zdtest::TempFolder folder;
    // This folder is never created: the default comes back as given, without having to exist.
    const QString fallback = folder.Path("desktop");
    const QString kept = folder.Path("kept");
    QDir().mkpath(kept);
    KespUserPref::SetValue("RecentFolders", "AddMedia", kept);
    // The argument order differs from SetValue above: there the group "RecentFolders" comes first,
    // here the key "AddMedia" does.
    EXPECT_EQ(FileUtilities::TemporarySavePath("AddMedia", "RecentFolders", fallback), kept);
    // Hidden files are listed too, so that a probe file with a leading dot would be noticed if it
    // stayed behind.
    EXPECT_TRUE(QDir(kept).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "the probe file is removed";
    EXPECT_EQ(FileUtilities::TemporarySavePath("AddCompShot", "RecentFolders", fallback), fallback);
    {
        FakeVolume offline({true, false, "/vol", 500 * kMB});
        // The folder is still there and writable; only the answer about its volume has changed.
        EXPECT_EQ(FileUtilities::TemporarySavePath("AddMedia", "RecentFolders", fallback), fallback);
    }
    // The preference still names the folder after it is deleted, so the lookup has to test the
    // folder itself.
    QDir(kept).removeRecursively();
    EXPECT_EQ(FileUtilities::TemporarySavePath("AddMedia", "RecentFolders", fallback), fallback);
}

TEST(RememberedFolder, OnAReadOnlyVolumeGivesTheDefault)
{
    zdtest::TempFolder store;
    const QString settings = store.Path("settings.ini");
    zdtest::RunUnprivileged([] {
        zdtest::TempFolder folder;
        const QString locked = folder.Path("locked");
        QDir().mkpath(locked);
        Chmod(locked, 0555);
        // The preference store of this child is its own; the folder is remembered there.
        qputenv("HOME", folder.Path().toUtf8());
        // Has to come before SetValue, since QSettings::setPath does not affect settings objects
        // that already exist.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.Path("settings"));
        KespUserPref::SetValue("RecentFolders", "AddMedia", locked);
        EXPECT_EQ(FileUtilities::TemporarySavePath("AddMedia", "RecentFolders", "/fallback"), "/fallback");
        Chmod(locked, 0755);
    });
}

TEST(RevealInExplorer, AMissingFileOpensNothing)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "Open");
    EXPECT_FALSE(FileUtilities::RevealInExplorer("/nonexistent/clip.mp4"));
    EXPECT_FALSE(FileUtilities::RevealInExplorer(QString()));
    // The registration points at a local object, so it is withdrawn before the catcher is
    // destroyed.
    QDesktopServices::unsetUrlHandler("file");
    EXPECT_TRUE(catcher.opened.isEmpty());
}

TEST(RevealInExplorer, WithoutAFileBrowserOnTheBusTheFolderIsOpened)
{
    // No bus listens at this path, so a request to a file browser over D-Bus cannot succeed. The
    // variable is not put back and stays set for the rest of the process.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    zdtest::TempFolder folder;
    const QString path = folder.Path("clip.mp4");
    MakeFile(path);
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "Open");
    EXPECT_TRUE(FileUtilities::RevealInExplorer(path));
    QDesktopServices::unsetUrlHandler("file");
    // An ASSERT, because front() on an empty list is undefined.
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened.front(), QUrl::fromLocalFile(folder.Path()));
}

#include "FileUtilitiesTest.moc"
