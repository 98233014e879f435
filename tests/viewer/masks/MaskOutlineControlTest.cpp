// The outline of several selected masks of a layer: what it lists, draws and hits, and how its
// drag writes the masks' positions.
#include "../ControlFixture.h"

#include "common/CommandProcessor.h"
#include "common/Message.h"
#include "common/ModelObserverAdaptor.h"
#include "common/PropertyChangeMsg.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/ControlFactory.h"
#include "viewer/controls/MouseState.h"
#include "viewer/masks/MaskOutlineControl.h"
#include "viewer/selection/CanvasSelection.h"

#include <QImage>
#include <QPainter>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>
#include <vector>

namespace {

using namespace kesp;
using namespace kesp::ui::viewer;
using Point2 = qvtl::matl::QvPoint<2, float>;

class PositionRecorder : public ui::common::ModelObserverAdaptor<ui::common::CommonModel> {
public:
    void OnMessage(const ui::common::Message& message) override
    {
        if (message.Type() != ui::common::MsgPropertyChange)
            return;
        const auto& change = static_cast<const ui::common::PropertyChangeMsg&>(message);
        changes.push_back(change);
    }
    std::vector<ui::common::PropertyChangeMsg> changes;
};

/// Captures what is written to the standard error stream while it lives.
class ErrorCapture {
public:
    ErrorCapture()
        : m_previous(std::cerr.rdbuf(m_text.rdbuf()))
    {
    }
    ~ErrorCapture() { std::cerr.rdbuf(m_previous); }
    std::string Text() const { return m_text.str(); }

private:
    std::ostringstream m_text;
    std::streambuf* m_previous;
};

class MaskOutlineControlTest : public zdtest::ControlFixture {
protected:
    /// A mask on the first layer with a closed straight rectangle path of half sizes hx, hy
    /// about its origin (no points for hx < 0, one point for hx == 0).
    std::shared_ptr<ledra::Mask> AddMask(float hx, float hy, bool select = true)
    {
        auto mask = ledra::Mask::Create(layer->ID(), L"Mask");
        std::vector<Point2> corners;
        if (hx == 0)
            corners = {Point2{0, 0}};
        else if (hx > 0)
            corners = {Point2{-hx, -hy}, Point2{hx, -hy}, Point2{hx, hy}, Point2{-hx, hy}};
        for (const Point2& p : corners)
            mask->Path()->Points().PushBack(ledra::PathPoint::Create(mask->Path()->ID(), p));
        mask->Path()->SetClosed(true);
        layer->Masks().PushBack(mask);
        // A reset of the model drops its selection: the chosen masks are picked again.
        model->Reset();
        if (select)
            chosen.push_back(mask->ID());
        for (std::size_t i = 0; i < chosen.size(); ++i)
            AddToSelection(proxy, 1600, chosen[i], i > 0);
        return mask;
    }

    std::shared_ptr<MaskOutlineControl> Outline()
    {
        auto control =
            std::dynamic_pointer_cast<MaskOutlineControl>(ControlFactory::Create(1034, ObjectOf(layer), manager));
        return control;
    }

    QImage Paint(const std::shared_ptr<MaskOutlineControl>& control,
                 const std::shared_ptr<glarn::GlarnCamera>& camera = nullptr)
    {
        QImage image(800, 600, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        control->paintOverlay(painter, camera, Control::Matrix4d());
        painter.end();
        return image;
    }

    std::vector<qvtl::QvID> chosen;
};

TEST_F(MaskOutlineControlTest, ListsTheLayersSelectedMasksAndIsActiveWithOne)
{
    BuildLayers(2);
    auto a = AddMask(50, 50);
    auto b = AddMask(20, 20);
    AddMask(30, 30, false);
    auto control = Outline();
    ASSERT_TRUE(control);
    EXPECT_EQ(control->ControlType(), 1034);
    EXPECT_EQ(control->Priority(), 613);
    EXPECT_TRUE(control->isActive());
    EXPECT_TRUE(control->isSelected());
    const auto masks = control->Masks();
    EXPECT_EQ(masks.size(), 2u);
    EXPECT_EQ(std::count(masks.begin(), masks.end(), a) + std::count(masks.begin(), masks.end(), b), 2);

    // Another layer's control lists none of them.
    auto other =
        std::dynamic_pointer_cast<MaskOutlineControl>(ControlFactory::Create(1034, ObjectOf(layers[1]), manager));
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->Masks().empty());
    EXPECT_FALSE(other->isActive());
}

// The hit covers the whole filled shape, not only its outline, and reaches half the hit circle
// (10 device pixels wide, in mask units) beyond it.
struct HitCase {
    double ratio;
    int dx; // device pixels right of the layer's centre
    bool hit;
    const char* what;
};
// The fixture's view shows 2 units a device pixel at either ratio.
const HitCase kHitCases[] = {
    {1.0, 0, true, "the centre, far from the outline"},
    {1.0, 10, true, "inside, away from the outline"},
    {1.0, 27, true, "54 units out: within the 5-unit half circle"},
    {1.0, 28, false, "56 units out"},
    {2.0, 20, true, "ratio 2: inside"},
    {2.0, 29, true, "ratio 2: 58 units out, within the 10-unit half circle"},
    {2.0, 31, false, "ratio 2: 62 units out"},
};

class MaskOutlineHitTest : public MaskOutlineControlTest, public ::testing::WithParamInterface<double> { };

TEST_P(MaskOutlineHitTest, HitsInsideTheFilledShapeWithinTheHitCircle)
{
    const double ratio = GetParam();
    BuildLayers(1, ratio);
    AddMask(50, 50);
    auto control = Outline();
    ASSERT_TRUE(control);
    const int cx = static_cast<int>(400 * ratio), cy = static_cast<int>(300 * ratio);
    for (const HitCase& c : kHitCases)
        if (c.ratio == ratio) {
            EXPECT_EQ(control->hitTest(cx + c.dx, cy), c.hit) << c.what;
        }
}

INSTANTIATE_TEST_SUITE_P(Ratios, MaskOutlineHitTest, ::testing::Values(1.0, 2.0));

TEST_F(MaskOutlineControlTest, DrawsEachCurveAndReportsOnlyAPointlessOne)
{
    BuildLayers(1);
    auto square = AddMask(50, 50);
    square->SetColor(ledra::KespColor(0.0f, 1.0f, 0.0f, 1.0f, false));
    {
        auto control = Outline();
        ErrorCapture errors;
        const QImage image = Paint(control);
        EXPECT_TRUE(errors.Text().empty());
        // The right side at 25 view pixels from the centre (zoom 0.5), green, its shadow a pixel
        // below and right; nothing at the centre.
        int green = 0;
        for (int y = 285; y <= 315; ++y)
            for (int x = 423; x <= 427; ++x)
                if (image.pixelColor(x, y).green() > 150 && image.pixelColor(x, y).red() < 80)
                    ++green;
        EXPECT_GT(green, 20);
        EXPECT_EQ(image.pixelColor(400, 300).alpha(), 0);
    }
    AddMask(0, 0);
    {
        auto control = Outline();
        ErrorCapture errors;
        Paint(control);
        EXPECT_TRUE(errors.Text().empty()) << "a one-point path is neither drawn nor reported";
    }
    AddMask(-1, 0);
    {
        auto control = Outline();
        ErrorCapture errors;
        const QImage image = Paint(control);
        EXPECT_NE(errors.Text().find("Mask curve generation failed, point count: 0"), std::string::npos)
            << errors.Text();
        EXPECT_GT(image.pixelColor(425, 300).alpha(), 0) << "the other masks are still drawn";
    }
}

TEST_F(MaskOutlineControlTest, APressOutsideAViewDragsAsOneUndoStep)
{
    BuildLayers(1);
    auto mask = AddMask(50, 50);
    auto control = Outline();
    QUndoStack* stack = document->CommandProcessor().UndoStack();
    const int entries = stack->count();
    MouseState mouse;
    mouse.Press(400, 300, Qt::RightButton, 0);
    EXPECT_FALSE(control->mousePress(mouse)) << "only the left button";
    mouse.Release(400, 300, Qt::RightButton, 0);
    mouse.Press(400, 300, Qt::LeftButton, 0);
    ASSERT_TRUE(control->mousePress(mouse));
    EXPECT_TRUE(control->Undoable());
    for (int step = 1; step <= 3; ++step) {
        mouse.x = 400 + 5 * step;
        control->mouseDrag(mouse);
    }
    control->mouseRelease(mouse);
    const auto moved = boost::get<Point2>(mask->Properties()->StaticValue("position"));
    EXPECT_NEAR(moved.x, 30.0f, 1e-3f) << "15 view pixels are 30 units";
    EXPECT_EQ(stack->count(), entries + 1);
}

// With the shape tool's panel open the drag is live: the position is written without an undo
// step and announced as a broadcast change of the mask's "position".
TEST_F(MaskOutlineControlTest, ALiveDragWritesWithoutUndoAndAnnounces)
{
    BuildLayers(1);
    auto a = AddMask(50, 50);
    auto b = AddMask(20, 20);
    auto control = Outline();
    QUndoStack* stack = document->CommandProcessor().UndoStack();
    const int entries = stack->count();
    PositionRecorder recorder;
    recorder.SetModel(model);
    control->SetPressPoint(Control::Point3{0, 0, 0});
    control->RecordStartStates();
    control->SetUndoable(false);
    control->ApplyDrag(model, Control::Point3{12, -4, 0});
    recorder.SetModel(nullptr);
    for (const auto& mask : {a, b}) {
        const auto p = boost::get<Point2>(mask->Properties()->StaticValue("position"));
        EXPECT_NEAR(p.x, 12.0f, 1e-4f);
        EXPECT_NEAR(p.y, -4.0f, 1e-4f);
    }
    EXPECT_EQ(stack->count(), entries);
    ASSERT_EQ(recorder.changes.size(), 2u);
    for (const auto& change : recorder.changes) {
        EXPECT_EQ(change.type, 1600);
        EXPECT_TRUE(change.broadcast);
        EXPECT_EQ(change.property, "position");
        EXPECT_EQ(change.marker, 1);
        EXPECT_TRUE(change.id == a->ID() || change.id == b->ID());
    }
}

// On a layer placed in 3D whose near side lies behind the camera's near plane, the edges are
// cut at the plane: the edge wholly behind is not drawn and what is left of the others is.
TEST_F(MaskOutlineControlTest, ACurveAcrossTheNearPlaneIsClipped)
{
    BuildLayers(1);
    auto mask = AddMask(960, 540);
    mask->SetColor(ledra::KespColor(0.0f, 1.0f, 0.0f, 1.0f, false));
    layer->SetDimensions(ledra::LayerDimensions_3DPlane);
    layer->Properties()->SetStaticValue("rotationX", ledra::PropertyValue(90.0f));
    auto camera = glarn::GlarnCamera::CreateDefaultCamera(800, 600, 1.0);
    proxy->ActiveViewState().viewType = 2;
    proxy->SetCamera(camera);
    auto control = Outline();
    ASSERT_TRUE(control);
    ASSERT_TRUE(control->isActive());
    using Point3 = Control::Point3;
    const auto world = control->Animation()->worldTransform();
    const Point3 a = world.TransformPoint(Point3{0, -540, 0}), b = world.TransformPoint(Point3{0, 540, 0});
    // The eye stands at z = +zoom looking along -z; the layer's middle goes 20 units short of
    // the near plane and up a little, so that one edge lies wholly behind it.
    const float nearZ = static_cast<float>(camera->Zoom() - camera->NearClip());
    auto position = boost::get<Point3>(layer->Properties()->StaticValue("position"));
    position.z += nearZ - (a.z + b.z) * 0.5f - 20.0f;
    position.y += 100.0f;
    layer->Properties()->SetStaticValue("position", ledra::PropertyValue(position));

    const auto moved = control->Animation()->worldTransform();
    const Point3 local[4] = {{-960, -540, 0}, {960, -540, 0}, {960, 540, 0}, {-960, 540, 0}};
    const QImage image = Paint(control, camera);
    int drawn = 0, behind = 0;
    for (int i = 0; i < 4; ++i) {
        Point3 p = moved.TransformPoint(local[i]), q = moved.TransformPoint(local[(i + 1) % 4]);
        if (!camera->ClipLineSegmentNearPlane(p, q)) {
            ++behind;
            continue;
        }
        const Point3 middle{(p.x + q.x) * 0.5f, (p.y + q.y) * 0.5f, (p.z + q.z) * 0.5f};
        const QPointF v = control->ObjectToView(middle);
        if (v.x() < 3 || v.y() < 3 || v.x() > 796 || v.y() > 596)
            continue;
        bool lit = false;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const QColor c = image.pixelColor(static_cast<int>(v.x()) + dx, static_cast<int>(v.y()) + dy);
                lit = lit || (c.alpha() > 60 && c.green() > 150 && c.red() < 80);
            }
        EXPECT_TRUE(lit) << "edge " << i << " at " << v.x() << ", " << v.y();
        ++drawn;
    }
    EXPECT_EQ(behind, 1) << "one edge wholly behind the near plane";
    EXPECT_GE(drawn, 1);
}

} // namespace
