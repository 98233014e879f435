#pragma once

#include "support/ScrollBarClick.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <functional>

namespace zdtest {

/// A move of the pointer onto `at` in `widget` as the window system reports one, delivered to the
/// widget's window (which hands it to the widget under the point); the real pointer stays where
/// it is, as other programs on the same display need.
inline void MoveOver(QWidget* widget, const QPoint& at)
{
    QWindow* window = widget->window()->windowHandle();
    if (!window)
        return;
    QTest::mouseMove(window, window->mapFromGlobal(widget->mapToGlobal(at)));
}

/// One click on `bar`'s groove beyond its handle, towards the end when `forward`, as a user pages
/// a view; whether the groove was there to click.
inline bool ClickPageOf(QScrollBar* bar, bool forward)
{
    if (!bar || bar->maximum() == bar->minimum())
        return false;
    return ClickScrollBarPart(bar, forward ? QStyle::SC_ScrollBarAddPage : QStyle::SC_ScrollBarSubPage);
}

/// Brings the row `index` of `view` into sight as a user does: a click on the page of the scroll
/// bar on the row's side, or, where the view shows no bar there (a list in a popup that scrolls
/// by its arrows), a turn of the wheel over it, until the row shows in the viewport (its middle
/// down, some of it across).
/// Whether it does.
inline bool ScrollIntoSight(QAbstractItemView* view, const QModelIndex& index)
{
    QWidget* viewport = view->viewport();
    for (int step = 0; step < 200; ++step) {
        const QRect row = view->visualRect(index);
        if (row.isEmpty())
            return false;
        // A row wider than the list is in sight once part of it shows across and its middle shows
        // down.
        const QRect shown = viewport->rect();
        const bool acrossShown = row.right() >= shown.left() && row.left() <= shown.right();
        const bool downShown = row.center().y() >= shown.top() && row.center().y() <= shown.bottom();
        if (acrossShown && downShown)
            return true;
        const bool across = !acrossShown;
        const bool forward = across ? row.left() > shown.right() : row.center().y() > shown.bottom();
        QScrollBar* bar = across ? view->horizontalScrollBar() : view->verticalScrollBar();
        const int was = bar->value();
        if (!ClickPageOf(bar, forward)) {
            // One notch of the wheel over the middle of the list, away from the row's side.
            const QPoint middle = shown.center();
            const QPoint notch = across ? QPoint(forward ? -120 : 120, 0) : QPoint(0, forward ? -120 : 120);
            QWheelEvent wheel(QPointF(middle), QPointF(viewport->mapToGlobal(middle)), QPoint(), notch, Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
        }
        if (!QTest::qWaitFor([&] { return bar->value() != was || view->visualRect(index) != row; }, 5000))
            return false;
    }
    return false;
}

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
    if (!ScrollIntoSight(list, index)) {
        QTest::keyClick(list, Qt::Key_Escape);
        return false;
    }
    // The click lands on the part of the entry's row that shows, should the row reach past the
    // list's edge.
    const QRect shown = list->visualRect(index) & list->viewport()->rect();
    if (shown.isEmpty()) {
        QTest::keyClick(list, Qt::Key_Escape);
        return false;
    }
    const QPoint point = shown.center();
    // The pointer's move onto the entry makes it the list's current one, as the hand over it does.
    MoveOver(list->viewport(), point);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    return QTest::qWaitFor([&] { return !list->isVisible(); }, 5000) && matches(box->currentText());
}

/// Picks the entry whose text is `entry` from `box`'s list by clicks.
inline bool PickFromComboBox(QComboBox* box, const QString& entry)
{
    return PickFromComboBox(box, [&entry](const QString& text) { return text == entry; });
}

} // namespace zdtest
