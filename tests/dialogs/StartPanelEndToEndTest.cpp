// The Start panel in the real main window under Xvfb, as a new user meets it: a new project, a
// composite shot from the settings dialog, then a video and an image sequence dropped from the
// desktop, each opening in its own panel, and one undo taking the drop back.

#include "SettingsDialogAnswer.h"
#include "media/MediaEndToEnd.h"
#include "support/QtTestEnvironment.h"

#include "common/PanelType.h"
#include "dialogs/HistoryWidget.h"
#include "dialogs/StartPanelWidget.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "media/CompositionSettingsDialog.h"
#include "shell/StartPanel.h"
#include "shell/WindowHeaderWidget.h"
#include "shell/WindowMenu.h"

#include "app/KespUserPref.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QUndoView>
#include <QUrl>
#include <QWindow>
#include <gtest/gtest.h>

using namespace zdtest;
using namespace kesp::ui;

namespace {

QString Fixture(const QString& name) { return QStringLiteral(ZD_TEST_DATA_DIR "/") + name; }

std::size_t OpenShotPanels(Editor& editor)
{
    return editor.window->ExistingDazezovScreen()->PanelManager().CompositionPanels().size();
}

TEST(StartPanelEndToEnd, NewShotAndDroppedFootageOpenTheirPanelsAndUndoTakesTheDropBack)
{
    Editor editor;
    MediaServices services(editor);
    editor.window->NewProject();
    DazezovScreen* screen = editor.window->ExistingDazezovScreen();
    ASSERT_TRUE(screen);
    auto* panel = qobject_cast<StartPanel*>(screen->PanelManager().Panel(common::PanelTypeStart));
    ASSERT_TRUE(panel);
    common::StartPanelWidget* start = panel->Widget();
    ASSERT_TRUE(start);
    const auto project = editor.Project();

    // "New Composite Shot", OK: the shot is filed and its panel opens.
    auto* button = start->findChild<QToolButton*>(QStringLiteral("toolButtonNewComp"));
    ASSERT_TRUE(button);
    const std::size_t panels = OpenShotPanels(editor);
    AnswerSettingsDialog([](media::CompositionSettingsDialog* dialog) { dialog->accept(); }, [&] { button->click(); });
    ASSERT_EQ(project->Assets().GetByType(kesp::ledra::AssetType_Composition).size(), 1u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return OpenShotPanels(editor) == panels + 1; }, 5000));

    // A video and three frames of one sequence from the desktop, sequences remembered.
    common::KespUserPref::SetValue(QStringLiteral("Options"), QStringLiteral("ShowImageSequenceImportDialog"),
                                   int(QMessageBox::Yes));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(Fixture("clip.mp4")), QUrl::fromLocalFile(Fixture("seq_001.png")),
                  QUrl::fromLocalFile(Fixture("seq_002.png")), QUrl::fromLocalFile(Fixture("seq_003.png"))});
    const int steps = editor.Undo()->count();
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(start, &enter);
    ASSERT_TRUE(enter.isAccepted());
    EXPECT_TRUE(start->property("accept-drop").toBool());
    QDropEvent drop(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(start, &drop);
    EXPECT_FALSE(start->property("accept-drop").toBool());
    ASSERT_EQ(editor.Undo()->count(), steps + 1);
    EXPECT_EQ(editor.Undo()->text(steps), QStringLiteral("Make Composite Shots"));
    EXPECT_EQ(project->Assets().GetByType(kesp::ledra::AssetType_Composition).size(), 3u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return OpenShotPanels(editor) == panels + 3; }, 5000));

    // Edit > Undo once: both new shots and their footage are gone, the first shot stays.
    editor.Undo()->undo();
    EXPECT_EQ(project->Assets().GetByType(kesp::ledra::AssetType_Composition).size(), 1u);
    EXPECT_EQ(project->Assets().GetByType(kesp::ledra::AssetType_Media).size(), 0u);
    editor.Undo()->redo();

    // Window > History: the panel shows the steps; a click on the first undoes to it.
    common::WindowMenu* menu = editor.window->Header()->menuWindow;
    emit menu->aboutToShow();
    QAction* tick = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("History"))
            tick = action;
    ASSERT_TRUE(tick);
    tick->trigger();
    AbstractPanel* historyPanel = screen->PanelManager().Panel(common::PanelTypeHistory);
    ASSERT_TRUE(historyPanel);
    auto* history = historyPanel->findChild<common::HistoryWidget*>();
    ASSERT_TRUE(history);
    ASSERT_TRUE(QTest::qWaitFor([&] { return history->isVisible() && history->View()->height() > 40; }, 5000));
    QUndoView* view = history->View();
    // Row 0 is the project as opened, row n the state after step n.
    ASSERT_EQ(view->model()->rowCount(), editor.Undo()->count() + 1);
    EXPECT_EQ(view->model()->index(steps + 1, 0).data().toString(), QStringLiteral("Make Composite Shots"));
    const QModelIndex first = view->model()->index(1, 0);
    view->scrollTo(first);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(first).center());
    EXPECT_EQ(editor.Undo()->index(), 1);
    EXPECT_EQ(project->Assets().GetByType(kesp::ledra::AssetType_Media).size(), 0u);
    QSettings().remove(QStringLiteral("Options/ShowImageSequenceImportDialog"));
}

} // namespace
