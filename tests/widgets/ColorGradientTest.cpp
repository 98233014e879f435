/*
 * Sends mouse and keyboard input to a gradient editor and to the panel around it, then checks the
 * stops, the selection and the signals. A press selects or inserts a stop, moves drag it, and the
 * release reports the outcome once, so the tests send complete gestures and count signals
 * afterwards. The gradient is 313 pixels wide to make one location exactly 3 pixels, which keeps
 * the expected numbers easy to work out.
 */
#include "widgets/ColorGradient.h"
#include "widgets/ColorGradientWidget.h"
#include "widgets/LabelScrubber.h"

#include "ShownWindow.h"
#include "WindowInput.h"
#include "resources/Resources.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSlider>
#include <gtest/gtest.h>

using namespace kesp::ui::common;

namespace {

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

/// A gradient 313 pixels wide (location axis S = 300) with stops 0 black, 50 red, 100 white.
class Gradient : public ::testing::Test {
protected:
    void SetUp() override
    {
        kesp::ui::InitResources();
        // QSignalSpy can record an argument only if its type is known to the meta type system
        // under the name used in the signal.
        qRegisterMetaType<int32_t>("int32_t");
        gradient = new ColorGradient(ColorGradient::ModeColor, Qt::black, Qt::white, nullptr);
        shown = std::make_unique<zdtest::ShownWindow>(gradient, QSize(313, 30));
        ASSERT_TRUE(shown->Exposed());
        ColorGradientValue stops;
        stops.insert(0, QColor(Qt::black));
        stops.insert(50, kRed);
        stops.insert(100, QColor(Qt::white));
        gradient->SetStops(stops);
        gradient->repaint();
    }

    // A press and release at one point, so a gesture with no drag in between.
    void Click(const QPoint& at)
    {
        zdtest::Press(gradient, at);
        zdtest::Release(gradient, at);
    }

    ColorGradient* gradient = nullptr;
    std::unique_ptr<zdtest::ShownWindow> shown;
};

TEST_F(Gradient, MarkersAndSquaresStandOnTheLocationAxis)
{
    // 50 * 300 / 100 = 150.
    EXPECT_EQ(gradient->MarkerPosition(50), 150);
    EXPECT_EQ(gradient->MarkerPosition(100), 300);
    const QImage image = gradient->grab().toImage();
    // The grabbed image is in device pixels, so widget coordinates are scaled before a pixel is
    // read.
    const qreal ratio = image.devicePixelRatio();
    const auto at = [&](int x, int y) { return image.pixelColor(QPoint(x, y) * ratio); };
    // The square of the red stop covers x 150 to 157 and y 21 to 28; the next two checks lie just
    // outside it.
    EXPECT_EQ(at(150, 21), kRed);
    EXPECT_EQ(at(157, 28), kRed);
    EXPECT_NE(at(158, 24), kRed);
    EXPECT_NE(at(150, 29), kRed);
    // The bar shows location 0 at x = 5 and location 100 at x = w − 8.
    // Pixel i samples the gradient at i + 0.5, half a pixel into the axis: within 2 levels.
    EXPECT_LE(gradient->BarColorAt(5).red(), 2);
    EXPECT_EQ(gradient->BarColorAt(5).green(), 0);
    EXPECT_GE(gradient->BarColorAt(305).blue(), 253);
    // Pixel 155 samples half a pixel past the red stop. Towards white, green has risen by 0.5 /
    // 150 of 255 there, which is less than 1.
    EXPECT_EQ(gradient->BarColorAt(155).red(), 255);
    EXPECT_LE(gradient->BarColorAt(155).green(), 2);
}

TEST_F(Gradient, APressOnAMarkerPicksItsStop)
{
    QSignalSpy selected(gradient, &ColorGradient::SignalSelectedStopChanged);
    QSignalSpy moved(gradient, &ColorGradient::SignalMoveStopFinished);
    // Two pixels left of the marker position 150, which still hits the marker instead of inserting
    // a stop.
    Click(QPoint(148, 20));
    EXPECT_EQ(gradient->SelectedLocation(), 50);
    EXPECT_EQ(gradient->SelectedColor(), kRed);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_TRUE(selected.at(0).at(0).toBool());
    // A click without a drag is also reported as a finished move, from 50 to 50.
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toInt(), 50);
    EXPECT_EQ(moved.at(0).at(1).toInt(), 50);
}

TEST_F(Gradient, APressInTheStripInsertsAStopWithThePreviousColour)
{
    Click(QPoint(148, 20)); // selects the red stop
    QSignalSpy inserted(gradient, &ColorGradient::SignalInsertStopFinished);
    // The strip is measured from x = 0 when inserting: 225 / 3 = 75.
    Click(QPoint(225, 20));
    EXPECT_EQ(gradient->Stops().value(75), kRed);
    EXPECT_EQ(gradient->SelectedLocation(), 75);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(0).toInt(), 75);
    EXPECT_EQ(inserted.at(0).at(1).value<QColor>(), kRed);
}

TEST_F(Gradient, AfterClearingTheSelectionAnInsertedStopIsBlack)
{
    Click(QPoint(148, 20));
    gradient->ClearSelection();
    EXPECT_EQ(gradient->SelectedLocation(), -1);
    Click(QPoint(225, 20));
    // With no selection to copy from, the colour falls back to black and not to that of the stop
    // last selected.
    EXPECT_EQ(gradient->Stops().value(75), QColor(Qt::black));
}

TEST_F(Gradient, DraggingAMarkerMovesItsStopClampedToTheAxis)
{
    const struct {
        int x;
        int location;
    } rows[] = {{155, 50}, {0, 0}, {400, 100}, {95, 30}};
    for (const auto& row : rows) {
        // Each row needs a fresh gradient, since the drag of the row before has moved the red stop
        // away from 50.
        SetUp();
        QSignalSpy moved(gradient, &ColorGradient::SignalMoveStopFinished);
        zdtest::Press(gradient, QPoint(148, 20));
        zdtest::Move(gradient, QPoint(row.x, 20));
        zdtest::Release(gradient, QPoint(row.x, 20));
        EXPECT_EQ(gradient->SelectedLocation(), row.location) << row.x;
        EXPECT_EQ(gradient->Stops().value(row.location), kRed) << row.x;
        ASSERT_EQ(moved.count(), 1);
        EXPECT_EQ(moved.at(0).at(0).toInt(), 50);
        EXPECT_EQ(moved.at(0).at(1).toInt(), row.location);
        shown.reset();
    }
}

TEST_F(Gradient, AStopDraggedOntoAnotherKeepsBothAndShowsTheDraggedColour)
{
    zdtest::Press(gradient, QPoint(148, 20));
    zdtest::Move(gradient, QPoint(0, 20));
    gradient->repaint();
    // A location is not a unique key: the black and the red stop both stand at 0 now, and none is
    // lost on release.
    EXPECT_EQ(gradient->Stops().values(0).size(), 2);
    EXPECT_EQ(gradient->BarColorAt(5), kRed);
    zdtest::Release(gradient, QPoint(0, 20));
    EXPECT_EQ(gradient->Stops().size(), 3);
}

TEST_F(Gradient, DraggingAStopOutDeletesItButNeverTheLast)
{
    QSignalSpy deleted(gradient, &ColorGradient::SignalDeleteStopFinished);
    zdtest::Press(gradient, QPoint(148, 20));
    // Leaving the widget vertically is what deletes the stop; the tests do it above and below the
    // 30 pixel high gradient.
    zdtest::Move(gradient, QPoint(150, -20));
    zdtest::Release(gradient, QPoint(150, -20));
    ASSERT_EQ(deleted.count(), 1);
    EXPECT_EQ(deleted.at(0).at(0).toInt(), 50);
    EXPECT_FALSE(gradient->Stops().contains(50));
    EXPECT_EQ(gradient->SelectedLocation(), -1);

    ColorGradientValue single;
    single.insert(50, kBlue);
    gradient->SetStops(single);
    zdtest::Press(gradient, QPoint(148, 20));
    zdtest::Move(gradient, QPoint(150, 60));
    zdtest::Release(gradient, QPoint(150, 60));
    // The spy has been counting since the first drag, so 1 means that the second drag deleted
    // nothing.
    EXPECT_EQ(deleted.count(), 1);
    EXPECT_EQ(gradient->Stops().size(), 1);
}

// The insertion is reported only on release. A stop that is gone by then was never announced, so
// its deletion is not announced either.
TEST_F(Gradient, AStopInsertedAndDraggedOutGoesWithoutASignal)
{
    QSignalSpy deleted(gradient, &ColorGradient::SignalDeleteStopFinished);
    QSignalSpy inserted(gradient, &ColorGradient::SignalInsertStopFinished);
    zdtest::Press(gradient, QPoint(225, 20));
    zdtest::Move(gradient, QPoint(225, 80));
    zdtest::Release(gradient, QPoint(225, 80));
    EXPECT_EQ(deleted.count(), 0);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(gradient->Stops().size(), 3);
}

TEST_F(Gradient, AClickOnTheBarTakesItsColourForTheSelectedStop)
{
    QSignalSpy edited(gradient, &ColorGradient::SignalColorEditingFinished);
    Click(QPoint(100, 7)); // nothing selected: nothing happens
    EXPECT_EQ(edited.count(), 0);

    Click(QPoint(148, 20));
    // Read before the click, because the click recolours the stop and with it the bar. Pixel 100
    // lies between black and red, so the colour is a darker red.
    const QColor shown = gradient->BarColorAt(100);
    Click(QPoint(100, 7));
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited.at(0).at(0).value<QColor>(), shown);
    EXPECT_EQ(edited.at(0).at(1).toInt(), 50);
    EXPECT_EQ(gradient->Stops().value(50), shown);
    EXPECT_NE(shown, kRed);
}

TEST_F(Gradient, ASecondPressWithinTheDoubleClickIntervalIsNotAPress)
{
    // Builds the events by hand because the test depends on their timestamps.
    const auto send = [&](QEvent::Type type, const QPoint& pos, ulong time) {
        QMouseEvent event(type, pos, zdtest::ToWindow(gradient, pos), gradient->mapToGlobal(pos), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        event.setTimestamp(time);
        QApplication::sendEvent(gradient, &event);
    };
    const ulong t = 1000000;
    send(QEvent::MouseButtonPress, QPoint(225, 20), t);
    send(QEvent::MouseButtonRelease, QPoint(225, 20), t + 10);
    send(QEvent::MouseButtonPress, QPoint(260, 20), t + 20);
    send(QEvent::MouseButtonRelease, QPoint(260, 20), t + 30);
    EXPECT_TRUE(gradient->Stops().contains(75));
    // 260 / 3 gives 86 when truncated. The press came 20 ms after the first one, so it must insert
    // nothing there.
    EXPECT_FALSE(gradient->Stops().contains(86));
    // Later than the interval after both the previous press and release, so it counts again. No
    // release follows: the stop exists from the press on.
    send(QEvent::MouseButtonPress, QPoint(260, 20), t + 30 + QApplication::doubleClickInterval() + 50);
    EXPECT_TRUE(gradient->Stops().contains(86));
}

TEST(GradientPanel, TransparencySliderSetsGreyAndFollowsTheSelectionSilently)
{
    kesp::ui::InitResources();
    qRegisterMetaType<int32_t>("int32_t");
    auto* panel = new ColorGradientWidget(ColorGradient::ModeTransparency, Qt::black, Qt::white);
    zdtest::ShownWindow shown(panel, QSize(313, 60));
    ASSERT_TRUE(shown.Exposed());
    auto* slider = qobject_cast<QSlider*>(panel->ChannelSlider());
    ASSERT_TRUE(slider);
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_FALSE(panel->LocationField()->isEnabled());

    ColorGradientValue stops;
    stops.insert(0, QColor(Qt::black));
    stops.insert(40, QColor(200, 10, 10));
    stops.insert(100, QColor(Qt::white));
    panel->SetValue(QVariant::fromValue(stops));
    // Watches for a signal during SelectStop(): if showing the selection counted as an edit, the
    // reddish stop could be overwritten with a grey.
    QSignalSpy sliderMoved(slider, &QSlider::valueChanged);
    panel->SelectStop(40);
    EXPECT_TRUE(slider->isEnabled());
    // 200 is the stop's red component, not the mean of the three.
    EXPECT_EQ(slider->value(), 200);
    EXPECT_EQ(sliderMoved.count(), 0);
    EXPECT_EQ(panel->LocationField()->Value().toInt(), 40);

    QSignalSpy colour(panel, &ColorGradientWidget::SignalColorChanged);
    // Unlike the silent update above, this emits valueChanged and stands for the user moving the
    // slider. The level goes into red, green and blue alike, and alpha stays 255.
    slider->setValue(128);
    EXPECT_EQ(panel->Value().value<ColorGradientValue>().value(40), QColor(128, 128, 128, 255));
    ASSERT_EQ(colour.count(), 1);
    EXPECT_EQ(colour.at(0).at(1).toInt(), 40);

    panel->ClearSelection();
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_EQ(panel->LocationField()->Value().toInt(), 0);
}

TEST(GradientPanel, TypingALocationMovesTheSelectedStop)
{
    kesp::ui::InitResources();
    qRegisterMetaType<int32_t>("int32_t");
    auto* panel = new ColorGradientWidget(ColorGradient::ModeColor, Qt::black, Qt::white);
    zdtest::ShownWindow shown(panel, QSize(313, 60));
    ASSERT_TRUE(shown.Exposed());
    // No stops are set in this test; the panel starts with a white one at 100.
    panel->SelectStop(100);
    QSignalSpy moved(panel, &ColorGradientWidget::SignalMoveStop);
    LabelScrubber* field = panel->LocationField();
    const QPoint at = field->rect().center();
    // A press and release without movement opens the editor of the field; Return then commits the
    // typed number.
    zdtest::Press(field, at);
    zdtest::Release(field, at);
    ASSERT_TRUE(field->IsEditing());
    QTest::keyClicks(field->Editor(), "60");
    QTest::keyClick(field->Editor(), Qt::Key_Return);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toInt(), 100);
    EXPECT_EQ(moved.at(0).at(1).toInt(), 60);
    EXPECT_EQ(panel->Value().value<ColorGradientValue>().value(60), QColor(Qt::white));
    // The stop has moved and was not copied, so its old location is empty.
    EXPECT_FALSE(panel->Value().value<ColorGradientValue>().contains(100));
}

TEST(GradientPanel, TheValueTravelsUnderItsRegisteredName)
{
    RegisterColorGradientValueType();
    // The lookup is by string, so the full name with its namespaces has to match the registered
    // one.
    EXPECT_NE(QMetaType::type("kesp::ui::common::ColorGradientValue"), int(QMetaType::UnknownType));
}

} // namespace
