// The History panel's list and buttons over a real undo stack, shown under Xvfb.

#include "dialogs/HistoryWidget.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <QUndoCommand>
#include <QUndoStack>
#include <QUndoView>
#include <gtest/gtest.h>

#include <memory>

using kesp::ui::common::HistoryWidget;

namespace {

/// Adds its step to a counter.
class StepCmd : public QUndoCommand {
public:
    // QUndoStack::push() takes ownership of the command and calls redo() at once, so pushing a
    // step already changes the counter. The counter is held by reference and must stay alive as
    // long as steps are undone or redone.
    StepCmd(int& value, int step, const QString& text)
        : QUndoCommand(text)
        , m_value(value)
        , m_step(step)
    {
    }
    void redo() override { m_value += m_step; }
    void undo() override { m_value -= m_step; }

private:
    int& m_value;
    int m_step;
};

class HistoryWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        widget = std::make_unique<HistoryWidget>(&stack, nullptr);
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    }
    // Gives null when no tool button carries that object name, so the result is asserted before it
    // is used.
    QToolButton* Button(const char* name) const { return widget->findChild<QToolButton*>(QLatin1String(name)); }

    // Declared before the widget and therefore destroyed after it, because the widget keeps a
    // pointer to this stack.
    QUndoStack stack;
    int value = 0;
    std::unique_ptr<HistoryWidget> widget;
};

TEST_F(HistoryWidgetTest, ButtonsFollowWhatTheStackCanDo)
{
    QToolButton* undo = Button("toolButtonUndo");
    QToolButton* redo = Button("toolButtonRedo");
    QToolButton* clear = Button("toolButtonClear");
    ASSERT_TRUE(undo && redo && clear);
    EXPECT_EQ(undo->text(), QStringLiteral("Undo"));
    EXPECT_EQ(redo->text(), QStringLiteral("Redo"));
    EXPECT_EQ(widget->stack(), &stack);
    // The rows run in order on one stack, each starting from the state the previous one left: 0,
    // then 1, then 11, back to 1 and 0 by two undos, and 1 again after the redo.
    struct Row {
        const char* name;
        std::function<void()> act;
        bool undoEnabled;
        bool redoEnabled;
        int value;
    } rows[] = {
        {"empty stack", [] {}, false, false, 0},
        {"one command", [&] { stack.push(new StepCmd(value, 1, QStringLiteral("One"))); }, true, false, 1},
        {"a second", [&] { stack.push(new StepCmd(value, 10, QStringLiteral("Two"))); }, true, false, 11},
        {"Undo clicked", [&] { undo->click(); }, true, true, 1},
        {"Undo clicked again", [&] { undo->click(); }, false, true, 0},
        {"Redo clicked", [&] { redo->click(); }, true, true, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.act();
        EXPECT_EQ(undo->isEnabled(), row.undoEnabled);
        EXPECT_EQ(redo->isEnabled(), row.redoEnabled);
        EXPECT_EQ(value, row.value);
        // SetUp has the window exposed, so a false here comes from the button itself and not from
        // an unshown parent.
        EXPECT_FALSE(clear->isVisible()) << "Clear is never shown";
    }
}

TEST_F(HistoryWidgetTest, ClickingARowMovesTheStackAndKeysDoNothing)
{
    for (int i = 1; i <= 3; ++i)
        stack.push(new StepCmd(value, i, QStringLiteral("Step %1").arg(i)));
    ASSERT_EQ(value, 6);
    QUndoView* view = widget->View();
    ASSERT_TRUE(view);
    // Row 0 is the empty state, row n the state after step n.
    const QModelIndex first = view->model()->index(1, 0);
    ASSERT_EQ(first.data().toString(), QStringLiteral("Step 1"));
    // visualRect() is in viewport coordinates, which is why the click goes to the viewport and not
    // to the view.
    const QRect rect = view->visualRect(first);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    // Index 1 means one step is still applied: the click undid steps 3 and 2, so the counter went
    // 6 - 3 - 2 = 1.
    EXPECT_EQ(stack.index(), 1);
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(view->selectionModel()->isSelected(first));

    // In a plain list view these keys would move the current row, and with it the stack.
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_End, Qt::Key_Home})
        QTest::keyClick(view, key);
    EXPECT_EQ(stack.index(), 1) << "keys leave the history where it is";
    EXPECT_EQ(value, 1);
}

} // namespace
