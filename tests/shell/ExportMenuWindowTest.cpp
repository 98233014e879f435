// The Export menu of the real main window: with a composite shot current, "Add to Queue" ▸
// "Contents" queues its export and opens the export panel, whose list shows the task and whose
// Presets tab lists the presets.

#include "MainAppWindowFixture.h"

#include "common/FieldChangeMsg.h"
#include "common/PanelType.h"
#include "exporter/ExportPresetManager.h"
#include "exporter/ExportTask.h"
#include "exporter/ExportTaskManager.h"
#include "exportpanel/ExportPanelWidget.h"
#include "exportpanel/ExportPresetItemModel.h"
#include "exportpanel/ExportPresetTreeView.h"
#include "exportpanel/ExportTaskItemModel.h"
#include "exportpanel/ExportTaskTreeView.h"
#include "exportpanel/ExportTimelineMenu.h"
#include "shell/DazezovPanelManager.h"
#include "shell/DazezovScreen.h"
#include "shell/ExportPanel.h"
#include "shell/WindowHeaderWidget.h"
#include "support/TabPick.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

/// Tasks start and stay starting: no render client.
class IdleDelegate : public kesp::ui::exporter::ExportTaskManager::Delegate {
public:
    void RunTask(kesp::ui::exporter::ExportTask&) override { }
};

QAction* Find(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

TEST(ExportMenuWindow, AddToQueueQueuesTheCurrentShotAndOpensTheExportPanel)
{
    // A queue an earlier window of this process saved at its close is not this case's.
    QFile::remove(kesp::ui::exporter::ExportTaskManager::StandardQueueFilePath());
    Editor editor;
    IdleDelegate idle;
    auto manager = std::make_shared<kesp::ui::exporter::ExportTaskManager>(5000, &idle);
    editor.document->SetExportTaskManager(manager);
    const auto [shot, layer] = editor.NewRedPlaneShotProject();
    manager->SetProject(editor.Project());
    auto project = editor.Project();
    project->Metadata().SetIntegerValue(project->ID(), 11000, 1404);
    project->Metadata().SetQvIDValue(project->ID(), 11001, shot->ID());
    kesp::ui::common::FieldChangeMsg change;
    change.field = 11000;
    editor.model->Notify(change);

    kesp::ui::exporter::ExportTimelineMenu* menu = editor.window->Header()->menuExport;
    ASSERT_NE(menu, nullptr);
    // Export > Add to Queue opened from the menu bar offers Contents, enabled.
    bool offered = false;
    const auto readQueueMenu = [&offered](QMenu* queue) {
        QAction* contents = Find(queue, "Contents");
        ASSERT_NE(contents, nullptr);
        EXPECT_TRUE(contents->isEnabled());
        offered = contents->isEnabled();
    };
    ASSERT_TRUE(editor.ShowFromMenuBar(menu, {"Add to Queue"}, readQueueMenu)) << "Export > Add to Queue";
    ASSERT_TRUE(offered);
    ASSERT_TRUE(editor.PickFromMenuBar(menu, {"Add to Queue", "Contents"})) << "Export > Add to Queue > Contents";

    ASSERT_EQ(manager->Tasks().size(), 1u);
    kesp::ui::DazezovScreen* screen = editor.window->ExistingDazezovScreen();
    ASSERT_NE(screen, nullptr);
    QTRY_VERIFY(screen->PanelManager().Contains(kesp::ui::common::PanelTypeExport));
    auto* panel = dynamic_cast<kesp::ui::ExportPanel*>(screen->PanelManager().Panel(kesp::ui::common::PanelTypeExport));
    ASSERT_NE(panel, nullptr);
    auto* list = panel->Content()->findChild<kesp::ui::exporter::ExportTaskTreeView*>("treeViewTasks");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Model()->rowCount(), 1);
    EXPECT_EQ(list->Model()->index(0, 0).data().toString(), manager->Tasks()[0]->Name());
    EXPECT_FALSE(list->EmptyHint()->isVisible());

    // The Presets tab lists the document's presets under their two folders.
    auto* tabs = panel->Content()->findChild<QTabWidget*>("tabWidget");
    ASSERT_NE(tabs, nullptr);
    ASSERT_TRUE(zdtest::ClickTab(tabs, 1)) << "the Presets tab";
    auto* presets = panel->Content()->findChild<kesp::ui::exporter::ExportPresetTreeView*>("treeViewPresets");
    ASSERT_NE(presets, nullptr);
    EXPECT_TRUE(presets->isVisible());
    const auto* model = presets->PresetModel();
    ASSERT_EQ(model->rowCount(), 2);
    const auto listed = editor.document->ExportPresetManager()->Presets();
    EXPECT_EQ(std::size_t(model->rowCount(model->index(0, 0)) + model->rowCount(model->index(1, 0))), listed.size());
    for (const auto& preset : listed)
        EXPECT_TRUE(model->IndexOfPreset(preset).isValid()) << preset->Name().toStdString();
    EXPECT_EQ(presets->EmptyHint()->isVisible(), listed.empty());
    editor.document->CommandProcessor().UndoStack()->setClean();
}
