// A camera's properties in the real main window, end to end: Ctrl+Alt+C puts a "New Camera" on
// top of the shot; "Properties" from its row's context menu opens "Camera Properties" with the
// camera's name selected and its clip distances; a far clip of 50000 confirmed is one step
// "Edit Camera Layer", which Ctrl+Z takes back; confirming unchanged values makes no step.

#include "ViewerE2EFixture.h"

#include "composition/CompositionModel.h"
#include "composition/actions/CameraSettingsDialog.h"
#include "engines/kivo/DoubleScrubberSpinBox.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/TimelinePropertyTree.h"
#include "inspector/TimelinePropertyTreeItemModel.h"
#include "inspector/TreeItem.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

/// Right-clicks the row and chooses "Properties" from its context menu; `answer` then gets the
/// camera dialog. Whether both were found.
bool ChooseProperties(common::TimelinePropertyTree* tree, const QRect& row,
                      const std::function<void(composition::CameraSettingsDialog*)>& answer)
{
    bool chosen = false;
    bool answered = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!chosen) {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            QAction* properties = nullptr;
            for (QAction* action : menu->actions())
                if (action->isVisible() && action->text() == QStringLiteral("Properties"))
                    properties = action;
            chosen = true;
            if (!properties) {
                menu->close();
                return;
            }
            // The entry highlighted and Return pressed, after this poll has returned: the dialog
            // opens inside the key press, and the poll, free again, answers it.
            menu->setActiveAction(properties);
            QTimer::singleShot(0, menu, [menu] { QTest::keyClick(menu, Qt::Key_Return); });
            return;
        }
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            menu->close();
        auto* dialog = qobject_cast<composition::CameraSettingsDialog*>(QApplication::activeModalWidget());
        if (answered || !dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed())
            return;
        answered = true;
        answer(dialog);
    });
    poll.start();
    // A right click as the window system reports it: the press, then the context-menu request.
    const QPoint at(row.left() + 40, row.center().y());
    QTest::mouseClick(tree->viewport(), Qt::RightButton, Qt::NoModifier, at);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &request);
    const bool closed = QTest::qWaitFor([&] { return answered && !QApplication::activeModalWidget(); }, 10000);
    return chosen && answered && closed;
}

TEST(CameraPropertiesEndToEnd, PropertiesFromTheCameraRowEditsItsClipsInOneStep)
{
    zdtest::TempFolder folder;
    LitPlaneIds ids;
    const QString path = WriteLitPlaneProject(folder, QStringLiteral("camera.zavpx"), ids);
    Editor editor;
    DazezovScreen* screen = OpenFixtureShot(editor, path, ids.shot);
    ASSERT_TRUE(screen);
    const ShownShot shown = ShowShotInViewer(editor, screen, ids.shot);
    ASSERT_TRUE(shown.model);
    const auto& model = shown.model;
    const auto shot = model->Composition();
    QWidget* shotPanel = screen->PanelManager().PanelByID(ids.shot);
    ASSERT_TRUE(shotPanel);
    auto* tree = shotPanel->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
    ASSERT_TRUE(tree);

    editor.window->activateWindow();
    QRect row;
    QTRY_VERIFY_WITH_TIMEOUT((row = RowRect(tree, model, ids.plane)).isValid(), 10000);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(row.left() + 40, row.center().y()));
    QTRY_VERIFY(tree->hasFocus());
    QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(shot->Layers().size(), 2u);
    const auto camera = std::dynamic_pointer_cast<CameraLayer>(shot->Layers().At(0));
    ASSERT_TRUE(camera);
    const float farClip = camera->FarClip();
    QUndoStack* undo = editor.Undo();
    const int before = undo->index();

    QTRY_VERIFY_WITH_TIMEOUT((row = RowRect(tree, model, camera->ID())).isValid(), 10000);
    QString shownName;
    QString selectedName;
    ASSERT_TRUE(ChooseProperties(tree, row, [&](composition::CameraSettingsDialog* dialog) {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("lineEditName"));
        shownName = name->text();
        selectedName = name->selectedText();
        dialog->findChild<QToolButton*>(QStringLiteral("toolButtonOK"))->click();
    }));
    EXPECT_EQ(shownName, QStringLiteral("New Camera"));
    EXPECT_EQ(selectedName, QStringLiteral("New Camera"));
    EXPECT_EQ(undo->index(), before);

    ASSERT_TRUE(ChooseProperties(tree, row, [&](composition::CameraSettingsDialog* dialog) {
        dialog->findChild<kivo::DoubleScrubberSpinBox*>(QStringLiteral("doubleSpinBoxFarClipDistance"))
            ->setValue(50000.0);
        QTest::keyClick(dialog, Qt::Key_Return);
    }));
    EXPECT_FLOAT_EQ(camera->FarClip(), 50000.f);
    ASSERT_EQ(undo->index(), before + 1);
    EXPECT_EQ(undo->text(before), QStringLiteral("Edit Camera Layer"));
    editor.window->activateWindow();
    QTRY_VERIFY(tree->hasFocus() || (tree->setFocus(), tree->hasFocus()));
    QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(camera->FarClip(), farClip);
    EXPECT_EQ(undo->index(), before);
}

} // namespace
