/*
 * Checks a tool button that shortens its text with an ellipsis when there is too little width. The
 * shortened text is worked out during painting, so the tests show the button, force a repaint and
 * then read ElidedText(). The full text is left untouched, and the minimum width depends on the
 * button style alone.
 */
#include "widgets/ElidedToolButton.h"

#include "ShownWindow.h"

#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

using kesp::ui::common::ElidedToolButton;

TEST(ElidedToolButton, MinimumWidthDependsOnTheStyleAndTheHeightStays)
{
    ElidedToolButton button;
    EXPECT_EQ(button.sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    EXPECT_EQ(button.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    button.setText("Make Composite Shot");
    const struct {
        Qt::ToolButtonStyle style;
        int width;
    } rows[] = {{Qt::ToolButtonTextOnly, 0},
                {Qt::ToolButtonIconOnly, 32},
                {Qt::ToolButtonTextBesideIcon, 32},
                {Qt::ToolButtonTextUnderIcon, 32}};
    for (const auto& row : rows) {
        button.setToolButtonStyle(row.style);
        // The qualified call bypasses the override and gives the plain button's hint, whose height
        // must be kept. Only the width is replaced, with 0 for text alone so that a layout may
        // shrink the button freely.
        const QSize base = button.QToolButton::minimumSizeHint();
        EXPECT_EQ(button.minimumSizeHint(), QSize(row.width, base.height())) << row.style;
    }
}

TEST(ElidedToolButton, ElidesWhenNarrowAndFollowsTextAndWidth)
{
    auto* button = new ElidedToolButton;
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setText("Go to the Edit Screen");
    zdtest::ShownWindow window(button, QSize(400, 30));
    ASSERT_TRUE(window.Exposed());
    // repaint() paints at once, unlike update(), so ElidedText() is current on the next line.
    button->repaint();
    EXPECT_EQ(button->ElidedText(), "Go to the Edit Screen") << "a text that fits is painted unchanged";

    button->setFixedSize(60, 30);
    button->repaint();
    EXPECT_TRUE(button->ElidedText().endsWith(QChar(0x2026))) << button->ElidedText().toStdString();
    EXPECT_LT(button->ElidedText().size(), button->text().size());

    button->setText("Short");
    button->setFixedSize(400, 30);
    button->repaint();
    EXPECT_EQ(button->ElidedText(), "Short");
    EXPECT_EQ(button->text(), "Short") << "the button keeps its full text";
}

TEST(ElidedToolButton, IconOnlyAndEmptyTextPaintAsAPlainButton)
{
    auto* button = new ElidedToolButton;
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setText("Never painted as text");
    zdtest::ShownWindow window(button, QSize(40, 30));
    ASSERT_TRUE(window.Exposed());
    button->repaint();
    EXPECT_TRUE(button->ElidedText().isEmpty());
    // The same button then switches to a text style with no text, the other case in which nothing
    // is left to elide.
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setText(QString());
    button->repaint();
    EXPECT_TRUE(button->ElidedText().isEmpty());
}
