// Drops on the composite-shot panel's tree in the real main window, each the drag a user makes,
// pressed, moved past the drag distance and let go through the window system's own drag and drop:
// a bin item's row dragged onto the lower half of the first layer's row becomes the second layer,
// selected, and one undo takes it away; an effect dragged from the effects browser onto the layer's
// row goes into it. A layer row pressed and dragged in the tree moves; with Ctrl held (by the window
// system's keyboard) it is copied, below another row as onto its own lower half; dragged quickly
// (one move, the pointer already at the drop) it moves all the same.

#include "TreeDropsProject.h"
#include "WindowSteps.h"

#include "common/DataType.h"
#include "common/MimeFormat.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "composition/CompositionModel.h"
#include "dazezov/DazezovPanelTreeWidget.h"
#include "dazezov/UICallbacks.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/zelk/BuiltInEffects.h"
#include "engines/zelk/PluginManager.h"
#include "inspector/DazezovPropertyTree.h"
#include "inspector/PropertyTree.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/TimelinePropertyTree.h"
#include "media/MediaEndToEnd.h"
#include "shell/DazezovPanelManager.h"
#include "shell/PanelTypes.h"
#include "support/DragDriver.h"
#include "support/GLTestContext.h"

#include <QApplication>
#include <QCursor>
#include <QTest>
#include <QUndoStack>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

/// Drags the bin's row of `asset` onto the point `at` gives in the tree's viewport once the bin is
/// brought forward by its tab and the row is in sight; fails the test when either is not there.
void DragBinItemOntoTheTree(OpenedProject& opened, const qvtl::QvID& asset, const std::function<QPoint()>& at)
{
    ASSERT_TRUE(ShowPanelByItsTab(opened.screen->PanelManager().Panel(common::PanelTypeMedia))) << "the bin's tab";
    media::MediaPanelWidget* content = zdtest::MediaContent(opened.editor);
    ASSERT_TRUE(content);
    media::MediaTreeWidget* bin = content->Tree();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QWidget* row = bin->RowWidget(asset);
            return row && row->isVisible();
        },
        20000))
        << "the item's row is shown in the bin";
    ASSERT_TRUE(opened.tree->isVisible()) << "the bin and the shot's tree are shown side by side";
    const QPoint onTree = at();
    ASSERT_TRUE(opened.tree->viewport()->rect().contains(onTree));
    ASSERT_NO_FATAL_FAILURE(zdtest::DragBinRow(bin, asset, opened.tree->viewport(), onTree));
}

TEST(TreeDropsEndToEnd, ABinItemsRowDraggedOntoTheTreeBecomesTheSecondLayerSelectedAsOneStep)
{
    OpenedProject opened;
    TreeDropStart start;
    ASSERT_NO_FATAL_FAILURE(StartTreeDrop(opened, start));
    Editor& editor = opened.editor;
    common::TimelinePropertyTree* tree = opened.tree;
    const auto& model = start.model;
    const auto& shot = start.shot;
    ASSERT_EQ(shot->Layers().size(), 1u);
    QUndoStack* undo = editor.Undo();
    const int steps = undo->count();

    // The blue plane's row dragged from the bin onto the lower half of the first layer's row: the
    // second layer.
    zdtest::DropWatch watch;
    ASSERT_NO_FATAL_FAILURE(
        DragBinItemOntoTheTree(opened, opened.ids.blue, [&] { return LowerHalfOfFirstRow(opened, model); }));
    EXPECT_TRUE(watch.Data(common::MimeFormat::MediaTree()).contains(Text(opened.ids.blue).toUtf8()));
    // Taken with the action the bin's drag proposes, a move; the bin keeps its item.
    EXPECT_EQ(watch.Proposed(), Qt::MoveAction);
    EXPECT_EQ(watch.Action(), Qt::MoveAction);
    EXPECT_TRUE(editor.Project()->Assets().GetByID(opened.ids.blue));
    ASSERT_EQ(shot->Layers().size(), 2u);
    const auto added = std::dynamic_pointer_cast<AssetLayer>(shot->Layers().At(1));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->AssetID(), opened.ids.blue);
    EXPECT_EQ(model->Selection().value(common::TypeAssetLayer), QList<qvtl::QvID>{added->ID()});
    ASSERT_EQ(undo->count(), steps + 1);
    EXPECT_EQ(undo->text(steps), QStringLiteral("Insert Layer(s)"));
    EXPECT_FALSE(tree->IsDropIndicatorShown());
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(shot->Layers().size(), 1u);
    EXPECT_EQ(shot->Layers().At(0)->ID(), opened.ids.layer);
}

TEST(TreeDropsEndToEnd, GaussianBlurDraggedFromTheBrowserOntoTheLayerGoesIntoItAsOneStep)
{
    zdtest::TempFolder folder;
    TreeDropsIds ids;
    const QString path = WriteTreeDropsProject(folder, ids);
    Editor editor;
    common::PluginHost::UICallbacks callbacks;
    const auto plugins = StartEffectRuntime(editor, callbacks);
    DazezovScreen* screen = nullptr;
    const ShownShot shown = LoadAndOpenShotFromTheBin(editor, path, ids.shot, screen);
    ASSERT_TRUE(screen && shown.model);
    QWidget* shotPanel = screen->PanelManager().PanelByID(ids.shot);
    auto* tree =
        shotPanel ? shotPanel->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties")) : nullptr;
    ASSERT_TRUE(tree);
    const auto model = std::dynamic_pointer_cast<composition::CompositionModel>(tree->Model());
    ASSERT_TRUE(model);
    const auto layer = model->Composition()->Layers().GetByID(ids.layer);
    ASSERT_TRUE(layer);

    // The browser's "Gaussian Blur" entry, the browser brought forward by its tab.
    AbstractPanel* panel = screen->PanelManager().Panel(common::PanelTypeDazezov);
    ASSERT_TRUE(ShowPanelByItsTab(panel)) << "the effects browser's tab";
    auto* browser = panel->findChild<effects::DazezovPanelTreeWidget*>();
    ASSERT_TRUE(browser);
    common::DazezovPropertyTree* entries = browser->Tree();
    QPersistentModelIndex blur;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QModelIndexList found =
                entries->model()->match(entries->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("Gaussian Blur"),
                                        1, Qt::MatchRecursive | Qt::MatchExactly);
            blur = found.value(0);
            return blur.isValid() && entries->isVisible();
        }(),
        10000);

    QTRY_VERIFY_WITH_TIMEOUT(tree->isVisible() && tree->viewport()->height() > 60, 10000);
    const QRect row = RowRect(tree, model, ids.layer);
    ASSERT_FALSE(row.isEmpty());
    QUndoStack* undo = editor.Undo();
    const int steps = undo->count();
    // The entry pressed, dragged past the drag distance and let go on the layer's row.
    zdtest::DropWatch watch;
    ASSERT_NO_FATAL_FAILURE(DragBrowserEntry(entries, blur, tree->viewport(), row.center()));
    EXPECT_NE(watch.Action(), Qt::IgnoreAction);
    ASSERT_EQ(layer->Dazezov().size(), 1u);
    EXPECT_EQ(layer->Dazezov().At(0)->PluginID(), kesp::zelk::BuiltInEffects::GaussianBlurID);
    ASSERT_EQ(undo->count(), steps + 1);
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_TRUE(layer->Dazezov().IsEmpty());
}

TEST(TreeDropsEndToEnd, ALayerRowDraggedOntoItsOwnLowerHalfWithCtrlHeldIsCopiedBelowItAsOneStep)
{
    OpenedProject opened;
    TreeDropStart start;
    ASSERT_NO_FATAL_FAILURE(StartTreeDrop(opened, start));
    common::TimelinePropertyTree* tree = opened.tree;
    const auto& model = start.model;
    const auto& shot = start.shot;
    const QPoint lower = start.lower;
    QUndoStack* undo = opened.editor.Undo();
    const int steps = undo->count();

    // The first layer's row pressed and dragged, Ctrl held, onto its own lower half.
    zdtest::DropWatch watch;
    {
        zdtest::HeldKey ctrl("ctrl");
        ASSERT_TRUE(ctrl.Held()) << "xdotool is needed";
        QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier, 60000);
        ASSERT_NO_FATAL_FAILURE(DragTreeRow(tree, model, opened.ids.layer, tree->viewport(), lower));
    }
    // The tree's own payload for the row: the layers' kind and the row's layer, of this shot.
    ASSERT_TRUE(watch.Formats().contains(common::MimeFormat::CompositionLayer()))
        << watch.Formats().join(QLatin1Char(' ')).toStdString();
    int code = 0;
    QStringList ids;
    ASSERT_TRUE(
        common::MimeFormat::ReadIdentifierDragList(watch.Data(common::MimeFormat::CompositionLayer()), code, ids));
    EXPECT_EQ(code, 1508);
    EXPECT_EQ(ids, QStringList{Text(opened.ids.layer)});
    EXPECT_EQ(QString::fromUtf8(watch.Data(QStringLiteral("text/plain"))), Text(opened.ids.shot));
    EXPECT_EQ(watch.Proposed(), Qt::CopyAction);
    EXPECT_EQ(watch.Action(), Qt::CopyAction);

    ASSERT_EQ(shot->Layers().size(), 2u);
    EXPECT_EQ(shot->Layers().At(0)->ID(), opened.ids.layer);
    const auto original = std::dynamic_pointer_cast<AssetLayer>(shot->Layers().At(0));
    const auto copy = std::dynamic_pointer_cast<AssetLayer>(shot->Layers().At(1));
    ASSERT_TRUE(original && copy);
    EXPECT_NE(copy->ID(), original->ID());
    EXPECT_EQ(copy->AssetID(), original->AssetID());
    ASSERT_EQ(undo->count(), steps + 1);
    EXPECT_EQ(undo->text(steps), QStringLiteral("Copy Layer(s)"));
    ASSERT_TRUE(opened.editor.UndoFromMenu()) << "Edit > Undo";
    ASSERT_EQ(shot->Layers().size(), 1u);
    EXPECT_EQ(shot->Layers().At(0)->ID(), opened.ids.layer);
}

/// The row block of a layer shown closed, in the tree's viewport; empty when it is not there or
/// shown open.
QRect LayerBlock(common::TimelinePropertyTree* tree, const std::shared_ptr<composition::CompositionModel>& model,
                 const qvtl::QvID& id)
{
    const QModelIndex index =
        tree->FilterProxyModel()->mapFromSource(model->PropertyTreeModel().IndexFromItem(model->Rows().FindByID(id)));
    if (!index.isValid() || tree->isExpanded(index))
        return QRect();
    return common::PropertyTree::SubtreeRect(tree, index);
}

/// The same drag made quickly: the pointer already on `to`, as a fast hand leaves it, and one move
/// there after the press.
void DragRowOfTreeQuickly(common::TimelinePropertyTree* tree, const QPoint& from, const QPoint& to)
{
    QWidget* viewport = tree->viewport();
    QWindow* window = viewport->window()->windowHandle();
    const auto inWindow = [&](const QPoint& at) { return window->mapFromGlobal(viewport->mapToGlobal(at)); };
    // The real pointer is moved here, and the window's report of it taken before the press: the
    // drag's own loop reads where the pointer is, and a move the X server reports after the press
    // comes with no button and would end the press.
    ASSERT_TRUE(zdtest::MovePointerTo(viewport->mapToGlobal(to)));
    zdtest::DragSteer steer(viewport, to);
    steer.Start();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, inWindow(from));
    QTest::mouseMove(window, inWindow(to));
    if (QGuiApplication::mouseButtons() & Qt::LeftButton)
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, inWindow(to));
}

TEST(TreeDropsEndToEnd, ALayerRowDraggedInTheTreeMovesAndWithCtrlHeldIsCopiedEachAsOneStep)
{
    OpenedProject opened;
    TreeDropStart start;
    ASSERT_NO_FATAL_FAILURE(StartTreeDrop(opened, start));
    common::TimelinePropertyTree* tree = opened.tree;
    const auto& model = start.model;
    const auto& shot = start.shot;
    QUndoStack* undo = opened.editor.Undo();

    // A second layer, below the first: the blue plane's row dragged from the bin.
    ASSERT_NO_FATAL_FAILURE(
        DragBinItemOntoTheTree(opened, opened.ids.blue, [&] { return LowerHalfOfFirstRow(opened, model); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shot->Layers().size() == 2u; }, 10000)) << "the drop made a layer";
    const qvtl::QvID red = opened.ids.layer;
    const qvtl::QvID blue = shot->Layers().At(1)->ID();
    const auto order = [&] {
        QList<qvtl::QvID> ids;
        for (std::size_t i = 0; i < shot->Layers().size(); ++i)
            ids << shot->Layers().At(i)->ID();
        return ids;
    };
    // A point of the red layer's row where the row itself is pressed (not its name or a button).
    const auto redRow = [&] { return RowPressPoint(tree, model, red); };
    const auto belowBlue = [&] {
        const QRect block = LayerBlock(tree, model, blue);
        return QPoint(block.left() + 60, block.top() + block.height() * 3 / 4);
    };

    // Plainly dragged below the blue layer, the red one moves there.
    ASSERT_GE(redRow().x(), 0) << "no free spot on the row";
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, redRow());
    QTRY_COMPARE_WITH_TIMEOUT(model->Selection().value(common::TypeAssetLayer), QList<qvtl::QvID>{red}, 60000);
    const int steps = undo->count();
    DragTreeRow(tree, model, red, tree->viewport(), belowBlue());
    QTRY_COMPARE_WITH_TIMEOUT(undo->count(), steps + 1, 60000);
    EXPECT_EQ(undo->text(steps), QStringLiteral("Move Layer(s)"));
    EXPECT_EQ(order(), (QList<qvtl::QvID>{blue, red}));
    ASSERT_TRUE(opened.editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(order(), (QList<qvtl::QvID>{red, blue}));

    // With Ctrl held, the same drag copies the red layer there and leaves it where it was.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, redRow());
    QTRY_COMPARE_WITH_TIMEOUT(model->Selection().value(common::TypeAssetLayer), QList<qvtl::QvID>{red}, 60000);
    // The move's undone step is dropped by the next one: steps count by the stack's index.
    const int before = undo->index();
    {
        zdtest::HeldKey ctrl("ctrl");
        ASSERT_TRUE(ctrl.Held()) << "xdotool is needed";
        QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier, 60000);
        DragTreeRow(tree, model, red, tree->viewport(), belowBlue());
    }
    ASSERT_EQ(undo->index(), before + 1);
    EXPECT_EQ(undo->text(before), QStringLiteral("Copy Layer(s)"));
    ASSERT_EQ(shot->Layers().size(), 3u);
    EXPECT_EQ(shot->Layers().At(0)->ID(), red);
    EXPECT_EQ(shot->Layers().At(1)->ID(), blue);
    EXPECT_NE(shot->Layers().At(2)->ID(), red);
    ASSERT_TRUE(opened.editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(order(), (QList<qvtl::QvID>{red, blue}));
    // Dragged quickly, the pressed row moves all the same.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, redRow());
    QTRY_COMPARE_WITH_TIMEOUT(model->Selection().value(common::TypeAssetLayer), QList<qvtl::QvID>{red}, 60000);
    const int quick = undo->index();
    ASSERT_NO_FATAL_FAILURE(DragRowOfTreeQuickly(tree, redRow(), belowBlue()));
    ASSERT_EQ(undo->index(), quick + 1);
    EXPECT_EQ(undo->text(quick), QStringLiteral("Move Layer(s)"));
    EXPECT_EQ(order(), (QList<qvtl::QvID>{blue, red}));
}

} // namespace
