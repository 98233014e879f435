#include "widgets/ManualAudioMeter.h"
#include "widgets/RecordButton.h"

#include "ShownWindow.h"
#include "WindowInput.h"
#include "resources/Resources.h"

#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kesp::ui::common;

namespace {

class Record : public ::testing::Test {
protected:
    void SetUp() override
    {
        kesp::ui::InitResources();
        button = new RecordButton;
        shown = std::make_unique<zdtest::ShownWindow>(button, QSize(80, 80));
        ASSERT_TRUE(shown->Exposed());
    }

    void Click()
    {
        QTest::mouseClick(button->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          zdtest::ToWindow(button, button->rect().center()));
    }

    RecordButton* button = nullptr;
    std::unique_ptr<zdtest::ShownWindow> shown;
};

TEST_F(Record, CountdownEndsInRecordingAndAClickStops)
{
    button->SetCountdownDuration(300);
    QSignalSpy start(button, &RecordButton::StartRecording);
    QSignalSpy stop(button, &RecordButton::StopRecording);
    Click();
    EXPECT_EQ(button->CurrentState(), RecordButton::CountingDown);
    EXPECT_EQ(button->CountdownDigit(), 3);
    ASSERT_TRUE(start.wait(20000));
    EXPECT_EQ(start.count(), 1);
    EXPECT_EQ(button->CurrentState(), RecordButton::Recording);

    Click();
    EXPECT_EQ(stop.count(), 1);
    EXPECT_EQ(button->CurrentState(), RecordButton::Idle);
}

TEST_F(Record, TwoClicksWithinTheCountdownEmitNothing)
{
    QSignalSpy start(button, &RecordButton::StartRecording);
    QSignalSpy stop(button, &RecordButton::StopRecording);
    Click();
    QTRY_VERIFY(button->Progress() < 1.0f);
    Click();
    EXPECT_EQ(button->CurrentState(), RecordButton::Idle);
    EXPECT_FLOAT_EQ(button->Progress(), 1.0f);
    EXPECT_FALSE(start.wait(200));
    EXPECT_EQ(stop.count(), 0);
}

TEST_F(Record, SetIdleReturnsFromRecordingOrACountdownWithoutASignal)
{
    QSignalSpy start(button, &RecordButton::StartRecording);
    QSignalSpy stop(button, &RecordButton::StopRecording);
    button->SetCountdownDuration(1);
    Click();
    ASSERT_TRUE(start.wait(20000));
    ASSERT_EQ(button->CurrentState(), RecordButton::Recording);
    button->SetIdle();
    EXPECT_EQ(button->CurrentState(), RecordButton::Idle);
    EXPECT_EQ(stop.count(), 0);

    // A countdown dropped by SetIdle never ends in StartRecording, and the next click counts down again.
    button->SetCountdownDuration(100000);
    Click();
    ASSERT_EQ(button->CurrentState(), RecordButton::CountingDown);
    button->SetIdle();
    EXPECT_EQ(button->CurrentState(), RecordButton::Idle);
    EXPECT_FLOAT_EQ(button->Progress(), 1.0f);
    EXPECT_EQ(button->CountdownDigit(), 0);
    Click();
    EXPECT_EQ(button->CurrentState(), RecordButton::CountingDown);
    EXPECT_EQ(start.count(), 1);
    EXPECT_EQ(stop.count(), 0);
}

TEST_F(Record, ADisabledButtonDrawsAtHalfOpacity)
{
    button->SetMainColor(QColor(255, 0, 0));
    const QPoint centreOfDisc = button->rect().center() + QPoint(0, 26);
    QImage image = button->grab().toImage();
    const QColor background = image.pixelColor(0, 0);
    EXPECT_EQ(image.pixelColor(centreOfDisc * image.devicePixelRatio()), QColor(255, 0, 0));
    button->setEnabled(false);
    image = button->grab().toImage();
    // Half of the red over the background, within a level of rounding.
    const QColor disabled = image.pixelColor(centreOfDisc * image.devicePixelRatio());
    EXPECT_NEAR(disabled.red(), (255 + background.red()) / 2, 2);
    EXPECT_NEAR(disabled.green(), background.green() / 2, 2);
}

class Meter : public ::testing::Test {
protected:
    void SetUp() override
    {
        meter = new ManualAudioMeter;
        shown = std::make_unique<zdtest::ShownWindow>(meter, QSize(20, 100));
        ASSERT_TRUE(shown->Exposed());
    }
    ManualAudioMeter* meter = nullptr;
    std::unique_ptr<zdtest::ShownWindow> shown;
};

TEST_F(Meter, LevelsLightTheDotsFromTheBottom)
{
    const QColor on(Qt::green);
    const QColor off(Qt::darkGreen);
    const struct {
        float level;
        QList<QColor> dots; // second to bottom
    } rows[] = {
        {0.0f, {off, off, off, off}}, {0.01f, {off, off, off, off}}, {0.02f, {off, off, off, on}},
        {0.6f, {off, on, on, on}},    {0.8f, {on, on, on, on}},
    };
    for (const auto& row : rows) {
        meter->SetLevel(row.level);
        EXPECT_EQ(meter->DotColors().mid(1), row.dots) << row.level;
    }
    const QList<QRect> rects = meter->DotRects();
    ASSERT_EQ(rects.size(), 5);
    EXPECT_EQ(rects.at(2).center(), meter->rect().center());
    EXPECT_EQ(rects.at(3).top() - rects.at(2).top(), 100 / 5);
    EXPECT_EQ(rects.at(2).width(), 11);
}

TEST_F(Meter, APeakStaysLitUntilTheHoldAfterTheLastPeak)
{
    QTimer hold;
    hold.setSingleShot(true);
    meter->SetLevel(0.97f);
    EXPECT_EQ(meter->DotColors().at(0), QColor(Qt::red));
    meter->SetLevel(0.3f);
    EXPECT_TRUE(meter->IsPeakHeld());
    meter->SetLevel(0.95f); // restarts the hold
    hold.start(meter->PeakHoldInterval() / 2);
    QSignalSpy half(&hold, &QTimer::timeout);
    ASSERT_TRUE(half.wait(20000));
    EXPECT_TRUE(meter->IsPeakHeld());
    QTRY_VERIFY_WITH_TIMEOUT(!meter->IsPeakHeld(), 5000);
    EXPECT_EQ(meter->DotColors().at(0), QColor(Qt::darkRed));
}

} // namespace
