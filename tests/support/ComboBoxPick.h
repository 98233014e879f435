#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

#include <functional>

namespace zdtest {

/// Opens `box`'s list with a click (on its arrow when the box is editable) and clicks the first
/// entry whose text `matches` in it, as a user picks from it. True when the list opened, held such
/// an entry, and closed with the click leaving it chosen. A list that holds none is closed with
/// Escape.
inline bool PickFromComboBox(QComboBox* box, const std::function<bool(const QString&)>& matches)
{
    if (!box)
        return false;
    // A user clicks the box where it has come to rest: a panel just shown lays itself out in the
    // event loop's next turns, and a list opened before that takes the box's passing width.
    for (int turn = 0; turn < 50; ++turn) {
        const QRect before(box->mapToGlobal(QPoint(0, 0)), box->size());
        QTest::qWait(20);
        if (QRect(box->mapToGlobal(QPoint(0, 0)), box->size()) == before)
            break;
    }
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
        if (matches(at.data().toString())) {
            index = at;
            break;
        }
    }
    if (!index.isValid()) {
        QTest::keyClick(list, Qt::Key_Escape);
        return false;
    }
    list->scrollTo(index);
    // The click lands on the part of the entry's row that shows, should the row reach past the
    // list's edge.
    const QRect shown = list->visualRect(index) & list->viewport()->rect();
    if (shown.isEmpty()) {
        QTest::keyClick(list, Qt::Key_Escape);
        return false;
    }
    const QPoint point = shown.center();
    QTest::mouseMove(list->viewport(), point);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    return QTest::qWaitFor([&] { return !list->isVisible(); }, 5000) && matches(box->currentText());
}

/// Picks the entry whose text is `entry` from `box`'s list by clicks.
inline bool PickFromComboBox(QComboBox* box, const QString& entry)
{
    return PickFromComboBox(box, [&entry](const QString& text) { return text == entry; });
}

} // namespace zdtest
