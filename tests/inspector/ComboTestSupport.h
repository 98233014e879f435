#pragma once

// Choosing a row of a combo box the way a user does (the popup opens, its list moves to the row
// and Return takes it), and what a plain combo box paints for a text.

#include <QAbstractItemView>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

namespace zdtest {

inline void ChooseRow(QComboBox& combo, int row)
{
    combo.showPopup();
    QAbstractItemView* view = combo.view();
    QWidget* popup = view->window();
    // Shown again before the server has unmapped it, the popup's window trips Qt's window-state
    // bookkeeping (an "internal error" warning): each step waits for the server.
    if (!QTest::qWaitForWindowExposed(popup))
        ADD_FAILURE() << "the popup was not shown";
    view->setCurrentIndex(view->model()->index(row, combo.modelColumn(), view->rootIndex()));
    QTest::keyClick(view, Qt::Key_Return);
    if (combo.view()->isVisible())
        combo.hidePopup();
    if (!QTest::qWaitFor([popup] { return !popup->windowHandle() || !popup->windowHandle()->isExposed(); }, 20000))
        ADD_FAILURE() << "the popup stayed on screen";
}

/// Places the top-level widget in the screen's corner farthest from the pointer, before it is
/// shown: a combo under the pointer paints itself hovered, which the plain combo below never is
/// (tests on the same display leave the pointer wherever they last moved it).
inline void PlaceAwayFromPointer(QWidget& window)
{
    const QPoint pointer = QCursor::pos();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const int x = pointer.x() < screen.center().x() ? screen.right() - window.width() - 20 : screen.left() + 20;
    const int y = pointer.y() < screen.center().y() ? screen.bottom() - window.height() - 20 : screen.top() + 20;
    window.move(x, y);
}

/// What a plain combo box of the same size and font paints when its current text is `text`.
inline QImage PlainComboShowing(const QComboBox& like, const QString& text)
{
    QComboBox plain;
    plain.setFont(like.font());
    plain.addItem(text);
    plain.resize(like.size());
    return plain.grab().toImage();
}

inline QStringList RowTexts(const QComboBox& combo)
{
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts << combo.itemText(i);
    return texts;
}

} // namespace zdtest
