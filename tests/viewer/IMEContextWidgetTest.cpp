// The input-method client of the viewer panels: compositions reach the editing control only
// while it edits, Begin, End, Pause and Resume through the signal hub, focus reasons and Tab.

#include "viewer/panels/IMEContextWidget.h"
#include "common/SignalSlotController.h"
#include "support/IMEControlStandIn.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace kesp::ui::viewer;

namespace {

// Feeds input-method events and hub signals to the viewer's IME widget and checks what arrives at
// the control being edited. RecordingControl writes down the text calls it gets, so its log shows
// both their content and their order. The hub drives the widget's editing state: Begin names the
// control, Pause and Resume gate the compositions, End lets go of it. Qt events go in through
// sendEvent, which returns after handling, so the log can be read straight away.
class RecordingControl : public zdtest::IMEControlStandIn {
public:
    void Commit(const QString& text, int start, int length) override
    {
        log.push_back(QStringLiteral("commit %1 %2 %3").arg(text).arg(start).arg(length));
    }
    void SetPreedit(const QString& text) override
    {
        preEdit = text;
        log.push_back(QStringLiteral("pre-edit %1").arg(text));
    }
    // Logs before clearing, so the entry shows the text being committed; with no pre-edit it still
    // leaves the entry "commit pre-edit " with nothing after it.
    void FinishPreedit() override
    {
        log.push_back(QStringLiteral("commit pre-edit %1").arg(preEdit));
        preEdit.clear();
    }
    QString preEdit;
    std::vector<QString> log;
};

class IMEContextWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        widget = std::make_unique<IMEContextWidget>(hub, nullptr);
        control = std::make_shared<RecordingControl>();
    }

    // The result tells whether the widget took the event: Qt events start out accepted, so false
    // means it was ignored. The start counts from the cursor, so -1 with length 1 replaces the
    // character before it.
    bool Compose(const QString& preEdit, const QString& commit = QString(), int start = 0, int length = 0)
    {
        QInputMethodEvent event(preEdit, {});
        event.setCommitString(commit, start, length);
        QCoreApplication::sendEvent(widget.get(), &event);
        return event.isAccepted();
    }

    std::shared_ptr<kesp::ui::common::SignalSlotController> hub =
        std::make_shared<kesp::ui::common::SignalSlotController>();
    std::unique_ptr<IMEContextWidget> widget;
    std::shared_ptr<RecordingControl> control;
};

} // namespace

TEST_F(IMEContextWidgetTest, CompositionsReachTheControlOnlyWhileItEdits)
{
    EXPECT_FALSE(Compose("ni")) << "no edit: ignored";
    emit hub->SignalTextEditingBegin(control);
    EXPECT_TRUE(widget->IsEditing());
    EXPECT_FALSE(widget->IsPaused());
    EXPECT_EQ(widget->EditingControl(), control);
    EXPECT_TRUE(Compose("ni"));
    // One event gives two log entries, the commit and then the now empty pre-edit.
    EXPECT_TRUE(Compose("", "你", -1, 1));
    EXPECT_TRUE(Compose("")) << "an empty event still clears the pre-edit";
    EXPECT_EQ(control->log, (std::vector<QString>{"pre-edit ni", "commit 你 -1 1", "pre-edit ", "pre-edit "}));

    control->log.clear();
    // Pausing finishes the pre-edit even when it is empty, hence the bare "commit pre-edit " that
    // heads the log below.
    emit hub->SignalTextEditingPause();
    EXPECT_TRUE(widget->IsPaused());
    EXPECT_FALSE(Compose("hao")) << "paused: ignored";
    emit hub->SignalTextEditingResume();
    EXPECT_TRUE(Compose("hao"));
    EXPECT_EQ(control->log, (std::vector<QString>{"commit pre-edit ", "pre-edit hao"}));

    emit hub->SignalTextEditingEnd();
    EXPECT_FALSE(widget->IsEditing());
    EXPECT_FALSE(widget->EditingControl());
    EXPECT_FALSE(Compose("x"));
}

TEST_F(IMEContextWidgetTest, BeginWithTheSameControlChangesNothingAndWithAnotherCommitsTheFirst)
{
    emit hub->SignalTextEditingBegin(control);
    Compose("ka");
    control->log.clear();
    emit hub->SignalTextEditingBegin(control);
    EXPECT_TRUE(control->log.empty());
    EXPECT_EQ(control->preEdit, "ka");

    auto other = std::make_shared<RecordingControl>();
    // The first control must get its "ka" committed when the second takes over, so half-typed text
    // isn't lost.
    emit hub->SignalTextEditingBegin(other);
    EXPECT_EQ(control->log, std::vector<QString>{"commit pre-edit ka"});
    EXPECT_EQ(widget->EditingControl(), other);
    EXPECT_FALSE(widget->IsPaused());
    Compose("ki");
    EXPECT_EQ(other->preEdit, "ki");
}

TEST_F(IMEContextWidgetTest, AControlThatDiesIsNoLongerFed)
{
    emit hub->SignalTextEditingBegin(control);
    // The widget must not keep the control alive: with the fixture's pointer gone, the next
    // composition is refused.
    control.reset();
    EXPECT_FALSE(Compose("a"));
    emit hub->SignalTextEditingPause(); // no pre-edit to commit, nothing raised
    EXPECT_TRUE(widget->IsPaused());
}

TEST_F(IMEContextWidgetTest, OnlyClicksAndWindowChangesPauseAndResume)
{
    emit hub->SignalTextEditingBegin(control);
    struct Case {
        Qt::FocusReason reason;
        bool pauses;
    };
    const Case cases[] = {
        {Qt::MouseFocusReason, true},  {Qt::ActiveWindowFocusReason, true}, {Qt::PopupFocusReason, false},
        {Qt::TabFocusReason, false},   {Qt::ShortcutFocusReason, false},    {Qt::MenuBarFocusReason, false},
        {Qt::OtherFocusReason, false},
    };
    for (const Case& c : cases) {
        QFocusEvent out(QEvent::FocusOut, c.reason);
        QCoreApplication::sendEvent(widget.get(), &out);
        EXPECT_EQ(widget->IsPaused(), c.pauses) << c.reason;
        QFocusEvent in(QEvent::FocusIn, c.reason);
        QCoreApplication::sendEvent(widget.get(), &in);
        // Holds for the reasons that don't pause as well, since nothing was paused; it also means
        // the next case starts unpaused.
        EXPECT_FALSE(widget->IsPaused()) << c.reason;
    }
}

TEST_F(IMEContextWidgetTest, TabStaysInTheTextWhileEditing)
{
    auto* layout = new QVBoxLayout(widget.get());
    auto* first = new QLineEdit(widget.get());
    auto* second = new QLineEdit(widget.get());
    layout->addWidget(first);
    layout->addWidget(second);
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    widget->activateWindow();
    first->setFocus();
    // Activation and focus can arrive late, so this runs the event loop until the field has focus.
    QTRY_VERIFY(first->hasFocus());
    emit hub->SignalTextEditingBegin(control);
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_TRUE(first->hasFocus());
    emit hub->SignalTextEditingEnd();
    // The same key now moves on, which shows that the Tab above was held back by the edit and not
    // by a missing focus chain.
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_TRUE(second->hasFocus());
}
