// The crosshair of an object on real layers: its sizes at each ratio, its hit square, the views
// it shows in, its icon read back from a real frame buffer, and its free move that stops at
// the camera's near plane.

#include <GL/glew.h>

#include "ControlPaintFixture.h"

#include "common/CommandProcessor.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/layers/PointLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "viewer/controls/OriginControl.h"
#include "viewer/controls/PropertyModifier.h"
#include "viewer/effectcontrols/IconSprite.h"
#include "viewer/selection/CanvasSelection.h"

#include <QImage>
#include <QTest>
#include <QUndoStack>
#include <QWidget>

#include <array>
#include <cmath>

using namespace kesp::ui::viewer;
using kesp::ledra::PropertyValue;
using Point3 = qvtl::matl::QvPoint<3, float>;

// Checks an object's crosshair control against real layers, a real undo stack and a real frame
// buffer. Each test calls BuildLayers first and then gets a control from Origin, which by default
// selects the layer's object and registers the control with the manager. The hit checks work from
// the control's view position rounded to a pixel. The icon check goes round the control and draws
// an IconSprite with the manager's textures. The near-plane check feeds mouse states to the
// control and tells a refused move from a completed one by world depth and by the count of undo
// entries.
class OriginControlTest : public zdtest::ControlPaintFixture {
protected:
    std::shared_ptr<OriginControl> Origin(const std::shared_ptr<kesp::ledra::AbstractLayer>& l, bool selected = true)
    {
        // The object joins the selection before the control is built, so the control never exists
        // with its object still unselected unless the caller asks for that.
        if (selected)
            AddToSelection(proxy, ObjectOf(l)->DataType(), l->ID(), false);
        auto origin = std::make_shared<OriginControl>(ObjectOf(l), manager);
        manager->Register(origin);
        return origin;
    }
    // Rounding can shift the point by up to half a pixel on each axis, so a hit check at exactly
    // 10 pixels from it could go either way.
    static QPoint Rounded(const QPointF& p) { return QPoint(int(std::lround(p.x())), int(std::lround(p.y()))); }
    // The result is relative to the parent layer, unlike ObjectPosition, which the near-plane test
    // reads as world space. boost::get throws if the property holds something other than a point.
    Point3 Position(int index) { return boost::get<Point3>(layers[index]->Properties()->StaticValue("position")); }
    QUndoStack* Stack() { return document->CommandProcessor().UndoStack(); }
};

TEST_F(OriginControlTest, SizesFollowTheDevicePixelRatio)
{
    struct Row {
        double ratio;
        int icon, hit;
    };
    // Both sizes scale with the ratio: at 1.5 the 16-pixel icon becomes 24 and the 20-pixel hit
    // square becomes 30. The ratio goes in through BuildLayers, so layers and control are made
    // anew for each row.
    for (const Row row : {Row{1.0, 16, 20}, Row{1.5, 24, 30}, Row{2.0, 32, 40}}) {
        BuildLayers(1, row.ratio);
        auto origin = Origin(layers[0]);
        EXPECT_EQ(origin->IconSize(), row.icon) << row.ratio;
        EXPECT_EQ(origin->HitSize(), row.hit) << row.ratio;
        EXPECT_EQ(origin->ControlType(), 1023);
        EXPECT_EQ(origin->Priority(), 1);
        EXPECT_TRUE(origin->SelectableByClick()) << "asked by the rubber band";
        EXPECT_TRUE(origin->PickPreferred());
        ASSERT_EQ(origin->PropertyModifiers().size(), 1u);
        EXPECT_EQ(origin->PropertyModifiers()[0]->PropertyName(), "position");
        EXPECT_EQ(origin->PropertyModifiers()[0]->Label(), QStringLiteral("Position"));
    }
}

TEST_F(OriginControlTest, HitsWithinTenPixelsAndTheRubberBandNeedsAnActiveControl)
{
    BuildLayers(1);
    auto origin = Origin(layers[0]);
    const QPoint c = Rounded(origin->ViewPosition());
    struct Row {
        int dx, dy;
        bool hit;
    };
    // The area is a square, not a circle: (9, 9) is about 12.7 pixels from the centre and still
    // hits, while (11, 0) is nearer but misses.
    for (const Row row : {Row{0, 0, true}, Row{9, 9, true}, Row{-9, 9, true}, Row{11, 0, false}, Row{0, -11, false},
                          Row{11, 11, false}})
        EXPECT_EQ(origin->hitTest(c.x() + row.dx, c.y() + row.dy), row.hit) << row.dx << ", " << row.dy;
    // The band spans -25 to -6 on both axes, so it overlaps the corner of the hit square, which
    // begins at -10, without covering the centre. Overlap alone is enough to be taken.
    const QRect band(c.x() - 25, c.y() - 25, 20, 20);
    EXPECT_TRUE(origin->intersectsRect(band));
    EXPECT_FALSE(origin->intersectsRect(QRect(c.x() + 30, c.y() + 30, 5, 5)));
    // Only the layer's start changes, so the same band that hit a moment ago now misses because of
    // the active check and not because of geometry.
    layers[0]->SetStartFrame(50);
    EXPECT_FALSE(origin->isActive());
    EXPECT_FALSE(origin->intersectsRect(band)) << "inactive: not taken by the rubber band";
}

TEST_F(OriginControlTest, ViewsItShowsInByLayerType)
{
    BuildLayers(1);
    auto asset = Origin(layers[0]);
    EXPECT_EQ(asset->ExistViews(), (std::set<int>{2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(asset->DrawViews(), asset->ExistViews());
    auto point = kesp::ledra::PointLayer::Create(L"Point", 0, 100);
    point->SetParentComposition(shot->ID(), std::static_pointer_cast<kesp::ledra::LayerContainer>(shot));
    shot->Layers().PushBack(point);
    // Built directly, neither selected nor registered, so the wider set, which adds views 0 and 1,
    // does not depend on selection.
    auto pointOrigin = std::make_shared<OriginControl>(ObjectOf(point), manager);
    EXPECT_EQ(pointOrigin->ExistViews(), (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8})) << "a point layer always";
}

TEST_F(OriginControlTest, HoveringSwitchesTheIconThatIsDrawn)
{
    BuildLayers(1);
    constexpr int kSize = 64;
    // Widget and buffer have the same size, so one sprite unit is one buffer pixel and the
    // read-back below needs no scaling.
    proxy->SetWidgetSize(kSize, kSize);
    PaintInto(kSize, kSize);

    // The two icons as the application loads them, straight colour, top row first.
    const QImage normal = QImage(":/images/images/crosshairs.png").convertToFormat(QImage::Format_RGBA8888);
    const QImage hover = QImage(":/images/images/crosshairs-hover.png").convertToFormat(QImage::Format_RGBA8888);
    ASSERT_EQ(normal.size(), QSize(16, 16));
    const auto drawn = [&](int key) {
        Clear();
        const float centre[2] = {32, 32};
        IconSprite(16, 16, centre, proxy, manager).Draw(manager->Texture(key));
        std::vector<unsigned char> pixels(16 * 16 * 4);
        // A 16-pixel icon centred on 32 covers 24 up to 40, so this reads exactly the icon. Rows
        // of 64 bytes meet OpenGL's default 4-byte pack alignment, so the vector needs no padding.
        glReadPixels(24, 24, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };
    // Each read-back pixel is the icon's, premultiplied, with the picture upright.
    for (const auto& [key, image] : {std::make_pair(0, &normal), std::make_pair(1, &hover)}) {
        const auto pixels = drawn(key);
        int compared = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                // glReadPixels returns the bottom row first and QImage stores the top row first,
                // hence 15 - y.
                const QRgb source = image->pixel(x, 15 - y);
                const unsigned char* p = &pixels[(y * 16 + x) * 4];
                EXPECT_NEAR(p[3], qAlpha(source), 2) << key << " at " << x << ", " << y;
                // The file holds straight colour and the buffer premultiplied: red 200 at alpha
                // 128 is expected as 200 * 128 / 255 = 100.
                EXPECT_NEAR(p[0], qRed(source) * qAlpha(source) / 255, 3) << key << " at " << x << ", " << y;
                compared += qAlpha(source) > 0;
            }
        }
        // A fully transparent picture would match a cleared buffer everywhere, so at least one
        // visible pixel is required.
        EXPECT_GT(compared, 0);
    }
    EXPECT_NE(drawn(0), drawn(1)) << "the hover icon differs";

    auto origin = Origin(layers[0]);
    IconSprite sprite(16, 16, std::array<float, 2>{10, 20}.data(), proxy, manager);
    // Four vertices of x, y, u, v. Half of 16 around (10, 20) gives x from 2 to 18 and y from 12
    // to 28; v is 1 at the lower y, which keeps the picture upright.
    EXPECT_EQ(sprite.Vertices(), (std::vector<float>{2, 12, 0, 1, 18, 12, 1, 1, 2, 28, 0, 0, 18, 28, 1, 0}));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

TEST_F(OriginControlTest, AFreeMoveStopsAtTheNearPlane)
{
    BuildLayers(2);
    // The parent turns its x axis into the world's depth, so moving across the screen moves
    // the child towards or away from the camera.
    auto parent = layers[1];
    parent->SetDimensions(kesp::ledra::LayerDimensions_3DPlane);
    parent->Properties()->SetStaticValue("rotationY", PropertyValue(90.0f));
    parent->Properties()->SetStaticValue("position", PropertyValue(Point3{0, 0, 0}));
    layers[0]->SetParentLayerID(parent->ID());
    layers[0]->SetDimensions(kesp::ledra::LayerDimensions_3DPlane);
    auto camera = kesp::glarn::GlarnCamera::CreateDefaultCamera(800, 600, 1.0);
    proxy->ActiveViewState().viewType = 2;
    proxy->SetCamera(camera);
    auto origin = Origin(layers[0]);
    // Place the child just in front of the near plane: a 200-pixel move covers more than that.
    // The eye stands at z = +zoom looking along -z.
    const float nearZ = static_cast<float>(camera->Zoom() - camera->NearClip());
    const auto world = [&] { return origin->ObjectPosition(); };
    Point3 local = Position(0);
    const Point3 at = world();
    // rotationY 90 maps local x to world -z or +z; find which by probing.
    local.x += 1.0f;
    layers[0]->Properties()->SetStaticValue("position", PropertyValue(local));
    const float perLocalX = world().z - at.z;
    ASSERT_NEAR(std::fabs(perLocalX), 1.0f, 1e-3f);
    // Solves for the local x that puts the child 0.05 in front of the plane. Dividing by the
    // probed slope of +1 or -1 makes the step right for either sense of rotation.
    local.x += (nearZ - 0.05f - world().z) / perLocalX;
    layers[0]->Properties()->SetStaticValue("position", PropertyValue(local));
    ASSERT_NEAR(world().z, nearZ - 0.05f, 1e-3f);

    const QPoint c = Rounded(origin->ViewPosition());
    QWidget view;
    view.resize(100, 100);
    const auto drag = [&](int dx) {
        MouseState mouse;
        mouse.Press(c.x(), c.y(), Qt::LeftButton, 0);
        QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        EXPECT_TRUE(origin->mousePress(mouse));
        // The previous position is the press point, so a single drag step carries the whole
        // distance.
        mouse.previousX = mouse.x;
        mouse.x += dx;
        origin->mouseDrag(mouse);
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    };
    // The direction across the screen that moves the child towards the camera.
    const auto d3 = origin->DragDelta3D(c.x(), c.y(), c.x() + 200, c.y(), origin->ObjectPosition());
    // Only the sign matters: a positive product means that dragging right raises world z, towards
    // the camera. If d3.x were 5 and the slope -1, the drag would have to go left.
    const int towards = d3.x * perLocalX > 0 ? 200 : -200;
    const int before = Stack()->count();
    drag(towards);
    // Stopping exactly on the plane would shift z by 0.05 and fail this tolerance, so the step
    // must be dropped whole, not shortened.
    EXPECT_NEAR(world().z, nearZ - 0.05f, 1e-3f) << "the move behind the near plane is refused";
    EXPECT_EQ(Stack()->count(), before);
    drag(-towards);
    EXPECT_LT(world().z, nearZ - 0.05f) << "away from the camera it moves";
    EXPECT_EQ(Stack()->count(), before + 1);
}
