#include "widgets/TipLabel.h"

#include "WindowInput.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

using kesp::ui::common::TipLabel;

namespace {

class Tip : public ::testing::Test {
protected:
    void SetUp() override
    {
        owner = std::make_unique<QWidget>();
        owner->setGeometry(300, 300, 200, 150);
        owner->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(owner.get()));
        // Let the window system's activation events pass before a tip is shown.
        QCoreApplication::processEvents();
        area = QGuiApplication::primaryScreen()->availableGeometry();
    }

    void TearDown() override
    {
        TipLabel::SetExpireInterval(10000);
        delete TipLabel::Instance();
        owner.reset();
    }

    std::unique_ptr<QWidget> owner;
    QRect area;
};

TEST_F(Tip, OneWindowFollowsEveryCall)
{
    TipLabel::ShowText(QPoint(500, 400), "frame 12", owner.get());
    QPointer<TipLabel> tip = TipLabel::Instance();
    ASSERT_TRUE(tip);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->text(), "frame 12");
    EXPECT_EQ(tip->pos(), QPoint(502, 416));
    EXPECT_EQ(tip->property("special-style").toString(), "tooltip");

    TipLabel::ShowText(QPoint(520, 430), "frame 13 of a much longer property name", owner.get());
    EXPECT_EQ(TipLabel::Instance(), tip.data());
    EXPECT_EQ(tip->text(), "frame 13 of a much longer property name");
    EXPECT_EQ(tip->pos(), QPoint(522, 446));
    EXPECT_EQ(tip->width(), tip->sizeHint().width() + 1);
}

TEST_F(Tip, FlipsAtTheRightAndBottomEdges)
{
    const QPoint nearRight(area.right() - 5, 400);
    TipLabel::ShowText(nearRight, "near the right edge", owner.get());
    TipLabel* tip = TipLabel::Instance();
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->x(), nearRight.x() + 2 - 4 - tip->width());
    EXPECT_EQ(tip->y(), 416);

    const QPoint nearBottom(500, area.bottom() - 5);
    TipLabel::ShowText(nearBottom, "near the bottom edge", owner.get());
    EXPECT_EQ(tip->x(), 502);
    EXPECT_EQ(tip->y(), nearBottom.y() + 16 - 24 - tip->height());
}

TEST_F(Tip, AnEmptyTextHidesAfterTheDelayUnlessRefreshed)
{
    TipLabel::ShowText(QPoint(500, 400), "x", owner.get());
    QPointer<TipLabel> tip = TipLabel::Instance();
    ASSERT_TRUE(tip);
    TipLabel::ShowText(QPoint(500, 400), QString(), owner.get());
    TipLabel::ShowText(QPoint(505, 400), "y", owner.get());
    QSignalSpy destroyed(tip.data(), &QObject::destroyed);
    EXPECT_FALSE(destroyed.wait(600)) << "the refresh stopped the delayed hide";
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->text(), "y");

    TipLabel::ShowText(QPoint(500, 400), QString(), owner.get());
    EXPECT_TRUE(tip->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(tip.isNull(), 3000);
    EXPECT_EQ(TipLabel::Instance(), nullptr);
    // With no tip, an empty text creates nothing.
    TipLabel::ShowText(QPoint(500, 400), QString(), owner.get());
    EXPECT_EQ(TipLabel::Instance(), nullptr);
}

TEST_F(Tip, ExpiresAfterItsIntervalSinceTheLastRefresh)
{
    TipLabel::SetExpireInterval(200);
    TipLabel::ShowText(QPoint(500, 400), "expiring", owner.get());
    QPointer<TipLabel> tip = TipLabel::Instance();
    ASSERT_TRUE(tip);
    QTRY_VERIFY_WITH_TIMEOUT(tip.isNull(), 3000);
}

TEST_F(Tip, HidingClosesAtOnceAndDeletesLaterAndDoesNothingWithoutATip)
{
    TipLabel::HideText();
    EXPECT_EQ(TipLabel::Instance(), nullptr);
    TipLabel::ShowText(QPoint(500, 400), "going", owner.get());
    QPointer<TipLabel> tip = TipLabel::Instance();
    ASSERT_TRUE(tip);
    TipLabel::HideText();
    EXPECT_FALSE(tip->isVisible()) << "closed without the hide delay";
    QTRY_VERIFY(tip.isNull());
    EXPECT_EQ(TipLabel::Instance(), nullptr);
    TipLabel::ShowText(QPoint(500, 400), "again", owner.get());
    ASSERT_TRUE(TipLabel::Instance());
    EXPECT_TRUE(TipLabel::Instance()->isVisible()) << "a new tip after the hidden one";
}

TEST_F(Tip, AnyMousePressClosesItAtOnce)
{
    auto other = std::make_unique<QWidget>();
    other->setGeometry(700, 300, 100, 100);
    other->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other.get()));
    QCoreApplication::processEvents();
    TipLabel::ShowText(QPoint(500, 400), "pressed away", owner.get());
    QPointer<TipLabel> tip = TipLabel::Instance();
    ASSERT_TRUE(tip);
    zdtest::Press(other.get(), QPoint(50, 50));
    EXPECT_FALSE(tip && tip->isVisible());
    zdtest::Release(other.get(), QPoint(50, 50));
    QTRY_VERIFY(tip.isNull());
}

} // namespace
