#pragma once

#include "commands/PropertyOwner.h"
#include "commands/TimelineModelCmd.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/PropertyValue.h"

#include <QCoreApplication>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kesp::ui::common {

class PropertyReference;

/// "Reset Property" without a tree: redo removes every key frame and, when the static value
/// differed from the default, sets the default; undo restores the static value first, then the
/// key frames. The owner is not told.
class ResetPropertyValueCmd : public TimelineModelCmd {
    Q_DECLARE_TR_FUNCTIONS(ResetPropertyValueCmd)

public:
    ResetPropertyValueCmd(const std::shared_ptr<TimelineModel>& model, const PropertyOwner& owner,
                          const std::string& key);
    ~ResetPropertyValueCmd() override;

    void OnRedo() override;
    void OnUndo() override;

private:
    std::unique_ptr<PropertyReference> m_reference;
    std::optional<ledra::PropertyValue> m_staticValue;
    std::optional<ledra::PropertyValue> m_defaultValue;
    std::vector<ledra::KeyFramePtr> m_keyFrames;
};

} // namespace kesp::ui::common
