#pragma once

#include <QMargins>
#include <QObject>

class QBoxLayout;
class QLayout;
class QSpacerItem;
class QTreeView;
class QWidget;

namespace kesp::ui::common {

class AbstractTimelineGpxView;

/// Keeps a tree and the timeline that shows its rows as tracks over the same band of their
/// panel, scrolled by one value. The two scroll together, but their frames, bars and borders
/// differ: left alone, their viewports start and end at other heights, so that every row stands
/// a pixel or two off its track and, at the end of the range, one of the two cuts off its last
/// row. The aligner gives each view gaps (spacers around the tree, margins around the timeline)
/// so that both viewports span the band the two share, and has the timeline's range end where
/// the tree's does. It aligns again whenever a watched widget moves or is resized.
class RowAreaAligner : public QObject {
public:
    struct Parts {
        /// The panel both views stand in; every height is measured in it.
        QWidget* panel = nullptr;
        QTreeView* tree = nullptr;
        /// The column layout holding the tree between its two gaps.
        QBoxLayout* treeColumn = nullptr;
        QSpacerItem* treeTopGap = nullptr;
        QSpacerItem* treeBottomGap = nullptr;
        /// The tree's room runs from the bottom of `aboveTree` to the top of `belowTree`.
        QWidget* aboveTree = nullptr;
        QWidget* belowTree = nullptr;
        AbstractTimelineGpxView* timeline = nullptr;
        /// The page the timeline fills, through `timelineLayout` (its only item).
        QWidget* timelinePage = nullptr;
        QLayout* timelineLayout = nullptr;
        /// Another widget whose moves or resizes move the two views (the page's stack).
        QWidget* alsoWatched = nullptr;
    };

    RowAreaAligner(const Parts& parts, QObject* parent);

    /// Sets the gaps for the views as they stand now. The rooms the views are given do not
    /// depend on the gaps, so the gaps found are the same however often this runs.
    void Align();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetGaps(int treeAbove, int treeBelow, const QMargins& lineGaps);

    Parts m_parts;
};

} // namespace kesp::ui::common
