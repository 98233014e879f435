// The passes of a view's paint read back from a real panel: the asset area's background colour or
// checkerboard, the view's own colour around it, the canvas minified through its mipmaps and a new
// frame shown after an edit while the controls are drawn over it.

#include "ViewFixture.h"

#include "engines/glarn/view/GlarnCanvas.h"
#include "engines/glarn/view/GlarnView.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "qvtl/gl/QvTexture.h"
#include "viewer/view/ViewDrawing.h"

#include <cmath>

using namespace kesp::ui::viewer;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

class ViewDrawingTest : public zdtest::ViewFixture {
protected:
    /// The colour the asset area should show at device pixel (x, y from the bottom left) of the
    /// view: the background, or with the checkerboard on, squares of `square` device pixels of
    /// the background and of it mixed 15 % towards white, the square at the origin the lighter.
    static QColor ExpectedBackground(int x, int y, const QColor& background, bool checkered, int square)
    {
        if (!checkered)
            return background;
        const bool lighter = ((x / square) + (y / square)) % 2 == 0;
        if (!lighter)
            return background;
        auto mix = [](int c) { return int(std::lround(c + (255 - c) * 0.15)); };
        return QColor(mix(background.red()), mix(background.green()), mix(background.blue()));
    }

    void Paint()
    {
        view->update();
        frame = Frame();
    }

    /// Checks a block of device pixels about the canvas point (cx, cy) against the reference.
    void ExpectAssetBackground(double cx, double cy, const QColor& background, bool checkered)
    {
        const QPointF at = WidgetPointOf(cx, cy);
        const int height = frame.height();
        int wrong = 0;
        std::string first;
        for (int dy = -12; dy <= 12; ++dy) {
            for (int dx = -12; dx <= 12; ++dx) {
                const int x = int(at.x()) + dx;
                const int row = int(at.y()) + dy;
                const QColor expected = ExpectedBackground(x, height - 1 - row, background, checkered, 8);
                if (!Near(frame.pixelColor(x, row), expected, 2)) {
                    if (wrong == 0)
                        first = frame.pixelColor(x, row).name().toStdString() + " for " + expected.name().toStdString();
                    ++wrong;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "about canvas point " << cx << ", " << cy << ": " << first;
    }

    QImage frame;
};

} // namespace

TEST_F(ViewDrawingTest, TheAssetAreaShowsTheBackgroundOrCheckerboardByChannelMode)
{
    struct Case {
        int channel;
        bool checkerboard;
        QColor background;
        QColor expected;
        bool checkered;
    };
    const QColor blue(40, 80, 160);
    const Case cases[] = {
        {0, true, blue, blue, true},
        {0, false, blue, blue, false},
        {3, true, blue, blue, true},
        // RGB Straight and Alpha: opaque black, never checkered.
        {1, true, blue, Qt::black, false},
        {2, true, blue, Qt::black, false},
        {2, false, blue, Qt::black, false},
    };
    ShowPanel();
    // The engine clears the canvas to the background colour with its alpha: a transparent one
    // lets the asset area's fill show through the canvas.
    proxy->ActiveViewState().renderOptions.backgroundColor = kesp::ledra::KespColor(0.5f, 0.5f, 0.5f, 0.0f, false);
    Render();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "channel " << c.channel << " checkerboard " << c.checkerboard);
        auto& state = proxy->ActiveViewState();
        state.colorChannel = c.channel;
        state.showCheckerboard = c.checkerboard;
        state.renderOptions.backgroundColor = kesp::ledra::KespColor(
            float(c.background.redF()), float(c.background.greenF()), float(c.background.blueF()), 0.0f, false);
        Paint();
        ExpectAssetBackground(200, 200, c.expected, c.checkered);
        ExpectAssetBackground(1700, 900, c.expected, c.checkered);
        EXPECT_TRUE(Near(frame.pixelColor(2, 2), view->BackgroundColor())) << "outside the asset";
    }
}

TEST_F(ViewDrawingTest, TheCheckerSquaresStayPutWhenThePictureIsPanned)
{
    ShowPanel();
    const QColor grey(100, 100, 100);
    auto& state = proxy->ActiveViewState();
    state.showCheckerboard = true;
    state.renderOptions.backgroundColor = kesp::ledra::KespColor(100 / 255.0f, 100 / 255.0f, 100 / 255.0f, 0.0f, false);
    Render();
    for (const double pan : {0.0, 3.0, 13.0}) {
        SCOPED_TRACE(pan);
        state.panX = pan;
        state.panY = -pan;
        Paint();
        ExpectAssetBackground(300, 300, grey, true);
    }
}

TEST_F(ViewDrawingTest, ZoomsBelowOneMinifyThroughTheCanvasMipmaps)
{
    EXPECT_EQ(CanvasMaximumMipmapLevel(1920, 1080), 9);
    EXPECT_EQ(CanvasMaximumMipmapLevel(1, 1), 0);
    EXPECT_EQ(CanvasMaximumMipmapLevel(0, 1080), 0);

    ShowPanel();
    auto& state = proxy->ActiveViewState();
    state.scaleToFit = false;
    state.zoom = 1.0;
    Render();
    Paint();
    const auto texture = proxy->View()->Canvas()->Texture();
    ASSERT_TRUE(texture);
    // The panel may have drawn the fitted (minified) picture before, so the texture can hold older
    // levels: a zoom of 1 filters linearly and leaves the rendered frame's levels unmade.
    EXPECT_FALSE(texture->MipmapsCurrent()) << "a zoom of 1 filters linearly";
    state.zoom = 0.5;
    Paint();
    EXPECT_TRUE(texture->MipmapsMade());
    EXPECT_TRUE(texture->MipmapsCurrent());
    // The plane still shows red through the minified canvas, the shot's black around it.
    EXPECT_TRUE(Near(Pixel(frame, WidgetPointOf(960, 540)), Qt::red))
        << Pixel(frame, WidgetPointOf(960, 540)).name().toStdString();
    EXPECT_TRUE(Near(Pixel(frame, WidgetPointOf(400, 300)), Qt::black));
}

TEST_F(ViewDrawingTest, AfterAnEditThePresentShowsTheNewFrame)
{
    ShowPanel();
    Render();
    Paint();
    ASSERT_TRUE(Near(Pixel(frame, WidgetPointOf(960, 540)), Qt::red));
    layer->Properties()->SetStaticValue("position", Point3{400.0f, 200.0f, 0.0f});
    Render();
    for (int paint = 0; paint < 2; ++paint) {
        Paint();
        EXPECT_TRUE(Near(Pixel(frame, WidgetPointOf(1360, 740)), Qt::red)) << "paint " << paint;
        EXPECT_TRUE(Near(Pixel(frame, WidgetPointOf(960, 540)), Qt::black)) << "paint " << paint;
    }
}
