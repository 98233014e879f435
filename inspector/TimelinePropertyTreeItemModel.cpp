/*
 * Both special members are defaulted here, out of line, and add no behaviour.
 */
#include "inspector/TimelinePropertyTreeItemModel.h"

namespace kesp::ui::common {

TimelinePropertyTreeItemModel::TimelinePropertyTreeItemModel() = default;

TimelinePropertyTreeItemModel::~TimelinePropertyTreeItemModel() = default;

} // namespace kesp::ui::common
