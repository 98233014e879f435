// The grading editors' pictures: each comes at its size and twice that, and the colour wheel
// drawn with them shows under each press the hue the press gives, its handle at the hue and its
// tonal range's ring behind the disc.

#include "inspector/editors/colour/ColorWheelWidget.h"
#include "resources/Resources.h"

#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <string>

using namespace kesp::ui::common;

namespace {

QImage Picture(const QString& name) { return QImage(QStringLiteral(":/images/images/") + name); }

/// The wheel drawn over a transparent image, without its window's background.
QImage Drawn(ColorWheelWidget& wheel)
{
    QImage image(wheel.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    wheel.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

/// The smaller way round between two hues in degrees.
int HueDistance(int a, int b)
{
    const int d = std::abs(a - b) % 360;
    return std::min(d, 360 - d);
}

} // namespace

TEST(GradingPictures, EachComesAtItsSizeAndTwiceThat)
{
    kesp::ui::InitResources();
    const struct {
        const char* name;
        int size;
    } rows[] = {{"color-wheel", 100},
                {"color-wheel-handle", 122},
                {"color-wheel-highlights", 114},
                {"color-wheel-midtones", 114},
                {"color-wheel-shadows", 114},
                {"black-caret", 16},
                {"white-caret", 16},
                {"gray-caret", 16},
                {"caret-up", 16},
                {"curves-s", 16},
                {"curves-s-hover", 16},
                {"curves-s-checked", 16},
                {"curves-s-disabled", 16},
                {"curves-straight", 16},
                {"curves-straight-hover", 16},
                {"curves-straight-checked", 16},
                {"curves-straight-disabled", 16}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QImage single = Picture(QString::fromLatin1(row.name) + ".png");
        const QImage twice = Picture(QString::fromLatin1(row.name) + "@2x.png");
        ASSERT_FALSE(single.isNull());
        ASSERT_FALSE(twice.isNull());
        EXPECT_EQ(single.size(), QSize(row.size, row.size));
        EXPECT_EQ(twice.size(), QSize(2 * row.size, 2 * row.size));
        EXPECT_TRUE(single.hasAlphaChannel());
        EXPECT_EQ(single.pixelColor(0, 0).alpha(), 0) << "the corner is clear";
    }
}

TEST(GradingPictures, TheCaretsAreFilledWithTheirOwnGrey)
{
    kesp::ui::InitResources();
    // The middle of a caret (the triangle's body) shows its own colour.
    const struct {
        const char* name;
        int grey;
    } rows[] = {{"black-caret", 0}, {"white-caret", 255}, {"gray-caret", 128}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const char* suffix : {".png", "@2x.png"}) {
            const QImage caret = Picture(QString::fromLatin1(row.name) + suffix);
            const QColor middle = caret.pixelColor(caret.width() / 2, caret.height() * 3 / 4);
            EXPECT_EQ(middle.alpha(), 255) << suffix;
            EXPECT_NEAR(middle.red(), row.grey, 2) << suffix;
            EXPECT_EQ(middle.red(), middle.green()) << suffix;
            EXPECT_EQ(middle.red(), middle.blue()) << suffix;
        }
    }
}

TEST(GradingPictures, TheWheelShowsUnderEachPressTheHueItGives)
{
    kesp::ui::InitResources();
    ColorWheelWidget wheel;
    wheel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wheel));
    const QImage drawn = Drawn(wheel);
    // 41 pixels from the centre in each direction and between them, the hue a press there gives.
    for (int degrees = 0; degrees < 360; degrees += 30) {
        SCOPED_TRACE(degrees);
        const double a = degrees * M_PI / 180.0;
        const QPoint at(int(std::lround(61 + 41 * std::sin(a))), int(std::lround(61 - 41 * std::cos(a))));
        const QColor shown = drawn.pixelColor(at);
        EXPECT_EQ(shown.alpha(), 255);
        ASSERT_GE(shown.hsvSaturation(), 100) << "a colour, not a grey";
        const int pressed = wheel.AngleAt(QPointF(at) + QPointF(0.5, 0.5));
        EXPECT_LE(HueDistance(shown.hsvHue(), pressed), 3) << shown.hsvHue() << " against " << pressed;
    }
    // Paler towards the centre, white at it; nothing outside the disc but the handle.
    const QColor inner = drawn.pixelColor(61 + 10, 61), outer = drawn.pixelColor(61 + 41, 61);
    EXPECT_LT(inner.hsvSaturation(), outer.hsvSaturation());
    EXPECT_LE(drawn.pixelColor(62, 61).hsvSaturation(), 10);
    EXPECT_EQ(drawn.pixelColor(61 + 60, 61 + 60).alpha(), 0);
}

TEST(GradingPictures, TheHandlePointsAtTheHueAndTheRingLiesBehindTheDisc)
{
    kesp::ui::InitResources();
    ColorWheelWidget wheel;
    wheel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wheel));
    // The handle's marker sits on the rim, 55 pixels out, turned to the hue.
    const auto light = [](const QColor& c) { return c.alpha() == 255 && c.lightness() >= 200; };
    const struct {
        float hue;
        QPoint marker, away;
    } rows[] = {{0.0f, {61, 6}, {116, 61}}, {90.0f, {116, 61}, {61, 6}}, {180.0f, {61, 116}, {61, 6}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.hue);
        wheel.SetWidgetData({row.hue, 0.0f});
        const QImage drawn = Drawn(wheel);
        EXPECT_TRUE(light(drawn.pixelColor(row.marker)));
        EXPECT_EQ(drawn.pixelColor(row.away).alpha(), 0);
    }

    // Each tonal range's ring, between 50 and 57 pixels out, a grey lighter for a lighter range.
    wheel.SetWidgetData({0.0f, 0.0f});
    int previous = 256;
    for (const char* range : {"highlights", "midtones", "shadows"}) {
        SCOPED_TRACE(range);
        wheel.SetBackground(QPixmap(QStringLiteral(":/images/images/color-wheel-%1.png").arg(range)));
        const QImage drawn = Drawn(wheel);
        const QColor ring = drawn.pixelColor(61 - 53, 61), outside = drawn.pixelColor(61 - 59, 61);
        EXPECT_EQ(ring.alpha(), 255);
        EXPECT_EQ(ring.hsvSaturation(), 0);
        EXPECT_LT(ring.red(), previous);
        previous = ring.red();
        EXPECT_EQ(outside.alpha(), 0);
        EXPECT_GE(drawn.pixelColor(61 - 45, 61).hsvSaturation(), 100) << "the disc over it";
    }
}
