// Copying and pasting key frames, duplicating a layer and inverting a mask in the real main
// window, end to end: a saved shot holds the fixture's red plane (with a mask that covers it
// whole) over an invisible "Title" layer whose position is keyed twice. The keyed position row
// (its marks picked in the key-frame timeline) copied with Ctrl+C and pasted with Ctrl+V onto the red plane's position
// row, the playhead moved, keys the red plane from the playhead on, and the viewer's read-back shows the plane moved;
// Ctrl+D on "Title" adds "Title[2]"; "Invert Mask" in the mask's row hides the masked plane. Each is undone by one
// Ctrl+Z.

#include "ViewerE2EFixture.h"
#include "WindowSteps.h"

#include "common/DataType.h"
#include "common/MimeFormat.h"
#include "common/SelectionChangedMsg.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "composition/layertimeline/LayerTimelineGpxView.h"
#include "composition/rows/MaskPropertyTreeWidget.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/TimelinePropertyTree.h"
#include "timeline/TimelineKeyFrameGraphicsItem.h"
#include "viewer/OpenGLView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

using Point3 = qvtl::matl::QvPoint<3, float>;

struct Ids {
    qvtl::QvID shot = qvtl::QvID::Null();
    qvtl::QvID red = qvtl::QvID::Null();
    qvtl::QvID title = qvtl::QvID::Null();
    qvtl::QvID mask = qvtl::QvID::Null();
};

QString WriteProject(zdtest::TempFolder& folder, Ids& ids)
{
    Editor editor;
    const auto [shot, red] = editor.NewRedPlaneShotProject();
    ids.shot = shot->ID();
    ids.red = red->ID();
    auto solid = SolidAsset::Create(L"Title", KespColor(0.0f, 1.0f, 0.0f, 1.0f, false), 20, 20, 1.0);
    editor.Project()->Assets().All().PushBack(solid);
    auto title = AssetLayer::Create(solid->ID(), L"Title", 0, 100, true, true);
    title->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    title->Properties()->SetStaticValue("opacity", PropertyValue(0.0f));
    // Keyed 200 px left of the red plane's place, at 0 and 400 ms.
    const Point3 at = boost::get<Point3>(red->Properties()->StaticValue("position"));
    const Point3 left{at.x - 200.0f, at.y, at.z};
    for (const int time : {0, 400})
        title->Properties()->KeyFrames("position").Add(KeyFrame::Create(time, PropertyValue(left), 0));
    shot->Layers().PushBack(title);
    ids.title = title->ID();
    auto mask = Mask::Create(red->ID(), L"Mask");
    for (const auto& point : {qvtl::matl::QvPoint<2, float>{-1000, -1000}, qvtl::matl::QvPoint<2, float>{1000, -1000},
                              qvtl::matl::QvPoint<2, float>{0, 1000}})
        mask->Path()->Points().PushBack(PathPoint::Create(mask->Path()->ID(), point));
    red->Masks().PushBack(mask);
    ids.mask = mask->ID();
    const QString path = folder.Path("paste.zavpx");
    EXPECT_TRUE(editor.window->SaveProjectToFile(path));
    return path;
}

bool IsRed(const QColor& colour) { return colour.red() > 200 && colour.green() < 60 && colour.blue() < 60; }

QColor At(viewer::OpenGLView* view, const QPointF& at) { return view->grabFramebuffer().pixelColor(at.toPoint()); }

TEST(PropertyPasteEndToEnd, KeysPastedFromThePlayheadMoveTheLayerAndDuplicateAndInvertAreOneStepEach)
{
    zdtest::TempFolder folder;
    Ids ids;
    const QString path = WriteProject(folder, ids);
    Editor editor;
    DazezovScreen* screen = OpenFixtureShot(editor, path, ids.shot);
    ASSERT_TRUE(screen);
    const ShownShot shown = ShowShotInViewer(editor, screen, ids.shot);
    ASSERT_TRUE(shown.view && shown.model);
    // Room for the shot panel's tree and key-frame timeline to show the expanded rows.
    editor.window->resize(1900, 1060);
    QTest::qWait(200);
    QWidget* shotPanel = screen->PanelManager().PanelByID(ids.shot);
    ASSERT_TRUE(shotPanel);
    auto* tree = shotPanel->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
    ASSERT_TRUE(tree);
    viewer::OpenGLView* view = shown.view;
    const std::shared_ptr<composition::CompositionModel> model = shown.model;
    QImage picture;
    ViewMapping m;
    WaitForRedPlane(view, picture, m);
    const QPointF centre = m.ToView(0, 0);
    // Inside the plane once it stands 200 px left, clear of the controls drawn on its centre.
    const QPointF left = m.ToView(-150, -30);
    const QPointF inPlace = m.ToView(50, -30);
    EXPECT_FALSE(IsRed(At(view, left)));
    QUndoStack* undo = editor.Undo();
    const auto shot = model->Composition();
    const auto red = shot->Layers().GetByID(ids.red);
    const auto title = shot->Layers().GetByID(ids.title);

    // "Invert Mask" in the mask's row: the plane is masked out; one undo brings it back.
    // The mask's row shown by a click on the arrow of each row above it.
    const auto indexOf = [&](const std::shared_ptr<common::TreeItem>& row) {
        const QModelIndex source = model->PropertyTreeModel().IndexFromItem(row);
        return tree->FilterProxyModel()->mapFromSource(source.sibling(source.row(), 0));
    };
    const auto maskItem = model->Rows().FindByID(ids.mask);
    ASSERT_TRUE(maskItem);
    QApplication::setActiveWindow(editor.window.get());
    ASSERT_NO_FATAL_FAILURE(OpenRowsAbove(tree, indexOf(maskItem)));
    common::MaskPropertyTreeWidget* maskRow = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((maskRow = shotPanel->findChild<common::MaskPropertyTreeWidget*>()) != nullptr, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(maskRow->isVisible(), 10000);
    int before = undo->index();
    QTest::mouseClick(maskRow->InvertButton(), Qt::LeftButton);
    ASSERT_EQ(undo->index(), before + 1);
    EXPECT_EQ(undo->text(before), QStringLiteral("Set Mask(s) Inverted"));
    QTRY_VERIFY_WITH_TIMEOUT(!IsRed(At(view, centre)), 30000);
    ASSERT_TRUE(ClickBelowRows(editor, tree));
    QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(IsRed(At(view, centre)), 30000);

    // The keyed position of "Title" copied: its two marks picked in the shot panel's key-frame
    // timeline, a click and a Ctrl+click, which selects them and their row.
    const auto sourceRow = model->ItemForKey(common::TreeItem::MakePropertyKey(ids.title, "position"));
    const auto targetRow = model->ItemForKey(common::TreeItem::MakePropertyKey(ids.red, "position"));
    ASSERT_TRUE(sourceRow && targetRow);
    auto* timeline = shotPanel->findChild<composition::LayerTimelineGpxView*>(QStringLiteral("graphicsViewTimeline"));
    ASSERT_TRUE(timeline);
    // The two layers' rows opened by clicks on their arrows: both layers' opened rows do not fit
    // the panel's tree, so each arrow is brought into view by the tree's scroll bar first.
    for (const auto& row : {sourceRow, targetRow}) {
        const QModelIndex index = indexOf(row);
        ASSERT_TRUE(index.isValid());
        ASSERT_NO_FATAL_FAILURE(OpenRowsAbove(tree, index, RowsOutOfView::Scroll));
    }
    const std::vector<KeyFramePtr> keys(title->Properties()->KeyFrames("position").begin(),
                                        title->Properties()->KeyFrames("position").end());
    ASSERT_EQ(keys.size(), 2u);
    // Where a property row lies in the tree (its label column may be narrower than the indent,
    // leaving the rectangle no width).
    const auto rectOf = [&](const std::shared_ptr<common::TreeItem>& row) {
        const QModelIndex source = model->PropertyTreeModel().IndexFromItem(row);
        return tree->visualRect(tree->FilterProxyModel()->mapFromSource(source.sibling(source.row(), 0)));
    };
    const auto markAt = [&](const KeyFramePtr& key) {
        const common::TimelineKeyFrameGraphicsItem* mark = timeline->KeyFrameItem(key);
        return mark && mark->isVisible() ? timeline->mapFromScene(mark->mapToScene(mark->boundingRect().center()))
                                         : QPoint(-1, -1);
    };
    // The rows and their marks are laid out once the expanded tree has settled.
    QTest::qWait(300);
    ASSERT_TRUE(ScrollAnyRowIntoView(tree, indexOf(sourceRow)))
        << "the tree's scroll bar brings the keyed row into view";
    QTRY_VERIFY_WITH_TIMEOUT(markAt(keys[0]).x() >= 0 && markAt(keys[1]).x() >= 0, 10000);
    QRect sourceRect;
    QTRY_VERIFY_WITH_TIMEOUT((sourceRect = rectOf(sourceRow)).height() > 0, 10000);
    // The marks stand on the row's line of the timeline, level with the row in the tree.
    const auto rowLevel = [&] {
        const int rowY = tree->viewport()->mapTo(shotPanel, sourceRect.center()).y();
        const int markY = timeline->viewport()->mapTo(shotPanel, markAt(keys[0])).y();
        return std::abs(rowY - markY) <= 4;
    };
    QTRY_VERIFY_WITH_TIMEOUT(rowLevel(), 10000);
    before = undo->index();
    ASSERT_TRUE(UserClick(timeline->viewport(), markAt(keys[0]))) << "the click reaches the first mark";
    ASSERT_TRUE(UserClick(timeline->viewport(), markAt(keys[1]), Qt::ControlModifier))
        << "the Ctrl+click reaches the second mark";
    EXPECT_EQ(undo->index(), before) << "picking marks changes nothing";
    const auto picked = model->Selection();
    ASSERT_EQ(picked.value(common::TypeKeyFrame).size(), 2);
    for (const auto& key : keys)
        EXPECT_TRUE(picked.value(common::TypeKeyFrame).contains(key->ID()));
    EXPECT_EQ(picked.value(common::TypePropertyRow), QList<qvtl::QvID>{sourceRow->ID()});
    // Ctrl+C where the clicks on the marks left the keys.
    QApplication::setActiveWindow(editor.window.get());
    ASSERT_TRUE(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    ASSERT_TRUE(copied);
    EXPECT_TRUE(copied->hasFormat(common::MimeFormat::PropertyManager())) << copied->formats().join(' ').toStdString();
    // The playhead moved to frame 10 by the viewer's keys, then the red plane's position row
    // clicked, which selects it and gives the tree the keys back.
    ASSERT_TRUE(MovePlayheadTo(editor, view, *model, 10)) << "the viewer's keys";
    const auto clickTargetRow = [&] {
        QApplication::setActiveWindow(editor.window.get());
        ASSERT_TRUE(ScrollAnyRowIntoView(tree, indexOf(targetRow))) << "the tree's scroll bar brings the row into view";
        ClickRow(tree, model, targetRow->ID());
        QTRY_VERIFY(tree->hasFocus());
    };
    clickTargetRow();
    ASSERT_EQ(model->Selection().value(common::TypePropertyRow), QList<qvtl::QvID>{targetRow->ID()});
    const int playheadMs = model->ObjectTimeRange(ids.red).playheadTime;
    before = undo->index();
    QTest::keyClick(tree, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(undo->index(), before + 1);
    EXPECT_EQ(undo->text(before), QStringLiteral("Paste Properties"));
    EXPECT_EQ(red->Properties()->KeyFrames("position").Locations(), (std::vector<int>{playheadMs, playheadMs + 400}));
    // Between the pasted keys, both of the left place, the plane stands there.
    ASSERT_TRUE(MovePlayheadTo(editor, view, *model, model->PlayheadFrame() + 5)) << "the viewer's keys";
    QTRY_VERIFY_WITH_TIMEOUT(IsRed(At(view, left)), 30000);
    EXPECT_FALSE(IsRed(At(view, inPlace)));
    clickTargetRow();
    QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(red->Properties()->KeyFrames("position").IsEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(IsRed(At(view, inPlace)), 30000);
    EXPECT_FALSE(IsRed(At(view, left)));

    // Ctrl+D on "Title": "Title[2]" right at its place, one step, undone by one Ctrl+Z.
    ASSERT_TRUE(ScrollRowIntoView(tree, indexOf(model->Rows().FindByID(ids.title))))
        << "the tree's scroll bar brings the layer's row into view";
    QRect titleRow;
    QTRY_VERIFY_WITH_TIMEOUT((titleRow = RowRect(tree, model, ids.title)).isValid(), 10000);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(titleRow.left() + 40, titleRow.center().y()));
    QTRY_COMPARE_WITH_TIMEOUT(model->Selection().value(common::TypeAssetLayer), QList<qvtl::QvID>{ids.title}, 10000);
    before = undo->index();
    const std::size_t index = shot->Layers().IndexOf(title);
    QTest::keyClick(tree, Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(undo->index(), before + 1);
    ASSERT_EQ(shot->Layers().size(), 3u);
    EXPECT_EQ(shot->Layers().At(index)->Name(), L"Title[2]");
    EXPECT_EQ(shot->Layers().At(index + 1), title);
    QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(shot->Layers().size(), 2u);
}

} // namespace
