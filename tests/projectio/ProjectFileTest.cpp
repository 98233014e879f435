/*
 * Saves sample projects, edits the bytes where a case needs it, opens them again and checks the
 * result, the texts and the restored project. Most tests go through Save and Open, which fix the
 * edition and the current screen so that each test varies one thing. Cases that depend on file
 * permissions run without privileges in a folder of their own. Preferences changed by a test stay
 * in the private set that the fixture provides.
 */
#include "ProjectFileFixture.h"
#include "common/application/KespApplication.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/PointLayer.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/testing/SampleProject.h"
#include "engines/ledra/testing/TestPluginManager.h"
#include "projectio/ProjectIO.h"
#include "support/Unprivileged.h"

#include <QDomDocument>
#include <QFile>
#include <QThread>

#include <sys/stat.h>

#include <functional>
#include <vector>

using namespace kesp::ui::common;
using kesp::ledra::Project;
using kesp::ledra::testkit::SampleProject;
using kesp::ledra::testkit::TestPluginManager;
using projectiotest::ProjectFileTest;

namespace {

constexpr int kEdition = 5000;

/// Remembers the thread the loader cleared its record of missing plug-ins on.
class RecordingPlugins : public TestPluginManager {
public:
    void ClearMissingPlugins() override
    {
        clearedOn = QThread::currentThread();
        TestPluginManager::ClearMissingPlugins();
    }
    // Stays null until the loader clears the record, which lets a test tell "never cleared" from
    // "cleared on some thread". Only the address is compared.
    QThread* clearedOn = nullptr;
};

// Goes through OpenProject, which loads on a worker. The default argument is evaluated on each
// call, so every open without an explicit manager starts with a fresh one.
ProjectLoadResult Open(
    const QString& path,
    const std::shared_ptr<kesp::ledra::AbstractPluginManager>& plugins = std::make_shared<TestPluginManager>())
{
    return ProjectIO::OpenProject(path, kEdition, plugins, nullptr, nullptr, nullptr);
}

// The 2 is the current screen; it comes back as the CurrentScreen attribute and as currentScreen
// in the load result.
bool Save(const QString& path, const std::shared_ptr<Project>& project, const QString& openShots = QString(),
          const QString& screen = QString())
{
    return ProjectIO::SaveProject(kEdition, path, project, 2, openShots, screen, false);
}

/// `bytes` with `from` replaced by `to` inside the root element's start tag only.
QByteArray InRootTag(const QByteArray& bytes, const QByteArray& from, const QByteArray& to)
{
    const int start = bytes.indexOf("<ZavoraDazezovProject");
    // The search starts at the root tag, so the '>' that ends an XML declaration before it is not
    // taken. The '>' itself stays outside the edited part.
    const int end = bytes.indexOf('>', start);
    QByteArray tag = bytes.mid(start, end - start);
    tag.replace(from, to);
    return bytes.left(start) + tag + bytes.mid(end);
}

// QDom nodes are reference counted, so the returned element stays usable after the local document
// is gone.
QDomElement RootOf(const QByteArray& bytes)
{
    QDomDocument document;
    document.setContent(bytes);
    return document.documentElement();
}

/// The sample project with a composite shot holding an effect of the given plug-in.
std::shared_ptr<Project> ProjectWithEffect(const qvtl::QvID& plugin, unsigned version, const std::wstring& name)
{
    // Each composition in the sample gets a new point layer with the effect. The id and version
    // decide how the loader reacts: an unknown id leads to a warning, a known id with too high a
    // version to a failure.
    auto project = SampleProject::Create();
    for (const auto& asset : project->Assets().GetByType(kesp::ledra::AssetType_Composition)) {
        auto composition = std::static_pointer_cast<kesp::ledra::CompositionAsset>(asset);
        auto layer = kesp::ledra::PointLayer::Create(L"Point", 0, 10);
        layer->Dazezov().PushBack(
            kesp::ledra::EffectInstance::Create(plugin, kesp::ledra::EffectInstance::VisualEffect, version, name));
        composition->Layers().PushBack(layer);
    }
    return project;
}

} // namespace

TEST_F(ProjectFileTest, SavedProjectReopensOnTheWorkerAndSerialisesIdentically)
{
    const QString first = File("first.zavpx");
    const QString second = File("second.zavpx");
    ASSERT_TRUE(Save(first, SampleProject::Create()));

    auto plugins = std::make_shared<RecordingPlugins>();
    const ProjectLoadResult result = Open(first, plugins);
    ASSERT_TRUE(result.succeeded) << result.errorText.toStdString();
    ASSERT_NE(result.project, nullptr);
    EXPECT_TRUE(result.errorText.isNull());
    EXPECT_TRUE(result.warningText.isNull());
    // The null check comes first because a null pointer also differs from the current thread and
    // would satisfy the next line.
    EXPECT_NE(plugins->clearedOn, nullptr);
    EXPECT_NE(plugins->clearedOn, QThread::currentThread()) << "the load must run on the dialog's worker";
    EXPECT_EQ(result.project->Name(), L"Sample project");

    ASSERT_TRUE(Save(second, result.project));
    // Byte equality is the strictest round-trip check: a value lost, reordered or generated anew
    // on loading would change the second file.
    EXPECT_EQ(Read(first), Read(second));

    const QDomElement root = RootOf(Read(first));
    EXPECT_EQ(root.tagName(), "ZavoraDazezovProject");
    EXPECT_EQ(root.attribute("Version"), "0");
    EXPECT_EQ(root.attribute("AppEdition"), "5000");
    EXPECT_EQ(root.attribute("AppVersion"), KespApplication::VersionString(kEdition));
    EXPECT_EQ(root.attribute("CurrentScreen"), "2");
    // The order of the children is part of the format checked here: the project comes first and
    // the screens last.
    EXPECT_EQ(root.firstChildElement().tagName(), "Project");
    EXPECT_EQ(root.lastChildElement().tagName(), "Screens");
}

TEST_F(ProjectFileTest, OpenShotsAndTheEffectsScreenTravelWithTheFile)
{
    const QString path = File("screens.zavpx");
    ASSERT_TRUE(Save(path, SampleProject::Create(), "<OpenCompositeShots><Shot ID=\"a\"/></OpenCompositeShots>",
                     "<Screen Type=\"Dazezov\"><Container/></Screen>"));

    ProjectLoadResult result = Open(path);
    ASSERT_TRUE(result.succeeded);
    EXPECT_TRUE(result.openCompositeShotsXml.contains("<Shot ID=\"a\"/>"));
    EXPECT_TRUE(result.dazezovScreenXml.isEmpty()) << "the layout is restored only when the preference asks";

    // The file is not saved again. That the layout now appears shows that saving wrote it all
    // along and that the preference only decides whether loading hands it out.
    KespUserPref::SetSerializeScreenLayout(true);
    result = Open(path);
    ASSERT_TRUE(result.succeeded);
    EXPECT_TRUE(result.dazezovScreenXml.contains("<Container/>"));
    EXPECT_TRUE(result.dazezovScreenXml.contains("Type=\"Dazezov\""));
}

TEST_F(ProjectFileTest, EachFailureGivesExactlyItsText)
{
    const QString valid = File("valid.zavpx");
    ASSERT_TRUE(Save(valid, SampleProject::Create()));
    const QByteArray validBytes = Read(valid);
    // Works on a copy, so each row starts from the same valid bytes.
    auto replaced = [&](const char* from, const char* to) { return QByteArray(validBytes).replace(from, to); };

    struct Row {
        const char* name;
        std::function<void(const QString& path)> make; ///< creates the file at `path`; may do nothing
        const char* expected; ///< FILE the file name, PATH the native full path, SITE the download site
    };
    const char* const unreadable = "Zavora Dazezov cannot open 'FILE'.\n\nThe contents of the file cannot be read.";
    // A null expected text stands for the common unreadable text. The rows cover the stages of a
    // load in turn: finding and opening the file, its extension, the versions, the size limits and
    // finally the XML itself. The two rows with a wrong extension hold valid bytes, so the name
    // alone makes them fail.
    const std::vector<Row> rows = {
        {"missing.zavpx", [](const QString&) {}, "Zavora Dazezov cannot find the file:\n\nPATH"},
        {"folder.zavpx", [](const QString& p) { QDir().mkpath(p); },
         "Zavora Dazezov cannot open 'FILE' in order to read it.\n\nCheck the file permissions."},
        {"project.txt", [&](const QString& p) { Write(p, validBytes); }, nullptr},
        {"project.zavpxcs", [&](const QString& p) { Write(p, validBytes); }, nullptr},
        {"newer.zavpx", [&](const QString& p) { Write(p, InRootTag(validBytes, "Version=\"0\"", "Version=\"1\"")); },
         "Zavora Dazezov cannot open 'FILE'.\n\nThis file was saved with a newer version than what you are using.\n\n"
         "Visit SITE to download the latest version of Zavora Dazezov."},
        {"plugin.zavpx",
         [&](const QString& p) { ASSERT_TRUE(Save(p, ProjectWithEffect(TestPluginManager::BlurID, 7, L"Test Blur"))); },
         "Zavora Dazezov cannot open 'FILE'.\n\nThe file was saved with a newer version of the 'Test Blur' plugin than "
         "what is currently loaded."},
        {"wide-sequence.zavpx",
         [&](const QString& p) {
             auto project = SampleProject::Create();
             // Saving accepts a width of 8193; the limit is applied when the file is opened. This
             // row puts it on the main sequence, the next one on the composite shots, because both
             // are checked.
             project->Sequence()->Settings().SetWidth(8193);
             ASSERT_TRUE(Save(p, project));
         },
         "Zavora Dazezov cannot open 'FILE' because it contains timelines which exceed dimension restrictions."},
        {"wide-shot.zavpx",
         [&](const QString& p) {
             auto project = SampleProject::Create();
             // The main sequence keeps its normal width here, so the failure can come only from a
             // composition.
             for (const auto& a : project->Assets().GetByType(kesp::ledra::AssetType_Composition))
                 std::static_pointer_cast<kesp::ledra::CompositionAsset>(a)->Settings().SetWidth(8193);
             ASSERT_TRUE(Save(p, project));
         },
         "Zavora Dazezov cannot open 'FILE' because it contains timelines which exceed dimension restrictions."},
        {"truncated.zavpx", [&](const QString& p) { Write(p, validBytes.left(validBytes.size() / 2)); }, nullptr},
        {"garbled.zavpx", [&](const QString& p) { Write(p, "\x01\x02 not a project <<"); }, nullptr},
        {"empty.zavpx", [&](const QString& p) { Write(p, ""); }, nullptr},
        {"other-root.zavpx", [&](const QString& p) { Write(p, "<?xml version=\"1.0\"?><Layout/>"); }, nullptr},
        {"no-project.zavpx",
         [&](const QString& p) { Write(p, "<ZavoraDazezovProject><Screens/></ZavoraDazezovProject>"); }, nullptr},
        {"untyped-screen.zavpx",
         [&](const QString& p) { Write(p, replaced("<Screens/>", "<Screens><Screen/></Screens>")); }, nullptr},
        {"no-materials.zavpx",
         [&](const QString& p) {
             // Both tags are renamed so that the XML stays well formed; the load then fails for
             // want of the Materials element and not on a parse error.
             Write(p, replaced("<Materials>", "<Unknown>").replace("</Materials>", "</Unknown>"));
         },
         nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = File(row.name);
        row.make(path);
        // The placeholders are filled in at run time, because the full path depends on the
        // temporary folder and the site on the edition.
        const QString expected = QString::fromUtf8(row.expected ? row.expected : unreadable)
                                     .replace("FILE", QString::fromLatin1(row.name))
                                     .replace("PATH", QDir::toNativeSeparators(path))
                                     .replace("SITE", KespApplication::WebPageUrl(kEdition, "download").toString());
        const ProjectLoadResult result = Open(path);
        EXPECT_FALSE(result.succeeded);
        // A failed load must not hand out a partly read project.
        EXPECT_EQ(result.project, nullptr);
        EXPECT_EQ(result.errorText.toStdString(), expected.toStdString());
    }
}

TEST_F(ProjectFileTest, AnUnreadableFileIsToldAsSuch)
{
    const QString validBytes = "<ZavoraDazezovProject/>";
    // Permission bits do not stop the root user, so under root the file would open in spite of
    // mode 0 and the test would fail.
    zdtest::RunUnprivileged([&] {
        // Created inside the callback, so that the folder belongs to the user who then writes to
        // it.
        zdtest::TempFolder folder;
        const QString path = folder.Path("locked.zavpx");
        Write(path, validBytes.toUtf8());
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
        ProjectLoadResult result;
        // Called directly, without Open and its worker. No plug-in manager is given, as the load
        // ends when the file cannot be opened.
        ProjectIO::LoadProjectTask(path, nullptr, nullptr, nullptr, kEdition, result, nullptr);
        EXPECT_FALSE(result.succeeded);
        EXPECT_EQ(result.errorText.toStdString(),
                  "Zavora Dazezov cannot open 'locked.zavpx' in order to read it.\n\nCheck the file permissions.");
    });
}

TEST_F(ProjectFileTest, MissingPluginsOpenWithAWarning)
{
    const QString path = File("missing-plugins.zavpx");
    // A newly generated id is known to no plug-in manager, so the effect counts as missing. Unlike
    // a plug-in that is too old, this does not stop the load.
    ASSERT_TRUE(Save(path, ProjectWithEffect(qvtl::QvID::Generate(), 1, L"Ghost Glow")));
    const ProjectLoadResult result = Open(path);
    ASSERT_TRUE(result.succeeded);
    // The name comes from the effect as it was saved, since there is no plug-in that could supply
    // one.
    EXPECT_EQ(result.missingPlugins, QStringList{"Ghost Glow"});
    EXPECT_EQ(result.warningText.toStdString(),
              "In your version of Zavora Dazezov, some features and effects in 'missing-plugins.zavpx' are not "
              "available and will be removed.\n\nSaving this project will permanently replace the original file. "
              "Instead, use the Save As option to create a new version of the project file, leaving the original "
              "unchanged.");
}

TEST_F(ProjectFileTest, TolerantRootReading)
{
    const QString base = File("base.zavpx");
    ASSERT_TRUE(Save(base, SampleProject::Create()));
    QByteArray bytes = Read(base);
    const QByteArray version = KespApplication::VersionString(kEdition).toUtf8();
    // The saved version is replaced by a different one. Otherwise a value read from the file could
    // not be told from the program's own version, which is the fallback in the no-app-version row.
    bytes = InRootTag(bytes, "AppVersion=\"" + version + "\"", "AppVersion=\"4.1.0.9\"");

    struct Row {
        const char* name;
        QByteArray from, to;
        QString appVersion;
        int screen;
    };
    // Each row removes or spoils one thing and must still load. The leading space in " Version"
    // keeps the pattern from matching inside AppVersion. A missing CurrentScreen gives 2, while
    // the home-screen row with 0 proves that a present value is really read. In the last row a
    // full project and a reference stand side by side, and the full project wins.
    const std::vector<Row> rows = {
        {"as-saved", "", "", "4.1.0.9", 2},
        {"no-version", " Version=\"0\"", "", "4.1.0.9", 2},
        {"text-version", "Version=\"0\"", "Version=\"abc\"", "4.1.0.9", 2},
        {"no-app-version", " AppVersion=\"4.1.0.9\"", "", KespApplication::VersionString(kEdition), 2},
        {"home-screen", "CurrentScreen=\"2\"", "CurrentScreen=\"0\"", "4.1.0.9", 0},
        {"no-screen", " CurrentScreen=\"2\"", "", "4.1.0.9", 2},
        {"lower-case-root", "ZavoraDazezovProject", "kespproject", "4.1.0.9", 2},
        {"with-reference", "<Screens/>",
         "<ProjectRef><Timeline><Width>8</Width><Height>8</Height></Timeline><Media><Filename>x.mp4</Filename>"
         "</Media></ProjectRef><Screens/>",
         "4.1.0.9", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = File(QString::fromLatin1(row.name) + ".zavpx");
        // Attribute changes stay inside the root's start tag; element changes apply to the file.
        const bool wholeFile = row.from.startsWith('<') || row.from == "ZavoraDazezovProject";
        Write(path, wholeFile ? QByteArray(bytes).replace(row.from, row.to) : InRootTag(bytes, row.from, row.to));
        const ProjectLoadResult result = Open(path);
        ASSERT_TRUE(result.succeeded) << result.errorText.toStdString();
        EXPECT_EQ(result.project->Name(), L"Sample project");
        EXPECT_EQ(result.appVersion, row.appVersion);
        EXPECT_EQ(result.currentScreen, row.screen);
    }

    QString name;
    // Uses the files written by the loop above, so this part has to stay behind it.
    EXPECT_TRUE(ProjectIO::ReadProjectName(name, File("as-saved.zavpx")));
    EXPECT_EQ(name, "Sample project");
    // On failure the output must keep its old value; one variable goes through both failing calls
    // to show that.
    QString untouched = "unchanged";
    EXPECT_FALSE(ProjectIO::ReadProjectName(untouched, File("lower-case-root.zavpx")))
        << "the light reader matches the root names exactly";
    EXPECT_FALSE(ProjectIO::ReadProjectName(untouched, File("absent.zavpx")));
    EXPECT_EQ(untouched, "unchanged");
}

TEST_F(ProjectFileTest, AReferenceProjectResolvesItsMediaAgainstTheFile)
{
    const QString path = File("reference.zavpx");
    // Holds a reference only, with no Project element. The media path is relative and uses a
    // backslash, so the loader has to both convert the separator and add the folder of the project
    // file.
    Write(path,
          "<ZavoraDazezovProject><ProjectRef><Timeline><Width>640</Width><Height>360</Height></Timeline>"
          "<Media><Filename>footage\\clip.mp4</Filename></Media></ProjectRef></ZavoraDazezovProject>");
    const ProjectLoadResult result = Open(path);
    ASSERT_TRUE(result.succeeded) << result.errorText.toStdString();
    const auto media = result.project->Assets().GetByType(kesp::ledra::AssetType_Media);
    ASSERT_EQ(media.size(), 1u);
    // The clip is never created, so the path is resolved without needing the file:
    // footage\clip.mp4 becomes footage/clip.mp4 beside reference.zavpx.
    EXPECT_EQ(std::static_pointer_cast<kesp::ledra::MediaAsset>(media.front())->Filename(),
              QDir::toNativeSeparators(File("footage/clip.mp4")).toStdWString());
    EXPECT_EQ(result.project->Sequence()->Settings().Width(), 640);
}

TEST_F(ProjectFileTest, AnImageSequenceIsRelinkedToItsFolderFirstFrame)
{
    const QString frames = File("frames");
    // In natural order without regard to case, frame1b comes before frame2 and Frame10. Comparing
    // bytes would pick Frame10.png because of its capital letter.
    for (const char* name : {"Frame10.png", "frame2.png", "frame1b.png"})
        Write(frames + "/" + name, "x");
    auto project = SampleProject::Create();
    // The asset names the folder, and its last name matches no file, so the first frame has to
    // come from listing the folder.
    auto sequence = kesp::ledra::MediaAsset::Create(frames.toStdWString(), L"unused");
    project->Assets().All().PushBack(sequence);
    const QString path = File("sequence.zavpx");
    ASSERT_TRUE(Save(path, project));

    const ProjectLoadResult result = Open(path);
    ASSERT_TRUE(result.succeeded) << result.errorText.toStdString();
    // The lookup works because asset ids survive saving and loading. An unknown id would give
    // null, which the next line catches.
    const auto read =
        std::static_pointer_cast<kesp::ledra::MediaAsset>(result.project->Assets().GetByID(sequence->ID()));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Filename(), QDir::toNativeSeparators(frames + "/frame1b.png").toStdWString());
}

TEST_F(ProjectFileTest, SavingWithoutTheLayoutNamesNoOpenTimelineButKeepsTheProjectsOwn)
{
    // The two metadata entries belong together: kind 1200 goes with the id of a sequence, kind
    // 1000 with a null id.
    constexpr int kKindKey = 11000;
    constexpr int kIdKey = 11001;
    auto project = SampleProject::Create();
    auto& metadata = project->Metadata();
    ASSERT_EQ(metadata.IntegerValue(project->ID(), kKindKey), 1200);
    const qvtl::QvID sequenceId = metadata.QvIDValue(project->ID(), kIdKey);
    ASSERT_FALSE(sequenceId.IsNull());

    const QString path = File("timeline.zavpx");
    ASSERT_TRUE(Save(path, project));
    // Saving must not disturb the running editor: the file gets 1000 and a null id, while the
    // project in memory still has 1200 and its sequence.
    EXPECT_EQ(metadata.IntegerValue(project->ID(), kKindKey), 1200);
    EXPECT_EQ(metadata.QvIDValue(project->ID(), kIdKey), sequenceId);

    const ProjectLoadResult result = Open(path);
    ASSERT_TRUE(result.succeeded);
    const auto& read = result.project->Metadata();
    EXPECT_EQ(read.IntegerValue(result.project->ID(), kKindKey), 1000);
    EXPECT_TRUE(read.QvIDValue(result.project->ID(), kIdKey).IsNull());

    // Now the project has no entries at all before the save. Afterwards both exist in memory, with
    // 1000 as the kind, so saving cannot be taken to leave the metadata untouched in this case.
    metadata.RemoveOwner(project->ID());
    ASSERT_TRUE(Save(path, project));
    EXPECT_EQ(metadata.IntegerValue(project->ID(), kKindKey), 1000);
    EXPECT_TRUE(metadata.HasQvIDValue(project->ID(), kIdKey));

    // With the layout kept in the file, the open timeline is kept too; a null one is repaired.
    KespUserPref::SetSerializeScreenLayout(true);
    metadata.SetIntegerValue(project->ID(), kKindKey, 1200);
    // Kind 1200 with a null id contradicts itself. After the round trip the kind is kept and the
    // id is that of the project's main sequence.
    metadata.SetQvIDValue(project->ID(), kIdKey, qvtl::QvID::Null());
    ASSERT_TRUE(Save(path, project));
    const ProjectLoadResult repaired = Open(path);
    ASSERT_TRUE(repaired.succeeded);
    EXPECT_EQ(repaired.project->Metadata().IntegerValue(repaired.project->ID(), kKindKey), 1200);
    EXPECT_EQ(repaired.project->Metadata().QvIDValue(repaired.project->ID(), kIdKey), project->Sequence()->ID());
}

TEST_F(ProjectFileTest, AnUnknownEditionWritesNothing)
{
    const QString path = File("edition.zavpx");
    // The edition is checked before anything is created, so the refused save leaves no empty or
    // partial file behind.
    EXPECT_FALSE(ProjectIO::SaveProject(7000, path, SampleProject::Create(), 2, QString(), QString(), false));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(ProjectIO::SaveProject(6000, path, SampleProject::Create(), 2, QString(), QString(), false));
    // Edition 6000 writes another root name than 5000. Open still uses 5000, so the next line
    // loads a file of the other edition.
    EXPECT_EQ(RootOf(Read(path)).tagName(), "KespProject");
    EXPECT_TRUE(Open(path).succeeded) << "either root opens in either edition";
}

TEST_F(ProjectFileTest, AFailedSaveLeavesTheOldFileAsItWas)
{
    zdtest::RunUnprivileged([&] {
        zdtest::TempFolder folder;
        const QString path = folder.Path("kept/project.zavpx");
        Write(path, "old content");
        // Mode 0555 forbids new files in the folder, though the old file itself stays writable.
        // The save needs a temporary file beside the target and so must fail before it touches the
        // old content. The mode is put back at the end so that the temporary folder can be
        // removed.
        ASSERT_EQ(::chmod(QFile::encodeName(folder.Path("kept")).constData(), 0555), 0);
        EXPECT_FALSE(Save(path, SampleProject::Create()));
        EXPECT_EQ(Read(path), "old content");
        ::chmod(QFile::encodeName(folder.Path("kept")).constData(), 0755);
    });
}

TEST_F(ProjectFileTest, AnOpenedProjectsModelInstancesGetTheirMaterialOverrides)
{
    auto project = SampleProject::Create();
    const auto models = project->Assets().GetByType(kesp::ledra::AssetType_Model3D);
    ASSERT_FALSE(models.empty());
    const auto& model = static_cast<const kesp::ledra::Model3DAsset&>(*models.front());
    ASSERT_EQ(model.Materials().size(), 2u);
    auto instance = kesp::ledra::Model3DAssetInstance::Create(model);
    // The overrides are empty when the project is saved, so those found after loading were added
    // by the load.
    ASSERT_TRUE(instance->OverriddenModel3DMaterialList().IsEmpty());
    for (const auto& asset : project->Assets().GetByType(kesp::ledra::AssetType_Composition)) {
        auto layer = kesp::ledra::Model3DLayer::Create(L"3D", 64, 64, 0, 10);
        layer->Model3DAssetInstances().PushBack(instance);
        std::static_pointer_cast<kesp::ledra::CompositionAsset>(asset)->Layers().PushBack(layer);
        // Only the first composition gets the layer, which is why exactly one instance is expected
        // at the end.
        break;
    }
    const QString path = File("models.zavpx");
    ASSERT_TRUE(Save(path, project));
    const ProjectLoadResult result = Open(path);
    ASSERT_TRUE(result.succeeded);
    int completed = 0;
    for (const auto& asset : result.project->Assets().GetByType(kesp::ledra::AssetType_Composition))
        for (const auto& layer : std::static_pointer_cast<kesp::ledra::CompositionAsset>(asset)->Layers())
            if (layer->Type() == kesp::ledra::LayerType_Model3D)
                for (const auto& read : static_cast<kesp::ledra::Model3DLayer&>(*layer).Model3DAssetInstances()) {
                    // One override for each of the model's two materials.
                    EXPECT_EQ(read->OverriddenModel3DMaterialList().Count(), 2u);
                    ++completed;
                }
    // Guards the nested loops: if the layer or its instance were lost on the way, the check inside
    // them would never run and the test would pass without it.
    EXPECT_EQ(completed, 1);
}
