// The key-frame rows beside a composite shot's property tree: rows for the reachable tree rows,
// marks at their key frames' times with their interpolation's images, filtered rows without
// height, and a mark dragged with the mouse as one undo step.

#include "support/SentMouse.h"
#include "support/ShotModelFixture.h"

#include "common/CommandProcessor.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertKeyFrameMsg.h"
#include "common/RemoveKeyFrameMsg.h"
#include "common/RemoveMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "common/rows/PropertyTreeItemModel.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/properties/KeyFrameHelper.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "shell/TimelineControlPanel.h"
#include "timeline/ControlPanelTimelineGraphicsView.h"
#include "timeline/TimelineKeyFrameGraphicsItem.h"
#include "timeline/TreeItemTimelineGraphicsView.h"
#include "timeline/TreeItemTrackGraphicsItem.h"
#include "widgets/TipLabel.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

class KeyFrameRows : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        // The callback fills the list while the shot is being built, so the tree row looked up by
        // key below already stands for a key-framed property.
        BuildShot(0, 100, [this] {
            KeyFrameList& list = layer->Properties()->KeyFrames("opacity");
            // A key's value is its frame number: 1000 ms / 40 gives 25 and 2000 ms / 40 gives 50.
            // A value read back therefore tells which key it came from.
            for (const auto& [ms, type] : std::vector<std::pair<int, int>>{{0, KeyFrame::TemporalLinear},
                                                                           {1000, KeyFrame::TemporalConstant},
                                                                           {2000, KeyFrame::TemporalSmooth}}) {
                keys.push_back(KeyFrame::Create(ms, PropertyValue(float(ms) / 40), type));
                list.Add(keys.back());
            }
        });
        // Both rows are looked up once and held by shared pointer, so they stay usable as lookup
        // keys even after a test takes a row out of the tree.
        opacityRow = model->ItemForKey(TreeItem::MakePropertyKey(layer->ID(), "opacity"));
        layerRow = model->ItemForObject(layer->ID());
        view.resize(1200, 400);
        view.SetModel(model);
        view.show();
        // A fatal failure here keeps the test body from running, so no test sends mouse events to
        // a window that is not on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        // The whole shot fits: 1180 pixels for 100 frames, 11.8 pixels a frame.
        view.SetScalePower(0.0, false);
        // Delivers the events the new scale has queued, so that the positions the tests map to the
        // viewport are settled ones.
        QApplication::processEvents();
    }
    std::shared_ptr<TreeItem> Root() const { return model->PropertyTreeModel().RootItem(); }
    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }
    // The content rectangle grows and shrinks with the stacked rows, which makes its height a
    // measure of the whole layout.
    double ContentHeight() const { return view.ContentItem()->rect().height(); }
    /// The opacity row opened below the layer and shown from the root; the middle key's mark.
    TimelineKeyFrameGraphicsItem* ShowOpacityMarks()
    {
        // The ancestors open before the root is set, because a row below a closed branch gets no
        // track row and its keys get no marks.
        opacityRow->ExpandAncestors(TreeItem::StateExpanded, nullptr);
        view.SetRootItem(Root());
        // The result is null when the row or its mark was not made, so callers assert it before
        // they use it.
        return view.KeyFrameItem(keys[1]);
    }
    /// Takes `key` off the opacity list, or puts it back, and tells the model as a command would.
    template <typename Msg>
    void PostKeyFrame(Msg message, const KeyFramePtr& key)
    {
        // The list is changed first and the message sent last, so whoever hears the message finds
        // the list already in its new state.
        KeyFrameList& list = layer->Properties()->KeyFrames("opacity");
        // A plain condition is enough, since both branches compile for either message type. Only
        // the removal message takes the key off; any other type given here adds it.
        if (std::is_same_v<Msg, RemoveKeyFrameMsg>)
            list.Remove(key->ID());
        else
            list.Add(key);
        message.type = TypeAssetLayer;
        message.id = layer->ID();
        // The message carries the layer, the property name and the key itself, so a listener can
        // find the row and the mark without searching the list, where a removed key is no longer
        // found.
        message.object = layer;
        message.property = "opacity";
        message.keyFrame = key;
        model->Notify(message);
    }

    // As a member of the derived fixture the view is destroyed before the members of the base
    // fixture.
    TreeItemTimelineGraphicsView view;
    // Filled in time order: keys[i] starts at i * 1000 ms, which is frame i * 25, with the value i
    // * 25.
    std::vector<KeyFramePtr> keys;
    std::shared_ptr<TreeItem> opacityRow;
    std::shared_ptr<TreeItem> layerRow;
};

} // namespace

// Follows one row through its life: missing while its branch is closed, made by AddRows, stacked
// by RelayoutRows, flattened by the filter and forgotten by RemoveRows.
TEST_F(KeyFrameRows, ExpandingShowsMarksAtTheirFramesAndFilteredRowsTakeNoHeight)
{
    ASSERT_TRUE(opacityRow);
    ASSERT_TRUE(layerRow);
    // The property must already be key-framed in the tree, or the missing marks further down would
    // have another cause than the closed branch.
    ASSERT_NE(opacityRow->ItemFlags() & 0x4, 0) << "opacity is a key-framed row";
    view.SetRootItem(Root());
    ASSERT_TRUE(view.RowItem(layerRow)) << "the layer's own row";
    EXPECT_FALSE(view.RowItem(opacityRow)) << "collapsed below the layer: no row yet";
    EXPECT_FALSE(view.KeyFrameItem(keys[1]));
    EXPECT_FALSE(view.RowItem(Root())) << "the root never has a row";

    // Opening the branch only changes the tree's flags. The track rows appear when AddRows walks
    // down from the layer, and RelayoutRows then gives them their places.
    opacityRow->ExpandAncestors(TreeItem::StateExpanded, nullptr);
    view.AddRows(layerRow, nullptr);
    view.RelayoutRows();
    TreeItemTrackGraphicsItem* row = view.RowItem(opacityRow);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Height(), 23);
    EXPECT_TRUE(view.RowGraphEditor(opacityRow));
    // The picture numbers expected for the linear, the constant and the smooth key, in the order
    // of `keys`.
    const int codes[] = {1000, 1004, 1008};
    for (int i = 0; i < 3; ++i) {
        TimelineKeyFrameGraphicsItem* mark = view.KeyFrameItem(keys[i]);
        ASSERT_TRUE(mark) << i;
        // The mark is a child of its row, so it moves, fades and is deleted together with it.
        EXPECT_EQ(mark->parentItem(), row);
        // The factor 25 is the frame distance of the keys and 40 the units of a frame: the marks
        // stand at 0, 1000 and 2000.
        EXPECT_DOUBLE_EQ(mark->x(), i * 25 * 40) << "frames 0, 25, 50";
        // Cache keys match only when both pixmaps share the same data. Two separately drawn
        // pictures with equal pixels would fail, so this also checks that the pictures are shared.
        EXPECT_EQ(mark->NormalPixmap().cacheKey(),
                  TimelineKeyFrameGraphicsItem::KeyFrameIcon(codes[i], 1.0).cacheKey());
        // 11.5 is half the row height of 23, so the point lies in the vertical middle of the mark.
        // Its viewport column must be the one the content item gives for the same time.
        const QPoint at = view.mapFromScene(mark->mapToScene(QPointF(0, 11.5)));
        EXPECT_EQ(at.x(), view.mapFromScene(view.ContentItem()->mapToScene(QPointF(i * 25 * 40, 0))).x());
    }
    EXPECT_EQ(view.RowItem(layerRow)->opacity(), 1.0);
    // Kept as the reference: filtering the row out must take exactly its 23 units off, and
    // accepting it again must bring exactly this height back.
    const double height = ContentHeight();
    EXPECT_GT(height, 23);

    // Filtered out of the tree: transparent and stacked without height.
    opacityRow->SetStateFlags(TreeItem::StateAcceptedInTree, false);
    view.RelayoutRows();
    // The track row is still there while it is filtered out, so the pointer taken above stays
    // valid and the same item becomes opaque again.
    EXPECT_EQ(row->opacity(), 0.0);
    EXPECT_DOUBLE_EQ(ContentHeight(), height - 23);
    opacityRow->SetStateFlags(TreeItem::StateAcceptedInTree, true);
    view.RelayoutRows();
    EXPECT_DOUBLE_EQ(ContentHeight(), height);

    // Rows going take their marks with them; the view forgets both.
    view.RemoveRows(opacityRow, nullptr);
    // All three lookups must come back empty, since an entry left behind in one of them would
    // point to a deleted item.
    EXPECT_FALSE(view.RowItem(opacityRow));
    EXPECT_FALSE(view.KeyFrameItem(keys[1]));
    EXPECT_FALSE(view.RowGraphEditor(opacityRow));
}

// Closing a branch keeps its track rows and only hides them, so the row pointer taken before the
// collapse is used again after it.
TEST_F(KeyFrameRows, CollapsingABranchHidesItsShownRowsAndExpandingItShowsThemAgain)
{
    ShowOpacityMarks();
    TreeItemTrackGraphicsItem* row = view.RowItem(opacityRow);
    ASSERT_TRUE(row);
    ASSERT_TRUE(row->isVisible());
    const double open = ContentHeight();

    // The layer's row closes: every row below it goes out of sight, the layer's stays.
    layerRow->SetStateFlags(TreeItem::StateExpanded, false);
    view.RelayoutRows();
    EXPECT_FALSE(row->isVisible());
    EXPECT_EQ(row->opacity(), 0.0);
    EXPECT_TRUE(view.RowItem(layerRow)->isVisible());
    // A work list that starts with the layer's children and grows by the children of each visited
    // row, so rows at any depth are checked and the layer's own row is not.
    std::vector<std::shared_ptr<TreeItem>> below(layerRow->Children().begin(), layerRow->Children().end());
    int hidden = 0;
    while (!below.empty()) {
        // Copied, not referenced, because the next line removes the entry from the vector.
        const std::shared_ptr<TreeItem> each = below.back();
        below.pop_back();
        // Tree rows without a track row are passed over, but their children are still visited.
        if (TreeItemTrackGraphicsItem* track = view.RowItem(each)) {
            EXPECT_FALSE(track->isVisible()) << each->Label().toStdString();
            ++hidden;
        }
        below.insert(below.end(), each->Children().begin(), each->Children().end());
    }
    // Without this count the loop would also pass if no track row had been found at all.
    EXPECT_GE(hidden, 1) << "the opacity row at least";
    EXPECT_LT(ContentHeight(), open);

    // A hidden layer hides its own row too; shown and opened again, everything is back.
    layerRow->SetStateFlags(TreeItem::StateVisible, false);
    view.RelayoutRows();
    EXPECT_FALSE(view.RowItem(layerRow)->isVisible());
    // Both flags are set in one call, so one relayout has to undo the hiding of the layer's own
    // row and of the rows below it.
    layerRow->SetStateFlags(TreeItem::StateVisible | TreeItem::StateExpanded, true);
    view.RelayoutRows();
    EXPECT_TRUE(row->isVisible());
    EXPECT_EQ(row->opacity(), 1.0);
    // The exact height from before the collapse shows that no row was lost or counted twice on the
    // way.
    EXPECT_DOUBLE_EQ(ContentHeight(), open);
}

namespace {

/// Where the view shows each row of the tree, top down: the label and top of each shown track
/// row, then the content's height.
std::vector<std::pair<std::string, double>> ShownRows(const TreeItemTimelineGraphicsView& view,
                                                      const std::shared_ptr<TreeItem>& root)
{
    std::vector<std::pair<std::string, double>> shown;
    // Used as a stack: the row at the back is visited next, which walks the tree depth first.
    std::vector<std::shared_ptr<TreeItem>> pending{root};
    while (!pending.empty()) {
        const std::shared_ptr<TreeItem> row = pending.back();
        pending.pop_back();
        // A hidden row is left out of the list, yet its children are still visited, so a row
        // wrongly left visible below a closed branch would show up in the comparison.
        if (TreeItemTrackGraphicsItem* track = view.RowItem(row); track && track->isVisible())
            shown.emplace_back(row->Label().toStdString(), track->y());
        // Pushed in reverse so that the first child ends up at the back. With the children A and
        // B, B goes in first and A is visited next, which gives the order from top to bottom.
        pending.insert(pending.end(), row->Children().rbegin(), row->Children().rend());
    }
    // The height closes the list, so two layouts with equal row tops but a different total height
    // still differ. The list therefore has at least this one entry.
    shown.emplace_back("height", view.ContentItem()->rect().height());
    return shown;
}

} // namespace

// Compares the layout the view makes on hearing of an expansion with the one a full RelayoutRows
// makes from the same tree state.
TEST_F(KeyFrameRows, EachExpansionOrCollapseStacksTheRowsAtOnceAsAWholeLayoutDoes)
{
    AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"Second", 10, 60, true, true));
    AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"Third", 0, 100, true, true));
    QApplication::processEvents();
    std::vector<std::shared_ptr<TreeItem>> layers;
    // Only root children that have a track row count as layers here, and the size is asserted
    // below so that the indices 0 to 2 of the steps are valid.
    for (const std::shared_ptr<TreeItem>& row : Root()->Children()) {
        if (view.RowItem(row))
            layers.push_back(row);
    }
    ASSERT_EQ(layers.size(), 3u);
    /// The layer's row (depth 0) or the first row below it that opens more rows (depth 1).
    const auto rowOf = [&layers](std::size_t layer, int depth) {
        std::shared_ptr<TreeItem> row = layers[layer];
        if (depth == 1) {
            for (const std::shared_ptr<TreeItem>& child : layers[layer]->Children()) {
                if (!child->Children().empty() && (child->ItemFlags() & 0x1)) {
                    row = child;
                    break;
                }
            }
        }
        return row;
    };
    ASSERT_NE(rowOf(0, 1), layers[0]);
    struct Step {
        std::size_t layer;
        int depth;
        bool expanded;
    };
    // Top, middle and bottom layers, and a row inside one, one right after the other, as the
    // tree reports them while its rows are clicked open and shut.
    const Step steps[] = {{0, 0, true},  {0, 1, true},  {2, 0, true},  {1, 0, true}, {2, 1, true},
                          {0, 1, false}, {1, 0, false}, {0, 0, false}, {0, 0, true}, {1, 0, true}};
    // Counts the entries of the fullest step, the closing height entry included.
    std::size_t mostShown = 0;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const std::shared_ptr<TreeItem> row = rowOf(steps[i].layer, steps[i].depth);
        // The flag is set before the message goes out. The message names the row but not whether
        // it opened or closed, so that has to be read from the row.
        row->SetStateFlags(TreeItem::StateExpanded, steps[i].expanded);
        FieldChangeMsg expansion;
        expansion.type = 2500;
        expansion.id = row->ID();
        expansion.object = row;
        expansion.field = 5600;
        expansion.marker = 1;
        model->Notify(expansion);
        // Before the event loop is reached again.
        const auto placed = ShownRows(view, Root());
        // Taken from the layout made in answer to the message, before the full one replaces it.
        mostShown = std::max(mostShown, placed.size());
        // The full layout is the reference, and it also resets the view, so a fault in one step is
        // not carried into the next.
        view.RelayoutRows();
        EXPECT_EQ(placed, ShownRows(view, Root())) << "step " << i;
    }
    // Three layer rows, one height entry and ten more make 14, so at least eleven rows below the
    // layers must have been on show in some step.
    EXPECT_GT(mostShown, 3 + 1 + 10u) << "the steps show rows below the layers";
}

namespace {

/// A small item put on a row: counts how often it is painted.
class RowProbe : public QGraphicsRectItem {
public:
    // Being a child of the row, the probe moves with it and is painted when its part of the row is
    // painted.
    explicit RowProbe(QGraphicsItem* row)
        : QGraphicsRectItem(0, 0, 400, 10, row)
    {
    }
    // Draws nothing and only counts, so the number rises by one for each time the scene asks for
    // it.
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override { ++paints; }

    int paints = 0;
};

} // namespace

// Watches what is painted through probes on the rows: moving the rows below the clicked layer must
// not cause a repaint of the rows above it.
TEST_F(KeyFrameRows, OpeningOrClosingALayerRepaintsTheRowsBelowItAndLeavesTheRowsAboveAlone)
{
    AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"Second", 10, 60, true, true));
    AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"Third", 0, 100, true, true));
    QApplication::processEvents();
    std::vector<std::shared_ptr<TreeItem>> layers;
    for (const std::shared_ptr<TreeItem>& row : Root()->Children()) {
        if (view.RowItem(row))
            layers.push_back(row);
    }
    ASSERT_EQ(layers.size(), 3u);
    /// As the tree reports a click on a row's arrow.
    const auto click = [this](const std::shared_ptr<TreeItem>& row, bool expanded) {
        row->SetStateFlags(TreeItem::StateExpanded, expanded);
        FieldChangeMsg expansion;
        expansion.type = 2500;
        expansion.id = row->ID();
        expansion.object = row;
        expansion.field = 5600;
        expansion.marker = 1;
        model->Notify(expansion);
    };
    // The top layer open, so that the rows above the middle one are several and the bottom
    // layer's row is still in sight.
    click(layers[0], true);
    // Lets the first opening be laid out and painted completely, so that its paints are not
    // counted later.
    QApplication::processEvents();
    std::vector<QGraphicsItem*> above;
    // The laid-out rows are walked from the top until the middle layer's row is met. Hidden ones
    // are skipped because a probe on them would never be painted and would prove nothing.
    for (QGraphicsItem* row : view.LaidOutRows()) {
        if (row == view.RowItem(layers[1]))
            break;
        if (row->isVisible())
            above.push_back(row);
    }
    ASSERT_GE(above.size(), 3u);
    TreeItemTrackGraphicsItem* bottom = view.RowItem(layers[2]);
    ASSERT_TRUE(bottom);
    std::vector<std::unique_ptr<RowProbe>> aboveProbes;
    for (QGraphicsItem* row : above)
        aboveProbes.push_back(std::make_unique<RowProbe>(row));
    auto belowProbe = std::make_unique<RowProbe>(bottom);
    // The new probes get their first paint here. The counters are set back to zero before each
    // step below.
    QApplication::processEvents();
    ASSERT_GT(aboveProbes.front()->paints, 0) << "the probes are drawn where they are in sight";

    // Opening runs before closing, so the second round starts from the state the first one left
    // and moves the bottom row back up.
    for (const bool expanded : {true, false}) {
        SCOPED_TRACE(expanded ? "opening" : "closing");
        for (auto& probe : aboveProbes)
            probe->paints = 0;
        belowProbe->paints = 0;
        const double bottomWas = bottom->y();
        click(layers[1], expanded);
        // Read before the event loop runs, so the row must have been moved by the message itself.
        ASSERT_NE(bottom->y(), bottomWas) << "the bottom layer's row moved";
        // A row outside the viewport is not painted, so the paint count checked below would stay
        // at zero for the wrong reason.
        ASSERT_LT(view.mapFromScene(bottom->mapToScene(0, 0)).y(), view.viewport()->height())
            << "the bottom layer's row is in sight";
        // Delivers the pending paint events. The counts say something only from here on.
        QApplication::processEvents();
        for (std::size_t i = 0; i < aboveProbes.size(); ++i)
            EXPECT_EQ(aboveProbes[i]->paints, 0) << "row " << i << " above the middle layer";
        EXPECT_GT(belowProbe->paints, 0) << "the row that moved is drawn where it is now";
    }
}

// Drags with real mouse events at 11.8 pixels a frame: 118 pixels are 10 frames, 295 are 25 and
// 354 are 30.
TEST_F(KeyFrameRows, DraggingTheMiddleMarkTenFramesIsOneUndoStepPassingTheThirdHidesIt)
{
    TimelineKeyFrameGraphicsItem* middle = ShowOpacityMarks();
    ASSERT_TRUE(middle);
    const QPoint at = view.mapFromScene(middle->mapToScene(QPointF(0, 11.5)));
    using zdtest::SendMouse;
    SendMouse(view.viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    // The four moves end at 118 pixels, so the key goes from frame 25 to frame 35, which is 1400
    // ms. The moves in between must not leave undo steps of their own.
    for (const int dx : {30, 60, 90, 118})
        SendMouse(view.viewport(), QEvent::MouseMove, at + QPoint(dx, 0), Qt::NoButton, Qt::LeftButton);
    SendMouse(view.viewport(), QEvent::MouseButtonRelease, at + QPoint(118, 0), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Move Keyframe(s)"));
    EXPECT_EQ(keys[1]->Time(), 1400);
    EXPECT_FLOAT_EQ(boost::get<float>(layer->Properties()->ValueAtTime("opacity", false, 1400)), 25.0f)
        << "a constant key holds its value at its new time";
    Stack().undo();
    EXPECT_EQ(keys[1]->Time(), 1000);
    // Undoing has to move the mark as well as the key, so its position is read from the view
    // again.
    EXPECT_DOUBLE_EQ(view.KeyFrameItem(keys[1])->x(), 25 * 40);

    // Onto the third key's time and on: it hides while covered and is back, with its mark, after.
    const QPoint from = view.mapFromScene(view.KeyFrameItem(keys[1])->mapToScene(QPointF(0, 11.5)));
    SendMouse(view.viewport(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // 25 frames on from frame 25 is frame 50, the third key's time. Two keys cannot share a time,
    // so the third leaves the list while it is covered.
    SendMouse(view.viewport(), QEvent::MouseMove, from + QPoint(295, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(layer->Properties()->KeyFrames("opacity").Exists(keys[2]->ID())) << "covered";
    EXPECT_FALSE(view.KeyFrameItem(keys[2]));
    // 30 frames on is frame 55, or 2200 ms, which leaves frame 50 free for the third key again.
    SendMouse(view.viewport(), QEvent::MouseMove, from + QPoint(354, 0), Qt::NoButton, Qt::LeftButton);
    SendMouse(view.viewport(), QEvent::MouseButtonRelease, from + QPoint(354, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(layer->Properties()->KeyFrames("opacity").Exists(keys[2]->ID())) << "passed and back";
    ASSERT_TRUE(view.KeyFrameItem(keys[2]));
    EXPECT_DOUBLE_EQ(view.KeyFrameItem(keys[2])->x(), 50 * 40);
    EXPECT_EQ(keys[1]->Time(), 2200);
    // Pushing onto an undo stack drops the steps that were undone, so the count stays at one
    // although two drags were made.
    EXPECT_EQ(Stack().count(), 1) << "the undone step was replaced by this drag";
    Stack().undo();
    EXPECT_EQ(keys[1]->Time(), 1000);
    EXPECT_EQ(keys[2]->Time(), 2000);
    Stack().redo();
    EXPECT_EQ(keys[1]->Time(), 2200);
}

// Both marks move by the same number of frames, and the drag ends with the keys in another order:
// 1200, 2000 and 2200 ms, where the third key now stands between the two dragged ones.
TEST_F(KeyFrameRows, TwoSelectedMarksDraggedOverTheThirdMoveTogetherAsOneUndoStep)
{
    TimelineKeyFrameGraphicsItem* middle = ShowOpacityMarks();
    TimelineKeyFrameGraphicsItem* first = view.KeyFrameItem(keys[0]);
    ASSERT_TRUE(first && middle);
    // Both marks are selected before the press, so that pressing on one of them takes the other
    // along.
    first->setSelected(true);
    middle->setSelected(true);
    // A reference to the live list, so the checks below see its state during the drag, after it
    // and after undo and redo.
    const KeyFrameList& list = layer->Properties()->KeyFrames("opacity");
    const QPoint at = view.mapFromScene(middle->mapToScene(QPointF(0, 11.5)));
    using zdtest::SendMouse;
    SendMouse(view.viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    // 25 frames on, the middle key stands on the third, which is taken off; 30 frames on, it is back.
    SendMouse(view.viewport(), QEvent::MouseMove, at + QPoint(295, 0), Qt::NoButton, Qt::LeftButton);
    // The shift is 25 frames or 1000 ms for both: 1000 becomes 2000 and 0 becomes 1000, the time
    // the middle key has just left.
    EXPECT_EQ(keys[1]->Time(), 2000);
    EXPECT_EQ(keys[0]->Time(), 1000);
    EXPECT_FALSE(list.Exists(keys[2]->ID())) << "covered";
    SendMouse(view.viewport(), QEvent::MouseMove, at + QPoint(354, 0), Qt::NoButton, Qt::LeftButton);
    SendMouse(view.viewport(), QEvent::MouseButtonRelease, at + QPoint(354, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(keys[0]->Time(), 1200);
    EXPECT_EQ(keys[1]->Time(), 2200);
    ASSERT_TRUE(list.Exists(keys[2]->ID())) << "passed and back";
    EXPECT_EQ(keys[2]->Time(), 2000);
    ASSERT_TRUE(view.KeyFrameItem(keys[2]));
    EXPECT_DOUBLE_EQ(view.KeyFrameItem(keys[0])->x(), 30 * 40);
    EXPECT_DOUBLE_EQ(view.KeyFrameItem(keys[2])->x(), 50 * 40);
    ASSERT_EQ(Stack().count(), 1) << "one gesture, one entry";
    // Pairs the handles as incoming and outgoing, the order in which the helper returns them, so
    // the two can be compared directly.
    const auto handles = [](const KeyFramePtr& key) {
        return std::make_pair(key->TemporalIncomingControlPoint(), key->TemporalOutgoingControlPoint());
    };
    // The handles depend on a key's neighbours, and the drag changed who is next to whom. They
    // must match a fresh calculation on the final list, for the key that was not dragged too.
    for (const KeyFramePtr& key : keys) {
        const auto points = KeyFrameHelper::CalculateTemporalControlPoints(key, list);
        EXPECT_EQ(handles(key), points) << "handles follow the list where the drag ended";
    }
    // Kept so that redo can be checked against the handles the drag ended with, not only against
    // the times.
    const auto endHandles = handles(keys[2]);
    Stack().undo();
    EXPECT_EQ(keys[0]->Time(), 0);
    EXPECT_EQ(keys[1]->Time(), 1000);
    EXPECT_EQ(keys[2]->Time(), 2000);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_DOUBLE_EQ(view.KeyFrameItem(keys[1])->x(), 25 * 40);
    Stack().redo();
    EXPECT_EQ(keys[0]->Time(), 1200);
    EXPECT_EQ(keys[1]->Time(), 2200);
    EXPECT_EQ(handles(keys[2]), endHandles);
}

// While the mouse is down a removed key's mark is kept aside, so that a key taken off and put back
// in the same gesture keeps its item. The release deletes the marks still set aside.
TEST_F(KeyFrameRows, AMarkRemovedMidDragIsParkedComesBackSelectedAndTheReleaseDeletesTheRest)
{
    TimelineKeyFrameGraphicsItem* middle = ShowOpacityMarks();
    TimelineKeyFrameGraphicsItem* first = view.KeyFrameItem(keys[0]);
    ASSERT_TRUE(first && middle);
    first->setSelected(true);
    middle->setSelected(true);
    // Counts every item in the scene, so only the differences from this number say anything about
    // marks.
    const int marksBefore = view.scene()->items().size();
    const QPoint at = view.mapFromScene(middle->mapToScene(QPointF(0, 11.5)));
    zdtest::SendMouse(view.viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);

    // Taken off its list during the drag: no mark in the view's map, the object kept, transparent.
    PostKeyFrame(RemoveKeyFrameMsg(), keys[0]);
    EXPECT_FALSE(view.KeyFrameItem(keys[0]));
    // The count is unchanged although the view no longer finds the mark: the item is still in the
    // scene, just transparent.
    EXPECT_EQ(view.scene()->items().size(), marksBefore);
    EXPECT_EQ(first->opacity(), 0.0);
    EXPECT_FALSE(model->Selection().value(TypeKeyFrame).contains(keys[0]->ID()));

    // Put back: the same mark, opaque, and the key frame selected again.
    PostKeyFrame(InsertKeyFrameMsg(), keys[0]);
    // Compares the pointers: the old item must come back, not a new one at the same place.
    EXPECT_EQ(view.KeyFrameItem(keys[0]), first);
    EXPECT_EQ(first->opacity(), 1.0);
    EXPECT_TRUE(model->Selection().value(TypeKeyFrame).contains(keys[0]->ID()));

    // Taken off again and the mouse released: the parked mark is deleted.
    PostKeyFrame(RemoveKeyFrameMsg(), keys[0]);
    // After this release `first` points to a deleted item and must not be used any more.
    zdtest::SendMouse(view.viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(view.KeyFrameItem(keys[0]));
    EXPECT_EQ(view.scene()->items().size(), marksBefore - 1);

    // Outside a drag a removed key frame's mark is deleted at once.
    PostKeyFrame(RemoveKeyFrameMsg(), keys[2]);
    EXPECT_FALSE(view.KeyFrameItem(keys[2]));
    // One mark less for each of the two removed keys, this time without waiting for a release.
    EXPECT_EQ(view.scene()->items().size(), marksBefore - 2);
}

// The first half removes a row whose mark is set aside in the middle of a drag. The second half
// sends the row's state change and checks the new track row.
TEST_F(KeyFrameRows, ParkedMarksGoWithTheirRowAndARowFollowsItsEnabledState)
{
    TimelineKeyFrameGraphicsItem* middle = ShowOpacityMarks();
    ASSERT_TRUE(middle);
    const QPoint at = view.mapFromScene(middle->mapToScene(QPointF(0, 11.5)));
    zdtest::SendMouse(view.viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    PostKeyFrame(RemoveKeyFrameMsg(), keys[2]);
    // The row goes while its mark is parked: the release has nothing left to delete twice.
    view.RemoveRows(opacityRow, nullptr);
    // The release clears the marks set aside, so the row's removal must already have taken this
    // one out of that collection.
    zdtest::SendMouse(view.viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(view.KeyFrameItem(keys[2]));

    // The earlier track row was deleted with RemoveRows, so a new one is made and looked up before
    // its enabled state is checked.
    view.AddRows(layerRow, nullptr);
    TreeItemTrackGraphicsItem* row = view.RowItem(opacityRow);
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->isEnabled());
    opacityRow->SetStateFlags(TreeItem::StateEnabled, false);
    FieldChangeMsg disabled;
    disabled.type = TypePropertyRow;
    disabled.id = opacityRow->ID();
    disabled.object = opacityRow;
    disabled.field = 5607;
    model->Notify(disabled);
    EXPECT_FALSE(row->isEnabled());
    opacityRow->SetStateFlags(TreeItem::StateEnabled, true);
    // The same message object is sent again. It carries no state, so the view has to read the new
    // one from the tree row.
    model->Notify(disabled);
    EXPECT_TRUE(row->isEnabled());
}

// The panel has its own view on the same model, rooted at the selected object instead of at the
// shot.
TEST_F(KeyFrameRows, TheControlsPanelShowsTheSelectedObjectsMarksAndIgnoresInAndOut)
{
    TimelineControlPanel panel(qvtl::QvID::Generate(), nullptr, nullptr);
    panel.resize(1200, 400);
    panel.SetModel(model);
    panel.TimelineAction()->setChecked(true);
    panel.show();
    ControlPanelTimelineGraphicsView* rows = panel.KeyFrameRows();
    ASSERT_TRUE(rows);
    EXPECT_TRUE(rows->IsControlPanelLayout());
    EXPECT_FALSE(rows->RootItem()) << "nothing selected, nothing shown";
    // Asking for the panel to be shown is not enough while nothing is selected; the selection
    // message below makes it appear.
    EXPECT_FALSE(panel.isVisible());

    // A flag of its own opens rows for the controls panel. The flag that opens them in the shot's
    // tree is not touched here.
    opacityRow->ExpandAncestors(TreeItem::StateExpandedInTimeline, nullptr);
    SelectionChangedMsg select(TypeAssetLayer, layer->ID(), qvtl::QvID::Null());
    model->Notify(select);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    ASSERT_EQ(rows->RootItem(), layerRow);
    // The layer is the root of this view, and the root gets no track row.
    EXPECT_FALSE(rows->RowItem(layerRow)) << "the object itself has no row in the controls panel";
    for (int i = 0; i < 3; ++i) {
        TimelineKeyFrameGraphicsItem* mark = rows->KeyFrameItem(keys[i]);
        ASSERT_TRUE(mark) << i;
        EXPECT_DOUBLE_EQ(mark->x(), i * 25 * 40);
    }

    // Pinned, another selection keeps the rows; the in and out points are left alone.
    panel.PinButton()->setChecked(true);
    // An empty selection would normally be followed, so keeping the root here is the work of the
    // pin.
    SelectionChangedMsg none({}, 1000, qvtl::QvID::Null(), 0, 0);
    model->Notify(none);
    EXPECT_EQ(rows->RootItem(), layerRow);
    // Compared with the value before the change instead of a fixed number, since only the lack of
    // a reaction matters.
    const int in = rows->InPoint();
    model->SetInPoint(10);
    EXPECT_EQ(rows->InPoint(), in);
}

// Goes through the selection in both directions: from the marks to the model by a click, and from
// the model to the marks by a message.
TEST_F(KeyFrameRows, SelectedMarksBecomeTheSelectionAndADoubleClickMovesThePlayhead)
{
    TimelineKeyFrameGraphicsItem* middle = ShowOpacityMarks();
    ASSERT_TRUE(middle);
    const QPoint at = view.mapFromScene(middle->mapToScene(QPointF(0, 11.5)));
    zdtest::SendClick(view.viewport(), at);
    // The selection maps type numbers to lists of IDs. Comparing the whole list makes sure that
    // the clicked key is its one entry under this number.
    EXPECT_EQ(model->Selection().value(2300), (QList<qvtl::QvID>{keys[1]->ID()}));
    EXPECT_EQ(model->Selection().value(2111), (QList<qvtl::QvID>{opacityRow->ID()}));
    EXPECT_FALSE(model->Selection().contains(1500)) << "nothing else stays selected";
    EXPECT_EQ(Stack().count(), 0) << "a click moves nothing";

    // The model's selection selects the marks, without coming back as a message.
    SelectionChangedMsg select({{2300, {keys[0]->ID(), keys[2]->ID()}}}, 1000, qvtl::QvID::Null(), 0, 2);
    model->Notify(select);
    // The mark clicked before is missing from the new selection, so it must be deselected while
    // the two others are selected.
    EXPECT_FALSE(middle->isSelected());
    EXPECT_TRUE(view.KeyFrameItem(keys[0])->isSelected());
    EXPECT_TRUE(view.KeyFrameItem(keys[2])->isSelected());

    // A click on empty space clears the model's selection.
    zdtest::SendClick(view.viewport(), QPoint(at.x() + 60, at.y()));
    // The click lands 60 pixels, about five frames, right of the middle key, where no mark stands.
    EXPECT_TRUE(model->Selection().value(2300).isEmpty());

    zdtest::SendMouse(view.viewport(), QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    zdtest::SendMouse(view.viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    // The key at 1000 ms lies on frame 1000 / 40 = 25.
    EXPECT_EQ(model->PlayheadFrame(), 25);
}

// Moves the mouse without a button, which the view takes as hovering, and reads the text of the
// one tip the application has.
TEST_F(KeyFrameRows, HoveringAMarkShowsItsObjectPropertyFrameAndValue)
{
    TimelineKeyFrameGraphicsItem* middle = ShowOpacityMarks();
    ASSERT_TRUE(middle);
    const QPoint at = view.mapFromScene(middle->mapToScene(QPointF(0, 11.5)));
    view.SetTimeFormat(1001);
    zdtest::SendMouse(view.viewport(), QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(TipLabel::Instance());
    // The value has two decimals and a space after it, and that space is part of the text compared
    // here.
    EXPECT_EQ(TipLabel::Instance()->text(),
              QStringLiteral("%1 > %2\nFrame: 25\n25.00 ").arg(layerRow->Label(), opacityRow->Label()));
    view.SetTimeFormat(1000);
    // The same point again: the tip must be written anew for the other time format although the
    // mouse has not moved to another mark.
    zdtest::SendMouse(view.viewport(), QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    // The second line holds the time. Frame 25 at 25 frames a second is one second and no frames.
    EXPECT_EQ(TipLabel::Instance()->text().section('\n', 1, 1), QStringLiteral("00:00:01:00"));
    // The guarded pointer becomes null when the tip is deleted, which may happen a little later
    // than the move, so the check waits for it.
    QPointer<TipLabel> tip = TipLabel::Instance();
    zdtest::SendMouse(view.viewport(), QEvent::MouseMove, at + QPoint(60, 0), Qt::NoButton, Qt::NoButton);
    QTRY_VERIFY(tip.isNull());
}

TEST_F(KeyFrameRows, ANewLayerGetsItsRowAndTheLengthAndInPointFollowTheModel)
{
    view.SetRootItem(Root());
    const auto added = AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"Added", 0, 100, true, true));
    const std::shared_ptr<TreeItem> row = model->ItemForObject(added->ID());
    ASSERT_TRUE(row);
    ASSERT_TRUE(view.RowItem(row)) << "the insertion made its row";
    // Unlike the view in the controls panel, the shot's own view takes over the model's in point.
    model->SetInPoint(10);
    EXPECT_EQ(view.InPoint(), 10);
}

namespace {

/// How a row leaves its tree without a message of its own.
enum class Leaving { TakenFromItsParent, ItsParentEmptied, ManyRowsLeftAfterIt };

// Reuses the fixture's shot and runs the test below once for each way of leaving.
class RowsLeavingTheTree : public KeyFrameRows, public ::testing::WithParamInterface<Leaving> { };

} // namespace

// A tree row that leaves its tree without a message of its own loses its track row and marks at
// the next removal heard, however it left: taken from its parent, with all of its parent's
// children, or so long before that many other rows have left since.
TEST_P(RowsLeavingTheTree, LoseTheirTrackRowsAtTheNextRemoval)
{
    // The row and its marks have to exist first, or their absence at the end would prove nothing.
    ASSERT_TRUE(ShowOpacityMarks());
    ASSERT_TRUE(view.RowItem(opacityRow));
    ASSERT_TRUE(view.RowItem(layerRow));
    // Held on its own, because the tree row may not know its parent any more once it has been
    // removed.
    const std::shared_ptr<TreeItem> parent = opacityRow->Parent();
    ASSERT_TRUE(parent);
    switch (GetParam()) {
    case Leaving::TakenFromItsParent: parent->RemoveChild(opacityRow); break;
    case Leaving::ItsParentEmptied: parent->RemoveAllChildren(); break;
    // The row leaves first, and then 70000 rows of an unrelated group leave after it. A view that
    // remembered just the latest departures would have lost this one.
    case Leaving::ManyRowsLeftAfterIt: {
        parent->RemoveChild(opacityRow);
        const auto scratch = TreeItem::CreateGroupItem(QStringLiteral("scratch"), 2102, 0);
        for (int i = 0; i < 70000; ++i)
            scratch->AppendChild(TreeItem::CreateGroupItem(QStringLiteral("row"), 2102, 0));
        scratch->RemoveAllChildren();
        break;
    }
    }
    // The removal from the tree sends nothing, so the track row is still there until a message
    // arrives.
    EXPECT_TRUE(view.RowItem(opacityRow)) << "nothing heard yet";
    // The ID is newly generated and belongs to nothing in the shot, so the rows can only go
    // because the view checks which of its rows are still in the tree.
    view.OnMessage(RemoveMsg(TypeNone, qvtl::QvID::Generate(), boost::any()));
    EXPECT_FALSE(view.RowItem(opacityRow));
    EXPECT_FALSE(view.KeyFrameItem(keys[1]));
    EXPECT_TRUE(view.RowItem(layerRow)) << "rows still in the tree stay";
}

INSTANTIATE_TEST_SUITE_P(Ways, RowsLeavingTheTree,
                         ::testing::Values(Leaving::TakenFromItsParent, Leaving::ItsParentEmptied,
                                           Leaving::ManyRowsLeftAfterIt));

// A second relayout asked for soon after the first waits for the event loop, so that a burst of
// changes costs one layout; it is done before the window is painted next, so that the rows
// beside the timeline (a tree) are never shown in their new places while the timeline still
// shows its old ones.
TEST_F(KeyFrameRows, ARelayoutThatWaitsIsDoneBeforeTheWindowIsPaintedNext)
{
    // The window owns both children. One stands in for the tree beside the timeline, the other is
    // the timeline under test.
    QWidget host;
    auto* beside = new QWidget(&host);
    beside->setGeometry(0, 0, 200, 400);
    auto* timeline = new TreeItemTimelineGraphicsView(&host);
    timeline->setGeometry(200, 0, 1000, 400);
    timeline->SetModel(model);
    host.resize(1200, 400);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    timeline->SetRootItem(Root());
    QApplication::processEvents();
    // The height with the layer closed. Seeing this same height in a later paint means that the
    // opened rows are not laid out yet.
    const double closed = timeline->ContentItem()->rect().height();

    struct PaintWatch : QObject {
        QWidget* watched = nullptr;
        std::function<void()> onPaint;
        bool eventFilter(QObject* object, QEvent* event) override
        {
            // A filter sees the event before the widget does, so this is the last moment at which
            // the timeline may still have been brought up to date.
            if (object == watched && event->type() == QEvent::Paint)
                onPaint();
            // Returning false passes the event on, so the widget is painted as usual.
            return false;
        }
    } watch;
    int paints = 0;
    // Collects a reason for each paint that came too early, so a failure prints what was wrong
    // instead of a bare count.
    std::vector<std::string> stale;
    watch.watched = beside;
    watch.onPaint = [&] {
        ++paints;
        // A view with its updates switched off would have the new layout but keep showing its old
        // picture.
        if (!timeline->updatesEnabled())
            stale.push_back("the timeline does not paint");
        if (timeline->ContentItem()->rect().height() == closed)
            stale.push_back("the layer's rows are not laid out");
    };
    // Installed after the first paints, so only those that follow the two relayouts are judged.
    beside->installEventFilter(&watch);

    // Two relayouts right after one another, the layer opened between them: the second waits.
    timeline->ScheduleRelayout();
    layerRow->SetStateFlags(TreeItem::StateExpanded, true);
    bool changed = false;
    // Makes the rows below the opened layer but does not stack them; that is left to the relayout
    // asked for next.
    timeline->AddRows(layerRow, &changed);
    timeline->ScheduleRelayout();
    // Asks for a paint of the neighbour while the second relayout is still waiting, which is the
    // situation under test.
    beside->update();
    // Runs the event loop for a tenth of a second, time enough for the paint and for the relayout
    // that waits.
    QTest::qWait(100);
    beside->removeEventFilter(&watch);
    // Without at least one paint the empty list below would prove nothing.
    EXPECT_GT(paints, 0);
    EXPECT_EQ(stale, std::vector<std::string>());
    EXPECT_GT(timeline->ContentItem()->rect().height(), closed);
    EXPECT_TRUE(timeline->updatesEnabled());
}
