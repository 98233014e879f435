// Real drags onto the viewer of a composite shot in the real main window, each started from the
// row a user drags: a picture's row from the bin becomes a layer at the playhead, and an effect
// from the effects browser goes onto the layer under the cursor, each in one step that Edit > Undo
// takes back; the effect dropped beside the plane, where no layer is, changes nothing.

#include "ViewerE2EFixture.h"

#include "media/MediaEndToEnd.h"

#include "dazezov/DazezovPanelTreeWidget.h"
#include "dazezov/UICallbacks.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/project/Project.h"
#include "inspector/DazezovPropertyTree.h"
#include "media/MediaPanelWidget.h"
#include "media/MediaTreeWidget.h"
#include "shell/MediaPanel.h"
#include "shell/PanelTypes.h"
#include "support/TempFolder.h"

#include <QImage>
#include <QUndoStack>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

struct DropIds {
    qvtl::QvID shot = qvtl::QvID::Null();
    qvtl::QvID layer = qvtl::QvID::Null();
    qvtl::QvID picture = qvtl::QvID::Null();
};

/// The red plane shot with a green PNG picture in the bin.
QString WriteProject(zdtest::TempFolder& folder, DropIds& ids)
{
    Editor writer;
    const auto [shot, layer] = writer.NewRedPlaneShotProject();
    const auto picture = FileGreenPicture(writer, folder);
    ids = {shot->ID(), layer->ID(), picture->ID()};
    const QString path = folder.Path("drops.zavpx");
    EXPECT_TRUE(writer.window->SaveProjectToFile(path));
    return path;
}

} // namespace

TEST(ViewerDropsEndToEnd, APicturesRowDraggedFromTheBinBecomesALayerAtThePlayheadInOneStep)
{
    zdtest::TempFolder folder;
    DropIds ids;
    const QString path = WriteProject(folder, ids);
    Editor editor;
    GiveRenderServices(editor);
    DazezovScreen* screen = nullptr;
    const ShownShot opened = LoadAndShowShot(editor, path, ids.shot, screen);
    ASSERT_TRUE(screen && opened.model);
    editor.window->resize(1900, 1060);
    const ShownShot shown = WaitForShownShot(screen, ids.shot, QSize(300, 200));
    ASSERT_TRUE(shown.view);
    const auto shot = shown.model->Composition();
    const auto plane = shot->Layers().GetByID(ids.layer);
    ASSERT_TRUE(plane);
    const std::size_t before = shot->Layers().size();

    // The viewer's keys move the playhead on by 30 frames.
    QApplication::setActiveWindow(editor.window.get());
    QWidget* keys = ClickViewerForKeys(shown.view);
    ASSERT_TRUE(keys) << "a click on the viewer's playback bar gives the viewer the keys";
    for (int jump = 0; jump < 3; ++jump)
        QTest::keyClick(keys, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE_WITH_TIMEOUT(shown.model->PlayheadFrame(), 30, 10000);

    // The bin's tab clicked to the front, the picture's row in sight.
    ASSERT_TRUE(ShowPanelByItsTab(screen->PanelManager().Panel(common::PanelTypeMedia)));
    media::MediaPanelWidget* content = zdtest::MediaContent(editor);
    ASSERT_TRUE(content);
    media::MediaTreeWidget* tree = content->Tree();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QWidget* row = tree->RowWidget(ids.picture);
            return row && row->isVisible();
        },
        20000))
        << "the picture's row is shown in the bin";
    ASSERT_TRUE(shown.view->isVisible());

    QUndoStack* undo = editor.Undo();
    const int steps = undo->index();
    ASSERT_NO_FATAL_FAILURE(zdtest::DragBinRow(tree, ids.picture, shown.view, shown.view->rect().center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shot->Layers().size() == before + 1; }, 10000)) << "the drop made a layer";
    std::shared_ptr<AbstractLayer> added;
    for (const auto& each : shot->Layers())
        if (each != plane)
            added = each;
    ASSERT_TRUE(added);
    EXPECT_EQ(added->Type(), LayerType_Asset);
    EXPECT_EQ(added->StartFrame(), 30);
    EXPECT_FALSE(shown.model->IsViewerEdit());
    ASSERT_EQ(undo->index(), steps + 1) << "the drop is one step";
    EXPECT_EQ(undo->text(steps), QStringLiteral("Insert Layer(s)"));
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(shot->Layers().size(), before);
}

TEST(ViewerDropsEndToEnd, AnEffectDraggedFromTheBrowserGoesOntoThePlanesLayerAndBesideItFindsNoLayer)
{
    zdtest::TempFolder folder;
    DropIds ids;
    const QString path = WriteProject(folder, ids);
    Editor editor;
    common::PluginHost::UICallbacks callbacks;
    const auto plugins = StartEffectRuntime(editor, callbacks);
    DazezovScreen* screen = nullptr;
    const ShownShot opened = LoadAndShowShot(editor, path, ids.shot, screen);
    ASSERT_TRUE(screen && opened.model);
    editor.window->resize(1900, 1060);
    const ShownShot shown = WaitForShownShot(screen, ids.shot, QSize(300, 200));
    ASSERT_TRUE(shown.view);
    const auto layer = shown.model->Composition()->Layers().GetByID(ids.layer);
    ASSERT_TRUE(layer);

    // The browser's "Gaussian Blur" entry, found by its search field, its folders opened by their
    // arrows (looked up again before each drag: the browser's list is made anew as its recent
    // effects change).
    BrowserEntry blur = FindInBrowser(screen, QStringLiteral("Gaussian Blur"));
    ASSERT_TRUE(blur.entry.isValid());
    ASSERT_TRUE(shown.view->isVisible());

    // Dropped on the plane: the effect goes into its layer in one step, which Edit > Undo takes back.
    QUndoStack* undo = editor.Undo();
    const int steps = undo->index();
    QuickBrowserDrag(blur.list, blur.entry, shown.view, shown.view->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return layer->Dazezov().size() == 1u; }, 10000)) << "the effect went in";
    EXPECT_EQ(layer->Dazezov().At(0)->Name(), L"Gaussian Blur");
    ASSERT_EQ(undo->index(), steps + 1) << "one undo step";
    EXPECT_EQ(undo->text(steps), QStringLiteral("Insert Effect(s)"));
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(layer->Dazezov().size(), 0u);

    // Dropped in the viewer's corner, beside the plane: no layer is there to take it.
    blur = FindInBrowser(screen, QStringLiteral("Gaussian Blur"));
    ASSERT_TRUE(blur.entry.isValid());
    const int undone = undo->index();
    QuickBrowserDrag(blur.list, blur.entry, shown.view, QPoint(8, 8));
    QTest::qWait(200);
    EXPECT_EQ(layer->Dazezov().size(), 0u);
    EXPECT_EQ(undo->index(), undone) << "no step";
}
