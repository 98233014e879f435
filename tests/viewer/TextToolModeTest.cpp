// The viewer's text tool in a composite shot: what a click and a drag insert, where and how large
// at the view's zoom, as one undo step; the views and states in which it inserts nothing; and
// what it tells the signal hub about in-place editing.

#include "ControlFixture.h"

#include "common/CommandProcessor.h"
#include "common/SelectionChangedMsg.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextToken.h"
#include "render/TimelineProxies.h"
#include "sequence/SequenceModel.h"
#include "viewer/controls/ControlFactory.h"
#include "viewer/controls/MouseState.h"
#include "viewer/controls/ObjectChildControls.h"
#include "viewer/selection/CanvasSelection.h"
#include "viewer/textcontrols/TextEditControl.h"
#include "viewer/tools/TextToolMode.h"

#include <QApplication>
#include <QSignalSpy>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cmath>

using namespace kesp::ui::viewer;
namespace ledra = kesp::ledra;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

// Drives the text tool without a viewer: Drag feeds it mouse states, and the tests read what it
// inserted from the shot, the undo stack and the selection. The signal hub is given to the
// document before the tool is built, because the tool already signals in its constructor.
class TextToolModeTest : public zdtest::ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        BuildLayers(1);
        document->SetSignalSlotController(hub);
        tool = std::make_unique<TextToolMode>(proxy);
    }

    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }

    /// A left press at (x0, y0), a move to (x1, y1) (none when they are equal) and the release
    /// there, as the view records them.
    bool Drag(int x0, int y0, int x1, int y1)
    {
        MouseState mouse;
        mouse.Press(x0, y0, Qt::LeftButton, 0);
        tool->MousePress(mouse);
        // A click sends no move and leaves the band inactive, so the tool sees only a press and a
        // release.
        if (x1 != x0 || y1 != y0) {
            // A QRect's right and bottom edges are inclusive, hence the one less: from 300 to 400
            // the right edge is 399 and the band 100 wide. For a drag up or left the width comes
            // out negative by the same rule, and the tool has to cope with that.
            mouse.bandRect.setRight(x1 - 1);
            mouse.bandRect.setBottom(y1 - 1);
            mouse.bandActive = true;
            mouse.previousX = mouse.x;
            mouse.previousY = mouse.y;
            mouse.x = x1;
            mouse.y = y1;
            tool->MouseMove(mouse);
        }
        mouse.Release(x1, y1, Qt::LeftButton, 0);
        return tool->MouseRelease(mouse);
    }

    /// The text layer on top of the shot, or null.
    std::shared_ptr<ledra::TextLayer> TopText() const
    {
        // New layers go in at index 0, so this is the latest insertion. It is null when the top
        // layer is of another kind.
        return std::dynamic_pointer_cast<ledra::TextLayer>(shot->Layers().At(0));
    }

    static Point3 PositionOf(const ledra::TextLayer& text)
    {
        return boost::get<Point3>(text.Properties()->StaticValue("position"));
    }

    std::shared_ptr<kesp::ui::common::SignalSlotController> hub =
        std::make_shared<kesp::ui::common::SignalSlotController>();
    // Declared after the hub so that it is destroyed first: the tool signals the end of editing
    // from its destructor.
    std::unique_ptr<TextToolMode> tool;
};

TEST_F(TextToolModeTest, AClickMakesPointTextAndADragOfTheStartDistanceParagraphText)
{
    const int distance = QApplication::startDragDistance();
    // The cases below use the distance less 2, which would be negative for a distance of 1.
    ASSERT_GT(distance, 1);
    struct Case {
        const char* what;
        int dx;
        int dy;
        int mode;
    };
    // The two short drags go along both axes, so neither axis reaches the distance alone. With a
    // distance of 10 they are (8, 1), which sums to 9 and stays a click, and (9, 1), which sums to
    // 10 and makes paragraph text.
    const Case cases[] = {
        {"a click", 0, 0, ledra::TextBox::TextMode_Point},
        {"a drag one short of the distance (Manhattan)", distance - 2, 1, ledra::TextBox::TextMode_Point},
        {"a drag of exactly the distance", distance - 1, 1, ledra::TextBox::TextMode_Paragraph},
        {"a long drag", 100, 50, ledra::TextBox::TextMode_Paragraph},
    };
    model->SetCurrentJustification(ledra::TextToken::Justification_Right);
    for (const Case& c : cases) {
        // Read anew in each round, because every case leaves its layer in the shot and its entry
        // on the undo stack.
        const std::size_t before = shot->Layers().size();
        const int undoBefore = Stack().count();
        EXPECT_TRUE(Drag(300, 200, 300 + c.dx, 200 + c.dy)) << c.what;
        ASSERT_EQ(shot->Layers().size(), before + 1) << c.what;
        const auto text = TopText();
        ASSERT_TRUE(text) << c.what << ": the new layer is first";
        EXPECT_EQ(text->Name(), L"New Text");
        EXPECT_EQ(text->Text()->Mode(), c.mode) << c.what;
        EXPECT_EQ(text->EndFrame(), shot->Settings().FrameCount());
        const auto& tokens = text->Text()->Tokens();
        // The new box is empty but not without tokens: its one paragraph token is what carries the
        // justification chosen in the model.
        ASSERT_TRUE(tokens.Head());
        EXPECT_TRUE(tokens.Head()->IsParagraph());
        EXPECT_FALSE(tokens.Head()->Next()) << "no characters";
        EXPECT_EQ(tokens.Head()->GetJustification(), ledra::TextToken::Justification_Right);
        EXPECT_TRUE(IsObjectSelected(text->ID(), 1506, proxy)) << c.what;
        EXPECT_TRUE(HasSingleSelectedObject(1506, proxy)) << c.what;
        ASSERT_EQ(Stack().count(), undoBefore + 1) << c.what << ": one step";
        EXPECT_EQ(Stack().text(Stack().count() - 1), "Insert Layer");
        if (c.mode == ledra::TextBox::TextMode_Point) {
            // Point text starts with a box one unit square around its own origin. This is why the
            // position after a click is half a unit away from the clicked point, as the next test
            // measures.
            EXPECT_FLOAT_EQ(text->Text()->MinX(), -0.5f);
            EXPECT_FLOAT_EQ(text->Text()->MaxX(), 0.5f);
            EXPECT_FLOAT_EQ(text->Text()->MinY(), -0.5f);
            EXPECT_FLOAT_EQ(text->Text()->MaxY(), 0.5f);
        }
    }
    Stack().undo();
    // One layer from the set-up and four from the cases make five, and the undo removes one.
    EXPECT_EQ(shot->Layers().size(), 4u) << "undo takes the last layer out again";
}

TEST_F(TextToolModeTest, TheBoxCoversTheDragAtTheViewsZoomWhicheverWayItRuns)
{
    // At zoom 0.5 a view pixel is two shot pixels, and y runs up in the shot.
    ASSERT_TRUE(Drag(200, 100, 300, 150));
    // The drag covers 100 by 50 view pixels, which is 200 by 100 in the shot. The box is centred
    // on the layer's origin, so its edges are at plus and minus 100 and plus and minus 50.
    const auto downRight = TopText();
    ASSERT_TRUE(Drag(300, 150, 200, 100));
    const auto upLeft = TopText();
    ASSERT_NE(downRight, upLeft);
    for (const auto& text : {downRight, upLeft}) {
        EXPECT_NEAR(text->Text()->MinX(), -100.0f, 0.01f);
        EXPECT_NEAR(text->Text()->MaxX(), 100.0f, 0.01f);
        EXPECT_NEAR(text->Text()->MinY(), -50.0f, 0.01f);
        EXPECT_NEAR(text->Text()->MaxY(), 50.0f, 0.01f);
    }
    const Point3 a = PositionOf(*downRight);
    const Point3 b = PositionOf(*upLeft);
    // Both drags cover the same rectangle, so the layer must stand at its centre each time,
    // wherever the drag began.
    EXPECT_NEAR(a.x, b.x, 0.01f);
    EXPECT_NEAR(a.y, b.y, 0.01f);

    // A click at the drag's centre puts the box's top-left corner there.
    ASSERT_TRUE(Drag(250, 125, 250, 125));
    const Point3 click = PositionOf(*TopText());
    // The box's top left corner is (-0.5, 0.5) from its origin. To put that corner on the clicked
    // point, the layer stands half a unit to the right of it and half a unit below.
    EXPECT_NEAR(click.x, a.x + 0.5f, 0.01f);
    EXPECT_NEAR(click.y, a.y - 0.5f, 0.01f);
    ASSERT_TRUE(Drag(260, 135, 260, 135));
    const Point3 moved = PositionOf(*TopText());
    EXPECT_NEAR(moved.x - click.x, 20.0f, 0.01f) << "10 view pixels right";
    EXPECT_NEAR(moved.y - click.y, -20.0f, 0.01f) << "10 view pixels down";
}

TEST_F(TextToolModeTest, FixedAndPerspectiveViewsInsertNothingAndDeselectAll)
{
    AddToSelection(proxy, 1500, layer->ID(), false);
    for (int viewType : {2, 3, 4, 7}) {
        proxy->ActiveViewState().viewType = viewType;
        // Selected again in each round, because the clicks of the round before have cleared the
        // selection.
        AddToSelection(proxy, 1500, layer->ID(), false);
        ASSERT_TRUE(IsObjectSelected(layer->ID(), 1500, proxy));
        EXPECT_FALSE(tool->AcceptsRubberBand()) << viewType;
        const int undoBefore = Stack().count();
        // Both gestures are tried, as a click and a drag would otherwise insert different kinds of
        // text. The layer count stays at the single one from the set-up.
        Drag(300, 200, 300, 200);
        Drag(300, 200, 400, 300);
        EXPECT_EQ(shot->Layers().size(), 1u) << viewType;
        EXPECT_EQ(Stack().count(), undoBefore) << viewType;
        EXPECT_FALSE(IsObjectSelected(layer->ID(), 1500, proxy)) << viewType << ": deselected";
    }
    for (int viewType : {0, 1}) {
        proxy->ActiveViewState().viewType = viewType;
        EXPECT_TRUE(tool->AcceptsRubberBand()) << viewType;
    }
}

TEST_F(TextToolModeTest, AClickWhileABoxIsEditedEndsTheEditingInsteadOfInserting)
{
    ASSERT_TRUE(Drag(300, 200, 300, 200));
    const auto text = TopText();
    // No viewer is present to do this, so the test hands the manager the tool's control map
    // itself. The map has to be set before the rebuild, which makes the editing control from it,
    // and the refresh then lets the tool notice that a text is being edited.
    tool->Manager()->SetControlTypes(tool->DefaultControlTypes());
    tool->Manager()->RebuildAll();
    tool->Refresh();
    ASSERT_TRUE(tool->IsTextEditing()) << "the new, selected text layer is edited";
    EXPECT_FALSE(tool->AcceptsRubberBand());
    const std::size_t count = shot->Layers().size();
    // Well away from the text, so the click lands on no control of it. It is used up by ending the
    // editing and clearing the selection.
    Drag(600, 500, 600, 500);
    EXPECT_EQ(shot->Layers().size(), count);
    EXPECT_FALSE(IsObjectSelected(text->ID(), 1506, proxy));
    EXPECT_FALSE(text->Text()->IsEditingMode());
    EXPECT_FALSE(tool->IsTextEditing());
    Drag(600, 500, 600, 500);
    EXPECT_EQ(shot->Layers().size(), count + 1) << "the next click inserts again";
}

TEST_F(TextToolModeTest, ControlMapsByViewerAndTheEndOfEditingOnDestruction)
{
    EXPECT_EQ(tool->DefaultControlTypes(), (std::map<int, int>{{1506, 1025}}));
    auto layerProxy = MakeLayerProxy(model, nullptr);
    // A viewer of a single layer gets no editing controls from this tool.
    EXPECT_TRUE(TextToolMode(layerProxy).DefaultControlTypes().empty());

    // Created after the set-up has built the tool, so the signal from that construction is not
    // counted and only the one from the destruction is.
    QSignalSpy ended(hub.get(), &kesp::ui::common::SignalSlotController::SignalTextEditingEnd);
    tool.reset();
    EXPECT_EQ(ended.count(), 1) << "nothing was edited";
    // The temporary tool signals three times within this statement, which takes the count from 1
    // to 4.
    TextToolMode(proxy).OnTextEditingModeChanged();
    EXPECT_EQ(ended.count(), 4) << "no viewer panel active: at construction, the call, the destruction";
}

} // namespace

namespace {

// In the editing sequence a click makes a text clip at the playhead, as long as the preference
// says, on the first video track free over that range (a new "Video 2" when the only track is
// taken there), selected, as one undo step that takes the track back too.
TEST_F(TextToolModeTest, InTheSequenceAClickMakesATextClipAtThePlayheadOnAFreeTrack)
{
    // The sequence's own tracks locked: a locked track takes no new clip.
    for (const auto& other : project->Sequence()->VideoTracks())
        other->SetLocked(true);
    // Inserted at index 0 after the others were locked, so it is the only track that can take a
    // clip.
    const auto track = ledra::VideoTrack::Create(L"Free");
    project->Sequence()->InsertVideoTrack(0, track);
    const std::size_t before = project->Sequence()->VideoTracks().size();
    auto busy = ledra::TextVisualObject::Create();
    // Occupies the free track over the first playhead position, 50, but not over the second, 300.
    busy->SetFrames(0, 100);
    track->InsertObject(busy);
    auto sequenceModel = kesp::ui::sequence::SequenceModel::Create(document);
    // Built only once the track and its clip are in the sequence, so the model's reset covers
    // both.
    sequenceModel->Reset();
    auto sequenceProxy = MakeSequenceProxy(sequenceModel, project->Sequence(), nullptr);
    sequenceProxy->SetWidgetSize(800, 600);
    sequenceProxy->RecreateView(800, 600, 1);
    auto sequenceTool = std::make_unique<TextToolMode>(sequenceProxy);
    const int length = kesp::ui::common::KespUserPref::SequenceObjectDefaultImageLength();

    struct Case {
        const char* what;
        int playhead;
        std::size_t tracks;
        std::size_t on;
    };
    // In the first case the new track is appended, so it is found at index `before`, the old
    // count. In the second the clip goes onto the free track at index 0 and the count stays. The
    // second case relies on the undo at the end of the first, which takes the appended track out
    // again.
    const Case cases[] = {{"the only unlocked track taken at the playhead", 50, before + 1, before},
                          {"the track free there", 300, before, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        project->Sequence()->SetCurrentFrame(c.playhead);
        // The index is used and not the count: after an undo the undone entry stays on the stack
        // until the next push drops it. In the second round the count would therefore be the same
        // before and after the insertion, while the index still grows by one.
        const int entries = Stack().index();
        MouseState mouse;
        mouse.Press(300, 200, Qt::LeftButton, 0);
        sequenceTool->MousePress(mouse);
        mouse.Release(300, 200, Qt::LeftButton, 0);
        ASSERT_TRUE(sequenceTool->MouseRelease(mouse));

        const auto& tracks = project->Sequence()->VideoTracks();
        ASSERT_EQ(sequenceModel->PlayheadFrame(), c.playhead);
        ASSERT_EQ(tracks.size(), c.tracks);
        std::shared_ptr<ledra::TextVisualObject> made;
        // Skips the clip placed by the test, so whatever text clip remains on the track is the
        // inserted one.
        for (const auto& object : tracks[c.on]->Objects()) {
            if (object != busy)
                made = std::dynamic_pointer_cast<ledra::TextVisualObject>(object);
        }
        ASSERT_TRUE(made);
        EXPECT_EQ(made->Name(), L"Text");
        EXPECT_EQ(made->StartFrame(), c.playhead);
        EXPECT_EQ(made->EndFrame(), c.playhead + length);
        EXPECT_EQ(made->Text()->Mode(), ledra::TextBox::TextMode_Point);
        if (c.tracks > before) {
            // The name follows the number of tracks: with two before, the new one is "Video 3".
            EXPECT_EQ(tracks[before]->Name(), L"Video " + std::to_wstring(before + 1));
        }
        EXPECT_TRUE(sequenceModel->Selection().value(1203).contains(made->ID()));
        ASSERT_EQ(Stack().index(), entries + 1) << "one step";
        EXPECT_EQ(Stack().text(Stack().index() - 1), QStringLiteral("Insert Text Clip"));
        Stack().undo();
        EXPECT_EQ(project->Sequence()->VideoTracks().size(), before) << "undo takes a new track back";
        // In both cases the free track is left with only the clip the test put there.
        EXPECT_EQ(track->Objects().Count(), 1u);
    }
}

} // namespace
