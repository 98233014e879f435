#pragma once

// A property tree and the timeline of its rows' tracks beside it, as one panel shows them: where
// each view puts a row, whether the two agree, and the user's ways of scrolling them.

#include "common/rows/TreeItem.h"
#include "inspector/PropertyTree.h"
#include "support/ScrollBarClick.h"
#include "timeline/TreeItemTimelineGraphicsView.h"
#include "timeline/TreeItemTrackGraphicsItem.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zdtest {

/// What one view shows of one row: its top in panel coordinates and whether it is whole in the
/// view's viewport.
struct RowPlace {
    int top = 0;
    bool whole = false;
};

/// Notches of the wheel down (negative: up) over the middle of `viewport`.
inline void WheelOver(QWidget* viewport, int notches)
{
    const QPoint middle = viewport->rect().center();
    QWheelEvent wheel(QPointF(middle), QPointF(viewport->mapToGlobal(middle)), QPoint(), QPoint(0, -120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    QApplication::processEvents();
}

/// Drags the handle of `bar` by `dy` pixels through the window of `host` (the top-level widget
/// that holds the bar), as the window system delivers a drag: the bar holds the press.
inline void DragScrollBarHandle(QScrollBar* bar, QWidget* host, int dy)
{
    const QPoint handle = ScrollBarPartRect(bar, QStyle::SC_ScrollBarSlider).center();
    QWindow* window = host->windowHandle();
    const QPoint from = bar->mapTo(host, handle);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(window, from + QPoint(0, dy * step / 4));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, from + QPoint(0, dy));
    QApplication::processEvents();
}

/// The rows of `tree` and their tracks in `timeline`, placed in `panel`'s coordinates.
class TreeTimelineRows {
public:
    TreeTimelineRows(QWidget* panel, kesp::ui::common::PropertyTree* tree,
                     kesp::ui::common::TreeItemTimelineGraphicsView* timeline)
        : m_panel(panel)
        , m_tree(tree)
        , m_timeline(timeline)
    {
    }

    /// The tree's rows top down, as it shows them.
    std::vector<QModelIndex> TreeRows() const
    {
        std::vector<QModelIndex> rows;
        for (QModelIndex at = m_tree->model()->index(0, 0, m_tree->rootIndex()); at.isValid();
             at = m_tree->indexBelow(at))
            rows.push_back(at);
        return rows;
    }

    RowPlace InTree(const QModelIndex& row) const
    {
        const QRect rect = m_tree->visualRect(row);
        return {m_tree->viewport()->mapTo(m_panel, rect.topLeft()).y(),
                rect.top() >= 0 && rect.bottom() < m_tree->viewport()->height()};
    }

    /// The place of the row's track in the timeline; a top of -100000 when it has none shown.
    RowPlace InTimeline(const QModelIndex& row) const
    {
        const kesp::ui::common::TreeItemTrackGraphicsItem* track = m_timeline->RowItem(m_tree->ItemFromIndex(row));
        if (!track || !track->isVisible())
            return {-100000, false};
        const int top = m_timeline->mapFromScene(track->scenePos()).y();
        const int bottom = top + static_cast<int>(track->boundingRect().height()) - 1;
        return {m_timeline->viewport()->mapTo(m_panel, QPoint(0, top)).y(),
                top >= 0 && bottom < m_timeline->viewport()->height()};
    }

    /// Every row the tree shows in sight stands at the same height in the timeline, as the views
    /// stand (nothing pending run first); the mismatches as "row: tree top / timeline top".
    std::vector<std::string> MisalignedNow() const
    {
        std::vector<std::string> wrong;
        for (const QModelIndex& row : TreeRows()) {
            const QRect rect = m_tree->visualRect(row);
            if (rect.bottom() < 0 || rect.top() >= m_tree->viewport()->height())
                continue;
            const int inTree = InTree(row).top;
            const int inTimeline = InTimeline(row).top;
            if (inTree != inTimeline)
                wrong.push_back(row.data().toString().toStdString() + ": " + std::to_string(inTree) + " / "
                                + std::to_string(inTimeline));
        }
        return wrong;
    }
    /// `MisalignedNow` once what is pending has run.
    std::vector<std::string> Misaligned() const
    {
        QApplication::processEvents();
        return MisalignedNow();
    }

    /// The last row is whole in the tree and its track whole in the timeline, at one height.
    void ExpectLastRowWholeInBoth() const
    {
        QApplication::processEvents();
        const std::vector<QModelIndex> rows = TreeRows();
        ASSERT_FALSE(rows.empty());
        const RowPlace inTree = InTree(rows.back());
        const RowPlace track = InTimeline(rows.back());
        EXPECT_TRUE(inTree.whole) << "the tree's last row is cut off";
        EXPECT_TRUE(track.whole) << "the timeline's last row is cut off";
        EXPECT_EQ(inTree.top, track.top);
    }

    /// Scrolls to the end the user's way: "scroll bar" drags the timeline's handle to the bottom
    /// through the window of `host`; "wheel over the tree" or "wheel over the timeline" turns the
    /// wheel there until neither view moves.
    void ScrollToEnd(const std::string& road, QWidget* host) const
    {
        if (road == "scroll bar") {
            DragScrollBarHandle(m_timeline->verticalScrollBar(), host, m_timeline->verticalScrollBar()->height());
            return;
        }
        QWidget* viewport = road == "wheel over the tree" ? m_tree->viewport() : m_timeline->viewport();
        for (int i = 0; i < 100; ++i) {
            const int was = m_tree->verticalScrollBar()->value();
            const int wasTimeline = m_timeline->verticalScrollBar()->value();
            WheelOver(viewport, 1);
            if (m_tree->verticalScrollBar()->value() == was && m_timeline->verticalScrollBar()->value() == wasTimeline)
                return;
        }
    }

    /// For each of the user's ways of scrolling ("wheel over the tree", "wheel over the timeline",
    /// "scroll bar" through the window of `host`): from the top, into the middle (`wheelNotches`
    /// of the wheel or a quarter of the bar), to the end and a notch back up over the other view,
    /// the two views show every row at one height, and at the end the last row whole in both.
    void ExpectInStepAlongEveryRoad(QWidget* host, int wheelNotches) const
    {
        QScrollBar* treeBar = m_tree->verticalScrollBar();
        QScrollBar* timelineBar = m_timeline->verticalScrollBar();
        for (const std::string road : {"wheel over the tree", "wheel over the timeline", "scroll bar"}) {
            SCOPED_TRACE(road);
            treeBar->setValue(0);
            timelineBar->setValue(0);
            QApplication::processEvents();
            EXPECT_EQ(Misaligned(), std::vector<std::string>()) << "at the top";

            if (road == "scroll bar")
                DragScrollBarHandle(timelineBar, host, timelineBar->height() / 4);
            else
                WheelOver(road == "wheel over the tree" ? m_tree->viewport() : m_timeline->viewport(), wheelNotches);
            EXPECT_GT(treeBar->value(), 0);
            EXPECT_LT(treeBar->value(), treeBar->maximum());
            EXPECT_EQ(Misaligned(), std::vector<std::string>()) << "in the middle";

            ScrollToEnd(road, host);
            EXPECT_EQ(Misaligned(), std::vector<std::string>()) << "at the end";
            ExpectLastRowWholeInBoth();
            EXPECT_EQ(treeBar->value(), timelineBar->value());

            // Back up by the wheel, over the other view: the two come back together.
            WheelOver(road == "wheel over the tree" ? m_timeline->viewport() : m_tree->viewport(), -1);
            EXPECT_EQ(Misaligned(), std::vector<std::string>()) << "a notch up from the end";
        }
    }

private:
    QWidget* m_panel;
    kesp::ui::common::PropertyTree* m_tree;
    kesp::ui::common::TreeItemTimelineGraphicsView* m_timeline;
};

} // namespace zdtest
