#include "engines/kivo/CircularProgressLabel.h"

#include <QImage>
#include <QPixmap>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

using kesp::ui::kivo::CircularProgressLabel;

namespace {

/// Whether the ring's pixel at `degrees` clockwise from twelve o'clock has the highlight colour.
bool Lit(const QImage& image, const QColor& highlight, double degrees)
{
    const double radius = (std::min(image.width(), image.height()) - 4) / 2.0;
    const double a = degrees * M_PI / 180.0;
    const int x = int(std::lround(image.width() / 2.0 + radius * std::sin(a) - 0.5));
    const int y = int(std::lround(image.height() / 2.0 - radius * std::cos(a) - 0.5));
    const QColor seen = image.pixelColor(x, y);
    return std::abs(seen.red() - highlight.red()) < 40 && std::abs(seen.green() - highlight.green()) < 40
        && std::abs(seen.blue() - highlight.blue()) < 40;
}

} // namespace

// The arc runs clockwise from twelve o'clock over the percentage of the circle.
TEST(CircularProgressLabel, TheArcCoversThePercentage)
{
    CircularProgressLabel label;
    label.resize(64, 64);
    QPalette palette = label.palette();
    palette.setColor(QPalette::Highlight, QColor(255, 0, 0));
    palette.setColor(QPalette::Mid, QColor(0, 0, 255));
    label.setPalette(palette);
    const QColor red(255, 0, 0);
    struct Case {
        int percent;
        std::vector<double> lit;
        std::vector<double> dark;
    };
    const std::vector<Case> cases = {
        {0, {}, {45, 135, 225, 315}},   {25, {20, 70}, {135, 225, 315}}, {50, {45, 135}, {225, 315}},
        {100, {45, 135, 225, 315}, {}}, {200, {45, 135, 225, 315}, {}}, // held to 100
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        label.SetPercentage(std::uint8_t(c.percent));
        EXPECT_LE(label.Percentage(), 100);
        const QImage image = label.grab().toImage();
        for (double degrees : c.lit)
            EXPECT_TRUE(Lit(image, red, degrees)) << degrees;
        for (double degrees : c.dark)
            EXPECT_FALSE(Lit(image, red, degrees)) << degrees;
    }
}

// The indeterminate arc turns while shown; a picture replaces the ring; a percentage ends the
// indeterminate state.
TEST(CircularProgressLabel, IndeterminateTurnsAndPicturesReplaceTheRing)
{
    CircularProgressLabel label;
    label.resize(32, 32);
    label.SetIndeterminate(true);
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    const int before = label.SpinAngle();
    EXPECT_TRUE(QTest::qWaitFor([&] { return label.SpinAngle() != before; }, 5000));
    label.SetPercentage(10);
    EXPECT_FALSE(label.IsIndeterminate());

    QPixmap green(32, 32);
    green.fill(Qt::green);
    label.setPixmap(green);
    const QImage image = label.grab().toImage();
    EXPECT_EQ(image.pixelColor(16, 1), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(16, 16), QColor(Qt::green));
}
