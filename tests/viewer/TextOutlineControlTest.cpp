// The outline of a text layer (hit, lock, drag) and the resize handle of a paragraph text box
// under its editing control: where it is hit, what a drag changes, what its release records.

#include "ControlFixture.h"

#include "common/CommandProcessor.h"
#include "common/CommonModel.h"
#include "common/FieldChangeMsg.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/text/TextBox.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/ControlFactory.h"
#include "viewer/controls/MouseState.h"
#include "viewer/controls/PropertyModifier.h"
#include "viewer/selection/CanvasSelection.h"
#include "viewer/textcontrols/TextEditControl.h"
#include "viewer/textcontrols/TextOutlineControl.h"
#include "viewer/textcontrols/TextResizeControl.h"

#include <QTest>
#include <QUndoStack>
#include <QWidget>

#include <boost/variant/get.hpp>

#include <gtest/gtest.h>

using namespace kesp::ui::viewer;
namespace ledra = kesp::ledra;

namespace {

/// The text box fields (1208) posted, in order.
class BoxFields : public kesp::ui::common::CommonModel::Observer {
public:
    // Records from construction on, so a test creates it after its own set-up to keep the set-up's
    // messages out of the list.
    explicit BoxFields(const std::shared_ptr<kesp::ui::common::CommonModel>& model) { SetObservedModel(model); }
    ~BoxFields() override { Detach(); }
    void OnMessage(const kesp::ui::common::Message& message) override
    {
        // The model sends other kinds of message too, and field changes of other objects; both are
        // passed over. The order of arrival is kept, so a test can compare the whole list.
        if (const auto* change = dynamic_cast<const kesp::ui::common::FieldChangeMsg*>(&message)) {
            if (change->type == 1208)
                fields.push_back(change->field);
        }
    }
    std::vector<int> fields;
};

// Holds a shot with one text layer and the helpers to edit it, find its resize handle and play a
// mouse drag on a control. The drag helper calls the control's mouse methods directly, in the
// order press, moves, release, and the tests read the result from the text box, the layer's
// position and the undo stack.
class TextOutlineControlTest : public zdtest::ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        document->InitializeGraphics();
        BuildLayers(1);
        text = ledra::TextLayer::Create(L"Text", 400, 400, 0, 100);
        text->Text()->SetText(L"Some words");
        text->SetParentComposition(shot->ID(), std::static_pointer_cast<ledra::LayerContainer>(shot));
        shot->Layers().PushBack(text);
        model->Reset();
    }

    // Gives a box 200 wide and 120 high with its upper left corner at the origin of the text
    // plane, where y runs up. The handle therefore stands at (200, -120). It may be called before
    // or after the editing control is built, as the handle reads the box when asked.
    void MakeParagraph()
    {
        box()->SetMode(ledra::TextBox::TextMode_Paragraph);
        box()->SetMinX(0.0f);
        box()->SetMaxX(200.0f);
        box()->SetMinY(-120.0f);
        box()->SetMaxY(0.0f);
    }

    // The control is created first, then the layer is selected and the control told about it; that
    // last call is what starts editing. The caller gets a control that is already editing.
    std::shared_ptr<TextEditControl> Editor()
    {
        auto control =
            std::dynamic_pointer_cast<TextEditControl>(ControlFactory::Create(1025, ObjectOf(text), manager));
        EXPECT_TRUE(control);
        AddToSelection(proxy, 1506, text->ID(), false);
        control->updateSelection();
        return control;
    }

    // Gives null when the control has no such child, so callers assert on the result. Point text
    // has the handle as well; there it only refuses to be hit.
    static std::shared_ptr<TextResizeControl> HandleOf(const std::shared_ptr<TextEditControl>& control)
    {
        for (const auto& child : control->Children()) {
            if (auto handle = std::dynamic_pointer_cast<TextResizeControl>(child))
                return handle;
        }
        return nullptr;
    }

    /// The view point of a point of the text box plane.
    QPoint ViewOf(const Control& control, float x, float y) const
    {
        // Goes from the text plane to the world through the control's own transform, then to the
        // view. The result is rounded to whole pixels, so values read back after a drag to such a
        // point are compared with a tolerance of one unit.
        const auto world = control.Animation()->worldTransform().TransformPoint(Control::Point3{x, y, 0.0f});
        return control.ObjectToView(world).toPoint();
    }

    /// Press at the start, move through the points, release at the last; the mouse button held
    /// on a widget meanwhile so the drag's edits merge.
    void Drag(Control& control, const QPoint& from, const std::vector<QPoint>& to, bool expectPress = true)
    {
        widget.resize(100, 100);
        MouseState mouse;
        mouse.Press(from.x(), from.y(), Qt::LeftButton, 0);
        QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        ASSERT_EQ(control.mousePress(mouse), expectPress);
        control.SetPressed(true);
        for (const QPoint& p : to) {
            // The old position is saved before the new one is written, so each move carries the
            // step from the move before it and not from the press.
            mouse.previousX = mouse.x;
            mouse.previousY = mouse.y;
            mouse.x = p.x();
            mouse.y = p.y();
            control.mouseDrag(mouse);
        }
        // Releases where the last move ended. With an empty list of points that is the press
        // position, which makes a press without movement.
        mouse.Release(mouse.x, mouse.y, Qt::LeftButton, 0);
        control.mouseRelease(mouse);
        control.SetPressed(false);
        QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    }

    Control::Point3 Position() const
    {
        // The get throws when the property holds another type, so a wrong kind of value fails the
        // test rather than giving a false position.
        return boost::get<Control::Point3>(text->Properties()->StaticValue("position"));
    }
    const std::shared_ptr<ledra::TextBox>& box() const { return text->Text(); }
    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }

    std::shared_ptr<ledra::TextLayer> text;
    // Only carries the held mouse button for Drag; the controls never receive it.
    QWidget widget;
};

TEST_F(TextOutlineControlTest, TheOutlineIsHitInsideTheTextUnlessTheLayerIsLocked)
{
    auto outline = std::dynamic_pointer_cast<TextOutlineControl>(ControlFactory::Create(1027, ObjectOf(text), manager));
    ASSERT_TRUE(outline);
    EXPECT_EQ(outline->ControlType(), 1027);
    EXPECT_EQ(outline->Priority(), 611);
    ASSERT_EQ(outline->PropertyModifiers().size(), 1u);
    EXPECT_EQ(outline->PropertyModifiers()[0]->PropertyName(), "position");

    QPointF corners[4];
    ASSERT_TRUE(outline->ViewCorners(corners));
    // Corners 0 and 2 are taken as opposite ones, so their midpoint lies inside the outline. The
    // outside point is half a diagonal past corner 2: for corners (0, 0) and (100, 40) the centre
    // is (50, 20) and the outside point (150, 60).
    const QPoint centre = ((corners[0] + corners[2]) / 2).toPoint();
    const QPoint outside = (corners[2] + (corners[2] - corners[0]) / 2).toPoint();
    EXPECT_TRUE(outline->hitTest(centre.x(), centre.y()));
    EXPECT_FALSE(outline->hitTest(outside.x(), outside.y()));

    // The lock is set after the outline was built, so the control has to look at the layer on
    // every hit and press instead of remembering its state from creation.
    text->SetLocked(true);
    EXPECT_FALSE(outline->hitTest(centre.x(), centre.y())) << "a locked layer is not hit";
    MouseState mouse;
    mouse.Press(centre.x(), centre.y(), Qt::LeftButton, 0);
    EXPECT_FALSE(outline->mousePress(mouse));
}

TEST_F(TextOutlineControlTest, AnOutlineDragMovesTheLayerInOneStep)
{
    AddToSelection(proxy, 1506, text->ID(), false);
    auto outline = ControlFactory::Create(1027, ObjectOf(text), manager);
    manager->Register(outline);
    outline->updateSelection();
    QPointF corners[4];
    ASSERT_TRUE(std::static_pointer_cast<TextOutlineControl>(outline)->ViewCorners(corners));
    const QPoint centre = ((corners[0] + corners[2]) / 2).toPoint();
    const Control::Point3 before = Position();
    const int steps = Stack().count();
    // Three moves, so three edits of the position that have to merge into a single undo entry.
    Drag(*outline, centre, {centre + QPoint(5, 0), centre + QPoint(10, 4), centre + QPoint(20, 8)});
    EXPECT_EQ(Stack().count(), steps + 1) << "the whole drag is one step";
    EXPECT_GT(Position().x, before.x);
    Stack().undo();
    // Compared exactly, because undo puts the stored position back and does not compute it from
    // the drag.
    EXPECT_EQ(Position().x, before.x);
    EXPECT_EQ(Position().y, before.y);
}

TEST_F(TextOutlineControlTest, PointTextHasNoResizeHandle)
{
    auto control = Editor();
    auto handle = HandleOf(control);
    ASSERT_TRUE(handle) << "the editing control carries the handle";
    ASSERT_EQ(box()->Mode(), ledra::TextBox::TextMode_Point);
    // The handle has a position even for point text, so the refusal below is due to the box's mode
    // and not to a missed point.
    const QPoint at = handle->HandlePosition().toPoint();
    EXPECT_FALSE(handle->hitTest(at.x(), at.y()));
    MakeParagraph();
    // Asked again, since the box's edges have just changed under the same handle.
    const QPoint corner = handle->HandlePosition().toPoint();
    EXPECT_EQ(corner, ViewOf(*handle, 200.0f, -120.0f)) << "the corner (MaxX, MinY)";
    EXPECT_TRUE(handle->hitTest(corner.x(), corner.y()));
    EXPECT_TRUE(handle->hitTest(corner.x() + 2, corner.y() - 2)) << "within the large square";
    EXPECT_FALSE(handle->hitTest(corner.x() + 4, corner.y()));

    EXPECT_EQ(handle->DrawnSize(), 4);
    handle->SetHovered(true);
    EXPECT_EQ(handle->DrawnSize(), 6) << "hovered, the handle grows";
}

TEST_F(TextOutlineControlTest, AResizeDragMovesTheCornerLiveAndRecordsOneStepOnRelease)
{
    MakeParagraph();
    auto control = Editor();
    auto handle = HandleOf(control);
    ASSERT_TRUE(handle);
    ASSERT_TRUE(control->IsEditing());
    const QPoint corner = handle->HandlePosition().toPoint();
    // Attached after the box and the editor are set up, so the list holds only what the drag
    // posts.
    BoxFields posted(model);
    const int steps = Stack().count();

    widget.resize(100, 100);
    MouseState mouse;
    // The steps are written out instead of calling Drag, because the key focus, the live edges and
    // the undo stack are checked between the press, the move and the release.
    mouse.Press(corner.x(), corner.y(), Qt::LeftButton, 0);
    ASSERT_TRUE(handle->mousePress(mouse));
    EXPECT_FALSE(control->WantsKeys()) << "keys leave the text while the handle is dragged";
    const QPoint target = ViewOf(*handle, 300.0f, -200.0f);
    mouse.previousX = mouse.x;
    mouse.previousY = mouse.y;
    mouse.x = target.x();
    mouse.y = target.y();
    EXPECT_TRUE(handle->mouseDrag(mouse));
    EXPECT_NEAR(box()->MaxX(), 300.0f, 1.0f);
    EXPECT_NEAR(box()->MinY(), -200.0f, 1.0f);
    // One move changes both edges, and each is posted once, MaxX before MinY.
    EXPECT_EQ(posted.fields, (std::vector<int>{3402, 3403}));
    EXPECT_EQ(Stack().count(), steps) << "no command while dragging";

    mouse.Release(mouse.x, mouse.y, Qt::LeftButton, 0);
    EXPECT_TRUE(handle->mouseRelease(mouse));
    EXPECT_TRUE(control->WantsKeys()) << "keys return";
    ASSERT_EQ(Stack().count(), steps + 1);
    EXPECT_EQ(Stack().text(Stack().count() - 1), QStringLiteral("Edit Text Clip Region"));
    // The edges were already changed during the drag, so the recorded step must hold the values
    // from before the press, 200 and -120, for undo to bring them back.
    Stack().undo();
    EXPECT_EQ(box()->MaxX(), 200.0f) << "undo gives back the stored edges";
    EXPECT_EQ(box()->MinY(), -120.0f);
    Stack().redo();
    EXPECT_NEAR(box()->MaxX(), 300.0f, 1.0f);
}

TEST_F(TextOutlineControlTest, AResizeBeyondTheLeftOrTopEdgeChangesNothing)
{
    MakeParagraph();
    auto control = Editor();
    auto handle = HandleOf(control);
    ASSERT_TRUE(handle);
    const QPoint corner = handle->HandlePosition().toPoint();
    struct Case {
        const char* what;
        float x, y;
    };
    // Each row breaks the rule for one edge only, yet both edges must stay. In the first, y = -60
    // would be a valid MinY, but MinY remains -120 because x = -20 is left of MinX. The last row
    // shows that a box of no width is refused too.
    const Case cases[] = {
        {"left of MinX", -20.0f, -60.0f},
        {"above MaxY", 100.0f, 30.0f},
        {"on MinX", 0.0f, -60.0f},
    };
    for (const Case& c : cases) {
        const int steps = Stack().count();
        // The corner found before the loop remains right for every row, because no row moves the
        // box.
        Drag(*handle, corner, {ViewOf(*handle, c.x, c.y)});
        EXPECT_EQ(box()->MaxX(), 200.0f) << c.what;
        EXPECT_EQ(box()->MinY(), -120.0f) << c.what;
        EXPECT_EQ(Stack().count(), steps + 1) << c.what << ": the release still records one step";
    }
    const int steps = Stack().count();
    Drag(*handle, corner, {});
    EXPECT_EQ(Stack().count(), steps + 1) << "a press without movement: one step";
    EXPECT_EQ(Stack().text(Stack().count() - 1), QStringLiteral("Edit Text Clip Region"));
}

} // namespace
