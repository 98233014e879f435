/*
 * Runs the export preset manager against real .cvxp files in a folder that each test chooses
 * through a registry key. The fixture registers that folder, creates it and clears the stored
 * default before a manager exists; a test then either writes files and calls Reload, or reloads
 * the empty folder and adds presets through the manager. The default preset's name sits in the
 * user settings, outside the folder, so tests set or clear it separately. Where the order of
 * signals matters, a log is attached to the manager and emptied after an action, so that an
 * expected list covers that action alone.
 */
#include "exporter/ExportPresetManager.h"

#include "exporter/ExportTask.h"

#include "common/settings/KespUserPref.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "exporter/presets/ImageSequenceExportPreset.h"
#include "exporter/presets/MP4ExportPreset.h"
#include "exporter/presets/WAVExportPreset.h"
#include "platform/RegistryKey.h"

#include "support/WorkspaceHomeTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <boost/variant/get.hpp>

#include <memory>
#include <string>
#include <vector>

using namespace kesp::ui::exporter;
using kesp::ledra::XmlDocument;
using kesp::ledra::XmlNode;
using kesp::ui::common::KespUserPref;

namespace {

// The settings entry is addressed in two ways: joined as "Options/DefaultExportPreset" for
// QSettings, and as two separate arguments for KespUserPref. Both have to reach the same stored
// value, or clearing the default would leave the manager's own entry in place.
const QString kOptions = QStringLiteral("Options");
const QString kDefault = QStringLiteral("DefaultExportPreset");

// Keeps the order of the list, so a comparison with it checks the sorting as well as the contents.
QStringList Names(const std::vector<ExportPresetPtr>& presets)
{
    QStringList names;
    for (const auto& preset : presets)
        names << preset->Name();
    return names;
}

class ExportPresetManagerTest : public zdtest::WorkspaceHomeTest {
protected:
    // The base class goes first. Afterwards the folder is registered and made, and any stored
    // default is removed, so a test starts with an empty, existing folder and no default.
    void SetUp() override
    {
        WorkspaceHomeTest::SetUp();
        SetFolder(Folder());
        QDir().mkpath(Folder());
        QSettings settings;
        settings.remove(kOptions + "/" + kDefault);
    }
    void TearDown() override
    {
        // The limit is static state that outlives a test. It goes back to 0 here, not at the end
        // of the test that sets 4096, because a failed ASSERT leaves the test body early while
        // TearDown still runs.
        kesp::glarn::GlarnOpenGLInfo::SetMaxTextureSizeLimit(0);
        WorkspaceHomeTest::TearDown();
    }

    QString Folder() const { return m_folder.Path("ExportPresets"); }

    // Takes effect for a manager that reloads afterwards. The ASSERTs need a void function and
    // return only from this helper: after a failure the test is marked failed, but its body goes
    // on. An empty string is a valid argument and stands for an unset folder.
    void SetFolder(const QString& folder)
    {
        kesp::platform::RegistryKey key;
        ASSERT_EQ(key.Create(kesp::platform::RegistryHive::LocalMachine, "SOFTWARE\\Tessaro\\Zavora Dazezov\\Paths"),
                  kesp::platform::RegistryStatus::Ok);
        ASSERT_EQ(key.WriteString("ExportPresets", folder), kesp::platform::RegistryStatus::Ok);
    }

    /// Writes a preset file into the folder as the program writes it; a shipped one carries
    /// "IsUserCreated" "0".
    void Write(const QString& fileName, ExportPreset& preset, bool shipped)
    {
        // WriteXml adds the format's element under the root, with an ExportPreset element inside
        // it that holds the flag. A fresh preset is written as the user's, so a shipped one needs
        // the attribute overwritten after WriteXml, when the elements exist.
        XmlDocument document;
        document.AppendXmlDeclaration();
        XmlNode root = document.AppendRootElementNode(QStringLiteral("Preset"));
        preset.WriteXml(root);
        if (shipped)
            root.FirstChildNode()
                .ChildNode(QStringLiteral("ExportPreset"))
                .SetAttribute(QStringLiteral("IsUserCreated"), QStringLiteral("0"));
        ASSERT_EQ(document.WriteFile(QDir(Folder()).filePath(fileName)), XmlDocument::WriteOk);
    }

    void WriteText(const QString& fileName, const QByteArray& text)
    {
        // The file is closed when the helper returns, so the text is on disk before a following
        // Reload reads it.
        QFile file(QDir(Folder()).filePath(fileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    /// Two shipped presets ("Web", "Archive") and one of the user's ("Mine").
    void WriteThree()
    {
        // No name is set on the three presets, yet they are expected as "Web", "Archive" and
        // "Mine": a loaded preset is named after its file, not after what was stored in it.
        MP4ExportPreset web;
        Write("Web.cvxp", web, true);
        ImageSequenceExportPreset archive;
        Write("Archive.cvxp", archive, true);
        WAVExportPreset mine;
        Write("Mine.cvxp", mine, false);
    }

    // The preset exists only in memory until a manager adds or saves it; the format does not
    // matter to the tests that use it.
    static ExportPresetPtr Named(const QString& name)
    {
        auto preset = std::make_shared<MP4ExportPreset>();
        preset->SetName(name);
        return preset;
    }
};

/// Every signal of the manager, by name, in the order they came.
struct SignalLog {
    // The lambdas keep the address of this log and the connections last as long as the manager
    // does. A log must therefore stay where it was built, and the manager must emit nothing after
    // the log is gone.
    explicit SignalLog(ExportPresetManager& manager)
    {
        // The one signal here that can carry null: removing the default preset announces an empty
        // default before a new one is chosen.
        QObject::connect(&manager, &ExportPresetManager::DefaultPresetWasSet, [this](const ExportPresetPtr& p) {
            names << (p ? "DefaultPresetWasSet " + p->Name() : QStringLiteral("DefaultPresetWasSet null"));
        });
        QObject::connect(&manager, &ExportPresetManager::PresetsWereReloaded,
                         [this] { names << QStringLiteral("PresetsWereReloaded"); });
        QObject::connect(&manager, &ExportPresetManager::Success, [this] { names << QStringLiteral("Success"); });
        QObject::connect(&manager, &ExportPresetManager::Error,
                         [this](const QString& text) { names << "Error " + text; });
        QObject::connect(&manager, &ExportPresetManager::PresetWasAdded,
                         [this](const ExportPresetPtr& p) { names << "PresetWasAdded " + p->Name(); });
        QObject::connect(&manager, &ExportPresetManager::PresetWasRemoved,
                         [this](const ExportPresetPtr& p) { names << "PresetWasRemoved " + p->Name(); });
        QObject::connect(&manager, &ExportPresetManager::PresetWasEdited,
                         [this](const ExportPresetPtr& p) { names << "PresetWasEdited " + p->Name(); });
    }
    // Hands over the names so far and starts afresh; without the clear, the next expected list
    // would have to repeat the earlier signals.
    QStringList Take()
    {
        QStringList taken = names;
        names.clear();
        return taken;
    }
    QStringList names;
};

} // namespace

TEST_F(ExportPresetManagerTest, ReloadListsShippedThenUserPresetsAndSetsTheFirstShippedAsDefault)
{
    WriteThree();
    // Files that do not make a preset: an unknown format is skipped silently, a corrupt file
    // is reported once.
    WriteText("Other.cvxp", "<?xml version=\"1.0\"?><Preset><Flash Version=\"1\"/></Preset>");
    WriteText("Broken.cvxp", "<Preset><MP4");
    WriteText("notes.txt", "not a preset");
    // A stored default that matches no file, so Reload has to choose another one.
    KespUserPref::SetValue(kOptions, kDefault, QStringLiteral("Gone"));
    ExportPresetManager manager;
    SignalLog log(manager);
    // False although three presets load: one unreadable file is enough to fail the result, but it
    // does not stop the others from being listed.
    EXPECT_FALSE(manager.Reload());
    // Shipped presets come first and each group is sorted by itself, which is why "Mine" follows
    // "Web".
    EXPECT_EQ(Names(manager.Presets()), QStringList({"Archive", "Web", "Mine"}));
    // The first "Success" belongs to storing the new default, not to the reload. The reload ends
    // with the error in the place where the clean reload below has its own "Success".
    EXPECT_EQ(log.Take(),
              QStringList({"DefaultPresetWasSet Archive", "Success", "PresetsWereReloaded",
                           "Error Some export presets could not be loaded."}));
    EXPECT_EQ(manager.LastErrorMessage(), QStringLiteral("Some export presets could not be loaded."));
    EXPECT_EQ(manager.DefaultPresetName(), QStringLiteral("Archive"));
    EXPECT_FALSE(manager.Presets()[0]->IsUserCreated());
    EXPECT_TRUE(manager.Presets()[2]->IsUserCreated());

    // Without the corrupt file every file reads: success, and a stored default is kept.
    QFile::remove(QDir(Folder()).filePath("Broken.cvxp"));
    // Stored in lower case on purpose: the default is matched without regard to case, so "mine"
    // finds "Mine" and no DefaultPresetWasSet is emitted.
    KespUserPref::SetValue(kOptions, kDefault, QStringLiteral("mine"));
    EXPECT_TRUE(manager.Reload());
    EXPECT_EQ(log.Take(), QStringList({"PresetsWereReloaded", "Success"}));
    EXPECT_EQ(manager.DefaultPreset(), manager.FindPreset("Mine"));
    EXPECT_EQ(manager.FindPreset("WEB"), manager.Presets()[1]);
    EXPECT_EQ(manager.FindPreset("Nothing"), nullptr);
}

// Both cases stop before the list is announced: the error is the only signal, with neither
// PresetsWereReloaded nor a default.
TEST_F(ExportPresetManagerTest, AMissingOrUnsetFolderFailsWithOnlyItsError)
{
    for (const QString& folder : {m_folder.Path("nowhere"), QString()}) {
        SCOPED_TRACE(folder.toStdString());
        SetFolder(folder);
        ExportPresetManager manager;
        SignalLog log(manager);
        EXPECT_FALSE(manager.Reload());
        EXPECT_EQ(log.Take(),
                  QStringList({QStringLiteral("Error The export preset directory '%1' does not exist.").arg(folder)}));
        EXPECT_TRUE(manager.Presets().empty());
    }
    // Nothing is saved into the working folder or the file-system root.
    ExportPresetManager manager;
    // The loop's last pass left the registered folder empty, and these calls depend on that. With
    // the order of the two folders swapped, the error would concern a missing directory instead of
    // an empty path.
    EXPECT_FALSE(manager.AddPreset(Named("Loose")));
    EXPECT_EQ(manager.LastErrorMessage(), QStringLiteral("The export preset directory path is empty."));
    EXPECT_FALSE(manager.SavePreset(Named("Loose"), false));
    EXPECT_FALSE(QFileInfo::exists("/Loose.cvxp"));
    EXPECT_FALSE(QFileInfo::exists("Loose.cvxp"));
}

TEST_F(ExportPresetManagerTest, SavedNamesFollowTheirFiles)
{
    struct Row {
        const char* name;
        const char* file;
        const char* after;
    };
    // The rows share one folder and depend on their order. "/" and ":" become "-". The second
    // "Clip" finds Clip.cvxp and takes [2]; "clip" counts as the same name and takes [3];
    // "Clip[2]" has its counter replaced, not extended, and takes [4]. "v1.5 final" keeps its full
    // file name, but the preset's name ends at the first dot, giving "v1".
    const Row rows[] = {
        {"Web/Mobile: small", "Web-Mobile- small.cvxp", "Web-Mobile- small"},
        {"v1.5 final", "v1.5 final.cvxp", "v1"},
        {"Clip", "Clip.cvxp", "Clip"},
        {"Clip", "Clip[2].cvxp", "Clip[2]"},
        {"clip", "clip[3].cvxp", "clip[3]"},
        {"Clip[2]", "Clip[4].cvxp", "Clip[4]"},
    };
    ExportPresetManager manager;
    ASSERT_TRUE(manager.Reload());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto preset = Named(row.name);
        ASSERT_TRUE(manager.AddPreset(preset));
        EXPECT_TRUE(QFileInfo::exists(QDir(Folder()).filePath(row.file)));
        // Adding changes the caller's own object: its name now follows the file that was written.
        EXPECT_EQ(preset->Name(), QString::fromUtf8(row.after));
    }
    // What was saved reads back as the same presets.
    ExportPresetManager again;
    ASSERT_TRUE(again.Reload());
    EXPECT_EQ(Names(again.Presets()),
              QStringList({"Clip", "Clip[2]", "clip[3]", "Clip[4]", "v1", "Web-Mobile- small"}));
}

TEST_F(ExportPresetManagerTest, NamesSortNumericallyWithoutRegardToCase)
{
    ExportPresetManager manager;
    ASSERT_TRUE(manager.Reload());
    // Added out of order to show that the list is sorted on adding, without a reload. A plain text
    // comparison would put "Preset 10" before "preset 2".
    for (const char* name : {"Preset 10", "preset 2", "Preset 1"})
        ASSERT_TRUE(manager.AddPreset(Named(name)));
    EXPECT_EQ(Names(manager.Presets()), QStringList({"Preset 1", "preset 2", "Preset 10"}));
}

TEST_F(ExportPresetManagerTest, AddSaveRenameAndRemoveReportInOrder)
{
    ExportPresetManager manager;
    ASSERT_TRUE(manager.Reload());
    // Cleared after Reload, so that the first AddPreset finds no stored default whatever the
    // reload did.
    QSettings().remove(kOptions + "/" + kDefault);
    SignalLog log(manager);

    auto first = Named("First");
    ASSERT_TRUE(manager.AddPreset(first));
    // The first "Success" is the saved file, the second the stored default, the last the whole
    // addition. The second preset finds a default in place, so its list lacks DefaultPresetWasSet
    // and one "Success".
    EXPECT_EQ(log.Take(),
              QStringList({"Success", "PresetWasAdded First", "DefaultPresetWasSet First", "Success", "Success"}));
    auto second = Named("Second");
    ASSERT_TRUE(manager.AddPreset(second));
    EXPECT_EQ(log.Take(), QStringList({"Success", "PresetWasAdded Second", "Success"}));

    // Saving a listed preset again reports success only; it is neither added nor edited as far as
    // listeners can tell.
    ASSERT_TRUE(manager.SavePreset(second, false));
    EXPECT_EQ(log.Take(), QStringList({"Success"}));
    EXPECT_TRUE(QFileInfo::exists(QDir(Folder()).filePath("Second.cvxp")));

    // The default is stored by name, so renaming the default preset must store it again under the
    // new name; otherwise the setting would point to a preset that no longer exists. The old file
    // goes too.
    ASSERT_TRUE(manager.RenamePreset(first, "Renamed"));
    EXPECT_EQ(log.Take(),
              QStringList({"Success", "PresetWasEdited Renamed", "DefaultPresetWasSet Renamed", "Success"}));
    EXPECT_FALSE(QFileInfo::exists(QDir(Folder()).filePath("First.cvxp")));
    EXPECT_EQ(manager.DefaultPresetName(), QStringLiteral("Renamed"));

    // A name taken by another file, or by the same file in other letter case, is refused.
    for (const char* taken : {"Second", "SECOND", "RENAMED"}) {
        SCOPED_TRACE(taken);
        EXPECT_FALSE(manager.RenamePreset(first, taken));
        EXPECT_EQ(log.Take(),
                  QStringList({QStringLiteral("Error The export preset 'Renamed' could not be renamed "
                                              "because a preset or other file with the name '%1' "
                                              "already exists.")
                                   .arg(taken)}));
    }

    // Removing the default clears it first; the first remaining preset becomes the default.
    ASSERT_TRUE(manager.RemovePresets({first}));
    EXPECT_EQ(log.Take(),
              QStringList({"DefaultPresetWasSet null", "Success", "PresetWasRemoved Renamed",
                           "DefaultPresetWasSet Second", "Success", "Success"}));
    EXPECT_EQ(Names(manager.Presets()), QStringList({"Second"}));
    EXPECT_FALSE(QFileInfo::exists(QDir(Folder()).filePath("Renamed.cvxp")));
    // A preset no longer listed is not removed again.
    EXPECT_FALSE(manager.RemovePresets({first}));
    EXPECT_EQ(log.Take(), QStringList({"Error One or more export presets could not be removed."}));
}

TEST_F(ExportPresetManagerTest, ARemovedPresetLeavesItsTasksWithoutAPreset)
{
    ExportPresetManager manager;
    ASSERT_TRUE(manager.Reload());
    auto preset = Named("Gone");
    ASSERT_TRUE(manager.AddPreset(preset));
    auto task = std::make_shared<ExportTask>("Shot", "Harbour", QDir(Folder()).filePath("shot.mp4"));
    // Task and preset refer to each other, and the test sets both halves by hand. Removal has to
    // undo both: the task loses its preset and the preset its tasks. The local pointer keeps the
    // removed preset alive for that last check.
    task->SetPreset(preset);
    preset->AddTask(task);

    ASSERT_TRUE(manager.RemovePresets({preset}));
    EXPECT_EQ(task->Preset(), nullptr);
    EXPECT_TRUE(task->PresetName().isEmpty());
    EXPECT_TRUE(preset->Tasks().empty());
}

TEST_F(ExportPresetManagerTest, ShippedPresetsAreNeverRenamedOrRemoved)
{
    WriteThree();
    ExportPresetManager manager;
    ASSERT_TRUE(manager.Reload());
    const auto web = manager.FindPreset("Web");
    ASSERT_TRUE(web);
    EXPECT_FALSE(manager.RenamePreset(web, "Site"));
    EXPECT_EQ(manager.LastErrorMessage(), QStringLiteral("The export preset 'Web' could not be renamed."));
    EXPECT_FALSE(manager.RemovePresets({web}));
    EXPECT_EQ(manager.LastErrorMessage(), QStringLiteral("One or more export presets could not be removed."));
    EXPECT_TRUE(QFileInfo::exists(QDir(Folder()).filePath("Web.cvxp")));
    // The refused calls leave the same object in the list, not a reloaded equal of it.
    EXPECT_EQ(manager.FindPreset("Web"), web);
    // A copy of it is the user's and can go.
    ASSERT_TRUE(manager.AddPreset(web->Clone()));
    // The last entry is the copy: user presets follow the shipped ones, and as Web.cvxp is taken
    // the copy becomes "Web[2]", which sorts after "Mine".
    EXPECT_TRUE(manager.RemovePresets({manager.Presets().back()}));
}

TEST_F(ExportPresetManagerTest, PresetsLargerThanTheCardAreNotListed)
{
    kesp::glarn::GlarnOpenGLInfo::SetMaxTextureSizeLimit(4096);
    struct Row {
        const char* name;
        int width;
        int height;
        bool fromSource;
        bool listed;
    };
    // With a limit of 4096, a width of 7680 is left out and a width of exactly 4096 is still
    // listed. The third row has the same stored size as the first, but takes its width from the
    // source, so the stored size does not exclude it.
    const Row rows[] = {
        {"8K", 7680, 4320, false, false}, {"4K", 4096, 2160, false, true}, {"8K from source", 7680, 4320, true, true}};
    for (const Row& row : rows) {
        MP4ExportPreset preset;
        // Stored as a larger card would have stored it.
        preset.Properties()->CreateProperty("width", row.width, 1, nullptr);
        preset.Properties()->CreateProperty("height", row.height, 1, nullptr);
        preset.Properties()->SetStaticValue("width_useSource", row.fromSource);
        Write(QString::fromUtf8(row.name) + ".cvxp", preset, false);
    }
    ExportPresetManager manager;
    // Leaving out a preset that is too large is not an error, unlike a corrupt file: the reload
    // still succeeds.
    EXPECT_TRUE(manager.Reload());
    for (const Row& row : rows)
        EXPECT_EQ(manager.FindPreset(row.name) != nullptr, row.listed) << row.name;
}

TEST_F(ExportPresetManagerTest, NewPresetsTakeAFreeNameAndEveryFormatIsOffered)
{
    ExportPresetManager manager;
    ASSERT_TRUE(manager.Reload());
    QStringList types;
    for (const PresetFormat& format : ExportPresetManager::Formats())
        types << format.type;
    EXPECT_EQ(types, QStringList({"MP4", "ImageSequence", "AVI", "MOV", "WAV"}));
    for (const QString& type : types) {
        const auto preset = manager.CreatePreset(type);
        ASSERT_TRUE(preset) << type.toStdString();
        EXPECT_EQ(preset->FormatInfo().type, type);
    }
    // Format types are matched with their letter case, unlike preset names.
    EXPECT_EQ(manager.CreatePreset("mp4"), nullptr);
    // The presets created in the loop were not added, so they reserve no name and "New Preset" is
    // still free.
    EXPECT_EQ(manager.CreatePreset("MP4")->Name(), QStringLiteral("New Preset"));
    ASSERT_TRUE(manager.AddPreset(manager.CreatePreset("WAV")));
    ASSERT_TRUE(manager.AddPreset(manager.CreatePreset("AVI")));
    // The names are shared between formats: the added WAV and AVI presets hold "New Preset" and
    // "New Preset[2]", so an MP4 one gets [3].
    EXPECT_EQ(manager.CreatePreset("MP4")->Name(), QStringLiteral("New Preset[3]"));
    EXPECT_TRUE(manager.Presets().size() == 2u);
}

TEST_F(ExportPresetManagerTest, TheShippedPresetsLoadWithTheirDefault)
{
    // Points at the presets in the source tree instead of the test's own folder. This test must
    // only read: adding, renaming or removing a preset through the manager would change those
    // files.
    SetFolder(QDir::cleanPath(QStringLiteral(ZD_TEST_DATA_DIR "/../../../resources/presets")));
    QSettings().remove(kOptions + "/" + kDefault);
    ExportPresetManager manager;
    ASSERT_TRUE(manager.Reload());
    EXPECT_EQ(Names(manager.Presets()),
              QStringList({"AVI Uncompressed", "PNG Sequence", "WAV Audio", "YouTube 1080p HD"}));
    for (const auto& preset : manager.Presets())
        EXPECT_FALSE(preset->IsUserCreated()) << preset->Name().toStdString();
    const auto youtube = manager.FindPreset("youtube 1080p hd");
    ASSERT_TRUE(youtube);
    // With nothing stored, this preset is chosen although "AVI Uncompressed" is first in the list.
    // Taking the first shipped preset, as in the reload test with "Archive", is thus only the
    // fallback.
    EXPECT_EQ(manager.DefaultPresetName(), QStringLiteral("YouTube 1080p HD"));
    EXPECT_EQ(manager.DefaultPreset(), youtube);
    EXPECT_EQ(youtube->FormatInfo().type, QStringLiteral("MP4"));
    EXPECT_EQ(youtube->OutputSettings().Width(), 1920);
    EXPECT_EQ(youtube->OutputSettings().Height(), 1080);
    EXPECT_TRUE(youtube->UsesSource("frameRate"));
    EXPECT_EQ(manager.FindPreset("PNG Sequence")->FormatInfo().type, QStringLiteral("ImageSequence"));
    EXPECT_EQ(manager.FindPreset("AVI Uncompressed")->FormatInfo().type, QStringLiteral("AVI"));
    EXPECT_EQ(manager.FindPreset("WAV Audio")->FormatInfo().type, QStringLiteral("WAV"));
    // A copy is the user's, with a new id.
    const auto copy = youtube->Clone();
    // Cloning keeps the name, since it is adding the copy that gives it a free one; the new id is
    // what tells the two apart until then.
    EXPECT_TRUE(copy->IsUserCreated());
    EXPECT_NE(copy->Id(), youtube->Id());
    EXPECT_EQ(copy->Name(), QStringLiteral("YouTube 1080p HD"));
}
