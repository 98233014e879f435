// The 360 Viewer's preview over a real document, composite-shot model and effect runtime: the
// presets, dragging and the wheel on the effect's properties, and the pixels it draws of an
// equirectangular picture, read back and compared with a projection computed here.

#include "support/GLTestContext.h"
#include "support/ShotModelFixture.h"

#include "common/KespSignals.h"
#include "dialogs/Preview360VideoPanelWidget.h"
#include "engines/glarn/view/GlarnCanvas.h"
#include "engines/glarn/view/GlarnView.h"
#include "engines/kivo/CursorUtilities.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/zelk/PluginManager.h"
#include "engines/zelk/View360Effect.h"
#include "qvtl/gl/QvTexture.h"

#include "engines/kivo/CursorUtilities.h"
#include <QApplication>
#include <QComboBox>

#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <GL/gl.h>
#include <boost/variant/get.hpp>

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace kesp::ui::common;
using Orientation = Preview360VideoWidget::PreviewOrientation;

namespace {

// At 64 by 32 one pixel spans 5.625 degrees both ways, so 45 degrees is exactly 8 pixels. The face
// borders therefore fall between pixels: front is columns 24 to 39, and the four side faces fill
// rows 8 to 23. A different size has to keep that property, or FaceAt and the drawn picture may
// disagree along the borders.
constexpr int kPictureWidth = 64;
constexpr int kPictureHeight = 32;
constexpr double kPi = 3.14159265358979323846;

using Colour = std::array<int, 3>;
// Each channel is either 0 or 255, so the colours survive 8-bit storage unchanged and can be
// compared for equality without a tolerance.
const Colour kFront{255, 0, 0}, kBack{0, 255, 0}, kLeft{0, 0, 255}, kRight{255, 255, 0}, kTop{0, 255, 255},
    kBottom{255, 0, 255};

/// The face of a picture point: above 45 degrees of latitude the top, below -45 the bottom, else
/// by longitude (front within 45 degrees of the centre, right to the east, left to the west).
Colour FaceAt(int column, int row /* bottom-up */)
{
    // The added half takes the pixel's centre. Column 24 gives -42.2 degrees and is front, while
    // column 23 gives -47.8 and is left. No centre lands on 45 or 135 itself, so the choice
    // between < and <= below never decides a pixel.
    const double longitude = ((column + 0.5) / kPictureWidth - 0.5) * 360.0;
    const double latitude = ((row + 0.5) / kPictureHeight - 0.5) * 180.0;
    if (latitude > 45)
        return kTop;
    if (latitude < -45)
        return kBottom;
    if (std::fabs(longitude) <= 45)
        return kFront;
    if (longitude > 45 && longitude <= 135)
        return kRight;
    if (longitude < -45 && longitude >= -135)
        return kLeft;
    // What remains lies beyond 135 degrees on either side: columns 0 to 7 and 56 to 63. The
    // picture's left and right ends thus share a colour, and the wrap-around seam lies inside the
    // back face.
    return kBack;
}

/// The projection of the 360 view effect, written out for one output pixel (bottom-up).
Colour Projected(int px, int py, int width, int height, double fov, double xRot, double yRot, double zRot)
{
    const double u = (px + 0.5) / width;
    const double v = (py + 0.5) / height;
    // Dividing by 360 rather than 180 gives half the field in radians. The field is the vertical
    // one: at 90 degrees f is 1, and x is widened by the aspect ratio on the next line.
    const double f = std::tan(fov * kPi / 360.0);
    double x = (2 * u - 1) * f * width / height, y = (2 * v - 1) * f, z = 1;
    const double n = std::sqrt(x * x + y * y + z * z);
    x /= n, y /= n, z /= n;
    // The rotations apply in the order Z, X, Y, and changing that order changes the result once
    // two angles are set. For the centre ray (0, 0, 1), X = 90 gives y2 = 1, straight up. Y = 90
    // gives x3 = -1, so s is 0.25, column 16, which is the left face.
    const double a = xRot * kPi / 180, b = yRot * kPi / 180, c = zRot * kPi / 180;
    double x1 = x * std::cos(c) - y * std::sin(c), y1 = x * std::sin(c) + y * std::cos(c), z1 = z;
    double y2 = y1 * std::cos(a) + z1 * std::sin(a), z2 = -y1 * std::sin(a) + z1 * std::cos(a);
    double x3 = x1 * std::cos(b) - z2 * std::sin(b), z3 = x1 * std::sin(b) + z2 * std::cos(b);
    const double s = 0.5 + std::atan2(x3, z3) / (2 * kPi);
    // Rounding can push y2 slightly past 1 when looking straight up or down, and asin would then
    // return NaN; the clamp prevents that.
    const double t = 0.5 + std::asin(std::max(-1.0, std::min(1.0, y2))) / kPi;
    // Longitude wraps, so s = 1 gives column 64, which becomes 0. Latitude has no neighbour past
    // the pole, so the row below is clamped instead: t = 1 gives 32 and is held at 31.
    int column = static_cast<int>(std::floor(s * kPictureWidth)) % kPictureWidth;
    if (column < 0)
        column += kPictureWidth;
    const int row = std::max(0, std::min(kPictureHeight - 1, static_cast<int>(std::floor(t * kPictureHeight))));
    return FaceAt(column, row);
}

// Reads a property as a float. The pointer form of boost::get yields null when the variant holds
// another type, and the odd fallback then fails the caller's comparison with a recognisable number
// instead of throwing.
float Value(const kesp::ledra::EffectInstance& instance, const char* key)
{
    const auto& value = instance.Properties()->StaticValue(key);
    const float* f = boost::get<float>(&value);
    return f ? *f : -12345.0f;
}

class Preview360VideoWidgetTest : public zdtest::ShotModelFixture {
protected:
    // Builds everything in dependency order: GL context, shot, plugin manager with the effect,
    // picture, then the widgets. If an ASSERT here fails, the test body is skipped but TearDown
    // still runs, so TearDown has to cope with a window that was never made.
    void SetUp() override
    {
        zdtest::SharedGLContext();
        BuildShot(0, 100);
        auto plugins = kesp::zelk::PluginManager::Create();
        plugins->AddViewerPlugin(kesp::zelk::View360Effect::Create());
        document->SetPluginManager(plugins);

        // The viewer's last frame: the six-face picture.
        std::vector<std::uint8_t> bytes;
        // Rows are appended bottom first, which is both how FaceAt counts them and how OpenGL
        // reads texture data. Four bytes a pixel make 64 * 32 * 4 = 8192 bytes, with alpha opaque
        // throughout.
        for (int row = 0; row < kPictureHeight; ++row)
            for (int column = 0; column < kPictureWidth; ++column) {
                const Colour c = FaceAt(column, row);
                bytes.insert(bytes.end(), {std::uint8_t(c[0]), std::uint8_t(c[1]), std::uint8_t(c[2]), 255});
            }
        view = kesp::glarn::GlarnView::Create(kPictureWidth, kPictureHeight, 1, 1000);
        ASSERT_TRUE(view);
        // Nearest filtering keeps the six colours unmixed. With linear filtering, samples near a
        // border would be blends that match no face.
        view->Canvas()->SetTexture(std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA8, kPictureWidth,
                                                                         kPictureHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                                                                         kPictureWidth * 4, bytes.data(), GL_NEAREST));
        // Waits until the upload has completed, so that drawing from another context finds the
        // finished picture.
        glFinish();

        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        // Without margins the panel fills the window, so the resizing test controls the preview's
        // size through the window alone.
        layout->setContentsMargins(0, 0, 0, 0);
        panel = new Preview360VideoPanelWidget(document, model, window.get());
        layout->addWidget(panel);
        window->resize(240, 200);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        preview = panel->Preview();
        // Effect() dereferences this pointer unchecked, so a null has to stop the setup here.
        ASSERT_TRUE(preview->EffectInstance());
        // Emitted once the panel exists, since a slot connected later would miss the signal; this
        // is how the preview learns of the view holding the picture.
        emit document->Signals()->ActiveViewChanged(view);
        // A pointer of the test's own: other programs on a shared display move the real one.
        kesp::ui::kivo::CursorUtilities::SetPointerDevice([this] { return pointer; },
                                                          [this](const QPoint& to) { pointer = to; });
    }
    void TearDown() override
    {
        // Both callbacks capture this fixture but are installed through a static call, so they
        // would outlive it. They are removed before the window goes and before the fixture's
        // memory is released.
        kesp::ui::kivo::CursorUtilities::SetPointerDevice(nullptr, nullptr);
        window.reset();
        zdtest::SharedGLContext();
    }

    kesp::ledra::EffectInstance& Effect() const { return *preview->EffectInstance(); }

    /// Moves the pointer to `global` and tells the preview, as a drag step would.
    void MoveTo(const QPoint& global, QEvent::Type type = QEvent::MouseMove)
    {
        // The stored pointer is set before the event goes out, so a handler that asks the pointer
        // device gets the same position as the event carries. The handler may move the pointer in
        // turn, so after the call it can differ from `global`.
        pointer = global;
        // A release reports no buttons held, since Qt gives the state after the event. A press and
        // a drag step report the left button as down.
        QMouseEvent event(type, preview->mapFromGlobal(global), global, Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(preview, &event);
    }

    // Sends one wheel event at the preview's centre. The angle is in eighths of a degree, so 120
    // is one notch of a common mouse; the pixel delta is left null so that the angle alone counts.
    // sendEvent returns after handling, so the result can be checked at once.
    void Wheel(int angle)
    {
        const QPoint centre = preview->rect().center();
        QWheelEvent event(centre, preview->mapToGlobal(centre), QPoint(), QPoint(0, angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(preview, &event);
    }

    std::shared_ptr<kesp::glarn::GlarnView> view;
    std::unique_ptr<QWidget> window;
    QPoint pointer;
    // Non-owning: the window's widget tree owns both widgets, and these pointers dangle once
    // TearDown resets the window.
    Preview360VideoPanelWidget* panel = nullptr;
    Preview360VideoWidget* preview = nullptr;
};

} // namespace

TEST_F(Preview360VideoWidgetTest, EachPresetShowsItsFaceAtTheCentreAsTheProjectionSays)
{
    struct Row {
        int item;
        Colour centre;
        float x, y;
    };
    // Front comes last because the box already starts there; by then Bottom is selected, so
    // choosing item 0 is a real change.
    const Row rows[] = {{1, kBack, 0, 180}, {2, kLeft, 0, 90},    {3, kRight, 0, -90},
                        {4, kTop, 90, 0},   {5, kBottom, -90, 0}, {0, kFront, 0, 0}};
    QComboBox* box = panel->ViewBox();
    ASSERT_EQ(box->count(), 7);
    EXPECT_EQ(box->currentText(), QStringLiteral("Front"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.item);
        box->setCurrentIndex(row.item);
        EXPECT_FLOAT_EQ(Value(Effect(), "envTrasnformXRot"), row.x);
        EXPECT_FLOAT_EQ(Value(Effect(), "envTrasnformYRot"), row.y);
        // The size is taken from the grabbed frame, not the widget, because the frame is in device
        // pixels and the two differ on a scaled display.
        const QImage frame = preview->grabFramebuffer().convertToFormat(QImage::Format_RGB888);
        const int w = frame.width();
        const int h = frame.height();
        ASSERT_GT(w, 0);
        const QColor centre = frame.pixelColor(w / 2, h / 2);
        EXPECT_EQ((Colour{centre.red(), centre.green(), centre.blue()}), row.centre);
        // Probe points across the picture, away from the faces' borders.
        int compared = 0;
        for (int py = 5; py < h; py += 23)
            for (int px = 7; px < w; px += 29) {
                const double fov = Value(Effect(), "fov");
                const Colour expected = Projected(px, py, w, h, fov, row.x, row.y, 0);
                // A probe is skipped when any of its eight neighbours projects to another face. So
                // close to a border, small rounding differences between the GPU and the doubles
                // used here could pick either colour.
                bool border = false;
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dy = -1; dy <= 1; ++dy)
                        border = border || Projected(px + dx, py + dy, w, h, fov, row.x, row.y, 0) != expected;
                if (border)
                    continue;
                // Projected counts rows from the bottom and QImage from the top, hence the flip:
                // in a frame 150 high, py = 5 reads image row 144.
                const QColor got = frame.pixelColor(px, h - 1 - py);
                EXPECT_EQ((Colour{got.red(), got.green(), got.blue()}), expected) << px << ", " << py;
                ++compared;
            }
        // Guards against a loop that skips nearly all its probes and so passes without having
        // compared much.
        EXPECT_GT(compared, 20);
    }
}

TEST_F(Preview360VideoWidgetTest, CustomChangesNoRotationAndFrontAtFrontResetsSilently)
{
    QSignalSpy changed(preview, &Preview360VideoWidget::OrientationChanged);
    // The roll is written straight to the property, leaving the preview's orientation at Front.
    // Choosing Front again must still write the angles and clear the roll, yet emit nothing
    // because the orientation itself stays the same.
    Effect().Properties()->SetStaticValue("envTrasnformZRot", kesp::ledra::PropertyValue(12.0f));
    preview->SetOrientation(Orientation::Front);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FLOAT_EQ(Value(Effect(), "envTrasnformZRot"), 0.0f);

    preview->SetOrientation(Orientation::Left);
    preview->SetOrientation(Orientation::Custom);
    EXPECT_FLOAT_EQ(Value(Effect(), "envTrasnformYRot"), 90.0f);
    EXPECT_EQ(preview->Orientation(), Orientation::Custom);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(panel->ViewBox()->currentText(), QStringLiteral("Custom"));
}

TEST_F(Preview360VideoWidgetTest, ClassifiesWithQtsRelativeComparison)
{
    struct Row {
        float x, y, z;
        Orientation expected;
    };
    // The rule is that the difference times 100000 must not exceed the smaller magnitude. For
    // 179.999 that is about 100 against 180, a match; for 179.998 it is about 200, no match.
    // Against 0 the limit is 0, so even 1e-30 counts as rotated.
    const Row rows[] = {{0, 179.999f, 0, Orientation::Back},   {0, 179.998f, 0, Orientation::Custom},
                        {0, 90, 0, Orientation::Left},         {0, -90, 0, Orientation::Right},
                        {90, 0, 0, Orientation::Top},          {-90, 0, 0, Orientation::Bottom},
                        {0, 0, 0, Orientation::Front},         {1e-30f, 0, 0, Orientation::Custom},
                        {0, 180, 1e-30f, Orientation::Custom}, {90, 90, 0, Orientation::Custom}};
    for (const Row& row : rows)
        EXPECT_EQ(Preview360VideoWidget::ClassifyOrientation(row.x, row.y, row.z), row.expected)
            << row.x << " " << row.y << " " << row.z;
}

TEST_F(Preview360VideoWidgetTest, AWidgetHeightOfDragTurnsByTheFieldOfViewBothWays)
{
    const float fov = Value(Effect(), "fov");
    // The drag scale is in physical pixels: a step of d pixels turns the view by d * fov / h, so h
    // pixels turn it by the whole field.
    const int h = qRound(preview->height() * preview->devicePixelRatioF());
    ASSERT_GT(h, 50);
    QSignalSpy changed(preview, &Preview360VideoWidget::OrientationChanged);
    const QPoint start = preview->mapToGlobal(QPoint(10, 10));
    MoveTo(start, QEvent::MouseButtonPress);
    MoveTo(start + QPoint(0, h));
    EXPECT_FLOAT_EQ(Value(Effect(), "envTrasnformXRot"), fov);
    // 90 degrees up is the top preset.
    ASSERT_FLOAT_EQ(fov, 90.0f);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<Orientation>(), Orientation::Top);
    EXPECT_EQ(panel->ViewBox()->currentText(), QStringLiteral("Top"));
    MoveTo(start + QPoint(h, h));
    EXPECT_FLOAT_EQ(Value(Effect(), "envTrasnformYRot"), fov);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).value<Orientation>(), Orientation::Custom);
    EXPECT_EQ(panel->ViewBox()->currentText(), QStringLiteral("Custom"));
    // Back onto the preset angles: Front again.
    MoveTo(start + QPoint(h, 0));
    // The step above left X at 0 and Y at 90, and this one undoes Y. Equal steps there and back
    // cancel to exactly 0, which Front requires because no nonzero angle is treated as 0.
    MoveTo(start);
    EXPECT_EQ(preview->Orientation(), Orientation::Front);
    EXPECT_EQ(panel->ViewBox()->currentText(), QStringLiteral("Front"));
    MoveTo(start, QEvent::MouseButtonRelease);
}

TEST_F(Preview360VideoWidgetTest, TheCursorWrapsAtTheScreenEdgeWithoutAJump)
{
    const QRect area = window->windowHandle()->screen()->availableGeometry();
    const QPoint start(area.center().x(), area.top() + 20);
    MoveTo(start, QEvent::MouseButtonPress);
    MoveTo(QPoint(start.x(), area.top()));
    // MoveTo had put the pointer on the top edge, so this value was written by the preview's own
    // handler through the pointer device.
    EXPECT_EQ(pointer, QPoint(start.x(), area.bottom() - 1));
    const float afterEdge = Value(Effect(), "envTrasnformXRot");
    // The next step counts from where the cursor landed.
    MoveTo(QPoint(start.x(), area.bottom() - 11));
    const double h = preview->height() * preview->devicePixelRatioF();
    // Ten pixels up from the landing point turn the view by -10 * fov / h, or -6 degrees for a
    // field of 90 and a height of 150. Had the wrap itself been counted, the difference would be
    // nearly a whole screen's travel.
    EXPECT_NEAR(Value(Effect(), "envTrasnformXRot") - afterEdge, -10 * Value(Effect(), "fov") / h, 1e-3);
    MoveTo(QPoint(start.x(), area.bottom() - 11), QEvent::MouseButtonRelease);
}

TEST_F(Preview360VideoWidgetTest, TheWheelHoldsTheFieldOfViewAtItsRange)
{
    const auto range = Effect().Properties()->Range("fov");
    const float low = *boost::get<float>(&range.minimum);
    const float high = *boost::get<float>(&range.maximum);
    Wheel(120);
    EXPECT_FLOAT_EQ(Value(Effect(), "fov"), 88.0f);
    // One notch took the field from 90 to 88. At that rate a hundred more would reach -112, so
    // ending at the minimum shows that the value is held there.
    for (int i = 0; i < 100; ++i)
        Wheel(120);
    EXPECT_FLOAT_EQ(Value(Effect(), "fov"), low);
    for (int i = 0; i < 100; ++i)
        Wheel(-120);
    EXPECT_FLOAT_EQ(Value(Effect(), "fov"), high);
}

TEST_F(Preview360VideoWidgetTest, AGrownWidgetGetsANewTextureAndAShrunkOneKeepsIt)
{
    preview->grabFramebuffer();
    const QSize first = preview->OutputTextureSize();
    const double ratio = preview->devicePixelRatioF();
    EXPECT_EQ(first, QSize(int(preview->width() * ratio), int(preview->height() * ratio)));
    window->resize(320, 260);
    // The layout passes the new size on through the event loop, so the check polls instead of
    // reading the width at once. Dividing by the ratio turns texture pixels back into widget
    // units.
    QTRY_VERIFY(preview->width() > first.width() / ratio);
    preview->grabFramebuffer();
    const QSize grown = preview->OutputTextureSize();
    EXPECT_EQ(grown, QSize(int(preview->width() * ratio), int(preview->height() * ratio)));
    window->resize(200, 150);
    QTRY_VERIFY(preview->width() < grown.width() / ratio);
    const QImage frame = preview->grabFramebuffer().convertToFormat(QImage::Format_RGB888);
    // The texture is now larger than the widget. The colour check that follows shows that the
    // picture is still centred on the visible part and not on the whole texture.
    EXPECT_EQ(preview->OutputTextureSize(), grown);
    // Still the front face at the centre of the smaller widget.
    const QColor centre = frame.pixelColor(frame.width() / 2, frame.height() / 2);
    EXPECT_EQ((Colour{centre.red(), centre.green(), centre.blue()}), kFront);
}

TEST_F(Preview360VideoWidgetTest, AWidgetOfNoHeightTakesNoDragStep)
{
    // The turn per pixel is divided by the height, so at height 0 a step would give infinity or
    // NaN. Events sent directly still reach a widget without any area, which is what puts the drag
    // handler to work here.
    preview->setFixedHeight(0);
    QTRY_COMPARE(preview->height(), 0);
    const QPoint start = preview->mapToGlobal(QPoint(10, 0));
    MoveTo(start, QEvent::MouseButtonPress);
    MoveTo(start + QPoint(30, 30));
    EXPECT_FLOAT_EQ(Value(Effect(), "envTrasnformXRot"), 0.0f);
    EXPECT_FLOAT_EQ(Value(Effect(), "envTrasnformYRot"), 0.0f);
    MoveTo(start + QPoint(30, 30), QEvent::MouseButtonRelease);
}
