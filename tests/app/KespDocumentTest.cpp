/*
 * Tests KespDocument as the holder of the program's services and of the open project. The tests
 * install services through its setters and then watch from outside: in which order they are
 * released, whether a second call replaces the first, and whether each service learns of the
 * project whichever of the two comes first. Several services are built with a shared pointer to
 * the document, so the tests also check that none of them keeps it alive. The preset tests need a
 * folder on disk and a registry value pointing to it, both in place before the export queue is
 * installed.
 */
#include "common/application/KespDocument.h"
#include "common/ColorLabelManager.h"
#include "common/CommandProcessor.h"
#include "common/KespSignals.h"
#include "common/ModelManager.h"
#include "common/ShortcutsController.h"
#include "common/SignalSlotController.h"
#include "common/settings/DazezovFavoritesManager.h"
#include "common/settings/KespUserPref.h"
#include "composition/CompositionModel.h"
#include "dialogs/EffectTreeMenu.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/cache/CacheDBManager.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/testing/TestPluginManager.h"
#include "engines/ledra/text/FontCache.h"
#include "engines/pyxa/Pyxa.h"
#include "exporter/ExportPresetManager.h"
#include "exporter/ExportTask.h"
#include "exporter/ExportTaskManager.h"
#include "exporter/presets/ExportPreset.h"
#include "platform/RegistryKey.h"
#include "prerender/PreRenderManager.h"
#include "prerender/ProxyMediaManager.h"
#include "projectio/MediaHandler.h"
#include "support/NewModelManager.h"
#include "support/TempFolder.h"
#include "support/WorkspaceHomeTest.h"
#include "viewer/FullScreenPreviewWidget.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QUndoStack>

#include <memory>
#include <string>
#include <vector>

using namespace kesp::ui::common;
namespace ledra = kesp::ledra;
namespace ui = kesp::ui;
namespace pyxa = kesp::pyxa;

namespace {

using Log = std::vector<std::string>;

/// A shared pointer to the same object whose release is written to the log; the original
/// reference goes with it.
template <class T>
std::shared_ptr<T> Recorded(std::shared_ptr<T> object, Log& log, const std::string& name)
{
    // Taken in its own statement because the next one moves object into the deleter, after which
    // object.get() would be null.
    T* raw = object.get();
    // The deleter runs when the last copy of the returned pointer goes. It writes the name first
    // and only then lets go of the object, so the log shows the moment of release even if another
    // owner keeps the object alive. The lambda is mutable because reset() changes its captured
    // copy, and the log must outlive the pointer because it is held by reference.
    return std::shared_ptr<T>(raw, [held = std::move(object), &log, name](T*) mutable {
        log.push_back(name);
        held.reset();
    });
}

// For objects that cannot be wrapped by Recorded, because the document makes them itself or takes
// them as a raw pointer. Here the entry is written when the object is really destroyed.
void RecordDestroyed(QObject* object, Log& log, const std::string& name)
{
    QObject::connect(object, &QObject::destroyed, [&log, name] { log.push_back(name); });
}

// A count of 0 gives an empty project, and 2 gives the compositions "Shot 0" and "Shot 1".
std::shared_ptr<ledra::Project> ProjectWithCompositeShots(int count)
{
    auto project = ledra::Project::Create(ledra::AudioVideoSettings());
    for (int i = 0; i < count; ++i)
        project->Assets().All().PushBack(
            ledra::CompositionAsset::Create(L"Shot " + std::to_wstring(i), ledra::AudioVideoSettings()));
    return project;
}

TEST(KespDocumentTest, TeardownReleasesServicesInReverseOrderOfCreation)
{
    // Declared before the document so that it is destroyed after it; the release callbacks write
    // into it.
    Log log;
    auto document = std::make_shared<KespDocument>();
    RecordDestroyed(&document->UserPref(), log, "preferences");
    RecordDestroyed(document->CommandProcessor().UndoStack(), log, "command processor");
    RecordDestroyed(document->Signals().get(), log, "signal hub");
    RecordDestroyed(document->DazezovFavoritesManager().get(), log, "favourites");

    // The start-up order of installation.
    document->SetSignalSlotController(
        Recorded(std::make_shared<SignalSlotController>(), log, "signal-slot controller"));
    document->SetShortcutsController(Recorded(ShortcutsController::Create(0, true), log, "shortcuts controller"));
    document->SetModelManager(Recorded(zdtest::NewModelManager(document), log, "model manager"));
    document->SetPreRenderManager(
        Recorded(std::make_shared<ui::prerender::PreRenderManager>(document, nullptr), log, "pre-render manager"));
    document->SetProxyMediaManager(Recorded(
        std::make_shared<ui::proxy::ProxyMediaManager>(document, ui::proxy::ProxyMediaManager::MediaSwitches{}), log,
        "proxy manager"));
    document->SetColorLabelManager(Recorded(std::make_shared<ColorLabelManager>(), log, "colour labels"));
    document->SetExportTaskManager(
        Recorded(std::make_shared<ui::exporter::ExportTaskManager>(0, nullptr), log, "export queue"));
    // Comes after the export queue is set, since installing the queue is what brings the loaded
    // presets.
    RecordDestroyed(document->ExportPresetManager().get(), log, "export presets");
    document->SetMediaHandler(Recorded(MediaHandler::Create(), log, "media handler"));
    // Converted to the base class first, so that Recorded returns a pointer of the type the setter
    // works with.
    document->SetPluginManager(
        Recorded(std::shared_ptr<ledra::AbstractPluginManager>(std::make_shared<ledra::testkit::TestPluginManager>()),
                 log, "plug-in manager"));
    auto* preview = new FullScreenPreviewWidget(document, nullptr);
    RecordDestroyed(preview, log, "full-screen preview");
    document->SetFullScreenPreview(preview);
    document->SetProject(Recorded(ProjectWithCompositeShots(1), log, "project"));
    // Has to follow the plug-in manager: without one, no menu is made.
    document->CreateEffectTreeMenu();
    RecordDestroyed(document->EffectTreeMenu().get(), log, "effect menu");

    // This list fixes the order, and it is not simply the setter calls read backwards. The model
    // manager, for instance, is installed third and yet goes second, and the plug-in manager goes
    // before the project although it was installed earlier. A new service needs its place here as
    // well.
    const Log expected{
        "effect menu",         "model manager",   "colour labels", "export queue",         "export presets",
        "full-screen preview", "favourites",      "media handler", "proxy manager",        "pre-render manager",
        "signal hub",          "plug-in manager", "project",       "shortcuts controller", "signal-slot controller",
        "command processor",   "preferences",
    };
    // Shows that no setter released its service early, so that every entry compared below comes
    // from the teardown.
    EXPECT_TRUE(log.empty());
    // This starts the teardown only if it drops the last reference. A service that held a strong
    // pointer to the document would leave the log empty.
    document.reset();
    EXPECT_EQ(log, expected);
}

TEST(KespDocumentTest, TheEffectMenuNeedsThePluginManagerAndIsMadeAnewEachTime)
{
    auto document = std::make_shared<KespDocument>();
    document->CreateEffectTreeMenu();
    // A call made too early is no error: the menu stays empty and a later call can still make it.
    EXPECT_FALSE(document->EffectTreeMenu());

    document->SetPluginManager(std::make_shared<ledra::testkit::TestPluginManager>());
    document->CreateEffectTreeMenu();
    // Holding the first menu keeps it alive, so the second cannot be given the same address and
    // the comparison at the end means something.
    const std::shared_ptr<EffectTreeMenu> first = document->EffectTreeMenu();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->ShownEffects().size(), int(document->PluginManager()->Plugins().size()));
    document->CreateEffectTreeMenu();
    EXPECT_NE(document->EffectTreeMenu(), first);
}

TEST(KespDocumentTest, TheParticleEngineAndTimelineCacheAreSetOnce)
{
    // Declared first so that it is destroyed last, after the cache that has its database and
    // frames inside it.
    zdtest::TempFolder folder;
    auto document = std::make_shared<KespDocument>();
    EXPECT_FALSE(document->ParticleEngine());
    EXPECT_FALSE(document->TimelineCache());
    const auto engine = pyxa::Pyxa::Create({L"*.png"}, folder.Path().toStdWString());
    document->SetParticleEngine(engine);
    document->SetParticleEngine(pyxa::Pyxa::Create({}, L""));
    EXPECT_EQ(document->ParticleEngine(), engine);

    std::string error;
    const auto cache = ledra::CacheDBManager::Create(1, folder.Path("t.db").toStdWString(),
                                                     folder.Path("frames").toStdWString(), &error, 1);
    ASSERT_TRUE(cache) << error;
    document->SetTimelineCache(cache);
    // Even null does not clear a cache that is already set.
    document->SetTimelineCache(nullptr);
    EXPECT_EQ(document->TimelineCache(), cache);
}

TEST(KespDocumentTest, ModelsAndServicesKeepOnlyWeakReferences)
{
    auto document = std::make_shared<KespDocument>();
    std::weak_ptr<KespDocument> watch = document;
    auto manager = zdtest::NewModelManager(document);
    document->SetModelManager(manager);
    document->SetProject(ProjectWithCompositeShots(2));
    document->SetPreRenderManager(std::make_shared<ui::prerender::PreRenderManager>(document, nullptr));
    // Kept in a local so that the model outlives the document. Its way back to the document must
    // then read null and not dangle.
    auto model = manager->All().begin()->second;

    // The model manager, its models and the pre-render manager have all been connected by now, yet
    // this local is still the only owner.
    EXPECT_EQ(document.use_count(), 1);
    document.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(model->Document(), nullptr);
}

TEST(KespDocumentTest, SetOnceServicesKeepTheFirstAndReplaceableOnesTakeTheLast)
{
    auto document = std::make_shared<KespDocument>();
    auto firstManager = zdtest::NewModelManager(document);
    document->SetModelManager(firstManager);
    document->SetModelManager(zdtest::NewModelManager(document));
    EXPECT_EQ(document->ModelManager(), firstManager);

    auto firstHandler = MediaHandler::Create();
    document->SetMediaHandler(firstHandler);
    document->SetMediaHandler(MediaHandler::Create());
    EXPECT_EQ(document->MediaHandler(), firstHandler);
    // The handler was made on its own, so it can only have got the document's signal hub when it
    // was installed.
    EXPECT_EQ(firstHandler->Signals(), document->Signals());

    auto firstLabels = std::make_shared<ColorLabelManager>();
    auto secondLabels = std::make_shared<ColorLabelManager>();
    document->SetColorLabelManager(firstLabels);
    document->SetColorLabelManager(secondLabels);
    EXPECT_EQ(document->ColorLabelManager(), secondLabels);

    // A QPointer turns null when its object is deleted. That is how the test sees that the
    // document owns the preview and deletes the old one when a new one is set.
    QPointer<FullScreenPreviewWidget> firstPreview = new FullScreenPreviewWidget(document, nullptr);
    document->SetFullScreenPreview(firstPreview);
    document->SetFullScreenPreview(new FullScreenPreviewWidget(document, nullptr));
    EXPECT_TRUE(firstPreview.isNull());
}

TEST(KespDocumentTest, UndoLimitComesFromThePreferences)
{
    KespDocument document;
    // Compared with the preference and not with a number, so the test holds whatever limit is
    // stored. QUndoStack accepts a new limit only while it is empty, which means it has to be set
    // before the first command.
    EXPECT_EQ(document.CommandProcessor().UndoStack()->undoLimit(), KespUserPref::MaxUndo());
    EXPECT_EQ(document.CommandProcessor().UndoStack()->count(), 0);
}

TEST(KespDocumentTest, SetProjectAnnouncesItAndHandsItToEveryService)
{
    auto document = std::make_shared<KespDocument>();
    auto plugins = std::make_shared<ledra::testkit::TestPluginManager>();
    auto handler = MediaHandler::Create();
    auto queue = std::make_shared<ui::exporter::ExportTaskManager>(0, nullptr);
    // All three are installed before the project, so the project has to reach them through
    // SetProject. The next test does it the other way round.
    document->SetPluginManager(plugins);
    document->SetMediaHandler(handler);
    document->SetExportTaskManager(queue);
    QSignalSpy willSet(document->Signals().get(), &KespSignals::WillSetNewProject);

    auto project = ProjectWithCompositeShots(0);
    document->SetProject(project);
    EXPECT_EQ(willSet.count(), 1);
    EXPECT_EQ(document->Project(), project);
    EXPECT_EQ(plugins->CurrentProject(), project);
    EXPECT_EQ(handler->Project(), project);
    EXPECT_EQ(queue->Project(), project);
    EXPECT_EQ(queue->PluginManager(), plugins);
    EXPECT_EQ(queue->PresetManager(), document->ExportPresetManager());

    // Null is a real change, not a call to be ignored: it is announced like any other project and
    // clears the one the services hold.
    document->SetProject(nullptr);
    EXPECT_EQ(willSet.count(), 2);
    EXPECT_EQ(document->Project(), nullptr);
    EXPECT_EQ(plugins->CurrentProject(), nullptr);
    EXPECT_EQ(handler->Project(), nullptr);
}

TEST(KespDocumentTest, ServicesInstalledAfterTheProjectStillGetIt)
{
    auto document = std::make_shared<KespDocument>();
    auto project = ProjectWithCompositeShots(2);
    document->SetProject(project);
    auto plugins = std::make_shared<ledra::testkit::TestPluginManager>();
    auto handler = MediaHandler::Create();
    auto manager = zdtest::NewModelManager(document);
    document->SetPluginManager(plugins);
    document->SetMediaHandler(handler);
    document->SetModelManager(manager);
    EXPECT_EQ(plugins->CurrentProject(), project);
    EXPECT_EQ(handler->Project(), project);
    // The model manager arrived after the project and still ends up with one model for each of the
    // two compositions.
    EXPECT_EQ(manager->All().size(), 2u);
}

TEST(KespDocumentTest, ExportPresetManagerSetsTheDefaultPresetOnlyWhenEmpty)
{
    // The constructor works on the stored preference, so each half of the test first sets it and
    // then builds a manager. The empty value is filled in, while "Mine" is left alone.
    KespUserPref::SetValue(QStringLiteral("Options"), QStringLiteral("DefaultExportPreset"), QString());
    ui::exporter::ExportPresetManager first;
    EXPECT_EQ(KespUserPref::Value(QStringLiteral("Options"), QStringLiteral("DefaultExportPreset")).toString(),
              QStringLiteral("YouTube 1080p HD"));
    KespUserPref::SetValue(QStringLiteral("Options"), QStringLiteral("DefaultExportPreset"), QStringLiteral("Mine"));
    ui::exporter::ExportPresetManager second;
    EXPECT_EQ(KespUserPref::Value(QStringLiteral("Options"), QStringLiteral("DefaultExportPreset")).toString(),
              QStringLiteral("Mine"));
}

namespace {
// GoogleTest wants all tests of a suite to share one fixture class. KespDocumentTest uses plain
// TEST, so tests that need the workspace fixture get a suite of their own.
class KespDocumentPresetsTest : public zdtest::WorkspaceHomeTest { };
} // namespace

TEST_F(KespDocumentPresetsTest, TheExportPresetsAreLoadedWhenTheQueueArrives)
{
    // The shipped presets, a corrupt file and a preset of a newer program.
    const QString folder = m_folder.Path("ExportPresets");
    QDir().mkpath(folder);
    // The macro is joined to the text by the preprocessor's literal concatenation, so it must
    // expand to a string literal.
    const QDir shipped(QDir::cleanPath(ZD_TEST_DATA_DIR "/../../../resources/presets"));
    for (const QString& name : shipped.entryList({"*.cvxp"}, QDir::Files))
        ASSERT_TRUE(QFile::copy(shipped.filePath(name), QDir(folder).filePath(name)));
    // Listing a missing folder gives nothing and the loop above would then pass without copying,
    // so the count is checked as well.
    ASSERT_EQ(shipped.entryList({"*.cvxp"}, QDir::Files).size(), 4);
    QFile corrupt(QDir(folder).filePath("Broken.cvxp"));
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    // Breaks off inside an attribute, so the file cannot be parsed as XML.
    corrupt.write("<Preset><MP4 Version=");
    corrupt.close();
    QFile youtube(shipped.filePath("YouTube 1080p HD.cvxp"));
    ASSERT_TRUE(youtube.open(QIODevice::ReadOnly));
    QByteArray newer = youtube.readAll();
    // If the text were not found, replace() would change nothing, and Future.cvxp would be a valid
    // copy of a shipped preset instead of one with version 5.
    ASSERT_TRUE(newer.contains("<MP4 Version=\"4\">"));
    newer.replace("<MP4 Version=\"4\">", "<MP4 Version=\"5\">");
    QFile future(QDir(folder).filePath("Future.cvxp"));
    ASSERT_TRUE(future.open(QIODevice::WriteOnly));
    future.write(newer);
    future.close();

    kesp::platform::RegistryKey key;
    ASSERT_EQ(key.Create(kesp::platform::RegistryHive::LocalMachine, "SOFTWARE\\Tessaro\\Zavora Dazezov\\Paths"),
              kesp::platform::RegistryStatus::Ok);
    ASSERT_EQ(key.WriteString("ExportPresets", folder), kesp::platform::RegistryStatus::Ok);
    // With no default stored, the program has to choose one itself while loading.
    QSettings().remove(QStringLiteral("Options/DefaultExportPreset"));
    auto document = std::make_shared<KespDocument>();
    document->SetExportTaskManager(std::make_shared<ui::exporter::ExportTaskManager>(0, nullptr));
    const auto presets = document->ExportPresetManager();
    ASSERT_TRUE(presets);
    QStringList names;
    for (const auto& preset : presets->Presets())
        names << preset->Name();
    // Six files lie in the folder and four names come back. The broken and the newer file are
    // passed over without stopping the rest from loading.
    EXPECT_EQ(names, QStringList({"AVI Uncompressed", "PNG Sequence", "WAV Audio", "YouTube 1080p HD"}));
    ASSERT_TRUE(presets->DefaultPreset());
    EXPECT_EQ(presets->DefaultPreset()->Name(), QStringLiteral("YouTube 1080p HD"));
    // One general message covers both rejected files, and the good presets are available all the
    // same.
    EXPECT_EQ(presets->LastErrorMessage(), QStringLiteral("Some export presets could not be loaded."));
    // Loading again reports the same.
    EXPECT_FALSE(presets->Reload());
}

TEST(KespDocumentTest, FlagsAndMainWindowGuard)
{
    KespDocument document;
    EXPECT_FALSE(document.RestartRequested());
    document.SetRestartRequested(true);
    document.SetFileDialogOpen(true);
    document.SetTrackingInProgress(true);
    EXPECT_TRUE(document.RestartRequested());
    EXPECT_TRUE(document.FileDialogOpen());
    EXPECT_TRUE(document.TrackingInProgress());

    auto* window = new QWidget();
    document.SetMainWindow(window);
    EXPECT_EQ(document.MainWindow(), window);
    // The document does not own this window. It is deleted from outside, and the document's
    // pointer has to turn null by itself.
    delete window;
    EXPECT_EQ(document.MainWindow(), nullptr);
}

} // namespace

namespace {

TEST(KespDocumentTest, FontCacheIsCreatedOnce)
{
    KespDocument document;
    EXPECT_EQ(document.FontCache(), nullptr);
    EXPECT_EQ(document.TextData(), nullptr);
    document.InitializeGraphics();
    const auto first = document.FontCache();
    ASSERT_NE(first, nullptr);
    const auto textData = document.TextData();
    ASSERT_NE(textData, nullptr) << "graphics start-up makes the text layout service";
    // Neither the direct call nor a second graphics start-up may replace what exists, because
    // users of the first objects would be left with outdated ones.
    document.CreateFontCache();
    document.InitializeGraphics();
    EXPECT_EQ(document.FontCache(), first);
    EXPECT_EQ(document.TextData(), textData);
}

} // namespace

TEST_F(KespDocumentPresetsTest, ARenamedPresetsQueuedTasksTakeItsNewName)
{
    const QString folder = m_folder.Path("ExportPresets");
    ASSERT_TRUE(QDir().mkpath(folder));
    kesp::platform::RegistryKey key;
    ASSERT_EQ(key.Create(kesp::platform::RegistryHive::LocalMachine, "SOFTWARE\\Tessaro\\Zavora Dazezov\\Paths"),
              kesp::platform::RegistryStatus::Ok);
    // Written before the document gets its queue, as that is when the preset folder is read.
    ASSERT_EQ(key.WriteString("ExportPresets", folder), kesp::platform::RegistryStatus::Ok);
    auto document = std::make_shared<KespDocument>();
    auto queue = std::make_shared<ui::exporter::ExportTaskManager>(0, nullptr);
    document->SetExportTaskManager(queue);
    const auto presets = document->ExportPresetManager();
    ASSERT_TRUE(presets);
    auto movie = presets->CreatePreset("MP4");
    // The check for null comes first, so a preset that could not be created is not passed on to
    // AddPreset.
    ASSERT_TRUE(movie && presets->AddPreset(movie)) << presets->LastErrorMessage().toStdString();
    // A second preset of the same kind, to show that the rename follows the preset itself and not
    // its format.
    auto other = presets->CreatePreset("MP4");
    ASSERT_TRUE(other && presets->AddPreset(other));
    // Copied before the rename, so the last check compares against the earlier name.
    const QString otherName = other->Name();
    auto task = std::make_shared<ui::exporter::ExportTask>("Shot", "Harbour", QString());
    task->SetPreset(movie);
    auto untouched = std::make_shared<ui::exporter::ExportTask>("Shot 2", "Harbour", QString());
    untouched->SetPreset(other);
    // Both tasks are put in the queue before the rename, which is made on the preset manager
    // alone. The new name has to travel from there to the queued task.
    queue->AppendTask(task);
    queue->AppendTask(untouched);

    ASSERT_TRUE(presets->RenamePreset(movie, "Festival Cut")) << presets->LastErrorMessage().toStdString();
    EXPECT_EQ(task->PresetName(), "Festival Cut");
    // The task still refers to the same preset object; only the name it reports has changed.
    EXPECT_EQ(task->Preset(), movie);
    EXPECT_EQ(untouched->PresetName(), otherName);
}
