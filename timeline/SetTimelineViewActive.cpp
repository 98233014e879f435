/*
 * Keeps a view's active state on the view itself, as a dynamic property that one function writes
 * and the other reads.
 */
#include "timeline/SetTimelineViewActive.h"

#include <QGraphicsView>
#include <QVariant>

namespace kesp::ui::timeline {

void SetTimelineViewActive(QGraphicsView* view, bool active)
{
    if (!view)
        return;
    const bool updates = view->updatesEnabled();
    view->setUpdatesEnabled(false);
    view->setProperty("panel-active", active);
    view->viewport()->update();
    // Restores the earlier state, not `true`: a view frozen by its caller stays frozen.
    view->setUpdatesEnabled(updates);
}

bool IsTimelineViewActive(const QGraphicsView* view) { return view && view->property("panel-active").toBool(); }

} // namespace kesp::ui::timeline
