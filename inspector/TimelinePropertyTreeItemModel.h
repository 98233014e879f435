#pragma once

#include "inspector/PropertyTreeItemModel.h"

namespace kesp::ui::common {

/// The property tree beside a timeline.
class TimelinePropertyTreeItemModel : public PropertyTreeItemModel {
    Q_OBJECT

public:
    TimelinePropertyTreeItemModel();
    ~TimelinePropertyTreeItemModel() override;
};

} // namespace kesp::ui::common
