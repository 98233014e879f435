#pragma once

class QGraphicsView;

namespace kesp::ui::timeline {

/// Stores in a timeline view whether its panel is the active one (the view's dynamic property
/// "panel-active") and refreshes the view with updates disabled meanwhile.
void SetTimelineViewActive(QGraphicsView* view, bool active);
/// The state stored by SetTimelineViewActive; false for a view never told.
bool IsTimelineViewActive(const QGraphicsView* view);

} // namespace kesp::ui::timeline
