// A camera's properties in the real main window, end to end: Ctrl+Alt+C puts a "New Camera" on
// top of the shot; "Properties" from its row's context menu opens "Camera Properties" with the
// camera's name selected and its clip distances; a far clip of 50000 confirmed is one step
// "Edit Camera Layer", which Ctrl+Z takes back; confirming unchanged values makes no step.

#include "ViewerE2EFixture.h"

#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "common/settings/KespUserPref.h"
#include "composition/CompositionModel.h"
#include "composition/actions/CameraSettingsDialog.h"
#include "engines/kivo/DoubleScrubberSpinBox.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/TimelinePropertyTree.h"
#include "support/FileDialogAnswer.h"
#include "support/MenuPick.h"
#include "support/ModalDialogAnswer.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <cmath>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

/// Right-clicks the row and picks the entry at `path` of its context menu (a top entry, or a
/// submenu and its entry) from the keyboard; `answer` then gets the modal `Dialog` that opens.
/// Whether both were found.
template <class Dialog>
bool ChooseFromRowMenu(common::TimelinePropertyTree* tree, const QRect& row, const QStringList& path,
                       const std::function<void(Dialog*)>& answer)
{
    bool picked = false;
    const QPoint at(row.left() + 40, row.center().y());
    const bool answered = zdtest::AnswerModalDialog<Dialog>(
        answer, [&] { picked = zdtest::PickFromContextMenu(tree->viewport(), at, path); });
    return picked && answered;
}

bool ChooseProperties(common::TimelinePropertyTree* tree, const QRect& row,
                      const std::function<void(composition::CameraSettingsDialog*)>& answer)
{
    return ChooseFromRowMenu<composition::CameraSettingsDialog>(tree, row, {QStringLiteral("Properties")}, answer);
}

/// The lit plane's shot open in the real window, shown in the viewer, with a camera made on it by
/// Ctrl+Alt+C pressed in its tree after a click on the plane's row, as a user makes one.
struct CameraShotInWindow {
    zdtest::TempFolder folder;
    LitPlaneIds ids;
    Editor editor;
    std::shared_ptr<composition::CompositionModel> model;
    std::shared_ptr<CompositionAsset> shot;
    common::TimelinePropertyTree* tree = nullptr;
};

void OpenTheShotAndAddACameraByKey(CameraShotInWindow& window)
{
    const QString path = WriteLitPlaneProject(window.folder, QStringLiteral("camera.zavpx"), window.ids);
    DazezovScreen* screen = OpenFixtureShot(window.editor, path, window.ids.shot);
    ASSERT_TRUE(screen);
    const ShownShot shown = ShowShotInViewer(window.editor, screen, window.ids.shot);
    ASSERT_TRUE(shown.model);
    window.model = shown.model;
    window.shot = window.model->Composition();
    QWidget* shotPanel = screen->PanelManager().PanelByID(window.ids.shot);
    ASSERT_TRUE(shotPanel);
    window.tree = shotPanel->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
    ASSERT_TRUE(window.tree);

    window.editor.window->activateWindow();
    QRect row;
    QTRY_VERIFY_WITH_TIMEOUT((row = RowRect(window.tree, window.model, window.ids.plane)).isValid(), 10000);
    QTest::mouseClick(window.tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(row.left() + 40, row.center().y()));
    QTRY_VERIFY(window.tree->hasFocus());
    QTest::keyClick(window.tree, Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
}

TEST(CameraPropertiesEndToEnd, PropertiesFromTheCameraRowEditsItsClipsInOneStep)
{
    CameraShotInWindow window;
    ASSERT_NO_FATAL_FAILURE(OpenTheShotAndAddACameraByKey(window));
    Editor& editor = window.editor;
    const auto& model = window.model;
    const auto& shot = window.shot;
    auto* tree = window.tree;
    QRect row;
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
        auto* ok = dialog->findChild<QToolButton*>(QStringLiteral("toolButtonOK"));
        ASSERT_TRUE(ok && ok->isVisible());
        QTest::mouseClick(ok, Qt::LeftButton, Qt::NoModifier, ok->rect().center());
    }));
    EXPECT_EQ(shownName, QStringLiteral("New Camera"));
    EXPECT_EQ(selectedName, QStringLiteral("New Camera"));
    EXPECT_EQ(undo->index(), before);

    ASSERT_TRUE(ChooseProperties(tree, row, [&](composition::CameraSettingsDialog* dialog) {
        auto* farClip = dialog->findChild<kivo::DoubleScrubberSpinBox*>(QStringLiteral("doubleSpinBoxFarClipDistance"));
        ASSERT_TRUE(farClip && farClip->isVisible());
        // The field focused by a click, its text replaced by the typed value.
        QTest::mouseClick(farClip, Qt::LeftButton, Qt::NoModifier, farClip->rect().center());
        QTest::keyClick(farClip, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(farClip, QStringLiteral("50000"));
        QTest::keyClick(dialog, Qt::Key_Return);
    }));
    EXPECT_FLOAT_EQ(camera->FarClip(), 50000.f);
    ASSERT_EQ(undo->index(), before + 1);
    EXPECT_EQ(undo->text(before), QStringLiteral("Edit Camera Layer"));
    ASSERT_TRUE(ClickBelowRows(editor, tree)) << "the tree takes the keys";
    QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(camera->FarClip(), farClip);
    EXPECT_EQ(undo->index(), before);
}

// A moving camera goes out to an FBX file from its row's "Export Camera To FBX", and a second
// camera, made with Ctrl+Alt+C, takes it back from its row's "Import" > "3D Camera Data (.fbx)"
// in one step that Ctrl+Z takes back; each dialog remembers its own folder.
TEST(CameraPropertiesEndToEnd, ACameraGoesOutToFbxFromItsRowAndAnotherTakesItBackInOneStep)
{
    using Point3 = qvtl::matl::QvPoint<3, float>;
    CameraShotInWindow window;
    ASSERT_NO_FATAL_FAILURE(OpenTheShotAndAddACameraByKey(window));
    Editor& editor = window.editor;
    const auto& model = window.model;
    const auto& shot = window.shot;
    auto* tree = window.tree;
    QRect row;
    const auto moving = std::dynamic_pointer_cast<CameraLayer>(shot->Layers().At(0));
    ASSERT_TRUE(moving);
    // The last frame of the camera (its length ends one past it), in milliseconds.
    const double end = (moving->Length() - 1) * 1000.0 / shot->Settings().FrameRate();
    KeyFrameList& keys = moving->Properties()->KeyFrames("position");
    keys.Add(KeyFrame::Create(0, PropertyValue(Point3{0.f, 0.f, -800.f}), KeyFrame::TemporalLinear));
    keys.Add(KeyFrame::Create(qint64(end), PropertyValue(Point3{300.f, -150.f, 400.f}), KeyFrame::TemporalLinear));

    zdtest::TempFolder exports;
    const QString file = exports.Path(QStringLiteral("moving.fbx"));
    QString title;
    QTRY_VERIFY_WITH_TIMEOUT((row = RowRect(tree, model, moving->ID())).isValid(), 10000);
    ASSERT_TRUE(
        ChooseFromRowMenu<QFileDialog>(tree, row, {QStringLiteral("Export Camera To FBX")}, [&](QFileDialog* dialog) {
            title = dialog->windowTitle();
            EXPECT_TRUE(zdtest::TypeIntoFileDialog(dialog, file, QDialogButtonBox::Save));
        }));
    EXPECT_EQ(title, QStringLiteral("Export Camera To FilmBox: New Camera"));
    ASSERT_GT(QFileInfo(file).size(), 0);
    EXPECT_EQ(common::KespUserPref::Value(QStringLiteral("RecentFolders"), QStringLiteral("ExportCameraToFBX")),
              exports.Path());

    // A second camera on top, alone selected, takes the file.
    ASSERT_TRUE(ClickBelowRows(editor, tree)) << "the tree takes the keys";
    QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    const auto still = std::dynamic_pointer_cast<CameraLayer>(shot->Layers().At(0));
    ASSERT_TRUE(still);
    ASSERT_NE(still, moving);
    ASSERT_TRUE(still->Properties()->IsStatic("position"));
    QUndoStack* undo = editor.Undo();
    const int before = undo->index();
    QTRY_VERIFY_WITH_TIMEOUT((row = RowRect(tree, model, still->ID())).isValid(), 10000);
    ASSERT_TRUE(ChooseFromRowMenu<QFileDialog>(
        tree, row, {QStringLiteral("Import"), QStringLiteral("3D Camera Data (.fbx)")}, [&](QFileDialog* dialog) {
            title = dialog->windowTitle();
            EXPECT_TRUE(zdtest::TypeIntoFileDialog(dialog, file, QDialogButtonBox::Open));
        }));
    EXPECT_EQ(title, QStringLiteral("Import Camera From FilmBox"));
    EXPECT_EQ(common::KespUserPref::Value(QStringLiteral("RecentFolders"), QStringLiteral("ImportCameraFromFBX")),
              exports.Path());
    ASSERT_EQ(undo->index(), before + 1);
    EXPECT_EQ(undo->text(before), QStringLiteral("Import 3D Camera Data (.fbx)"));
    // Compared at frames, where the file's samples lie.
    const double frame = 1000.0 / shot->Settings().FrameRate();
    for (const double at : {0.0, std::floor(end / frame / 2) * frame, end}) {
        SCOPED_TRACE(at);
        const auto want = boost::get<Point3>(moving->Properties()->ValueAtTime("position", qint64(at)));
        const auto got = boost::get<Point3>(still->Properties()->ValueAtTime("position", qint64(at)));
        EXPECT_NEAR(got.x, want.x, 1e-2);
        EXPECT_NEAR(got.y, want.y, 1e-2);
        EXPECT_NEAR(got.z, want.z, 1e-2);
    }

    ASSERT_TRUE(ClickBelowRows(editor, tree)) << "the tree takes the keys";
    QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undo->index(), before);
    EXPECT_TRUE(still->Properties()->IsStatic("position"));
}

} // namespace
