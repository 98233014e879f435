#pragma once

// Choosing a row of a combo box the way a user does (the popup opens, its list moves to the row
// and Return takes it), and what a plain combo box paints for a text.

#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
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
