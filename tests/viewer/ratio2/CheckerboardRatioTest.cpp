// Run with QT_SCALE_FACTOR=2 (the test program's own environment): the checker squares of the
// asset area are 16 device pixels wide, still anchored at the view's lower left.

#include "../ViewFixture.h"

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
