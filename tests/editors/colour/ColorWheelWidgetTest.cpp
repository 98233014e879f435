// The colour wheel: the hue under a press, what the dot does inside the disc and on the ring,
// and that writing its data places the dot and emits nothing.

#include "inspector/editors/colour/ColorWheelWidget.h"

#include "support/SentMouse.h"

#include <QLineF>
#include <QSignalSpy>
#include <QTest>

using namespace kesp::ui::common;

namespace {

// Shows a fresh wheel for each test and feeds it mouse events in widget coordinates. DragMode
// reads 10 at rest, 11 while a press in the disc is held and 12 while one on the ring is.
struct Wheel : ::testing::Test {
    void SetUp() override
    {
        wheel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&wheel));
    }
    void Press(const QPoint& at)
    {
        zdtest::SendMouse(&wheel, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    }
    // A move has no button of its own, so the left one is given only as held down. A release is
    // the reverse: left as its button, none held any more.
    void Move(const QPoint& at) { zdtest::SendMouse(&wheel, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
    void Release(const QPoint& at)
    {
        zdtest::SendMouse(&wheel, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    // (61, 61) is the middle of the 122 by 122 widget.
    double FromCentre(const QPointF& p) const { return QLineF(QPointF(61, 61), p).length(); }

    ColorWheelWidget wheel;
};

TEST_F(Wheel, APressGivesTheHueUnderIt)
{
    EXPECT_EQ(wheel.size(), QSize(122, 122));
    const struct {
        QPoint at;
        // Hue runs clockwise from the top: up is 0, right 90, down 180, left 270. The centre has
        // no direction and reads 0; the row before it leaves 270, so that 0 is a real change.
        int hue;
    } rows[] = {{{61, 20}, 0}, {{100, 61}, 90}, {{61, 100}, 180}, {{20, 61}, 270}, {{61, 61}, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.hue);
        Press(row.at);
        EXPECT_EQ(wheel.value(), row.hue);
        EXPECT_EQ(wheel.DragMode(), 11);
        Release(row.at);
        EXPECT_EQ(wheel.DragMode(), 10);
    }
    EXPECT_FLOAT_EQ(wheel.WidgetData().strength, 0.0f) << "the last press, at the centre, put the dot there";
}

TEST_F(Wheel, TheRingTurnsTheHueAloneAndPressesBeyondItDoNothing)
{
    Press(QPoint(61, 41)); // 20 pixels above the centre: hue 0
    Release(QPoint(61, 41));
    ASSERT_NEAR(FromCentre(wheel.Dot()), 20.0, 1e-9);
    Press(QPoint(61 + 55, 61)); // on the ring, to the right
    EXPECT_EQ(wheel.value(), 90);
    EXPECT_EQ(wheel.DragMode(), 12);
    EXPECT_NEAR(FromCentre(wheel.Dot()), 20.0, 1e-9) << "the distance is kept";
    // The dot keeps its 20 pixels but now points right: 61 + 20 = 81.
    EXPECT_NEAR(wheel.Dot().x(), 81.0, 1e-9);
    Release(QPoint(61 + 55, 61));

    // Created after the ring press, so that the change to 90 is not counted.
    QSignalSpy changed(&wheel, &QAbstractSlider::valueChanged);
    // 62 pixels below the centre, past the ring.
    Press(QPoint(61, 61 + 62));
    EXPECT_EQ(wheel.DragMode(), 10);
    EXPECT_EQ(wheel.value(), 90);
    // The same point gives hue 0 on a left press, so a value still at 90 shows that the right
    // button is ignored.
    zdtest::SendMouse(&wheel, QEvent::MouseButtonPress, QPoint(61, 20), Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(wheel.value(), 90);
    EXPECT_TRUE(changed.isEmpty());
}

TEST_F(Wheel, DraggingTheDotBeyondTheDiscKeepsItAtTheEdge)
{
    Press(QPoint(61, 41));
    // Passes over the ring on the way out. The drag began in the disc, so it goes on moving the
    // dot and does not become a turn of the ring.
    Move(QPoint(61, 0));
    Move(QPoint(61 - 200, 61));
    // 200 pixels out is cut to the disc's radius of 49, which is strength 1, while the hue still
    // follows the pointer: straight left is 270.
    EXPECT_NEAR(FromCentre(wheel.Dot()), 49.0, 1e-9);
    EXPECT_FLOAT_EQ(wheel.WidgetData().strength, 1.0f);
    EXPECT_EQ(wheel.value(), 270);
    Release(QPoint(61 - 200, 61));
}

TEST_F(Wheel, WritingItsDataPlacesTheDotAndEmitsNothing)
{
    QSignalSpy changed(&wheel, &QAbstractSlider::valueChanged);
    const struct {
        float hue, strength;
        // Hues outside the circle wrap: -30 + 360 = 330 and 725 - 720 = 5. The half-strength row
        // must stay last, as the dot is checked against it after the loop.
        int shown;
    } rows[] = {{-30.0f, 0.0f, 330}, {725.0f, 0.0f, 5}, {90.0f, 0.5f, 90}};
    for (const auto& row : rows) {
        wheel.SetWidgetData({row.hue, row.strength});
        EXPECT_EQ(wheel.value(), row.shown) << row.hue;
    }
    // Half of the 49 pixel radius is 24.5, and hue 90 points right: 61 + 24.5 = 85.5.
    EXPECT_NEAR(wheel.Dot().x(), 85.5, 1e-9);
    EXPECT_NEAR(wheel.Dot().y(), 61.0, 1e-9);
    EXPECT_FLOAT_EQ(wheel.WidgetData().strength, 0.5f);
    EXPECT_TRUE(changed.isEmpty());
}

} // namespace
