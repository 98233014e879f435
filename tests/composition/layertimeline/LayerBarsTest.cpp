// Layer bars in the composite-shot panel's layer timeline, in a real window: each layer has its
// bar on its own row, and dragging a bar's body or edges edits the selected layers as one undo
// step within the edit limits.

#include "ShotPanelFixture.h"
#include "support/SentMouse.h"

#include "common/ClipboardUtilities.h"
#include "common/CommandProcessor.h"
#include "common/DataField.h"
#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/KeyFrameTimeShifter.h"
#include "common/MimeFormat.h"
#include "common/ModelObserverAdaptor.h"
#include "common/SelectionChangedMsg.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"
#include "composition/layertimeline/LayerBarGpxItem.h"
#include "composition/layertimeline/LayerManager.h"
#include "composition/layertimeline/LayerTimelineGpxView.h"
#include "composition/panel/CompositionPanelWidget.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "timeline/SnappingOverlayWidget.h"
#include "timeline/TreeItemTrackGraphicsItem.h"

#include <QApplication>
#include <QMimeData>
#include <QTest>
#include <QTreeView>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <algorithm>

using namespace kesp::ui::common;
using namespace kesp::ui::composition;
using namespace kesp::ledra;

namespace {

// The tests share two layers that touch: `layer` spans frames 10 to 30 and `text` 30 to 60. The
// snapping test needs the common edge at 30, and the slicing test needs frame 40 to lie in the
// second layer only.
class LayerBars : public zdtest::ShotPanelFixture {
protected:
    void SetUp() override
    {
        // The shot has to exist before a layer can be added, and the panel is shown last, with
        // both layers in place, so the tests start with a bar for each.
        BuildShot(10, 30);
        text = AddLayer(TextLayer::Create(L"Title", 100, 100, 30, 60));
        ShowPanel(1400, 420);
    }
    std::shared_ptr<AbstractLayer> text;
};

} // namespace

TEST_F(LayerBars, EveryLayerHasItsBarOfItsType)
{
    // The number paired with a layer is its data type: 1500 for the fixture's layer and 1500 plus
    // the layer type for the text layer.
    for (const auto& [shown, code] :
         std::vector<std::pair<std::shared_ptr<AbstractLayer>, int>>{{layer, 1500}, {text, 1500 + LayerType_Text}}) {
        const LayerBarGpxItem* bar = timeline->BarOf(shown);
        ASSERT_TRUE(bar) << code;
        // The bar's graphics item type is the layer's data type above UserType, where Qt leaves
        // room for an application's own items.
        EXPECT_EQ(bar->type(), QGraphicsItem::UserType + code);
        EXPECT_EQ(bar->StartFrame(), shown->StartFrame());
        EXPECT_EQ(bar->EndFrame(), shown->EndFrame());
        EXPECT_EQ(bar->StartHandle()->boundingRect().height(), LayerBarGpxItem::HandleHeight);
    }
}

TEST_F(LayerBars, ABodyDragIsOneMoveStep)
{
    // OnBar without an offset grabs the bar's body, and Pixels turns a number of frames into a
    // distance in the view. Ten frames to the right take 10..30 to 20..40, so the length stays 20.
    const QPoint from = OnBar(layer);
    zdtest::SendDrag(timeline->viewport(), from, from + QPoint(Pixels(10), 0));
    EXPECT_EQ(layer->StartFrame(), 20);
    EXPECT_EQ(layer->EndFrame(), 40);
    EXPECT_EQ(text->StartFrame(), 30) << "only the grabbed, selected layer moves";
    // The press, the moves and the release together must leave a single undo step, not one for
    // each mouse move.
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Move Layer(s)"));
    // Nothing was selected before the drag; the press on the bar does it, and the move then
    // applies to the selection.
    EXPECT_EQ(CompositionTools::SelectedLayers(*model), (std::set<std::shared_ptr<AbstractLayer>>{layer}));
    EXPECT_EQ(timeline->BarOf(layer)->StartFrame(), 20);
    Stack().undo();
    EXPECT_EQ(layer->StartFrame(), 10);
    EXPECT_EQ(timeline->BarOf(layer)->StartFrame(), 10) << "the bar follows the undo";
    // The edit mode is set while a drag runs, so it has to be back at none once the drag is over.
    EXPECT_EQ(model->LayerEdits().EditMode(), LayerEditNone);
}

TEST_F(LayerBars, AStartTrimStopsAtFrameZero)
{
    // A small positive offset takes hold of the bar near its start, a negative one near its end.
    // Either resizes the layer where the body would move it.
    const QPoint from = OnBar(layer, 3);
    // Twenty-five frames to the left of 10 would be -15, so the start stops at 0. The end has to
    // stay at 30: the layer grows from 20 to 30 frames instead of moving.
    zdtest::SendDrag(timeline->viewport(), from, from - QPoint(Pixels(25), 0));
    EXPECT_EQ(layer->StartFrame(), 0);
    EXPECT_EQ(layer->EndFrame(), 30);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Resize Layer Start(s)"));
}

TEST_F(LayerBars, TheRateStretchToolStretchesEdgesAndLeavesBodiesAlone)
{
    model->SetTimelineTool(1007);
    const QPoint middle = OnBar(layer);
    // With this tool a drag on the body changes nothing and must not leave an empty undo step
    // either.
    zdtest::SendDrag(timeline->viewport(), middle, middle + QPoint(Pixels(10), 0));
    EXPECT_EQ(layer->StartFrame(), 10);
    EXPECT_EQ(Stack().count(), 0);

    // The same distance on the end edge works: 30 + 10 = 40. The text of the step tells this
    // stretch from an ordinary resize.
    const QPoint end = OnBar(layer, -3);
    zdtest::SendDrag(timeline->viewport(), end, end + QPoint(Pixels(10), 0));
    EXPECT_EQ(layer->EndFrame(), 40);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Rate Stretch Layer End(s)"));
}

TEST_F(LayerBars, ADragBackToItsFirstFrameLeavesNoEdit)
{
    // The drag is sent event by event, because the state between press and release is what this
    // test looks at.
    const QPoint from = OnBar(layer, 3);
    QWidget* viewport = timeline->viewport();
    zdtest::SendMouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    zdtest::SendMouse(viewport, QEvent::MouseMove, from + QPoint(Pixels(5), 0), Qt::NoButton, Qt::LeftButton);
    // The layer itself already changes during the drag, 10 + 5 = 15, before any undo step exists.
    EXPECT_EQ(layer->StartFrame(), 15);
    EXPECT_EQ(model->LayerEdits().EditMode(), LayerEditResizeStart);
    zdtest::SendMouse(viewport, QEvent::MouseMove, from, Qt::NoButton, Qt::LeftButton);
    zdtest::SendMouse(viewport, QEvent::MouseButtonRelease, from, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(layer->StartFrame(), 10);
    EXPECT_EQ(model->LayerEdits().EditMode(), LayerEditNone);
    // The start times collected for shifting key frames belong to the drag. Left behind, they
    // would be there when the next edit begins.
    EXPECT_TRUE(model->TimeShifter().StartTimes().empty());
    // The drag ended where it began, so there is nothing to undo and no step is pushed, although
    // the layer was changed in between.
    EXPECT_EQ(Stack().count(), 0);
}

TEST_F(LayerBars, ALockedLayersBarDoesNotDrag)
{
    layer->SetLocked(true);
    // The test sends the field change for the lock itself. The bar learns of the lock through the
    // model's messages, and the check for a disabled bar follows directly.
    FieldChangeMsg locked;
    locked.type = 1500;
    locked.id = layer->ID();
    locked.object = std::static_pointer_cast<AbstractLayer>(layer);
    locked.field = 3003;
    model->Notify(locked);
    EXPECT_FALSE(timeline->BarOf(layer)->isEnabled());
    const QPoint from = OnBar(layer);
    zdtest::SendDrag(timeline->viewport(), from, from + QPoint(Pixels(10), 0));
    EXPECT_EQ(layer->StartFrame(), 10);
    EXPECT_EQ(Stack().count(), 0);
}

TEST_F(LayerBars, ATrimSnapsToAnotherLayersEdgeWithARedLine)
{
    // Zoomed out so that ten pixels are a few frames.
    host.resize(640, 420);
    // The resize reaches the view through the event loop, so it's processed before the scale is
    // set and measured.
    QCoreApplication::processEvents();
    timeline->SetScalePower(0, false);
    const double scale = timeline->ContentItem()->sceneTransform().m11();
    // Ten view pixels are converted to scene units and divided by 40 to get frames. With a scale
    // of 0.1 that is 100 / 40 = 2.5, rounded to 3; the result is kept between 1 and 500.
    const int radius = std::clamp(qRound(static_cast<int>(10 / scale) / 40.0), 1, 500);
    // A radius of at least two frames puts a cursor one frame off the edge well inside it. With a
    // smaller one the snap expected below would depend on rounding.
    ASSERT_GE(radius, 2) << scale;
    // One pixel to the left of the frame's position, on the first layer's row, so that at(30) hits
    // the end of that bar and not the space behind it.
    const auto at = [this](int frame) {
        return QPoint(static_cast<int>(timeline->ViewXOfFrame(frame)) - 1, OnBar(layer).y());
    };
    // The bar ends at 30, where the title starts: dragged away, then back to one frame short.
    QWidget* viewport = timeline->viewport();
    zdtest::SendMouse(viewport, QEvent::MouseButtonPress, at(30), Qt::LeftButton, Qt::LeftButton);
    // Frame 22 is eight frames from the title's start, too far to snap, so the end follows the
    // cursor and no indicator is set.
    zdtest::SendMouse(viewport, QEvent::MouseMove, at(22), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(layer->EndFrame(), 22);
    EXPECT_FALSE(!timeline->SnappingOverlay()->endPoint.isNull());
    // At frame 29 the edge jumps to 30 while the cursor stays one frame short, which shows that
    // the snap and not the cursor sets the end.
    zdtest::SendMouse(viewport, QEvent::MouseMove, at(29), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(layer->EndFrame(), 30) << "snapped onto the title's start";
    EXPECT_EQ(timeline->EndSnap().flags, 8);
    ASSERT_TRUE(!timeline->SnappingOverlay()->endPoint.isNull());
    EXPECT_EQ(timeline->SnappingOverlay()->endColor, QColor(255, 0, 0));
    EXPECT_FALSE(timeline->SnappingOverlay()->endMarkers.isEmpty()) << "a caret on the title's bar";
    // The edge is pulled off again before the release. The layer ends at 25, five frames from the
    // title, so the snap doesn't hold on to it.
    zdtest::SendMouse(viewport, QEvent::MouseMove, at(25), Qt::NoButton, Qt::LeftButton);
    zdtest::SendMouse(viewport, QEvent::MouseButtonRelease, at(25), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(layer->EndFrame(), 25);
    EXPECT_FALSE(!timeline->SnappingOverlay()->endPoint.isNull()) << "the release clears the indicators";
    // The end goes back to 30, so the next drag starts from the same edge as the first one.
    Stack().undo();

    // Snapping off: the same drag ends where the cursor is.
    shot->SetTimelineSnapMode(SnapMode_Off);
    // Same distance, one frame short of the title, but without snapping the end is the cursor's 29
    // and the snap result carries no flags.
    zdtest::SendDrag(viewport, at(30), at(29));
    EXPECT_EQ(layer->EndFrame(), 29);
    EXPECT_EQ(timeline->EndSnap().flags, 0);
}

TEST_F(LayerBars, SelectionFollowsTheModelAndCtrlAltSelectsALabel)
{
    const auto third = AddLayer(TextLayer::Create(L"Third", 100, 100, 5, 15));
    QCoreApplication::processEvents();
    // The first and the third layer share label 3 and the title has 5, so selecting by label must
    // find two layers and leave the title out.
    layer->SetLabel(static_cast<LabelNumber>(3));
    third->SetLabel(static_cast<LabelNumber>(3));
    text->SetLabel(static_cast<LabelNumber>(5));

    // Model to bars.
    QHash<int, QList<qvtl::QvID>> selection;
    selection[1500 + LayerType_Text].push_back(text->ID());
    SelectionChangedMsg message(selection, TypeNone, qvtl::QvID::Null(), 0, 0);
    model->Notify(message);
    EXPECT_TRUE(timeline->BarOf(text)->isSelected());
    EXPECT_FALSE(timeline->BarOf(layer)->isSelected());

    // Ctrl+Alt on the first layer: both layers of its label.
    zdtest::SendMouse(timeline->viewport(), QEvent::MouseButtonPress, OnBar(layer), Qt::LeftButton, Qt::LeftButton,
                      Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(CompositionTools::SelectedLayers(*model), (std::set<std::shared_ptr<AbstractLayer>>{layer, third}));
    EXPECT_TRUE(timeline->BarOf(third)->isSelected());
    EXPECT_FALSE(timeline->BarOf(text)->isSelected());
    zdtest::SendMouse(timeline->viewport(), QEvent::MouseButtonRelease, OnBar(layer), Qt::LeftButton, Qt::NoButton,
                      Qt::ControlModifier | Qt::AltModifier);
    // LayerAt expects scene coordinates, so the point on the bar, which is in view coordinates, is
    // mapped first.
    EXPECT_EQ(timeline->LayerAt(timeline->mapToScene(OnBar(third))), third);
}

TEST_F(LayerBars, TheSliceToolCutsTheLayerUnderTheCursor)
{
    // Key times count from the layer's start, 40 to a frame. The layer starts at 10, so 800 is
    // shot time 10 * 40 + 800 = 1200. The part cut off at 20 must hold the key at 400, because 20
    // * 40 + 400 is 1200 again.
    const auto key = KeyFrame::Create(800, PropertyValue(1.0f), KeyFrame::TemporalLinear);
    layer->Properties()->KeyFrames("opacity").Add(key);
    model->SetTimelineTool(1002);
    // Two pixels to the right of the frame's position, so that the truncation to whole pixels
    // can't put the click into the frame before.
    const auto at = [this](const std::shared_ptr<AbstractLayer>& shown, int frame) {
        return QPoint(static_cast<int>(timeline->ViewXOfFrame(frame)) + 2, OnBar(shown).y());
    };
    zdtest::SendClick(timeline->viewport(), at(layer, 20));
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Slice Layer"));
    ASSERT_EQ(shot->Layers().size(), 3u);
    EXPECT_EQ(layer->EndFrame(), 20);
    // The new layer isn't handed out by the slice, so it's found as the one that is neither of the
    // two known layers.
    std::shared_ptr<AbstractLayer> rest;
    for (const auto& each : shot->Layers())
        if (each != layer && each != text)
            rest = each;
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->StartFrame(), 20);
    EXPECT_EQ(rest->EndFrame(), 30);
    ASSERT_EQ(rest->Properties()->KeyFrames("opacity").Count(), 1);
    EXPECT_EQ((*rest->Properties()->KeyFrames("opacity").begin())->Time(), 400) << "the key stays at shot time";
    // One undo has to take back both halves of the slice: the new layer disappears and the first
    // one gets its end at 30 back.
    Stack().undo();
    EXPECT_EQ(shot->Layers().size(), 2u);
    EXPECT_EQ(layer->EndFrame(), 30);

    // Alt: every layer across the frame.
    const QPoint onTitle = at(text, 40);
    zdtest::SendMouse(timeline->viewport(), QEvent::MouseButtonPress, onTitle, Qt::LeftButton, Qt::LeftButton,
                      Qt::AltModifier);
    zdtest::SendMouse(timeline->viewport(), QEvent::MouseButtonRelease, onTitle, Qt::LeftButton, Qt::NoButton,
                      Qt::AltModifier);
    // The count is still 1 because the push discards the undone slice. The text of the step shows
    // that this is the new one.
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Slice All Layers"));
    EXPECT_EQ(text->EndFrame(), 40);
    EXPECT_EQ(layer->EndFrame(), 30) << "the first layer does not span frame 40";
    Stack().undo();

    // A locked layer is not cut.
    text->SetLocked(true);
    // The stack holds one undone step at this point. A slice would replace it and leave the count
    // at 1, so the count can't tell; only the step that can still be redone shows that nothing was
    // pushed.
    zdtest::SendClick(timeline->viewport(), at(text, 40));
    EXPECT_TRUE(Stack().canRedo()) << "no new step replaced the undone one";
    EXPECT_EQ(text->EndFrame(), 60);
}

namespace {

/// Counts the selection messages the model dispatches.
class SelectionMessages : public kesp::ui::common::ModelObserverAdaptor<kesp::ui::common::CommonModel> {
public:
    // The observer has to be attached with SetModel before it counts. Messages of other types pass
    // through unnoticed.
    void OnMessage(const kesp::ui::common::Message& message) override
    {
        if (message.Type() == kesp::ui::common::MsgSelectionChanged)
            ++count;
    }
    int count = 0;
};

} // namespace

// Each selection leaves selected exactly the bars of the layers it names, and highlighted the
// bars of the layers owning a row it names, whatever the one before it marked.
TEST_F(LayerBars, EachSelectionLeavesExactlyItsBarsSelectedAndHighlighted)
{
    const auto third = AddLayer(TextLayer::Create(L"Third", 100, 100, 5, 15));
    // This layer is created now but joins the shot only in the fourth step, after a selection has
    // already named it.
    const auto late = TextLayer::Create(L"Late", 100, 100, 5, 15);
    QCoreApplication::processEvents();
    // The steps select the opacity row by its identifier, so the row is looked up in the model's
    // index through the key made from its owner and property.
    const auto opacityRow = model->Rows().FindByKey(TreeItem::MakePropertyKey(layer->ID(), "opacity"));
    ASSERT_TRUE(opacityRow);
    const auto layerKind = [](const std::shared_ptr<AbstractLayer>& each) {
        return kesp::ui::common::DataUtilities::LayerDataType(each->Type());
    };

    // One selection and the state it must leave behind. The steps run one after the other on the
    // same timeline, so each also has to clear what its predecessor marked.
    struct Step {
        const char* what;
        /// The selection: layers by their kind, and the layer's opacity row when `row` is set.
        std::vector<std::shared_ptr<AbstractLayer>> layers;
        // When set, the selection also names the first layer's opacity row. This highlights the
        // layer's bar but doesn't select it.
        bool row;
        /// What each bar shows after it: selected layers, highlighted layers.
        std::vector<std::shared_ptr<AbstractLayer>> selected, highlighted;
        /// Added to the shot after the selection is dispatched.
        std::shared_ptr<AbstractLayer> add;
    };
    // The order matters. In the third step the first layer is highlighted through its row only,
    // beside two selected layers, and from the fourth step on `late` stays in the shot, so the
    // last two steps check its bar as well.
    const std::vector<Step> steps = {
        {"one layer", {text}, false, {text}, {text}, nullptr},
        {"a row of another layer highlights its layer only", {}, true, {}, {layer}, nullptr},
        {"two layers and a row", {third, text}, true, {third, text}, {third, text, layer}, nullptr},
        {"a layer the shot gains after the selection names it", {late}, false, {late}, {}, late},
        {"nothing", {}, false, {}, {}, nullptr},
        {"the first layer again", {layer}, false, {layer}, {layer}, nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        QHash<int, QList<qvtl::QvID>> selection;
        for (const auto& each : step.layers)
            selection[layerKind(each)].append(each->ID());
        if (step.row)
            selection[TypePropertyRow].append(opacityRow->ID());
        SelectionChangedMsg message(selection, TypeNone, qvtl::QvID::Null(), 0, 0);
        model->Notify(message);
        // The bar appears after the message has gone out and never receives it, so its state has
        // to come from the selection the model holds.
        if (step.add) {
            AddLayer(step.add);
            QCoreApplication::processEvents();
        }
        // All layers of the shot are visited, not just the ones the step names, since a mark left
        // over from an earlier step would sit on one of the others.
        for (std::size_t i = 0; i < shot->Layers().size(); ++i) {
            const auto each = shot->Layers().At(i);
            const LayerBarGpxItem* bar = timeline->BarOf(each);
            ASSERT_TRUE(bar) << i;
            const auto has = [&each](const std::vector<std::shared_ptr<AbstractLayer>>& list) {
                return std::find(list.begin(), list.end(), each) != list.end();
            };
            EXPECT_EQ(bar->isSelected(), has(step.selected)) << i;
            // A bar that joins the shot shows the selection; highlights wait for the next one.
            if (each != step.add) {
                EXPECT_EQ(bar->IsHighlighted(), has(step.highlighted)) << i;
            }
        }
    }
}

// Pasted layers are selected by the paste's one selection message; their bars join the shown
// timeline already selected, and that posts nothing more (each extra post would redo every
// selection-dependent state of the panel once per bar).
TEST_F(LayerBars, PastedLayersBarsJoinSelectedWithoutPostingTheSelectionAgain)
{
    namespace Tools = kesp::ui::composition::CompositionTools;
    using kesp::ui::common::ClipboardUtilities;
    // The clipboard content is made by hand from the XML texts of five new layers, so nothing in
    // the shot has to be selected or copied first.
    QStringList texts;
    for (int i = 0; i < 5; ++i)
        texts << ClipboardUtilities::XmlText<AbstractLayer>(*TextLayer::Create(L"Copied", 100, 20, 0, 20));
    QMimeData mime;
    mime.setData(kesp::ui::common::MimeFormat::CompositionLayer(), ClipboardUtilities::WriteXmlTexts(texts));
    const std::size_t before = shot->Layers().size();
    // The counter is attached right before the paste, so whatever it counts comes from the paste
    // or from the bars that follow it.
    SelectionMessages messages;
    messages.SetModel(model);
    Tools::Paste(model, &mime);
    ASSERT_EQ(shot->Layers().size(), before + 5);
    std::vector<std::shared_ptr<AbstractLayer>> pasted;
    // Pasted layers are expected at the front of the shot, at indexes 0 to 4, ahead of those
    // already there.
    for (std::size_t i = 0; i < 5; ++i)
        pasted.push_back(shot->Layers().At(i));
    // The bars are made some time after the paste, so the test polls until each one exists, is in
    // the scene and is visible. The null check comes first because BarOf may have no bar yet.
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(pasted.begin(), pasted.end(),
                                         [this](const std::shared_ptr<AbstractLayer>& one) {
                                             const LayerBarGpxItem* bar = timeline->BarOf(one);
                                             return bar && bar->scene() && bar->isVisible();
                                         }),
                             60000);
    for (const auto& one : pasted)
        EXPECT_TRUE(timeline->BarOf(one)->isSelected());
    // The count is read after the bars have joined. Earlier it would miss exactly the extra
    // messages that joining bars could post.
    EXPECT_EQ(messages.count, 1);
    EXPECT_EQ(Tools::SelectedLayers(*model), (std::set<std::shared_ptr<AbstractLayer>>(pasted.begin(), pasted.end())));
}

namespace {

/// The rows below `top` that the timeline shows, in the tree's order, each by its label, group and
/// field: the same rows of two models' trees answer the same.
std::vector<QString> RowsShownBelow(const LayerTimelineGpxView& view, const std::shared_ptr<TreeItem>& top)
{
    // The tree is walked depth first with an explicit stack: an item is taken from the back and
    // its children are put there in its place.
    std::vector<QString> shown;
    std::vector<std::shared_ptr<TreeItem>> pending{top};
    while (!pending.empty()) {
        const std::shared_ptr<TreeItem> item = pending.back();
        pending.pop_back();
        // An item that isn't shown is left out of the result, but the walk still goes on to its
        // children.
        if (view.RowItem(item) && view.RowItem(item)->isVisible())
            shown.push_back(QStringLiteral("%1/%2/%3")
                                .arg(item->Label(), QString::fromStdString(item->GroupKey()))
                                .arg(item->FieldID()));
        const auto& children = item->Children();
        // The children are pushed in reverse so that the first is popped first. For children A and
        // B the stack gets B, then A, and all rows below A come out before B.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return shown;
}

/// Opens every row of the panel's tree, so that the timeline shows every row.
void ExpandTree(CompositionPanelWidget& panel)
{
    auto* tree = panel.findChild<QTreeView*>(QStringLiteral("treeViewProperties"));
    // A failed assertion leaves only this helper, not the test that called it.
    ASSERT_TRUE(tree);
    tree->expandAll();
    QTest::qWait(300); // past the timeline's relayout wait
}

} // namespace

TEST_F(LayerBars, ALayerMadeThreeDimensionalGetsTheChildRowsAFreshTimelineShows)
{
    // A camera in the shot, so that making the layer 3D asks nothing.
    AddLayer(CameraLayer::Create(L"Camera", 0, 100));
    ExpandTree(*panel);
    // The rows of the flat layer are kept so that the test can show later that the change to 3D
    // really alters them.
    const std::vector<QString> before = RowsShownBelow(*timeline, model->ItemForObject(layer->ID()));

    CompositionTools::SetLayerDimensions(model, {layer}, LayerDimensions_3DPlane);
    ASSERT_EQ(layer->Dimension(), LayerDimensions_3DPlane);
    // The tree is opened again because the change may have added rows that the first call couldn't
    // open.
    ExpandTree(*panel);
    const std::vector<QString> after = RowsShownBelow(*timeline, model->ItemForObject(layer->ID()));

    // What a timeline built afresh over the same model shows.
    CompositionPanelWidget fresh(model, nullptr);
    fresh.resize(1400, 420);
    fresh.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
    ExpandTree(fresh);
    auto* freshTimeline = fresh.findChild<LayerTimelineGpxView*>(QStringLiteral("graphicsViewTimeline"));
    ASSERT_TRUE(freshTimeline);
    const std::vector<QString> expected = RowsShownBelow(*freshTimeline, model->ItemForObject(layer->ID()));
    // Equal lists prove nothing if both are empty or hold just the layer's own row, so the fresh
    // timeline must show at least one row below it.
    EXPECT_GT(expected.size(), 1u);
    EXPECT_NE(expected, before) << "a 3D layer shows other rows than a 2D one";
    EXPECT_EQ(after, expected);
}
