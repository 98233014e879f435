#pragma once

#include "common/CommonModelCmd.h"
#include "engines/ledra/properties/PropertyValue.h"
#include "qvtl/QvID.h"

#include <memory>
#include <optional>
#include <vector>

namespace kesp::ui::common {

class TimelineModel;

/// Resets named properties of listed objects to their defaults as child commands of a larger
/// command (no text of its own). With a filter value only static properties whose value is of
/// another alternative than the filter, or equal to it, are reset; animated ones are skipped.
class ResetPropertiesCmd : public CommonModelCmd {
public:
    struct Entry {
        qvtl::QvID objectId;
        std::vector<const char*> names;
    };

    /// Objects and rows the model does not hold are skipped.
    ResetPropertiesCmd(const std::shared_ptr<TimelineModel>& model, const std::vector<Entry>& entries,
                       const std::optional<ledra::PropertyValue>& filter, QUndoCommand* parent);
    ~ResetPropertiesCmd() override;
};

} // namespace kesp::ui::common
