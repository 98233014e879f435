// The span of one interactive edit, fed by real key and mouse events through the application.

#include "commands/EditingEventFilter.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

using kesp::ui::common::EditingEventFilter;

namespace {

// Sends what a held key produces: presses and releases in turn, each marked as auto-repeated by
// the last constructor argument. The events can live on the stack because sendEvent delivers them
// before it returns.
void SendAutoRepeat(QWidget& widget, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&widget, &release);
}

// One case: the name it gets in the test's name, the action that sends the event, and whether that
// event must close the filter.
struct EndRow {
    const char* name;
    std::function<void(QWidget&)> send;
    bool ends;
};

class EditingEventFilterEnd : public ::testing::TestWithParam<EndRow> { };

} // namespace

TEST_P(EditingEventFilterEnd, ClosesOnlyOnTheEventsThatEndAnEdit)
{
    QWidget widget;
    EditingEventFilter filter;
    // A new filter is open from the start; without this check, the rows that expect it to close
    // could pass with a filter that never opened.
    ASSERT_TRUE(filter.IsOpen());
    GetParam().send(widget);
    // The expectation is the row's flag turned round: LetterRelease has false, so the filter must
    // still be open after it.
    EXPECT_EQ(filter.IsOpen(), !GetParam().ends);
    // A press sent on its own is let go of once the case has looked.
    if (QGuiApplication::mouseButtons() & Qt::LeftButton)
        QTest::mouseRelease(&widget, Qt::LeftButton);
}

INSTANTIATE_TEST_SUITE_P(
    Events, EditingEventFilterEnd,
    ::testing::Values(EndRow{"MouseRelease", [](QWidget& w) { QTest::mouseRelease(&w, Qt::LeftButton); }, true},
                      EndRow{"MousePress", [](QWidget& w) { QTest::mousePress(&w, Qt::LeftButton); }, false},
                      EndRow{"ArrowRelease", [](QWidget& w) { QTest::keyRelease(&w, Qt::Key_Up); }, true},
                      EndRow{"LetterRelease", [](QWidget& w) { QTest::keyRelease(&w, Qt::Key_A); }, false},
                      EndRow{"AutoRepeatedArrow", [](QWidget& w) { SendAutoRepeat(w, Qt::Key_Right); }, false},
                      EndRow{"FocusOut",
                             [](QWidget& w) {
                                 // The event is made by hand, so the case does not depend on the
                                 // widget being shown or really holding the focus.
                                 QFocusEvent focus(QEvent::FocusOut);
                                 QApplication::sendEvent(&w, &focus);
                             },
                             true},
                      EndRow{"ContextMenu",
                             [](QWidget& w) {
                                 QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(1, 1));
                                 QApplication::sendEvent(&w, &menu);
                             },
                             true},
                      EndRow{"ApplicationStateChange",
                             [](QWidget&) {
                                 // Sent to the application object and not to the widget, so the
                                 // filter has to see events beyond those of a single widget.
                                 QApplicationStateChangeEvent change(Qt::ApplicationInactive);
                                 QApplication::sendEvent(qApp, &change);
                             },
                             true}),
    [](const ::testing::TestParamInfo<EndRow>& info) { return std::string(info.param.name); });

// Each of the ten rounds contains a release, but an auto-repeated one, which must not count. Only
// the real release closes the filter, and a later press leaves it closed, so one filter covers one
// edit.
TEST(EditingEventFilter, HeldArrowKeepsTheEditOpenUntilReleasedAndNeverReopens)
{
    QWidget widget;
    EditingEventFilter filter;
    for (int i = 0; i < 10; ++i)
        SendAutoRepeat(widget, Qt::Key_Left);
    EXPECT_TRUE(filter.IsOpen());
    QTest::keyRelease(&widget, Qt::Key_Left);
    EXPECT_FALSE(filter.IsOpen());
    QTest::keyPress(&widget, Qt::Key_Left);
    EXPECT_FALSE(filter.IsOpen());
}
