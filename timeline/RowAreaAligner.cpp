#include "timeline/RowAreaAligner.h"

#include "timeline/AbstractTimelineGpxView.h"

#include <QBoxLayout>
#include <QEvent>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTreeView>

#include <algorithm>

namespace kesp::ui::common {

RowAreaAligner::RowAreaAligner(const Parts& parts, QObject* parent)
    : QObject(parent)
    , m_parts(parts)
{
    QTreeView* tree = parts.tree;
    AbstractTimelineGpxView* timeline = parts.timeline;
    // The two scroll by one value: the timeline's range ends where the tree's does, however the
    // two views' pages and frames differ, so that both reach their last rows together. A value
    // the timeline could not take while its range was shorter is taken once the range is there.
    const auto followTreeRange = [tree, timeline] {
        timeline->SetVerticalScrollMaximum(tree->verticalScrollBar()->maximum());
        timeline->SetVerticalScrollPosition(tree->verticalScrollBar()->value());
    };
    connect(tree->verticalScrollBar(), &QScrollBar::rangeChanged, timeline, followTreeRange);
    connect(timeline->verticalScrollBar(), &QScrollBar::rangeChanged, timeline, followTreeRange);
    followTreeRange();
    for (QWidget* watched : {static_cast<QWidget*>(tree), tree->viewport(), static_cast<QWidget*>(timeline),
                             timeline->viewport(), parts.alsoWatched}) {
        if (watched)
            watched->installEventFilter(this);
    }
}

bool RowAreaAligner::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
        Align();
    return QObject::eventFilter(watched, event);
}

void RowAreaAligner::Align()
{
    // Where the two viewports stand without the gaps: the tree fills the room between the
    // widgets above and below it, the timeline its page, each less its own frame and bars.
    const Parts& p = m_parts;
    const QRect treePort = p.tree->viewport()->geometry();
    const int treeTop = p.aboveTree->mapTo(p.panel, QPoint(0, p.aboveTree->height())).y() + treePort.top();
    const int treeBottom = p.belowTree->mapTo(p.panel, QPoint()).y() - (p.tree->height() - treePort.bottom() - 1);
    const QRect linePort = p.timeline->viewport()->geometry();
    const int pageTop = p.timelinePage->mapTo(p.panel, QPoint()).y();
    const int lineTop = pageTop + linePort.top();
    const int lineBottom = pageTop + p.timelinePage->height() - (p.timeline->height() - linePort.bottom() - 1);
    // Both span the rows the two share: a row of the tree stands beside its track.
    const int top = std::max(treeTop, lineTop);
    const int bottom = std::max(top, std::min(treeBottom, lineBottom));
    const int treeAbove = top - treeTop;
    const int treeBelow = std::max(0, treeBottom - bottom);
    SetGaps(treeAbove, treeBelow, QMargins(0, top - lineTop, 0, std::max(0, lineBottom - bottom)));
}

void RowAreaAligner::SetGaps(int treeAbove, int treeBelow, const QMargins& lineGaps)
{
    const Parts& p = m_parts;
    if (p.treeTopGap->sizeHint().height() != treeAbove || p.treeBottomGap->sizeHint().height() != treeBelow) {
        p.treeTopGap->changeSize(0, treeAbove, QSizePolicy::Minimum, QSizePolicy::Fixed);
        p.treeBottomGap->changeSize(0, treeBelow, QSizePolicy::Minimum, QSizePolicy::Fixed);
        p.treeColumn->invalidate();
    }
    if (p.timelineLayout->contentsMargins() != lineGaps)
        p.timelineLayout->setContentsMargins(lineGaps);
}

} // namespace kesp::ui::common
