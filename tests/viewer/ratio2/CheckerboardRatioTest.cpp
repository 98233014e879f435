// Run with QT_SCALE_FACTOR=2 (the test program's own environment): the checker squares of the
// asset area are 16 device pixels wide, still anchored at the view's lower left.

#include "../ViewFixture.h"
#include "viewer/view/RenderViewOverlayWidget.h"

#include <cmath>
#include <string>

namespace {

class CheckerboardRatioTest : public zdtest::ViewFixture { };

} // namespace

TEST_F(CheckerboardRatioTest, SquaresAreSixteenDevicePixelsAtRatioTwo)
{
    ShowPanel();
    ASSERT_EQ(view->devicePixelRatioF(), 2.0) << "run with QT_SCALE_FACTOR=2";
    auto& state = proxy->ActiveViewState();
    state.showCheckerboard = true;
    // A transparent engine background lets the asset area's fill show through the canvas.
    state.renderOptions.backgroundColor = kesp::ledra::KespColor(80 / 255.0f, 60 / 255.0f, 40 / 255.0f, 0.0f, false);
    Render();
    view->update();
    const QImage frame = Frame();
    ASSERT_EQ(frame.height(), view->height() * 2);

    const QColor background(80, 60, 40);
    auto mix = [](int c) { return int(std::lround(c + (255 - c) * 0.15)); };
    const QColor lighter(mix(80), mix(60), mix(40));
    // Left of the plane at the canvas centre, which the view centre shows.
    const QPointF at(frame.width() / 2 - 400, frame.height() / 2);
    int wrong = 0;
    std::string first;
    for (int dy = -24; dy <= 24; ++dy) {
        for (int dx = -24; dx <= 24; ++dx) {
            const int x = int(at.x()) + dx;
            const int row = int(at.y()) + dy;
            const int y = frame.height() - 1 - row;
            const QColor expected = ((x / 16) + (y / 16)) % 2 == 0 ? lighter : background;
            if (!Near(frame.pixelColor(x, row), expected, 2)) {
                if (wrong++ == 0)
                    first = frame.pixelColor(x, row).name().toStdString() + " for " + expected.name().toStdString();
            }
        }
    }
    std::string row;
    for (int dx = 0; dx < 48; ++dx)
        row += frame.pixelColor(int(at.x()) + dx, int(at.y())) == lighter ? 'L' : '.';
    EXPECT_EQ(wrong, 0) << first << " at " << at.x() << ", " << at.y() << " ratio " << proxy->DevicePixelRatio() << " "
                        << row;
}

// Above ratio 1 the overlay's frame is drawn on its full rectangle: its outermost device pixels
// carry the border colour on every side, one device pixel wide.
TEST_F(CheckerboardRatioTest, TheFrameLiesOnTheFullRectangleAtRatioTwo)
{
    ShowPanel(200, 120);
    auto* overlay = view->Overlay();
    ASSERT_EQ(overlay->devicePixelRatioF(), 2.0) << "run with QT_SCALE_FACTOR=2";
    const QColor border(27, 27, 27);
    view->SetBorderColor(border);
    view->SetActiveInLayout(false);
    QImage image(overlay->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2.0);
    image.fill(Qt::transparent);
    overlay->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    const int w = image.width();
    const int h = image.height();
    ASSERT_EQ(w, 400);
    int wrong = 0;
    for (int x = 0; x < w; ++x)
        wrong += (image.pixel(x, 0) != border.rgb()) + (image.pixel(x, h - 1) != border.rgb());
    for (int y = 0; y < h; ++y)
        wrong += (image.pixel(0, y) != border.rgb()) + (image.pixel(w - 1, y) != border.rgb());
    EXPECT_EQ(wrong, 0) << "every device pixel of the four edges";
    EXPECT_NE(image.pixel(w - 2, h / 2), border.rgb()) << "one device pixel wide";
    EXPECT_NE(image.pixel(w / 2, h - 2), border.rgb()) << "one device pixel wide";
}
