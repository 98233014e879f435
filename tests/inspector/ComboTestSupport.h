#pragma once

// Choosing a row of a combo box the way a user does: the popup opens, its list moves to the row
// and Return takes it.

#include <QAbstractItemView>
#include <QComboBox>
#include <QStringList>
#include <QTest>

namespace zdtest {

inline void ChooseRow(QComboBox& combo, int row)
{
    combo.showPopup();
    QAbstractItemView* view = combo.view();
    view->setCurrentIndex(view->model()->index(row, combo.modelColumn(), view->rootIndex()));
    QTest::keyClick(view, Qt::Key_Return);
    if (combo.view()->isVisible())
        combo.hidePopup();
}

inline QStringList RowTexts(const QComboBox& combo)
{
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts << combo.itemText(i);
    return texts;
}

} // namespace zdtest
