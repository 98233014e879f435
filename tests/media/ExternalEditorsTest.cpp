// Finding the outside image editors in the machine's installed-programs list, starting them as
// real child processes, and the bin's actions that hand a file to another program.

#include "support/BoxAnswerer.h"
#include "support/QtTestEnvironment.h"
#include "support/TempFolder.h"

#include "RecordingProgram.h"

#include "common/application/KespDocument.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "media/ExternalEditors.h"
#include "media/MediaActions.h"
#include "media/MediaModel.h"
#include "media/MediaPanelWidget.h"
#include "media/MediaTreeWidget.h"
#include "platform/RegistryHives.h"
#include "platform/RegistryKey.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QMenu>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

using namespace kesp::ui::common;
using namespace kesp::ui::media;
using namespace kesp::ledra;
using kesp::platform::RegistryHive;
using kesp::platform::RegistryHives;
using kesp::platform::RegistryKey;
using kesp::platform::RegistryStatus;
using kesp::platform::RegistryView;

namespace {

// The entry's name is appended directly, so the closing backslash is needed.
const QString kUninstall = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\");

/// A machine hive of the test's own, named by the environment as an installation would find it.
class MachineHive {
public:
    // Only the path is set here. The hive file appears with the first Install(), so an object
    // without one stands for a machine with no hive file.
    MachineHive()
    {
        m_previous = qgetenv("ZD_MACHINE_REGISTRY_DIR");
        qputenv("ZD_MACHINE_REGISTRY_DIR", m_folder.Path("machine").toUtf8());
    }
    ~MachineHive()
    {
        // qgetenv() gives an empty result for an unset variable as well as an empty one, and both
        // end as unset.
        if (m_previous.isEmpty())
            qunsetenv("ZD_MACHINE_REGISTRY_DIR");
        else
            qputenv("ZD_MACHINE_REGISTRY_DIR", m_previous);
    }
    /// Writes a value into the 32-bit view the way a setup program does.
    void Install(RegistryView view, const QString& entry, const QString& name, const QString& value)
    {
        // The override is on just around the write and back at -1 before the code under test reads
        // the hive. The steps between use EXPECT, because an ASSERT would return early and leave
        // it at 1.
        RegistryHives::SetElevatedOverride(1);
        RegistryKey key;
        EXPECT_EQ(key.Create(RegistryHive::LocalMachine, kUninstall + entry, view), RegistryStatus::Ok);
        EXPECT_EQ(key.WriteString(name, value), RegistryStatus::Ok);
        RegistryHives::SetElevatedOverride(-1);
    }

private:
    // Members go after the destructor's body, so the variable stops pointing at this folder before
    // the folder is removed.
    zdtest::TempFolder m_folder;
    QByteArray m_previous;
};

using zdtest::RecordedArguments;
using zdtest::WriteRecordingProgram;

// An empty software name writes no such text at all, which is a different file from one with an
// empty entry. The text must be set before write(), which produces the whole file.
void WriteImage(const QString& path, const QString& software)
{
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QImageWriter writer(path, "png");
    if (!software.isEmpty())
        writer.setText(QStringLiteral("Software"), software);
    ASSERT_TRUE(writer.write(image));
}

} // namespace

TEST(FindExternalEditor, ReadsTheInstallFolderOfTheEntryInThe32BitView)
{
    zdtest::TempFolder programs;
    QDir().mkpath(programs.Path("Dremo"));
    WriteRecordingProgram(programs.Path("Dremo/Dremo Pro"), programs.Path("unused"));
    // An existing folder without the program, to tell a wrong location from a missing one.
    QDir().mkpath(programs.Path("Empty"));
    struct Case {
        const char* what;
        RegistryView view;
        QString entry;
        QString name;
        QString value;
        QString found;
    };
    // The expected path is the registered folder, a slash and the program's name. A folder
    // registered with its own closing slash therefore gives two in a row, as the last case spells
    // out.
    const QString program = programs.Path("Dremo") + QStringLiteral("/Dremo Pro");
    const Case cases[] = {
        {"no entry", RegistryView::Registry32, "Other Program", "InstallLocation", programs.Path("Dremo"), ""},
        {"no location", RegistryView::Registry32, "Tessaro Dremo Pro", "DisplayName", "Dremo Pro", ""},
        {"empty location", RegistryView::Registry32, "Tessaro Dremo Pro", "InstallLocation", "", ""},
        {"folder without the program", RegistryView::Registry32, "Tessaro Dremo Pro", "InstallLocation",
         programs.Path("Empty"), ""},
        {"only in the 64-bit view", RegistryView::Default, "Tessaro Dremo Pro", "InstallLocation",
         programs.Path("Dremo"), ""},
        {"installed", RegistryView::Registry32, "Tessaro Dremo Pro", "InstallLocation", programs.Path("Dremo"),
         program},
        {"location ending in a separator", RegistryView::Registry32, "Tessaro Dremo Pro", "InstallLocation",
         programs.Path("Dremo") + "/", programs.Path("Dremo") + "//Dremo Pro"},
    };
    for (const Case& c : cases) {
        // A new hive for each case, so an entry from one case cannot answer for the next. It ends
        // with the loop's turn and restores the variable.
        MachineHive hive;
        hive.Install(c.view, c.entry, c.name, c.value);
        EXPECT_EQ(FindExternalEditor("Tessaro Dremo Pro", "Dremo Pro"), c.found) << c.what;
    }
    // Declared after the loop, when the hives of the cases are gone, so nothing registered earlier
    // can be found.
    MachineHive none; // no hive file at all
    EXPECT_EQ(FindExternalEditor("Tessaro Dremo Pro", "Dremo Pro"), QString());
}

TEST(OpenInExternalEditor, TheProgramReceivesTheOptionAndThePathAsTwoArgumentsWithoutAShell)
{
    zdtest::TempFolder folder;
    // The program's own path has a space too, so it must not be split at spaces either.
    const QString program = folder.Path("Zavora Image");
    struct Case {
        const char* what;
        QString file;
        QStringList arguments;
    };
    // A shell would act on the quotes, the semicolon, the $( ) and the spaces. The recorded
    // arguments must equal this text exactly, which holds only if the path is passed on as one
    // untouched argument.
    const QString odd = folder.Path("my \"best\" shot; $(touch hacked) 'x'.png");
    // Without a file the program starts with no arguments; the option "-f" is left out along with
    // the path.
    const Case cases[] = {
        {"plain path", folder.Path("still.png"), {"-f", folder.Path("still.png")}},
        {"spaces and quotes", odd, {"-f", odd}},
        {"no file", QString(), {}},
    };
    for (const Case& c : cases) {
        const QString record = folder.Path("arguments");
        // The record of the previous case goes first, so the arguments read below can only come
        // from this start.
        QFile::remove(record);
        WriteRecordingProgram(program, record);
        ASSERT_TRUE(OpenInExternalEditor(program, c.file)) << c.what;
        EXPECT_EQ(RecordedArguments(record), c.arguments) << c.what;
    }
    EXPECT_FALSE(QFile::exists(folder.Path("hacked")));
}

TEST(OpenInExternalEditor, AProgramThatCannotStartIsReported)
{
    zdtest::TempFolder folder;
    // QFile creates this empty and without execute permission, so it exists but cannot be started.
    QFile plain(folder.Path("not a program"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Three ways to fail: an empty program path, a path with nothing there, and a file that is no
    // program. Each one must come back as false.
    EXPECT_FALSE(OpenInExternalEditor(QString(), folder.Path("still.png")));
    EXPECT_FALSE(OpenInExternalEditor(folder.Path("missing"), folder.Path("still.png")));
    EXPECT_FALSE(OpenInExternalEditor(folder.Path("not a program"), folder.Path("still.png")));
}

TEST(ImageAssetEditorFile, TheFileSaysWhichEditorSavedIt)
{
    zdtest::TempFolder folder;
    struct Case {
        QString software;
        bool dremo;
        bool zavora;
    };
    // Two of the names carry a version, so the editor is recognised although the text holds more
    // than its name. Other software and no text at all match neither editor.
    for (const Case& c : {Case{"Dremo Pro 3.1", true, false}, Case{"Zavora Image 2", false, true},
                          Case{"Other Paint", false, false}, Case{"", false, false}}) {
        // The software name is part of the file name, so no case overwrites another's image.
        const QString path = folder.Path(c.software + "image.png");
        WriteImage(path, c.software);
        const auto image = ImageAsset::Create(path.toStdWString());
        EXPECT_EQ(image->IsDremoFile(), c.dremo) << c.software.toStdString();
        EXPECT_EQ(image->IsZavoraImageFile(), c.zavora) << c.software.toStdString();
    }
    // A file that is not there answers false.
    EXPECT_FALSE(ImageAsset::Create(folder.Path("gone.png").toStdWString())->IsDremoFile());
}

namespace {

// QDesktopServices calls its handler by method name, so Open must be a slot known to the
// meta-object system. That is why this class has Q_OBJECT and the file ends by including its own
// moc output.
class UrlCatcher : public QObject {
    Q_OBJECT

public slots:
    void Open(const QUrl& url) { opened << url; }

public:
    QList<QUrl> opened;
};

// A project with one asset of each kind the tests need, shown in a real media panel. A test
// selects assets with Select(), registers editors with InstallEditor() and then checks or triggers
// the panel's actions.
class OpenInOtherProgramsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(100);
        project = Project::Create(settings);
        // The images must exist with their software text before the assets are created from them
        // below.
        WriteImage(files.Path("dremo still.png"), "Dremo Pro");
        WriteImage(files.Path("zavora still.png"), "Zavora Image");
        dremoImage = ImageAsset::Create(files.Path("dremo still.png").toStdWString());
        zavoraImage = ImageAsset::Create(files.Path("zavora still.png").toStdWString());
        // The clip is copied so that it lies in the same folder as the images, which is the folder
        // the location test expects to see opened.
        QFile::copy(QStringLiteral(ZD_TEST_DATA_DIR "/clip.mp4"), files.Path("clip.mp4"));
        clip = MediaAsset::Create(files.Path("clip.mp4").toStdWString());
        // The solid and the composition have no file on disk, so they serve as selections with
        // nothing to open.
        plane = SolidAsset::Create(L"plane", KespColor(0, 0, 1, 1, false), 32, 16, 1.0);
        shot = CompositionAsset::Create(L"Shot", settings);
        for (const std::shared_ptr<AbstractAsset>& asset :
             std::initializer_list<std::shared_ptr<AbstractAsset>>{dremoImage, zavoraImage, clip, plane, shot}) {
            project->Bin()->AppendAsset(asset);
            project->Assets().All().PushBack(asset);
        }
        // The document gets its filled project before the model and the panel are built on it.
        document->SetProject(project);
        model = MediaModel::Create(document);
        panel = std::make_unique<MediaPanelWidget>(model, qvtl::QvID::Generate(), nullptr);
        panel->resize(400, 600);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }
    void TearDown() override
    {
        // The panel goes while the model and the document still exist.
        panel.reset();
        QTest::qWait(400); // the search field's fading clear button
    }

    void Select(std::initializer_list<std::shared_ptr<AbstractAsset>> assets)
    {
        // Starting from nothing makes the given assets the whole selection; an empty list just
        // clears it. Every asset passed must have an item in the tree, as the result is used
        // unchecked.
        panel->Tree()->clearSelection();
        for (const auto& asset : assets)
            panel->Tree()->ItemForID(asset->ID())->setSelected(true);
    }
    /// Registers a recording program as `entry`'s editor; returns where it records.
    QString InstallEditor(const QString& entry, const QString& program)
    {
        const QString folder = files.Path(entry);
        QDir().mkpath(folder);
        WriteRecordingProgram(folder + "/" + program, files.Path(entry + ".arguments"));
        // The folder is registered, not the program, because the lookup adds the program's name
        // itself.
        hive.Install(RegistryView::Registry32, entry, "InstallLocation", folder);
        return files.Path(entry + ".arguments");
    }
    MediaActions& Actions() const { return *panel->Actions(); }

    // Declared first, so the variable is set before any other member exists and restored after the
    // panel and the model are gone.
    MachineHive hive;
    zdtest::TempFolder files;
    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<Project> project;
    std::shared_ptr<ImageAsset> dremoImage;
    std::shared_ptr<ImageAsset> zavoraImage;
    std::shared_ptr<MediaAsset> clip;
    std::shared_ptr<SolidAsset> plane;
    std::shared_ptr<CompositionAsset> shot;
    std::shared_ptr<MediaModel> model;
    std::unique_ptr<MediaPanelWidget> panel;
};

} // namespace

TEST_F(OpenInOtherProgramsTest, AnImageSavedByAnEditorShowsItsEntryEnabledOnlyWhenTheEditorIsInstalled)
{
    QAction* dremo = Actions().OpenInDremoAction();
    QAction* zavora = Actions().OpenInZavoraImageAction();
    ASSERT_TRUE(Actions().ContextMenu()->actions().contains(dremo));
    ASSERT_TRUE(Actions().ContextMenu()->actions().contains(zavora));
    // The editor that saved the image decides whether the entry is visible; whether that editor is
    // installed decides if it is enabled.
    Select({dremoImage});
    EXPECT_TRUE(dremo->isVisible());
    EXPECT_FALSE(dremo->isEnabled()); // not installed
    EXPECT_FALSE(zavora->isVisible());

    // Installing touches only the disk and the hive. The entry is looked at again after a new
    // selection, which is why another image is selected first and this one once more.
    const QString record = InstallEditor("Tessaro Dremo Pro", "Dremo Pro");
    Select({zavoraImage});
    EXPECT_FALSE(dremo->isVisible());
    EXPECT_TRUE(zavora->isVisible());
    // One editor being installed does not enable the entry of the other.
    EXPECT_FALSE(zavora->isEnabled());
    Select({dremoImage});
    ASSERT_TRUE(dremo->isEnabled());
    dremo->trigger();
    EXPECT_EQ(RecordedArguments(record), (QStringList{"-f", files.Path("dremo still.png")}));
}

TEST_F(OpenInOtherProgramsTest, SelectionsThatAreNotOneEditorImageOpenNothing)
{
    // Both editors are installed, so it is the selection that must prevent a start and not a
    // missing program.
    const QString dremoRecord = InstallEditor("Tessaro Dremo Pro", "Dremo Pro");
    const QString zavoraRecord = InstallEditor("Zavora Zavora Image", "Zavora Image");
    UrlCatcher catcher;
    // Opening a file address now lands in the catcher instead of starting a program on the
    // desktop.
    QDesktopServices::setUrlHandler("file", &catcher, "Open");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    zdtest::BoxAnswerer boxes(QMessageBox::Ok);
    using Selection = std::initializer_list<std::shared_ptr<AbstractAsset>>;
    for (const Selection& selection :
         {Selection{dremoImage, zavoraImage}, Selection{clip}, Selection{plane}, Selection{shot}, Selection{}}) {
        Select(selection);
        EXPECT_FALSE(Actions().OpenInDremoAction()->isVisible());
        EXPECT_FALSE(Actions().OpenInZavoraImageAction()->isVisible());
        // Called directly, because triggering a disabled action does nothing and would not reach
        // the methods' own handling of a wrong selection.
        Actions().OpenInDremo();
        Actions().OpenInZavoraImage();
        // The clip alone has a file and so a location to show; it is left out here. For an empty
        // selection the size test already decides, so begin() is not read.
        if (selection.size() != 1 || *selection.begin() != clip) {
            EXPECT_FALSE(Actions().OpenFileLocationAction()->isEnabled());
            Actions().OpenFileLocation();
        }
    }
    // Leaves time for a program started in error to write its record, or for a late request to
    // reach the catcher.
    QTest::qWait(300);
    // The handler is removed before the local catcher it points to goes out of scope.
    QDesktopServices::unsetUrlHandler("file");
    EXPECT_TRUE(catcher.opened.isEmpty());
    EXPECT_FALSE(QFile::exists(dremoRecord));
    EXPECT_FALSE(QFile::exists(zavoraRecord));
    // A selection that does not fit is ignored quietly, with no message.
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(OpenInOtherProgramsTest, OpenFileLocationShowsTheFolderOfTheSelectedFile)
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"); // no file browser: its folder
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "Open");
    for (const std::shared_ptr<AbstractAsset>& asset :
         std::initializer_list<std::shared_ptr<AbstractAsset>>{clip, dremoImage}) {
        Select({asset});
        ASSERT_TRUE(Actions().OpenFileLocationAction()->isEnabled());
        Actions().OpenFileLocationAction()->trigger();
    }
    // A file that went away disables the entry.
    QFile::remove(files.Path("zavora still.png"));
    // The file is deleted before the selection, so the entry must look at the disk when the
    // selection changes. The image itself is still in the bin.
    Select({zavoraImage});
    EXPECT_FALSE(Actions().OpenFileLocationAction()->isEnabled());
    QDesktopServices::unsetUrlHandler("file");
    // Each trigger opens the folder and not the file. Clip and image share one folder, so the same
    // address arrives twice.
    EXPECT_EQ(catcher.opened, (QList<QUrl>{QUrl::fromLocalFile(files.Path()), QUrl::fromLocalFile(files.Path())}));
}

TEST_F(OpenInOtherProgramsTest, AnEditorThatFailsToStartIsReported)
{
    const QString folder = files.Path("Dremo");
    QDir().mkpath(folder);
    QFile broken(folder + "/Dremo Pro"); // there, but not a program
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.close();
    hive.Install(RegistryView::Registry32, "Tessaro Dremo Pro", "InstallLocation", folder);
    Select({dremoImage});
    // The entry needs only a file of the right name, so it is enabled here; that the file cannot
    // run shows up when it is started.
    ASSERT_TRUE(Actions().OpenInDremoAction()->isEnabled());
    // Set up before the trigger, since the message box would otherwise wait for a user.
    zdtest::BoxAnswerer boxes(QMessageBox::Ok);
    Actions().OpenInDremoAction()->trigger();
    EXPECT_EQ(boxes.texts, QStringList{"The file could not be opened."});
}

#include "ExternalEditorsTest.moc"
