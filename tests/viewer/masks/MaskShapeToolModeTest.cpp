// The mask shape tools in a real composition view under Xvfb: where a new mask goes, its colour,
// its undo step and selection; drags with the real mouse (the threshold, Shift, Alt, the
// direction), the wheel while drawing, the option panels and the fit on a double click of the
// tool's button; and the matrices and sizes of the objects that take masks.

#include "../ViewFixture.h"

#include "common/CommandProcessor.h"
#include "common/CommonModel.h"
#include "common/SelectionChangedMsg.h"
#include "common/rows/TreeItem.h"
#include "engines/kivo/IntegerEditorWidget.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MaskColors.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "render/TimelineProxies.h"
#include "viewer/controls/MouseState.h"
#include "viewer/masks/MaskShapeWidget.h"
#include "viewer/tools/MaskShapeToolMode.h"
#include "viewer/tools/MaskTarget.h"
#include "viewer/tools/MaskToolModeHelper.h"

#include <QApplication>
#include <QPointer>
#include <QUndoStack>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace kesp::ui::viewer;
namespace ledra = kesp::ledra;
using Point2 = qvtl::matl::QvPoint2_32f;

namespace {

/// A composite-shot proxy that answers as a layer viewer's.
class LayerKindProxy : public CompositionProxy {
public:
    using CompositionProxy::CompositionProxy;
    // The one answer that differs from the base proxy; the matrix test uses it to get the
    // placement of a layer viewer.
    int ProxyType() const override { return 2; }
};

// Starts inside out, so the first point sets all four sides. With no points at all the width stays
// at -2e9, which no size check would accept.
struct Extent {
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    float Width() const { return maxX - minX; }
    float Height() const { return maxY - minY; }
};

// Bounding box of the path points' positions in the mask's own coordinates. Handles are left out,
// so the curve between rounded points may reach beyond it.
Extent PointsExtent(const ledra::Mask& mask)
{
    Extent e;
    for (const auto& point : mask.Path()->Points()) {
        const auto p = boost::get<Point2>(point->Properties()->StaticValue("position"));
        e.minX = std::min(e.minX, p.x);
        e.maxX = std::max(e.maxX, p.x);
        e.minY = std::min(e.minY, p.y);
        e.maxY = std::max(e.maxY, p.y);
    }
    return e;
}

// A mouse state as it stands in mid-drag, made without a view. Press comes first with the starting
// point; after it the pointer is moved by setting x and y.
MouseState Drag(int pressX, int pressY, int x, int y, int modifiers)
{
    MouseState state;
    state.Press(pressX, pressY, Qt::LeftButton, modifiers);
    state.x = x;
    state.y = y;
    state.modifiers = modifiers;
    return state;
}

// Fixture with a real view, fresh shape defaults and the layer selected as the place for new
// masks. Its helpers send mouse events synchronously, so a test can check masks and undo steps as
// soon as they return.
class MaskShapeToolModeTest : public zdtest::ViewFixture {
protected:
    void SetUp() override
    {
        zdtest::ViewFixture::SetUp();
        // A fatal failure inside the base set-up only leaves that function, so it has to be asked
        // for here before its objects are used.
        if (HasFatalFailure())
            return;
        // The defaults are shared by the whole process; without this, values left by an earlier
        // test would change the shapes drawn here, such as the star's number of points.
        MaskShapeDefaults::Shared() = MaskShapeDefaults{};
        ASSERT_NO_FATAL_FAILURE(ShowPanel());
        SelectLayers({layer});
    }

    QUndoStack* Stack() const { return document->CommandProcessor().UndoStack(); }

    // Switches only when another mode is active, so a repeated call keeps the current tool and its
    // state. The pointer is borrowed from the view, and it is null if the mode is not a mask shape
    // tool, which the tests assert.
    MaskShapeToolMode* Tool(int mode)
    {
        if (!view->CurrentToolMode() || view->CurrentToolMode()->Mode() != mode)
            view->SetToolMode(mode, true);
        return dynamic_cast<MaskShapeToolMode*>(view->CurrentToolMode().get());
    }

    /// View pixels per canvas unit.
    double Scale() const { return WidgetPointOf(100, 0).x() / 100.0 - WidgetPointOf(0, 0).x() / 100.0; }

    /// Sends the view one mouse event as the window system would, with its buttons and keys.
    void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers)
    {
        // Carries the position in both view and screen coordinates. sendEvent delivers it before
        // returning.
        QMouseEvent event(type, QPointF(at), QPointF(view->mapToGlobal(at)), button, buttons, modifiers);
        QApplication::sendEvent(view, &event);
    }

    /// A drag with the left button from `from` by `by`, in `steps` moves, the keys held from the
    /// first move on (Alt held at the press belongs to the view's navigation).
    void DragBy(QPoint from, QPoint by, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int steps = 4)
    {
        // Buttons follow Qt's convention of the state after the event: left held from the press
        // on, none at the release. A move names no button of its own.
        Send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // Multiplies before dividing, so the last move lands exactly on the target: (40, 20) in
        // four steps gives (10, 5), (20, 10), (30, 15) and (40, 20).
        for (int step = 1; step <= steps; ++step)
            Send(QEvent::MouseMove, from + by * step / steps, Qt::NoButton, Qt::LeftButton, modifiers);
        Send(QEvent::MouseButtonRelease, from + by, Qt::LeftButton, Qt::NoButton, modifiers);
    }

    // Where canvas point (0, 0) appears in the view, rounded to whole pixels and worked out anew
    // on each call.
    QPoint Centre() const { return WidgetPointOf(0, 0).toPoint(); }
};

} // namespace

// Checks the drag box by itself, without a view. Corners run from the top left to the top right,
// bottom right and bottom left, whichever way the mouse went.
TEST(MaskShapeDragTest, CornersOfTheDragBox)
{
    // Two opposite corners are enough; the loop derives the other two from them.
    struct Case {
        const char* what;
        MouseState state;
        Point2 topLeft, bottomRight;
    };
    // Shift takes the shorter movement for both sides and keeps the direction: 30 right and 10 up
    // from (100, 100) gives x 100 to 110 and y 90 to 100. Alt mirrors the movement about the
    // press: (20, 10) gives 80 to 120 and 90 to 110. With both, the 10 goes to each side, 90 to
    // 110.
    const Case cases[] = {
        {"right and down", Drag(100, 100, 140, 120, 0), {100, 100}, {140, 120}},
        {"left and up over the same box", Drag(140, 120, 100, 100, 0), {100, 100}, {140, 120}},
        {"Shift, 30 right and 10 up: a 10 x 10 square",
         Drag(100, 100, 130, 90, Qt::ShiftModifier),
         {100, 90},
         {110, 100}},
        {"Alt with (20, 10): about the press", Drag(100, 100, 120, 110, Qt::AltModifier), {80, 90}, {120, 110}},
        {"Shift and Alt: a square about the press",
         Drag(100, 100, 130, 110, Qt::ShiftModifier | Qt::AltModifier),
         {90, 90},
         {110, 110}},
    };
    for (const auto& c : cases) {
        const auto drag = MaskShapeToolMode::BuildDrag(c.state);
        // The corners are view positions here; the panel tests set this flag to 1 for a drag given
        // in the object's coordinates.
        EXPECT_EQ(drag.inObjectSpace, 0) << c.what;
        EXPECT_FLOAT_EQ(drag.corners[0].x, c.topLeft.x) << c.what;
        EXPECT_FLOAT_EQ(drag.corners[0].y, c.topLeft.y) << c.what;
        EXPECT_FLOAT_EQ(drag.corners[1].x, c.bottomRight.x) << c.what;
        EXPECT_FLOAT_EQ(drag.corners[1].y, c.topLeft.y) << c.what;
        EXPECT_FLOAT_EQ(drag.corners[2].x, c.bottomRight.x) << c.what;
        EXPECT_FLOAT_EQ(drag.corners[2].y, c.bottomRight.y) << c.what;
        EXPECT_FLOAT_EQ(drag.corners[3].x, c.topLeft.x) << c.what;
        EXPECT_FLOAT_EQ(drag.corners[3].y, c.bottomRight.y) << c.what;
        EXPECT_EQ(drag.modifiers, c.state.modifiers) << c.what;
    }
}

// Covers what must not draw, what one drawing leaves behind, and a second press that must start
// afresh.
TEST_F(MaskShapeToolModeTest, ADragPastFivePixelsDrawsOneUndoableSelectedMask)
{
    auto* tool = Tool(1004);
    ASSERT_TRUE(tool);
    // Taken after the tool is set, so that later counts measure the drawing alone.
    const int entries = Stack()->count();

    // A click, and a drag that stays within 5 pixels, make nothing.
    Send(QEvent::MouseButtonPress, Centre(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    Send(QEvent::MouseButtonRelease, Centre(), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    EXPECT_TRUE(layer->Masks().empty());
    // A distance of exactly 5, from 3 and 4: the limit itself does not yet draw.
    DragBy(Centre(), QPoint(3, 4));
    EXPECT_TRUE(layer->Masks().empty());
    EXPECT_EQ(Stack()->count(), entries);

    DragBy(Centre(), QPoint(40, 20));
    ASSERT_EQ(layer->Masks().size(), 1u);
    // Holds the mask by shared pointer, so it stays usable for the checks after the layer changes.
    const auto mask = layer->Masks()[0];
    EXPECT_EQ(mask->Path()->Points().Count(), 4u);
    ASSERT_EQ(Stack()->count(), entries + 1) << "the whole drawing is one step";
    EXPECT_EQ(Stack()->text(Stack()->count() - 1), QStringLiteral("Add Mask"));
    const Extent e = PointsExtent(*mask);
    // The drag is in view pixels and the path in canvas units, hence the division by the scale.
    EXPECT_NEAR(e.Width(), 40.0 / Scale(), 0.5);
    EXPECT_NEAR(e.Height(), 20.0 / Scale(), 0.5);
    EXPECT_EQ(model->Selection().value(1600), QList<qvtl::QvID>{mask->ID()}) << "the new mask alone selected";
    EXPECT_TRUE(model->Selection().value(1500).isEmpty());

    // The drawn points are their own defaults.
    for (const auto& point : mask->Path()->Points())
        for (const char* key : {"position", "leftHandle", "rightHandle"})
            EXPECT_TRUE(point->Properties()->DefaultValue(key) == point->Properties()->StaticValue(key)) << key;

    // A second drawing measures its own threshold: a jitter of a later press adds nothing.
    SelectLayers({layer});
    // Drawing left only the mask selected, so the layer was selected again. This drag is about 3.6
    // pixels long from its own press but about 58 from the first one; a threshold still measured
    // from there would be passed and a mask added.
    DragBy(Centre() + QPoint(-60, 0), QPoint(2, 3));
    EXPECT_EQ(layer->Masks().size(), 1u) << "no zero-size mask";
    EXPECT_EQ(Stack()->count(), entries + 1);

    // One undo is enough, since the jitter added no step and the drawing was a single one.
    Stack()->undo();
    EXPECT_TRUE(layer->Masks().empty()) << "undo removes the drawn mask";
}

// The same rules as in the corner table, now through real events, with sizes read back from the
// finished masks.
TEST_F(MaskShapeToolModeTest, ShiftDrawsASquareAndAltDrawsAboutThePress)
{
    auto* tool = Tool(1004);
    ASSERT_TRUE(tool);
    DragBy(Centre(), QPoint(30, -10), Qt::ShiftModifier);
    ASSERT_EQ(layer->Masks().size(), 1u);
    Extent e = PointsExtent(*layer->Masks()[0]);
    // The movement of 30 by 10 pixels is cut to the shorter 10 on both sides.
    EXPECT_NEAR(e.Width(), 10.0 / Scale(), 0.5);
    EXPECT_NEAR(e.Height(), 10.0 / Scale(), 0.5);

    // Beside the square, whose outline would take a press on it.
    SelectLayers({layer});
    DragBy(Centre() + QPoint(-60, 0), QPoint(20, 10), Qt::AltModifier);
    ASSERT_EQ(layer->Masks().size(), 2u);
    e = PointsExtent(*layer->Masks()[1]);
    // Twice the movement of (20, 10), as the box grows to both sides of the press.
    EXPECT_NEAR(e.Width(), 40.0 / Scale(), 0.5);
    EXPECT_NEAR(e.Height(), 20.0 / Scale(), 0.5);
    // The square's left side is on its press, the Alt box's middle on its own, 60 pixels left.
    EXPECT_NEAR((e.minX + e.maxX) / 2.0f, PointsExtent(*layer->Masks()[0]).minX - 60.0 / Scale(), 0.5)
        << "centred on the press";
}

// The right button must not arm the tool, even when moved well past the threshold; after that a
// left drag is held open while the wheel turns.
TEST_F(MaskShapeToolModeTest, ARightPressStartsNothingAndTheWheelDoesNotZoomWhileDrawing)
{
    auto* tool = Tool(1005);
    ASSERT_TRUE(tool);
    Send(QEvent::MouseButtonPress, Centre(), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    EXPECT_FALSE(tool->IsArmed());
    Send(QEvent::MouseMove, Centre() + QPoint(30, 30), Qt::NoButton, Qt::RightButton, Qt::NoModifier);
    Send(QEvent::MouseButtonRelease, Centre() + QPoint(30, 30), Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    EXPECT_TRUE(layer->Masks().empty());

    // The view position of a fixed canvas point serves as a probe: a zoom or a scroll would shift
    // it.
    const QPointF before = WidgetPointOf(100, 50);
    Send(QEvent::MouseButtonPress, Centre(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    Send(QEvent::MouseMove, Centre() + QPoint(20, 10), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    Send(QEvent::MouseMove, Centre() + QPoint(40, 20), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    // The mask is already in the layer before the button is released, so the drawing is truly
    // under way when the wheel comes.
    EXPECT_EQ(layer->Masks().size(), 1u);
    const QPoint at = Centre() + QPoint(40, 20);
    // An angle of 120 is one notch of a common wheel. The left button is reported as held, as it
    // would be in mid-drag.
    QWheelEvent wheel(QPointF(at), QPointF(view->mapToGlobal(at)), QPoint(), QPoint(0, 120), Qt::LeftButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    EXPECT_EQ(WidgetPointOf(100, 50), before) << "no zoom while drawing";
    // Ends the drawing, so the test does not finish with the button still down.
    Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
}

// Draws with three tools in turn. Each drawing brings up the panel of its own shape, and changing
// the tool takes the former one away.
TEST_F(MaskShapeToolModeTest, PanelsFollowTheToolAndTheRadiusRangeIsHalfTheSmallerSide)
{
    auto* polygon = Tool(1006);
    ASSERT_TRUE(polygon);
    DragBy(Centre(), QPoint(30, 20));
    ASSERT_TRUE(polygon->ShapeWidget());
    // Guarded, because the tool change may delete the panel; the later check accepts a deleted
    // panel as well as a hidden one.
    QPointer<MaskShapeWidget> polygonPanel = polygon->ShapeWidget();
    EXPECT_TRUE(qobject_cast<MaskPolygonShapeWidget*>(polygonPanel.data()));
    EXPECT_TRUE(polygonPanel->isVisible());

    auto* star = Tool(1008);
    ASSERT_TRUE(star);
    // The polygon's drawing left just its mask selected, so the layer is chosen again as the
    // target for the next one.
    SelectLayers({layer});
    DragBy(Centre(), QPoint(30, 20));
    EXPECT_TRUE(!polygonPanel || !polygonPanel->isVisible()) << "the polygon panel is gone";
    ASSERT_TRUE(star->ShapeWidget());
    EXPECT_TRUE(qobject_cast<MaskStarShapeWidget*>(star->ShapeWidget()));

    auto* rounded = Tool(1007);
    ASSERT_TRUE(rounded);
    SelectLayers({layer});
    DragBy(Centre(), QPoint(30, 20));
    ASSERT_TRUE(rounded->ShapeWidget());
    auto* radius = rounded->ShapeWidget()->Editor(QStringLiteral("widgetRadius"));
    ASSERT_TRUE(radius);
    int minimum = 0, maximum = 0, displayMinimum = 0, displayMaximum = 0;
    radius->GetRange(minimum, maximum, displayMinimum, displayMaximum);
    // Half the shorter side of the 200 x 100 layer, not of the 30 x 20 drag. The panel on its own
    // starts with 100 here, so the tool must have set this value.
    EXPECT_EQ(displayMaximum, 50) << "min(200, 100) / 2";
    EXPECT_EQ(layer->Masks().size(), 3u);
}

// A double click makes a full star without a drag, but only with a single layer selected.
TEST_F(MaskShapeToolModeTest, ADoubleClickOnTheStarButtonFitsAStarToTheOneSelectedLayer)
{
    auto wide = ledra::SolidAsset::Create(L"Wide", ledra::KespColor(0, 1, 0, 1, false), 1920, 1080, 1.0);
    // The layer refers to its asset by ID, so the asset has to be in the project for its size to
    // be found.
    project->Assets().All().PushBack(wide);
    layer->SetAssetID(wide->ID());
    auto* tool = Tool(1008);
    ASSERT_TRUE(tool);
    const int entries = Stack()->count();

    // Given the same picture as the first layer, so that the refusal is down to two layers being
    // selected and not to an unsuitable one.
    auto second = AddLayer(ledra::AssetLayer::Create(qvtl::QvID::Null(), L"Second", 0, 100, true, true));
    std::static_pointer_cast<ledra::AssetLayer>(second)->SetAssetID(wide->ID());
    SelectLayers({layer, second});
    EXPECT_FALSE(tool->ToolButtonDoubleClicked()) << "two layers selected";
    EXPECT_EQ(Stack()->count(), entries);

    SelectLayers({layer});
    ASSERT_TRUE(tool->ToolButtonDoubleClicked());
    ASSERT_EQ(layer->Masks().size(), 1u);
    EXPECT_EQ(Stack()->count(), entries + 1);
    EXPECT_EQ(Stack()->text(Stack()->count() - 1), QStringLiteral("Add Mask"));
    const auto& points = layer->Masks()[0]->Path()->Points();
    // Five outer and five inner corners, from the default of 5 points.
    ASSERT_EQ(points.Count(), 10u);
    // The star's centre is the mean of its corners; its outer corners lie on a circle of 540.
    double cx = 0, cy = 0;
    // Each ring of five corners is evenly spread about the centre, so their sum cancels out and
    // the mean of all ten is the centre. The division by 10 relies on the count asserted above.
    for (const auto& point : points) {
        const auto p = boost::get<Point2>(point->Properties()->StaticValue("position"));
        cx += p.x / 10.0;
        cy += p.y / 10.0;
    }
    // The inner corners lie closer to the centre, so the largest distance is the outer radius.
    double outer = 0;
    for (const auto& point : points) {
        const auto p = boost::get<Point2>(point->Properties()->StaticValue("position"));
        outer = std::max(outer, std::hypot(p.x - cx, p.y - cy));
    }
    // The shorter side decides: 1080 / 2 = 540, where the width would give 960.
    EXPECT_NEAR(outer, 540.0, 0.5) << "fitted into a 1080 x 1080 box";
    ASSERT_TRUE(tool->ShapeWidget());
    EXPECT_TRUE(qobject_cast<MaskStarShapeWidget*>(tool->ShapeWidget()));
}

// Adds seventeen masks through the function itself, without the mouse: one more than there are
// colours, so that the cycle is seen to start over.
TEST_F(MaskShapeToolModeTest, NewMasksCycleSixteenColoursOneAddMaskEachSelectedAndExpanded)
{
    const uint32_t expanded = kesp::ui::common::TreeItem::StateExpanded;
    ASSERT_TRUE(model->TreeItemForID(layer->ID()));
    // Closed at the start; otherwise the check at the end would pass without anything having
    // opened the row.
    EXPECT_EQ(model->TreeItemForID(layer->ID())->State() & expanded, 0u);
    // A target holds its layer weakly and does not keep it alive; the end of the test uses one
    // whose layer is gone.
    const MaskTarget target = std::weak_ptr<ledra::AbstractLayer>(layer);
    std::vector<std::shared_ptr<ledra::Mask>> masks;
    for (int i = 0; i < 17; ++i) {
        masks.push_back(ledra::Mask::Create(qvtl::QvID::Null(), L"Mask"));
        const int entries = Stack()->count();
        ASSERT_TRUE(AddMaskAndSelect(model, masks.back(), target));
        ASSERT_EQ(Stack()->count(), entries + 1);
        EXPECT_EQ(Stack()->text(Stack()->count() - 1), QStringLiteral("Add Mask"));
    }
    EXPECT_TRUE(masks[4]->Color() == ledra::MaskColorOfIndex(4));
    // The neighbouring colour must differ, which catches an index off by one and an equality that
    // is true for everything.
    EXPECT_FALSE(masks[4]->Color() == ledra::MaskColorOfIndex(3));
    // 16 masks came before it, and 16 modulo 16 is 0.
    EXPECT_TRUE(masks[16]->Color() == ledra::MaskColorOfIndex(0));
    EXPECT_EQ(model->Selection().value(1600), QList<qvtl::QvID>{masks.back()->ID()});
    EXPECT_EQ(model->TreeItemForID(layer->ID())->State() & expanded, expanded) << "the new mask's row is opened";
    EXPECT_EQ(layer->Masks().size(), 17u);

    // An empty weak pointer stands for a layer that no longer exists; adding to it must report
    // failure.
    const MaskTarget gone = std::weak_ptr<ledra::AbstractLayer>();
    EXPECT_FALSE(AddMaskAndSelect(model, ledra::Mask::Create(qvtl::QvID::Null(), L"Mask"), gone));
}

TEST_F(MaskShapeToolModeTest, SizesAndMatricesOfTheTargets)
{
    // A 1440 x 1080 picture of aspect 1.333 in a layer viewer.
    auto anamorphic = ledra::SolidAsset::Create(L"Anamorphic", ledra::KespColor(0, 0, 1, 1, false), 1440, 1080, 1.333);
    project->Assets().All().PushBack(anamorphic);
    layer->SetAssetID(anamorphic->ID());
    const MaskTarget target = std::weak_ptr<ledra::AbstractLayer>(layer);
    // The width is in the picture's own pixels, without the aspect: 1440, not 1440 * 1.333 =
    // 1919.5.
    EXPECT_EQ(TargetWidth(target, project), 1440);
    EXPECT_EQ(TargetHeight(target, project), 1080);
    auto layerProxy = std::make_shared<LayerKindProxy>(model, 0, nullptr);
    const auto m = TargetWorldMatrix(target, layerProxy);
    // Applies the matrix to a point with z = 0. The translation sits in column 3, so the points
    // are taken as column vectors.
    auto apply = [&](float x, float y) {
        return std::make_pair(m(0, 0) * x + m(0, 1) * y + m(0, 3), m(1, 0) * x + m(1, 1) * y + m(1, 3));
    };
    // The picture's top left corner lands at x = -720 * 1.333 = -959.76 and y = -540: centred on
    // the origin, with the aspect stretching x alone.
    EXPECT_NEAR(apply(0, 0).first, -720.0 * 1.333, 1e-2);
    EXPECT_NEAR(apply(0, 0).second, -540.0, 1e-3);
    // The middle of the picture, (720, 540), is what falls on the origin.
    EXPECT_NEAR(apply(720, 540).first, 0.0, 1e-3);
    EXPECT_NEAR(apply(720, 540).second, 0.0, 1e-3);
    EXPECT_FALSE(TargetIs3D(target));

    // A camera has no picture, so its size is 0 by 0 and its matrix must be the identity, whose
    // diagonal of ones the loop checks.
    auto camera = AddLayer(ledra::CameraLayer::Create(L"Camera", 0, 100));
    const MaskTarget cameraTarget = std::weak_ptr<ledra::AbstractLayer>(camera);
    EXPECT_EQ(TargetWidth(cameraTarget, project), 0);
    EXPECT_EQ(TargetHeight(cameraTarget, project), 0);
    const auto identity = TargetWorldMatrix(cameraTarget, proxy);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(identity(r, c), r == c ? 1.0f : 0.0f);
}

// A layer qualifies by its kind, its lock and the playhead. Three layers are tested at each
// position, and then the choice among several.
TEST_F(MaskShapeToolModeTest, WhichLayersMayTakeAMask)
{
    auto second = AddLayer(ledra::AssetLayer::Create(qvtl::QvID::Null(), L"Second", 10, 20, true, true));
    std::static_pointer_cast<ledra::AssetLayer>(second)->SetAssetID(plane->ID());
    // Covers frames 0 to 99, and so every playhead used here; its refusals are therefore due to
    // its kind and not to the time.
    auto camera = AddLayer(ledra::CameraLayer::Create(L"Camera", 0, 100));
    // The lock applies to the first layer alone; the second stays unlocked throughout.
    struct Case {
        const char* what;
        int playhead;
        bool firstLocked;
        bool firstAccepted, secondAccepted, cameraAccepted;
    };
    // The second layer covers frames 10 to 19 (its end frame, 20, is one past its last).
    const Case cases[] = {
        {"start = playhead", 10, false, true, true, false},
        {"last frame", 19, false, true, true, false},
        {"one past the end", 20, false, true, false, false},
        {"before the start", 9, false, true, false, false},
        {"locked", 15, true, false, true, false},
    };
    for (const auto& c : cases) {
        // Playhead and lock are both set for every case, so none depends on the one before.
        shot->SetCurrentFrame(c.playhead);
        layer->SetLocked(c.firstLocked);
        EXPECT_EQ(MaskToolModeHelper::IsMaskTargetLayer(project, layer), c.firstAccepted) << c.what;
        EXPECT_EQ(MaskToolModeHelper::IsMaskTargetLayer(project, second), c.secondAccepted) << c.what;
        EXPECT_EQ(MaskToolModeHelper::IsMaskTargetLayer(project, camera), c.cameraAccepted) << c.what;
    }
    // A locked layer first in the shot is skipped for the unlocked one.
    shot->SetCurrentFrame(15);
    layer->SetLocked(true);
    EXPECT_EQ(MaskToolModeHelper::FirstMaskTargetLayer(project, {layer, second}), second);
    layer->SetLocked(false);
    // The list is given the other way round and the first layer still wins: the order of the
    // arguments has no say.
    EXPECT_EQ(MaskToolModeHelper::FirstMaskTargetLayer(project, {second, layer}), layer) << "the shot's order";
    // With nothing to choose from the result is a null pointer.
    EXPECT_FALSE(MaskToolModeHelper::FirstMaskTargetLayer(project, {}));
}
