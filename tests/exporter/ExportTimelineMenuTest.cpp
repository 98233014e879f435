// The Export menus over a real document: a project with composite shots, the real preset
// manager reading preset files, and the export queue (whose tasks run through a delegate that
// leaves them starting). The six export actions are shared by every menu of the program.

#include "exportpanel/ExportTimelineMenu.h"

#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/PanelType.h"
#include "common/ShortcutsController.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "exporter/ExportPresetManager.h"
#include "exporter/ExportTask.h"
#include "exporter/ExportTaskManager.h"

#include "panel/PresetFolderTest.h"
#include "support/FileDialogAnswer.h"
#include "support/QtTestEnvironment.h"
#include "support/SequenceClipsFixture.h"

#include <QAction>
#include <QActionGroup>
#include <QFont>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using kesp::ui::common::AsyncTask;
using kesp::ui::exporter::ExportPresetPtr;
using kesp::ui::exporter::ExportTask;
using kesp::ui::exporter::ExportTaskManager;
using kesp::ui::exporter::ExportTimelineMenu;

namespace {

// InsertMsg announces the kind of its object as a number. Taking that number from the layer itself
// keeps kind and object in agreement, which the wrong-kind test then breaks on purpose.
int LayerKind(const std::shared_ptr<kesp::ledra::AbstractLayer>& layer)
{
    return kesp::ui::common::DataUtilities::LayerDataType(layer->Type());
}

/// Tasks start and stay starting: no render client.
class IdleDelegate : public ExportTaskManager::Delegate {
public:
    // Doing nothing here means the delegate never moves a task on, so State_Starting is a stable
    // state the tests can wait for.
    void RunTask(ExportTask&) override { }
};

// Separators become "-", so a single list comparison checks order, grouping and texts of one menu
// level. Submenus show up only by their own text.
QStringList Entries(const QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Walks one menu level per part of the path: "Export Now/Contents" finds "Export Now" in the menu,
// steps into its submenu and returns "Contents" there. Returns null when a part is missing or when
// a part before the last has no submenu. Texts must match exactly, and a text that contains a
// slash cannot be reached.
QAction* Entry(const QMenu* menu, const QString& path)
{
    const QStringList parts = path.split('/');
    const QMenu* current = menu;
    for (int i = 0; i < parts.size(); ++i) {
        QAction* found = nullptr;
        for (QAction* action : current->actions()) {
            // The search does not stop at a match, so among entries with equal texts the last one
            // is returned.
            if (action->text() == parts[i])
                found = action;
        }
        if (!found)
            return nullptr;
        // The last part yields the action even if it opens a submenu; "Export Now" alone therefore
        // gives an action whose menu() can be listed.
        if (i + 1 == parts.size())
            return found;
        current = found->menu();
        if (!current)
            return nullptr;
    }
    // Not reached in practice: split() gives at least one part, and the last part returns inside
    // the loop.
    return nullptr;
}

// Holds a project with three shots, two of them with a layer, and makes the shot with the name
// "Shot" the current timeline. The menu under test is built only on the first call of Menu(), so a
// test can prepare presets or settings before it exists.
class ExportTimelineMenuTest : public zdtest::PresetFolderTest {
protected:
    void SetUp() override
    {
        PresetFolderTest::SetUp();
        using namespace kesp::ledra;
        document->SetShortcutsController(kesp::ui::common::ShortcutsController::Create(5000, true));
        document->SetSignalSlotController(std::make_shared<kesp::ui::common::SignalSlotController>());
        AudioVideoSettings settings;
        settings.SetFrameRate(30.0);
        // Thirty frames, numbered 0 to 29, which is exactly the span AddLayer gives its layers.
        settings.SetFrameCount(30);
        project = Project::Create(settings);
        shot = CompositionAsset::Create(L"Shot", settings);
        other = CompositionAsset::Create(L"Other", settings);
        empty = CompositionAsset::Create(L"Empty", settings);
        for (const auto& asset : {shot, other, empty})
            project->Assets().All().PushBack(asset);
        // Only these two shots get a layer; "Empty" stays without one and serves as the timeline
        // with nothing to export.
        AddLayer(shot);
        AddLayer(other);
        document->SetProject(project);
        // The manager gets a plain pointer to the delegate, so the delegate must outlive it.
        manager = std::make_shared<ExportTaskManager>(5000, &delegate);
        document->SetExportTaskManager(manager);
        manager->SetProject(project);
        model = kesp::ui::composition::CompositionModel::Create(document, shot);
        model->SetDispatchMode(kesp::ui::common::CommonModel::DispatchBroadcast);
        model->Reset();
        // Comes after the model is created, so that the change is also announced through it.
        SetCurrent(1404, shot->ID());
    }

    // Releases the fixture's references from the user down to the used: menu, model, manager,
    // document, and only then the base fixture's own clean-up.
    void TearDown() override
    {
        menu.reset();
        model.reset();
        manager.reset();
        document.reset();
        PresetFolderTest::TearDown();
    }

    // Changes the project only and sends no message. A test that wants the menu to learn of the
    // new layer has to notify the model itself.
    std::shared_ptr<kesp::ledra::AssetLayer> AddLayer(const std::shared_ptr<kesp::ledra::CompositionAsset>& into)
    {
        using namespace kesp::ledra;
        auto layer = AssetLayer::Create(qvtl::QvID::Null(), L"Layer", 0, 29, true, true);
        layer->SetParentComposition(into->ID(), std::static_pointer_cast<LayerContainer>(into));
        into->Layers().PushBack(layer);
        return layer;
    }

    // Writes both metadata values before it notifies, because whoever handles the message reads
    // them from the project. The message names field 11000 alone, so the identifier has to be in
    // place by then. The tests pair kind 1404 with a shot's identifier and kind 1200 with the
    // editing sequence's.
    void SetCurrent(int kind, const qvtl::QvID& id)
    {
        project->Metadata().SetIntegerValue(project->ID(), 11000, kind);
        project->Metadata().SetQvIDValue(project->ID(), 11001, id);
        kesp::ui::common::FieldChangeMsg change;
        change.type = 1000;
        change.field = 11000;
        // Lets the values be written before there is a model; then nobody is notified.
        if (model)
            model->Notify(change);
    }

    // Builds the menu on first use and again after menu.reset(). A test that wants to look at what
    // is left after a menu has gone must therefore not go through here.
    ExportTimelineMenu& Menu()
    {
        if (!menu) {
            menu = std::make_unique<ExportTimelineMenu>();
            menu->SetModel(model);
        }
        return *menu;
    }

    /// The four export entries and "To File...".
    std::vector<QAction*> ExportEntries()
    {
        // An entry that is not found comes back as null, and ExportEnabled() dereferences the
        // pointers without a check.
        return {Entry(&Menu(), "To File..."), Entry(&Menu(), "Export Now/In-to-Out Area"),
                Entry(&Menu(), "Export Now/Contents"), Entry(&Menu(), "Add to Queue/In-to-Out Area"),
                Entry(&Menu(), "Add to Queue/Contents")};
    }

    // The five entries must switch together. With four enabled and one disabled, any is true and
    // all is false, so the expectation fails and the result is false; only full agreement gives a
    // meaningful answer.
    bool ExportEnabled()
    {
        bool any = false;
        bool all = true;
        for (QAction* action : ExportEntries()) {
            any = any || action->isEnabled();
            all = all && action->isEnabled();
        }
        EXPECT_EQ(any, all);
        return all;
    }

    // Declared before the manager, so it is destroyed after it: members go in reverse order of
    // declaration.
    IdleDelegate delegate;
    std::shared_ptr<kesp::ui::common::KespDocument> document = std::make_shared<kesp::ui::common::KespDocument>();
    std::shared_ptr<kesp::ledra::Project> project;
    std::shared_ptr<kesp::ledra::CompositionAsset> shot, other, empty;
    std::shared_ptr<ExportTaskManager> manager;
    std::shared_ptr<kesp::ui::composition::CompositionModel> model;
    std::unique_ptr<ExportTimelineMenu> menu;
};

} // namespace

TEST_F(ExportTimelineMenuTest, EntriesInOrderAndTheExportActionsSharedByEveryMenu)
{
    EXPECT_EQ(Entries(&Menu()),
              QStringList({"To File...", "Frame...", "-", "Export Now", "Add to Queue", "-", "Default Preset"}));
    EXPECT_EQ(Entries(Entry(&Menu(), "Export Now")->menu()), QStringList({"In-to-Out Area", "Contents"}));
    EXPECT_EQ(Entries(Entry(&Menu(), "Add to Queue")->menu()), QStringList({"In-to-Out Area", "Contents"}));
    // The active shot has a layer: its frame can be exported.
    EXPECT_TRUE(Entry(&Menu(), "Frame...")->isEnabled());

    // A second menu on the same model, to compare with the fixture's own.
    ExportTimelineMenu second;
    second.SetModel(model);
    // Compares addresses, not texts: both menus must hold the very same QAction objects.
    for (const char* path : {"To File...", "Frame...", "Export Now/Contents", "Add to Queue/In-to-Out Area"})
        EXPECT_EQ(Entry(&second, path), Entry(&Menu(), path)) << path;
    // They belong to the program, not to a menu: a menu that goes leaves them working.
    QAction* contents = Entry(&Menu(), "Add to Queue/Contents");
    // From here on the entries are looked up in the second menu, since Menu() would build a new
    // one.
    menu.reset();
    ASSERT_EQ(Entry(&second, "Add to Queue/Contents"), contents);
    contents->trigger();
    // One trigger gives exactly one task, although two menus have held the action.
    EXPECT_EQ(manager->Tasks().size(), 1u);
}

// The cases run in order on one project and one menu, so each starts from the state the one before
// has left. Moving or removing a case can change what a later one sees.
TEST_F(ExportTimelineMenuTest, TheExportEntriesNeedACurrentTimelineWithSomethingToExport)
{
    EXPECT_TRUE(ExportEnabled());
    const struct {
        const char* what;
        std::function<void()> change;
        bool enabled;
    } cases[] = {
        {"the empty shot", [&] { SetCurrent(1404, empty->ID()); }, false},
        {"a missing shot", [&] { SetCurrent(1404, qvtl::QvID::Generate()); }, false},
        {"a null identifier", [&] { SetCurrent(1404, qvtl::QvID::Null()); }, false},
        {"an empty editing sequence", [&] { SetCurrent(1200, qvtl::QvID::Generate()); }, false},
        {"another kind", [&] { SetCurrent(1401, shot->ID()); }, false},
        {"the shot again", [&] { SetCurrent(1404, shot->ID()); }, true},
        {"a layer into another shot",
         [&] {
             auto layer = AddLayer(other);
             kesp::ui::common::InsertMsg insert(
                 LayerKind(layer), std::static_pointer_cast<kesp::ledra::AbstractLayer>(layer), other->ID(), 1);
             model->Notify(insert);
         },
         false},
        {"a layer into the current shot",
         [&] {
             // The layer is in the shot before the message goes out, so a handler that looks at
             // the project already finds it.
             auto layer = AddLayer(shot);
             kesp::ui::common::InsertMsg insert(
                 LayerKind(layer), std::static_pointer_cast<kesp::ledra::AbstractLayer>(layer), shot->ID(), 1);
             model->Notify(insert);
         },
         true},
        {"no current-timeline keys",
         [&] {
             // Replaces the whole metadata, which drops the kind and the identifier together. The
             // message is sent by hand because SetCurrent() would write both values again.
             project->Metadata() = kesp::ledra::ProjectMetadata();
             kesp::ui::common::FieldChangeMsg change;
             change.field = 11000;
             model->Notify(change);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_EQ(ExportEnabled(), c.enabled);
    }
}

TEST_F(ExportTimelineMenuTest, AMessageWithAnObjectOfTheWrongKindIsIgnored)
{
    ASSERT_TRUE(ExportEnabled());
    // Handed to the menu directly: the shot's own model would trip over it first.
    kesp::ui::common::InsertMsg wrong(LayerKind(shot->Layers()[0]), shot->Layers()[0], shot->ID(), 0);
    // The message was built correctly and still announces a layer, but now carries an int.
    wrong.object = 42;
    zdtest::ExpectQtMessage expected("not of its announced kind");
    Menu().OnMessage(wrong);
    Menu().OnMessage(wrong);
    // Two bad messages may be logged once at most, so a repeated fault does not flood the log.
    EXPECT_LE(expected.Count(), 1);
    EXPECT_TRUE(ExportEnabled());
}

TEST_F(ExportTimelineMenuTest, DefaultPresetListsShippedThenUserPresetsAndFollowsTheDefault)
{
    const auto& presets = document->ExportPresetManager();
    const ExportPresetPtr shipped = AddPreset(*presets, "MP4", true);
    const ExportPresetPtr user = AddPreset(*presets, "WAV");
    // An ampersand in an action's text marks a mnemonic. To be shown as itself it must be doubled,
    // so "A&B" has to appear in the menu as "A&&B".
    ASSERT_TRUE(presets->RenamePreset(user, "A&B"));
    ASSERT_TRUE(presets->SetDefaultPreset(shipped));
    QMenu* choice = Menu().DefaultPresetMenu();
    ASSERT_NE(choice, nullptr);
    const QList<QAction*> entries = choice->actions();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0]->text(), shipped->DisplayName());
    EXPECT_TRUE(entries[1]->isSeparator());
    EXPECT_EQ(entries[2]->text(), QString(user->DisplayName()).replace("&", "&&"));
    // The font tells the two groups apart: shipped presets upright, the user's in italics.
    EXPECT_FALSE(entries[0]->font().italic());
    EXPECT_TRUE(entries[2]->font().italic());
    EXPECT_TRUE(entries[0]->isChecked());

    // A choice here makes the default; a default set elsewhere moves the check.
    entries[2]->trigger();
    EXPECT_EQ(presets->DefaultPreset(), user);
    // The actions are read from the menu again, so the check does not depend on pointers taken
    // before the default changed.
    EXPECT_TRUE(choice->actions()[2]->isChecked());
    ASSERT_TRUE(presets->SetDefaultPreset(shipped));
    EXPECT_TRUE(choice->actions()[0]->isChecked());
    EXPECT_FALSE(choice->actions()[2]->isChecked());

    // Without presets one "None", however often the list reloads.
    ASSERT_TRUE(presets->RemovePresets({user}));
    // The shipped preset is taken away by deleting its file, and the manager notices only when it
    // reloads.
    QFile::remove(kesp::ui::exporter::ExportPreset::PresetFilePath(shipped->Name()));
    presets->Reload();
    // The second reload would show a "None" that is added anew each time instead of replaced.
    presets->Reload();
    EXPECT_EQ(Entries(Menu().DefaultPresetMenu()), QStringList{"None"});
}

TEST_F(ExportTimelineMenuTest, AddToQueueWaitsExportNowStartsAndBothRaiseTheExportPanel)
{
    const auto& signals_ = document->SignalSlotController();
    // The spy must exist before the first trigger, or that signal would not be counted.
    QSignalSpy opened(signals_.get(), &kesp::ui::common::SignalSlotController::SignalOpenPanelFromType);
    Entry(&Menu(), "Add to Queue/Contents")->trigger();
    ASSERT_EQ(manager->Tasks().size(), 1u);
    const auto queued = std::dynamic_pointer_cast<ExportTask>(manager->Tasks()[0]);
    ASSERT_NE(queued, nullptr);
    // Contents is export area 0, In-to-Out is area 1, as the second half of the test shows.
    EXPECT_EQ(queued->ExportArea(), 0);
    EXPECT_EQ(queued->Name(), "Shot");
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.front().front().toInt(), 2057);
    // Runs the event loop for a moment, so a task that was wrongly started would have the chance
    // to leave State_Inactive.
    QTest::qWait(20);
    EXPECT_EQ(queued->CurrentState(), AsyncTask::State_Inactive);

    Entry(&Menu(), "Export Now/In-to-Out Area")->trigger();
    ASSERT_EQ(manager->Tasks().size(), 2u);
    // Export Now puts its task at the front of the list, ahead of the one already waiting, which
    // is now at index 1.
    const auto started = std::dynamic_pointer_cast<ExportTask>(manager->Tasks()[0]);
    ASSERT_NE(started, queued);
    EXPECT_EQ(started->ExportArea(), 1);
    // The start comes through the event loop, so the state is polled rather than read once.
    QTRY_COMPARE(started->CurrentState(), AsyncTask::State_Starting);
    EXPECT_EQ(queued->CurrentState(), AsyncTask::State_Inactive);
    EXPECT_EQ(opened.count(), 2);
}

TEST_F(ExportTimelineMenuTest, ToFileAsksForAFileOfTheDefaultPresetAndExportsAtOnce)
{
    const auto& presets = document->ExportPresetManager();
    const ExportPresetPtr mp4 = AddPreset(*presets, "MP4");
    ASSERT_TRUE(presets->SetDefaultPreset(mp4));
    QAction* toFile = Entry(&Menu(), "To File...");

    // Cancelled: nothing queued, nothing remembered.
    QString filter;
    // The first function answers the dialog, the second opens it. An ASSERT inside the first
    // leaves only that function, not the test.
    zdtest::AnswerFileDialog(
        [&](QFileDialog* dialog) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
            filter = dialog->selectedNameFilter();
            dialog->reject();
        },
        [&] { toFile->trigger(); });
    EXPECT_EQ(filter, "MP4 (*.mp4)");
    EXPECT_TRUE(manager->Tasks().empty());
    EXPECT_FALSE(QSettings().contains("RecentFolders/ExportToFileDirectory"));

    const QString target = m_folder.Path("out/film.mp4");
    // The folder has to exist before the dialog can accept a file in it; the file itself need not.
    ASSERT_TRUE(QDir().mkpath(m_folder.Path("out")));
    zdtest::AnswerFileDialog(
        [&](QFileDialog* dialog) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
            zdtest::AcceptFileName(dialog, target);
        },
        [&] { toFile->trigger(); });
    ASSERT_EQ(manager->Tasks().size(), 1u);
    const auto task = std::dynamic_pointer_cast<ExportTask>(manager->Tasks()[0]);
    EXPECT_EQ(task->ExportPath(), target);
    EXPECT_EQ(task->ExportArea(), 0);
    QTRY_COMPARE(task->CurrentState(), AsyncTask::State_Starting);
    // The folder alone is remembered, without the file name.
    EXPECT_EQ(QSettings().value("RecentFolders/ExportToFileDirectory").toString(), m_folder.Path("out"));
}

TEST_F(ExportTimelineMenuTest, TheEditingSequenceWithClipsIsQueuedAsAWhole)
{
    using namespace kesp::ledra;
    const auto sequence = project->Sequence();
    sequence->SetName(L"Edit");
    // In and out points 3 and 20 differ from the clip's 5 and 25 at both ends, so the two export
    // areas cannot be mistaken for each other.
    sequence->SetInPoint(3);
    sequence->SetOutPoint(20);
    SetCurrent(1200, sequence->ID());
    EXPECT_FALSE(ExportEnabled()); // nothing on it yet
    zdtest::SequenceClips clips(project);
    clips.AddVisual(5, 25);
    // The next re-evaluation sees the clip.
    SetCurrent(1200, sequence->ID());
    ASSERT_TRUE(ExportEnabled());

    Entry(&Menu(), "Add to Queue/In-to-Out Area")->trigger();
    ASSERT_EQ(manager->Tasks().size(), 1u);
    const auto task = std::dynamic_pointer_cast<ExportTask>(manager->Tasks().front());
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->Name(), "Edit");
    EXPECT_EQ(task->RenderRange().timelineId, sequence->ID());
    // A null clip identifier together with the sequence's own identifier means the whole sequence,
    // not a single clip of it.
    EXPECT_TRUE(task->RenderRange().clipId.IsNull());
    EXPECT_EQ(task->RenderRange().startFrame, 3);
    EXPECT_EQ(task->RenderRange().endFrame, 20);
    Entry(&Menu(), "Add to Queue/Contents")->trigger();
    ASSERT_EQ(manager->Tasks().size(), 2u);
    // Add to Queue appends, so the newer task is the last one.
    const auto contents = std::dynamic_pointer_cast<ExportTask>(manager->Tasks().back());
    // Contents follows the clip, 5 to 25, and ignores the out point at 20.
    EXPECT_EQ(contents->RenderRange().startFrame, 5);
    EXPECT_EQ(contents->RenderRange().endFrame, 25);
}
