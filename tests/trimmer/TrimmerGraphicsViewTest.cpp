// The trimmer's view and picture item on a real, shown view under Xvfb.

#include "support/QtTestEnvironment.h"

#include "common/settings/KespUserPref.h"
#include "trimmer/TrimmerGpxItem.h"
#include "trimmer/TrimmerGraphicsView.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using kesp::ui::trimmer::TrimmerGpxItem;
using kesp::ui::trimmer::TrimmerGraphicsView;

namespace {

// Every test starts with a red 400 by 200 picture in a shown 300 by 200 view, so at scale 1 the
// picture is already wider than the view.
class TrimmerViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Far larger than the picture, so the scroll bars have room to move even at 0.2. A pan
        // that moves nothing was therefore refused by the view, not stopped at a scroll limit.
        scene.setSceneRect(-50000, -50000, 100000, 100000);
        item = new TrimmerGpxItem;
        scene.addItem(item);
        QImage picture(400, 200, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        item->SetImage(picture);
        view = std::make_unique<TrimmerGraphicsView>();
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setScene(&scene);
        view->SetContentItem(item);
        view->resize(300, 200);
        view->show();
        // A fatal failure here keeps the test body from running; the tests measure and map through
        // the viewport of a window that is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->SetFitLocked(false);
    }
    // Sets the matrix through QGraphicsView directly, bypassing the limits SetScale applies.
    // Dividing by the factor of the current mode makes EffectiveScale come out as the given scale.
    // The reset comes first because scale() multiplies onto the existing matrix.
    void AtScale(double scale)
    {
        view->resetTransform();
        view->scale(scale / TrimmerGraphicsView::DownsampleFactor(view->DownsampleMode()),
                    scale / TrimmerGraphicsView::DownsampleFactor(view->DownsampleMode()));
    }
    // Delivers the event synchronously, so its effect can be checked on return. The buttons
    // argument is the state after the event, which is why a release passes NoButton.
    void Send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint at)
    {
        QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
    }

    // Declared before the view and so destroyed after it. The scene owns the item added to it and
    // deletes it; the pointer below only borrows it.
    QGraphicsScene scene;
    TrimmerGpxItem* item = nullptr;
    std::unique_ptr<TrimmerGraphicsView> view;
};

} // namespace

TEST(TrimmerZoomSteps, ByTheStepOfTheRange)
{
    struct Row {
        double from;
        int steps;
        double to;
    };
    // The step is 0.01 below 0.1, 0.1 up to 1, 1 up to 10 and 10 above that. On a boundary the
    // direction picks the range: 10 goes down to 9 but up to 20. A value between steps lands on
    // the next multiple, so 0.37 becomes 0.4. Nothing is clamped here: 64 gives 70.
    const Row rows[] = {{1.0, -1, 0.9},  {0.1, -1, 0.09}, {10.0, -1, 9.0},  {9.5, 1, 10.0}, {0.37, 1, 0.4},
                        {10.0, 1, 20.0}, {64.0, 1, 70.0}, {0.05, -1, 0.04}, {2.5, -1, 2.0}, {0.3, 1, 0.4}};
    for (const Row& row : rows)
        EXPECT_NEAR(TrimmerGraphicsView::ZoomTarget(row.from, row.steps), row.to, 1e-9) << row.from << " " << row.steps;
}

TEST_F(TrimmerViewTest, ScalesStayWithinTheLimits)
{
    AtScale(1.0);
    view->SetScale(100);
    EXPECT_NEAR(view->EffectiveScale(), 64.0, 1e-9);
    // One step up from 64 would be 70, so this covers the clamp in Zoom as well as the one in
    // SetScale.
    view->Zoom(1);
    EXPECT_NEAR(view->EffectiveScale(), 64.0, 1e-9);
    AtScale(1.0);
    view->SetScale(0.001);
    EXPECT_NEAR(view->EffectiveScale(), 0.015, 1e-9);
    AtScale(1.0);
    // Created after AtScale, so it records the zoom step alone.
    QSignalSpy scaled(view.get(), &TrimmerGraphicsView::ScaleChanged);
    view->Zoom(-1);
    EXPECT_NEAR(view->EffectiveScale(), 0.9, 1e-9);
    ASSERT_EQ(scaled.count(), 1);
    EXPECT_FALSE(scaled.at(0).at(1).toBool());
}

TEST_F(TrimmerViewTest, DownsampleTwoToZeroScalesByFourAboutTheCentre)
{
    AtScale(2.0);
    view->centerOn(QPointF(120, 80));
    view->Zoom(0);
    const QPointF before = view->mapToScene(view->viewport()->rect().center());
    const double scale = view->transform().m11();
    view->SetDownsampleMode(0);
    // The effective scale is the matrix scale times the mode's factor. Mode 0 has a quarter of the
    // factor of mode 2, so the matrix must grow fourfold for the picture to stay at 2.0 on screen.
    EXPECT_NEAR(view->transform().m11(), scale * 4, 1e-9);
    EXPECT_NEAR(view->EffectiveScale(), 2.0, 1e-9);
    const QPointF after = view->mapToScene(view->viewport()->rect().center());
    // Scene coordinates shrink with the picture: a centre near (120, 80) moves to about (30, 20).
    // The tolerance covers scroll bars that hold whole pixels only.
    EXPECT_NEAR(after.x(), before.x() * 0.25, 1.0);
    EXPECT_NEAR(after.y(), before.y() * 0.25, 1.0);
}

TEST_F(TrimmerViewTest, RightDragPansOnlyALargerUnlockedPicture)
{
    // Returns how far one 50 pixel right drag scrolled, measured from wherever the previous call
    // left the bar. The release ends the drag so that the next call starts fresh.
    const auto pan = [this] {
        const int before = view->horizontalScrollBar()->value();
        Send(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, QPoint(150, 100));
        Send(QEvent::MouseMove, Qt::NoButton, Qt::RightButton | Qt::LeftButton, QPoint(100, 100));
        Send(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, QPoint(100, 100));
        return view->horizontalScrollBar()->value() - before;
    };
    AtScale(3.0);
    view->Zoom(0);
    view->SetScale(3.0);
    EXPECT_FALSE(view->ContentFits());
    EXPECT_NE(pan(), 0);
    view->SetFitLocked(true);
    EXPECT_EQ(pan(), 0);
    view->SetFitLocked(false);
    // The picture is now about 80 by 40, smaller than the view in both directions.
    view->SetScale(0.2);
    EXPECT_TRUE(view->ContentFits());
    EXPECT_EQ(pan(), 0);
}

TEST_F(TrimmerViewTest, ALeftDragAsksForOneDragOfBoth)
{
    QSignalSpy drags(view.get(), &TrimmerGraphicsView::StartDrag);
    Send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(100, 100));
    const int far = QApplication::startDragDistance();
    // Both moves reach the start distance, yet one press may ask for one drag only.
    Send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPoint(100 + far, 100));
    Send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPoint(100 + 3 * far, 100));
    ASSERT_EQ(drags.count(), 1);
    EXPECT_TRUE(drags.at(0).at(0).toBool());
    EXPECT_TRUE(drags.at(0).at(1).toBool());
    Send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(100 + 3 * far, 100));
}

TEST_F(TrimmerViewTest, LongHudTextElidedEmptyHides)
{
    view->SetDragButtonsAvailable(true);
    view->SetHudText(QString(200, QLatin1Char('w')));
    EXPECT_TRUE(view->HudLabel()->isVisibleTo(view.get()));
    EXPECT_LE(view->HudLabel()->width(), view->width());
    // The label's own text is shortened, not just its painting; the ending may be the ellipsis
    // character or three dots.
    const QString shown = view->HudLabel()->text();
    EXPECT_LT(shown.size(), 200) << view->width() << " " << view->HudLabel()->width();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)) || shown.endsWith(QStringLiteral("..."))) << shown.toStdString();
    EXPECT_FALSE(view->DragButtonsAvailable());
    // Set while the text is still showing; the buttons must be available once the text is gone.
    view->SetDragButtonsAvailable(true);
    view->SetHudText(QString());
    EXPECT_FALSE(view->HudLabel()->isVisibleTo(view.get()));
    EXPECT_TRUE(view->DragButtonsAvailable());
}

TEST_F(TrimmerViewTest, NoWheelWhileFitLocked)
{
    AtScale(1.0);
    view->SetFitLocked(true);
    const QPointF at(150, 100);
    QWheelEvent wheel(at, view->viewport()->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    // Also shows that locking alone does not rescale the picture to fit.
    EXPECT_NEAR(view->EffectiveScale(), 1.0, 1e-9);
    view->SetFitLocked(false);
    QWheelEvent again(at, view->viewport()->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &again);
    // One wheel notch is one zoom step, and from 1.0 upwards that step is 1.
    EXPECT_NEAR(view->EffectiveScale(), 2.0, 1e-9);
}

TEST_F(TrimmerViewTest, DimensionsAreThePictureOverTheVisibleArea)
{
    QSignalSpy dimensions(view.get(), &TrimmerGraphicsView::DimensionsChanged);
    AtScale(1.0);
    view->UpdateDimensions();
    ASSERT_EQ(dimensions.count(), 1);
    // Read from the viewport because a frame can make it smaller than the view. For a 300 by 200
    // area the ratios are 1.33 and 1.0, and the signal carries the smaller first.
    const QSize port = view->viewport()->size();
    const double rw = 400.0 / port.width();
    const double rh = 200.0 / port.height();
    EXPECT_NEAR(dimensions.at(0).at(0).toDouble(), std::min(rw, rh), 1e-6);
    EXPECT_NEAR(dimensions.at(0).at(1).toDouble(), std::max(rw, rh), 1e-6);
}

TEST(TrimmerGpxItemTest, CheckerboardFromTheBackgroundColourAndItsMixWithWhite)
{
    const QColor first(40, 80, 120, 255);
    const QColor second = TrimmerGpxItem::SecondCheckerColor(first);
    // Each channel keeps 85 percent and gains 15 percent white: 40 becomes 72, 80 becomes 106 and
    // 120 becomes 140, while alpha stays opaque.
    EXPECT_EQ(second.red(), qRound((40 / 255.0 * 0.85 + 0.15) * 255));
    EXPECT_EQ(second.green(), qRound((80 / 255.0 * 0.85 + 0.15) * 255));
    EXPECT_EQ(second.blue(), qRound((120 / 255.0 * 0.85 + 0.15) * 255));
    EXPECT_EQ(second.alpha(), 255);

    TrimmerGpxItem item;
    const QImage tile = item.CheckerboardTile().toImage();
    const QColor background = kesp::ui::common::KespUserPref::BackgroundColor();
    EXPECT_EQ(tile.pixelColor(0, 0).rgb(), background.rgb());
    EXPECT_EQ(tile.pixelColor(15, 0).rgb(), TrimmerGpxItem::SecondCheckerColor(background).rgb());
}

TEST(TrimmerGpxItemTest, ShadesOutsideTheEdgesAndHidesForANullPicture)
{
    TrimmerGpxItem item;
    QImage picture(100, 10, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(200, 100, 50));
    item.SetImage(picture);
    EXPECT_TRUE(item.isVisible());
    EXPECT_EQ(item.boundingRect(), QRectF(0, 0, 100, 10));
    item.SetShadeColor(QColor(0, 0, 0, 51));
    // On this 100 wide picture, x = 10 and x = 80 lie outside the edges and x = 40 between them.
    item.SetInOutShading(true, 20, 60);
    QImage canvas(100, 10, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    // Called without a scene, style option or widget, so paint must not depend on them.
    item.paint(&painter, nullptr, nullptr);
    painter.end();
    // Black at 51 of 255 over the colour: c * (1 - 0.2).
    const auto shaded = [](int c) { return c * (255 - 51) / 255; };
    // 200 darkens to 160 here, and the green of 100 to 80 on the other side.
    EXPECT_NEAR(canvas.pixelColor(10, 5).red(), shaded(200), 1);
    EXPECT_NEAR(canvas.pixelColor(40, 5).red(), 200, 1);
    EXPECT_NEAR(canvas.pixelColor(80, 5).green(), shaded(100), 1);
    item.SetImage(QImage());
    EXPECT_FALSE(item.isVisible());
}
