// The animated thumbnail shown for real under Xvfb: clicks and the turning ring.

#include "engines/kivo/AnimatedThumbnail.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using kesp::ui::kivo::AnimatedThumbnail;

namespace {

// Each call paints the widget afresh into an image, so two results can be compared pixel by pixel
// to tell whether the drawing changed.
QImage Shown(AnimatedThumbnail& thumbnail) { return thumbnail.grab().toImage(); }

} // namespace

TEST(AnimatedThumbnailTest, ALeftClickReleasedInsideIsAClickAndNothingElseIs)
{
    AnimatedThumbnail thumbnail;
    thumbnail.setFixedSize(106, 60);
    thumbnail.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&thumbnail));
    QSignalSpy clicks(&thumbnail, &AnimatedThumbnail::SignalClicked);
    // Each row presses at (50, 30) and varies the button or the release point. The widget is 106
    // pixels wide, so a release at x = 150 falls outside it and must not count.
    const struct {
        const char* name;
        Qt::MouseButton button;
        QPoint release;
        int clicks;
    } rows[] = {
        {"left inside", Qt::LeftButton, QPoint(50, 30), 1},
        {"right inside", Qt::RightButton, QPoint(50, 30), 0},
        {"left released outside", Qt::LeftButton, QPoint(150, 30), 0},
    };
    for (const auto& row : rows) {
        // One spy serves all rows, so it is emptied first; otherwise the click from the first row
        // would be counted in the later ones.
        clicks.clear();
        QTest::mousePress(&thumbnail, row.button, Qt::NoModifier, QPoint(50, 30));
        QTest::mouseRelease(&thumbnail, row.button, Qt::NoModifier, row.release);
        EXPECT_EQ(clicks.count(), row.clicks) << row.name;
    }
}

TEST(AnimatedThumbnailTest, AnimatedTheRingTurnsOverThePixmapAndStoppedThePixmapShowsAlone)
{
    AnimatedThumbnail thumbnail;
    thumbnail.setFixedSize(106, 60);
    QPixmap grey(106, 60);
    grey.fill(QColor(80, 80, 80));
    thumbnail.setPixmap(grey);
    thumbnail.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&thumbnail));
    const QImage still = Shown(thumbnail);
    EXPECT_EQ(still.pixelColor(53, 30), QColor(80, 80, 80));

    thumbnail.SetAnimated(true);
    EXPECT_TRUE(thumbnail.IsAnimated());
    const QImage first = Shown(thumbnail);
    EXPECT_NE(first, still);
    // The step is read before the event loop runs again, so it belongs to the frame just grabbed.
    // The wait below then returns as soon as the step moves on.
    const int step = thumbnail.Step();
    QTRY_VERIFY(thumbnail.Step() != step);
    EXPECT_NE(Shown(thumbnail), first);

    thumbnail.SetAnimated(false);
    EXPECT_FALSE(thumbnail.IsAnimated());
    EXPECT_EQ(Shown(thumbnail), still);
    const int stopped = thumbnail.Step();
    // The wait keeps the event loop running for three step periods, long enough for a timer that
    // was still active to advance the step.
    QTest::qWait(3 * AnimatedThumbnail::StepMilliseconds);
    EXPECT_EQ(thumbnail.Step(), stopped);
}
