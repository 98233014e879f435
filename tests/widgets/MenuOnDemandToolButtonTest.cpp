// A tool button that makes its menu on the first press: painted and sized as the same button
// with its menu, and popping the menu up from the first real press.
#include "widgets/MenuOnDemandToolButton.h"
#include "common/application/KespApplication.h"

#include "ShownWindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using kesp::ui::common::KespApplication;
using kesp::ui::common::MenuOnDemandToolButton;

namespace {

/// The properties a layer row's menu button carries, on any tool button.
void StyleLikeARowButton(QToolButton* button)
{
    // Both buttons of a test get these settings through this one function, so the presence of a
    // menu is the one difference left between them when their pixels are compared.
    button->setPopupMode(QToolButton::InstantPopup);
    button->setArrowType(Qt::LeftArrow);
    button->setFocusPolicy(Qt::NoFocus);
    button->setText(QStringLiteral("Dimensions"));
    button->setProperty("special-style", QStringLiteral("layer-dimensions"));
}

// The menu is a child of the button passed in and is deleted with it. The texts must match the
// entries that the press test reads back from the popup.
QMenu* MenuOfTwo(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->addAction(QStringLiteral("2D"));
    menu->addAction(QStringLiteral("3D Plane"));
    return menu;
}

/// Two buttons side by side at the size their hints ask: one that makes its menu on demand
/// and a plain one that was given the same menu at once.
struct Pair {
    // Members are initialised in this order, and the holder has to come first because both buttons
    // take it as their parent.
    QWidget* holder = new QWidget;
    MenuOnDemandToolButton* onDemand = new MenuOnDemandToolButton(holder);
    QToolButton* plain = new QToolButton(holder);
    // Counts the runs of the factory, which is how the tests tell a menu that was made from one
    // that was reused.
    int made = 0;

    Pair()
    {
        auto* layout = new QHBoxLayout(holder);
        layout->addWidget(onDemand);
        layout->addWidget(plain);
        // The stretch takes the spare width of the window, which leaves each button at its own
        // size hint. Otherwise a layout could widen them and hide a wrong hint.
        layout->addStretch();
        StyleLikeARowButton(onDemand);
        StyleLikeARowButton(plain);
        // The factory captures this Pair, so the Pair must stay in place for as long as the button
        // may still call it.
        onDemand->SetMenuFactory([this] {
            ++made;
            return MenuOfTwo(onDemand);
        });
        plain->setMenu(MenuOfTwo(plain));
    }
};

// One fixed format on both sides lets the image comparison depend on the pixels and not on how
// each grab was stored.
QImage Pixels(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

} // namespace

TEST(MenuOnDemandToolButton, PaintsAndSizesAsTheSameButtonWithItsMenuBeforeAndAfterMakingIt)
{
    for (const bool styled : {false, true}) {
        SCOPED_TRACE(styled ? "with the editor's style sheet" : "with the plain style");
        qApp->setStyleSheet(styled ? KespApplication::StyleSheet(QString(), false) : QString());
        // The shared pointer holds null but still runs its deleter at the end of the pass, also
        // when an ASSERT leaves the test early. It is declared before the pair and the window, so
        // the style sheet is reset after they are gone.
        const std::shared_ptr<void> plainStyle(nullptr, [](void*) { qApp->setStyleSheet(QString()); });
        Pair pair;
        zdtest::ShownWindow window(pair.holder, QSize(300, 60));
        ASSERT_TRUE(window.Exposed());

        // The inherited menu() only reads, while Menu() makes the menu. These checks must
        // therefore come before the first call of Menu() below.
        EXPECT_EQ(pair.onDemand->menu(), nullptr);
        EXPECT_EQ(pair.onDemand->sizeHint(), pair.plain->sizeHint());
        ASSERT_EQ(pair.onDemand->size(), pair.plain->size());
        EXPECT_EQ(Pixels(pair.onDemand), Pixels(pair.plain)) << "the menu's mark shows before the menu is made";
        EXPECT_EQ(pair.made, 0) << "painting and sizing make no menu";

        ASSERT_NE(pair.onDemand->Menu(), nullptr);
        EXPECT_NE(pair.onDemand->menu(), nullptr);
        EXPECT_EQ(pair.onDemand->menu(), pair.onDemand->Menu()) << "the menu made stays the button's menu";
        EXPECT_EQ(pair.onDemand->sizeHint(), pair.plain->sizeHint());
        EXPECT_EQ(Pixels(pair.onDemand), Pixels(pair.plain));
        EXPECT_EQ(pair.made, 1);
    }
}

TEST(MenuOnDemandToolButton, TheFirstPressMakesTheMenuOnceAndPopsItUp)
{
    Pair pair;
    zdtest::ShownWindow window(pair.holder, QSize(300, 60));
    ASSERT_TRUE(window.Exposed());

    // The first pass makes the menu and the second reuses it, so the count is 1 after both.
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        QPointer<QWidget> shown;
        QStringList entries;
        // Queued before the press, because an instant popup runs its own event loop inside the
        // press and mousePress returns once the menu has closed. The lambda runs in that inner
        // loop.
        QTimer::singleShot(0, [&] {
            shown = QApplication::activePopupWidget();
            if (auto* menu = qobject_cast<QMenu*>(shown.data())) {
                for (const QAction* action : menu->actions())
                    entries << action->text();
                // Closing the menu ends the inner loop. Without it the press below would not
                // return.
                menu->close();
            }
        });
        QTest::mousePress(pair.onDemand, Qt::LeftButton);
        QTest::mouseRelease(pair.onDemand, Qt::LeftButton);
        ASSERT_NE(shown, nullptr) << "the press popped a menu up";
        EXPECT_EQ(shown.data(), pair.onDemand->menu());
        EXPECT_EQ(entries, QStringList({"2D", "3D Plane"}));
        EXPECT_EQ(pair.made, 1);
    }
}

TEST(MenuOnDemandToolButton, WithoutAFactoryItIsAPlainButton)
{
    auto* holder = new QWidget;
    auto* button = new MenuOnDemandToolButton(holder);
    auto* plain = new QToolButton(holder);
    auto* layout = new QHBoxLayout(holder);
    layout->addWidget(button);
    layout->addWidget(plain);
    layout->addStretch();
    StyleLikeARowButton(button);
    StyleLikeARowButton(plain);
    zdtest::ShownWindow window(holder, QSize(300, 60));
    ASSERT_TRUE(window.Exposed());

    EXPECT_EQ(button->Menu(), nullptr);
    EXPECT_EQ(button->menu(), nullptr);
    EXPECT_EQ(Pixels(button), Pixels(plain)) << "no menu, no menu mark";
    int clicks = 0;
    QObject::connect(button, &QToolButton::clicked, [&] { ++clicks; });
    // With no menu to pop up, the instant popup mode falls back to an ordinary click.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST(MenuOnDemandToolButton, AFactoryThatAsksForTheMenuMakesOneMenu)
{
    MenuOnDemandToolButton button;
    int made = 0;
    button.SetMenuFactory([&] {
        ++made;
        // A call from inside the factory gets null instead of starting the factory again, which
        // would recurse without end.
        EXPECT_EQ(button.Menu(), nullptr) << "the menu is not there while it is being made";
        return MenuOfTwo(&button);
    });
    QMenu* menu = button.Menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(button.Menu(), menu);
    EXPECT_EQ(made, 1);
}
