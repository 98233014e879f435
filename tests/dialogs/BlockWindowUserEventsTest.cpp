/*
 * Checks that a blocker swallows clicks and keys for one window during its lifetime while a second
 * window keeps working. Both windows count their clicks and hold an edit field, so swallowed and
 * delivered input can be told apart.
 */
#include "dialogs/BlockWindowUserEvents.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using kesp::ui::common::BlockWindowUserEvents;

namespace {

// The click handler captures this, so a Window must stay where it was built. The edit field and
// button belong to the widget and go with it.
struct Window {
    explicit Window(const QPoint& at)
    {
        auto* layout = new QVBoxLayout(widget.get());
        edit = new QLineEdit(widget.get());
        button = new QPushButton(QStringLiteral("Press"), widget.get());
        layout->addWidget(edit);
        layout->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        widget->move(at);
        widget->show();
    }
    // Makes the window Qt's active window without waiting for the X server, whose input focus
    // other test programs on the same display may take at any moment.
    bool Activate()
    {
        QApplication::setActiveWindow(widget.get());
        return QApplication::activeWindow() == widget.get();
    }

    std::unique_ptr<QWidget> widget = std::make_unique<QWidget>();
    QLineEdit* edit = nullptr;
    QPushButton* button = nullptr;
    int clicks = 0;
};

} // namespace

TEST(BlockWindowUserEvents, ClicksAndKeysIntoTheGuardedWindowAreSwallowedOthersPass)
{
    Window guarded(QPoint(100, 100));
    Window other(QPoint(600, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(guarded.widget.get()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other.widget.get()));
    {
        // The inner block sets the blocker's lifetime; its end lifts the guard.
        BlockWindowUserEvents blocker(guarded.widget.get());
        ASSERT_TRUE(guarded.Activate());
        QTest::mouseClick(guarded.button, Qt::LeftButton);
        QTest::keyClicks(guarded.edit, QStringLiteral("abc"));
        EXPECT_EQ(guarded.clicks, 0);
        EXPECT_TRUE(guarded.edit->text().isEmpty());

        // The blocker is still alive here, so this shows that it guards one window and not the
        // whole application.
        ASSERT_TRUE(other.Activate());
        QTest::keyClicks(other.edit, QStringLiteral("typed"));
        QTest::mouseClick(other.button, Qt::LeftButton);
        EXPECT_EQ(other.edit->text(), QStringLiteral("typed"));
        EXPECT_EQ(other.clicks, 1);
    }
    // Gone with the blocker: the window takes input again.
    ASSERT_TRUE(guarded.Activate());
    QTest::mouseClick(guarded.button, Qt::LeftButton);
    // One click, not two: the click made under the blocker was dropped, not kept for later.
    EXPECT_EQ(guarded.clicks, 1);
}
