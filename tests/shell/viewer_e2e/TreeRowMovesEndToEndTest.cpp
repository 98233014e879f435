// Rows of the composite-shot tree pressed and dragged inside the tree through the window system's
// own drag and drop, in the real main window, over a shot the viewer shows: a layer row dragged
// above the top row moves that layer to the top as one undo step; dragged with Ctrl held it is
// copied. A mask row, its layer's row opened by its arrow, dragged from one layer onto another
// layer's row moves the mask there, and the viewer draws it cutting the other layer.

#include "ViewerE2EFixture.h"
#include "WindowSteps.h"
#include "common/DataType.h"
#include "common/MimeFormat.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/project/Project.h"
#include "inspector/PropertyTree.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/TimelinePropertyTree.h"
#include "shell/DazezovPanelManager.h"
#include "support/DragDriver.h"
#include "support/GLTestContext.h"
#include "viewer/OpenGLView.h"

#include <QUndoStack>

#include <gtest/gtest.h>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

QString Text(const qvtl::QvID& id) { return QString::fromStdString(id.ToStdString()); }

struct Ids {
    qvtl::QvID shot = qvtl::QvID::Null();
    qvtl::QvID red = qvtl::QvID::Null();
    qvtl::QvID blue = qvtl::QvID::Null();
};

/// A 640 x 360 shot: the red plane on top of a blue plane of the same size.
QString WriteProject(zdtest::TempFolder& folder, Ids& ids)
{
    Editor writer;
    const auto [shot, red] = writer.NewRedPlaneShotProject();
    const auto blue = writer.AddPlaneLayer(shot, L"Blue", KespColor(0.0f, 0.0f, 1.0f, 1.0f, false), 200, 100, false);
    ids = {shot->ID(), red->ID(), blue->ID()};
    const QString path = folder.Path("moves.zavpx");
    EXPECT_TRUE(writer.window->SaveProjectToFile(path));
    return path;
}

/// Whether the drag the watch saw carried the tree's rows of `kind` named `rows`, of the shot `shot`.
bool CarriedRows(const zdtest::DropWatch& watch, const QString& format, int kind, const qvtl::QvID& shot,
                 const QList<qvtl::QvID>& rows)
{
    QStringList ids;
    for (const auto& id : rows)
        ids << Text(id);
    int code = 0;
    QStringList carried;
    if (!common::MimeFormat::ReadIdentifierDragList(watch.Data(format), code, carried))
        return false;
    return code == kind && carried == ids && QString::fromUtf8(watch.Data(QStringLiteral("text/plain"))) == Text(shot);
}

bool IsRed(const QColor& c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }
bool IsBlue(const QColor& c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; }

TEST(TreeRowMovesEndToEnd, ALayerRowDraggedAboveTheTopRowMovesOrCopiesItAsOneStep)
{
    zdtest::TempFolder folder;
    Ids ids;
    const QString path = WriteProject(folder, ids);
    Editor editor;
    GiveRenderServices(editor);
    DazezovScreen* screen = nullptr;
    const ShownShot shown = LoadAndOpenShotFromTheBin(editor, path, ids.shot, screen);
    ASSERT_TRUE(screen && shown.model && shown.view);
    QWidget* shotPanel = screen->PanelManager().PanelByID(ids.shot);
    auto* tree =
        shotPanel ? shotPanel->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties")) : nullptr;
    ASSERT_TRUE(tree);
    const auto model = std::dynamic_pointer_cast<composition::CompositionModel>(tree->Model());
    ASSERT_TRUE(model);
    const auto shot = model->Composition();
    QTRY_VERIFY_WITH_TIMEOUT(tree->isVisible() && tree->viewport()->height() > 60, 10000);

    // The viewer draws the red plane over the blue one.
    viewer::OpenGLView* view = shown.view;
    // The plane on top covers the other; the selected layer's handles, drawn at its centre and
    // along two of its axes, cover a few pixels, so the picture's main colour is counted.
    const auto mostly = [&](bool (*is)(const QColor&), bool (*other)(const QColor&)) {
        const QImage image = view->grabFramebuffer();
        int mine = 0;
        int theirs = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2) {
                const QColor c = image.pixelColor(x, y);
                mine += is(c) ? 1 : 0;
                theirs += other(c) ? 1 : 0;
            }
        return mine > 100 && mine > 10 * theirs;
    };
    const auto redOnTop = [&] { return mostly(IsRed, IsBlue); };
    const auto blueOnTop = [&] { return mostly(IsBlue, IsRed); };
    QTRY_VERIFY_WITH_TIMEOUT(redOnTop(), 60000);

    // The layers' rows are shown closed.
    const auto topOfRow = [&](const qvtl::QvID& id) {
        const QModelIndex row = tree->FilterProxyModel()->mapFromSource(
            model->PropertyTreeModel().IndexFromItem(model->Rows().FindByID(id)));
        EXPECT_FALSE(tree->isExpanded(row));
        const QRect block = common::PropertyTree::SubtreeRect(tree, row);
        return QPoint(block.left() + 60, block.top() + 2);
    };
    QUndoStack* undo = editor.Undo();
    const int steps = undo->count();
    zdtest::DropWatch watch;

    // The blue layer's row pressed and dragged onto the upper edge of the red one: the blue layer
    // on top.
    ASSERT_NO_FATAL_FAILURE(DragTreeRow(tree, model, ids.blue, tree->viewport(), topOfRow(ids.red)));
    EXPECT_TRUE(CarriedRows(watch, common::MimeFormat::CompositionLayer(), common::TypeAnyLayer, ids.shot, {ids.blue}));
    EXPECT_EQ(watch.Action(), Qt::MoveAction);
    ASSERT_EQ(shot->Layers().size(), 2u);
    EXPECT_EQ(shot->Layers().At(0)->ID(), ids.blue);
    ASSERT_EQ(undo->count(), steps + 1);
    EXPECT_EQ(undo->text(steps), QStringLiteral("Move Layer(s)"));
    EXPECT_EQ(model->Selection().value(common::TypeAssetLayer), QList<qvtl::QvID>{ids.blue});
    // The viewer follows: the blue plane now covers the red one, and undoing brings the red back.
    QTRY_VERIFY_WITH_TIMEOUT(blueOnTop(), 60000);

    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(shot->Layers().At(0)->ID(), ids.red);
    QTRY_VERIFY_WITH_TIMEOUT(redOnTop(), 60000);

    // Dragged with Ctrl held, the blue layer's copy goes on top and the blue layer stays.
    {
        zdtest::HeldKey ctrl("ctrl");
        ASSERT_TRUE(ctrl.Held()) << "xdotool is needed";
        QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier, 60000);
        ASSERT_NO_FATAL_FAILURE(DragTreeRow(tree, model, ids.blue, tree->viewport(), topOfRow(ids.red)));
    }
    EXPECT_TRUE(CarriedRows(watch, common::MimeFormat::CompositionLayer(), common::TypeAnyLayer, ids.shot, {ids.blue}));
    EXPECT_EQ(watch.Proposed(), Qt::CopyAction);
    EXPECT_EQ(watch.Action(), Qt::CopyAction);
    ASSERT_EQ(shot->Layers().size(), 3u);
    EXPECT_NE(shot->Layers().At(0)->ID(), ids.blue);
    EXPECT_EQ(shot->Layers().At(2)->ID(), ids.blue);
    ASSERT_EQ(undo->count(), steps + 1);
    EXPECT_EQ(undo->text(steps), QStringLiteral("Copy Layer(s)"));
    QTRY_VERIFY_WITH_TIMEOUT(blueOnTop(), 60000);
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(shot->Layers().size(), 2u);
    QTRY_VERIFY_WITH_TIMEOUT(redOnTop(), 60000);
}

struct MaskIds {
    qvtl::QvID shot = qvtl::QvID::Null();
    qvtl::QvID red = qvtl::QvID::Null();
    qvtl::QvID blue = qvtl::QvID::Null();
    qvtl::QvID mask = qvtl::QvID::Null();
};

/// A 640 x 360 shot: the red 200 x 100 plane over a blue one of 400 x 200, both centred; the red
/// plane has a mask that keeps what lies left of the layer's centre (x from -200 to 0, y from -100
/// to 100 around it), its right half is cut away.
QString WriteMaskProject(zdtest::TempFolder& folder, MaskIds& ids)
{
    Editor writer;
    const auto [shot, red] = writer.NewRedPlaneShotProject();
    const auto blue = writer.AddPlaneLayer(shot, L"Blue", KespColor(0.0f, 0.0f, 1.0f, 1.0f, false), 400, 200, false);
    auto mask = Mask::Create(red->ID(), L"Left");
    for (const auto& at : {qvtl::matl::QvPoint<2, float>{-200, -100}, qvtl::matl::QvPoint<2, float>{0, -100},
                           qvtl::matl::QvPoint<2, float>{0, 100}, qvtl::matl::QvPoint<2, float>{-200, 100}})
        mask->Path()->Points().PushBack(PathPoint::Create(mask->Path()->ID(), at));
    mask->Path()->SetClosed(true);
    red->Masks().PushBack(mask);
    ids = {shot->ID(), red->ID(), blue->ID(), mask->ID()};
    const QString path = folder.Path("mask-move.zavpx");
    EXPECT_TRUE(writer.window->SaveProjectToFile(path));
    return path;
}

bool IsBlueOrRed(const QColor& c) { return IsBlue(c) || IsRed(c); }

TEST(TreeRowMovesEndToEnd, AMaskRowDraggedOntoAnotherLayerMovesTheMaskThereAsOneStepAndTheViewerCutsThatLayer)
{
    zdtest::TempFolder folder;
    MaskIds ids;
    const QString path = WriteMaskProject(folder, ids);
    Editor editor;
    GiveRenderServices(editor);
    DazezovScreen* screen = nullptr;
    const ShownShot shown = LoadAndOpenShotFromTheBin(editor, path, ids.shot, screen);
    ASSERT_TRUE(screen && shown.model && shown.view);
    QWidget* shotPanel = screen->PanelManager().PanelByID(ids.shot);
    auto* tree =
        shotPanel ? shotPanel->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties")) : nullptr;
    ASSERT_TRUE(tree);
    const auto model = std::dynamic_pointer_cast<composition::CompositionModel>(tree->Model());
    ASSERT_TRUE(model);
    const auto shot = model->Composition();
    const auto red = shot->Layers().GetByID(ids.red);
    const auto blue = shot->Layers().GetByID(ids.blue);
    ASSERT_TRUE(red && blue);
    QTRY_VERIFY_WITH_TIMEOUT(tree->isVisible() && tree->viewport()->height() > 60, 10000);
    viewer::OpenGLView* view = shown.view;
    QTRY_VERIFY_WITH_TIMEOUT(view->width() > 100 && view->height() > 100, 10000);
    QTest::qWait(500); // the docks settle the view's size

    // The colour of the pixel over shot point (x, y), origin at the shot's centre, y up; the
    // scale is read from the blue plane, which stays 400 wide while it is whole.
    double cx = 0, cy = 0, scale = 0;
    const auto readScale = [&] {
        const QImage image = view->grabFramebuffer();
        QRect planes;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (IsBlueOrRed(image.pixelColor(x, y)))
                    planes |= QRect(x, y, 1, 1);
        scale = planes.width() / 400.0;
        cx = planes.left() + planes.width() / 2.0;
        cy = planes.top() + planes.height() / 2.0;
        return scale > 0.2;
    };
    const auto at = [&](double x, double y) {
        return view->grabFramebuffer().pixelColor(QPointF(cx + x * scale, cy - y * scale).toPoint());
    };
    // The points are read above the centre's line, where a selected layer's controls are not drawn.
    // Masked on the red layer: red left of the centre, the whole blue plane around it.
    const auto maskOnRed = [&] {
        return IsRed(at(-50, 30)) && IsBlue(at(50, 30)) && IsBlue(at(-150, 30)) && IsBlue(at(150, 30));
    };
    // Masked on the blue layer: the whole red plane, the blue plane's left half only.
    const auto maskOnBlue = [&] {
        return IsRed(at(-50, 30)) && IsRed(at(50, 30)) && IsBlue(at(-150, 30)) && !IsBlueOrRed(at(150, 30));
    };
    QTRY_VERIFY_WITH_TIMEOUT(readScale() && maskOnRed(), 60000);

    // The red layer's row opened by its arrows down to the mask's row, which is pressed and
    // dragged onto the blue layer's row.
    const QModelIndex maskRow = tree->FilterProxyModel()->mapFromSource(
        model->PropertyTreeModel().IndexFromItem(model->Rows().FindByID(ids.mask)));
    ASSERT_TRUE(maskRow.isValid());
    ASSERT_NO_FATAL_FAILURE(OpenRowsAbove(tree, maskRow));
    const QRect blueBlock = RowRect(tree, model, ids.blue);
    ASSERT_TRUE(blueBlock.isValid());
    ASSERT_TRUE(tree->viewport()->rect().contains(blueBlock.center())) << "the blue layer's row is in view";
    QUndoStack* undo = editor.Undo();
    const int steps = undo->count();
    zdtest::DropWatch watch;
    ASSERT_NO_FATAL_FAILURE(
        DragTreeRow(tree, model, ids.mask, tree->viewport(), QPoint(blueBlock.left() + 60, blueBlock.center().y())));
    EXPECT_TRUE(CarriedRows(watch, common::MimeFormat::Mask(), common::TypeMask, ids.shot, {ids.mask}))
        << watch.Formats().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(watch.Action(), Qt::MoveAction);
    EXPECT_TRUE(red->Masks().IsEmpty());
    ASSERT_EQ(blue->Masks().size(), 1u);
    EXPECT_EQ(blue->Masks().At(0)->ID(), ids.mask);
    ASSERT_EQ(undo->count(), steps + 1);
    EXPECT_EQ(undo->text(steps), QStringLiteral("Move Mask(s)"));
    EXPECT_EQ(model->Selection().value(common::TypeMask), QList<qvtl::QvID>{ids.mask});
    QTRY_VERIFY_WITH_TIMEOUT(maskOnBlue(), 60000);

    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    ASSERT_EQ(red->Masks().size(), 1u);
    EXPECT_TRUE(blue->Masks().IsEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(maskOnRed(), 60000);
}

} // namespace
