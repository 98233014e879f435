// Two panels' actions on the same key, both application-wide: the one nearest the keyboard
// focus fires, else the one in the active panel, instead of none.

#include "shell/SameKeyShortcuts.h"
#include "shell/AbstractPanel.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace kesp::ui;

namespace {

TEST(SameKeyShortcuts, TheActionNearestTheFocusFiresElseTheActivePanelsElseTheFirst)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    QWidget* left = new QWidget(&window);
    QWidget* right = new QWidget(&window);
    QWidget* outside = new QLineEdit(&window);
    for (QWidget* side : {left, right, outside})
        layout->addWidget(side);
    auto* leftField = new QLineEdit(left);
    auto* rightField = new QLineEdit(right);
    QAction* leftAction = new QAction("Left", left);
    QAction* rightAction = new QAction("Right", right);
    for (auto [owner, action] : {std::pair{left, leftAction}, std::pair{right, rightAction}}) {
        action->setShortcut(QKeySequence(Qt::Key_F7));
        action->setShortcutContext(Qt::ApplicationShortcut);
        owner->addAction(action);
    }
    SameKeyShortcuts filter;
    qApp->installEventFilter(&filter);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // No drag or held button left behind by an earlier test holds the keys back.
    qApp->setProperty("drag-in-progress", QVariant());
    QTest::mouseRelease(&window, Qt::LeftButton);
    QTest::mouseRelease(&window, Qt::RightButton);
    QSignalSpy leftFired(leftAction, &QAction::triggered);
    QSignalSpy rightFired(rightAction, &QAction::triggered);

    const struct {
        QWidget* focus;
        int left, right;
    } rows[] = {{leftField, 1, 0}, {rightField, 1, 1}, {leftField, 2, 1}};
    for (const auto& row : rows) {
        row.focus->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&row] { return row.focus->hasFocus(); }));
        QTest::keyClick(row.focus, Qt::Key_F7);
        EXPECT_EQ(leftFired.count(), row.left);
        EXPECT_EQ(rightFired.count(), row.right);
    }

    // The focus outside both: exactly one of them fires.
    outside->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([outside] { return outside->hasFocus(); }));
    QTest::keyClick(outside, Qt::Key_F7);
    EXPECT_EQ(leftFired.count() + rightFired.count(), 4);
    EXPECT_EQ(SameKeyShortcuts::Choose(QKeySequence(Qt::Key_F8), outside), nullptr);
}

} // namespace
