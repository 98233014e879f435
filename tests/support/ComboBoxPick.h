#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

namespace zdtest {

/// Opens `box`'s list with a click (on its arrow when the box is editable) and clicks `entry` in
/// it, as a user picks from it. True when the list opened, held the entry, and closed with the
/// click leaving the entry chosen.
inline bool PickFromComboBox(QComboBox* box, const QString& entry)
{
    QPoint press = box->rect().center();
    if (box->isEditable()) {
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = true;
        option.subControls = QStyle::SC_All;
        const QRect arrow = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
        if (arrow.isEmpty())
            return false;
        press = arrow.center();
    }
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, press);
    QAbstractItemView* list = box->view();
    if (!QTest::qWaitFor([&] { return list->isVisible() && list->viewport()->height() > 0; }, 5000))
        return false;
    // The list lets no release through until a double click's time has passed since it opened
    // (the press that opened it may still be held): a user's click comes later than that.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QModelIndex index;
    for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
        const QModelIndex at = list->model()->index(row, box->modelColumn(), list->rootIndex());
        if (at.data().toString() == entry)
            index = at;
    }
    if (!index.isValid()) {
        box->hidePopup();
        return false;
    }
    list->scrollTo(index);
    const QPoint point = list->visualRect(index).center();
    QTest::mouseMove(list->viewport(), point);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    return QTest::qWaitFor([&] { return !list->isVisible(); }, 5000) && box->currentText() == entry;
}

} // namespace zdtest
