#pragma once

#include "commands/PropertyOwner.h"
#include "common/AbstractCommand.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/PropertyValue.h"

#include <QCoreApplication>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kesp::ui::common {

class CommonModel;
class PropertyReference;

/// "Reset Property" without a tree: redo removes every key frame and, when the static value
/// differed from the default, sets the default; undo restores the static value first, then the
/// key frames. The owner is not told. Any model of the project serves: a composite shot's or the
/// editing sequence's.
class ResetPropertyValueCmd : public AbstractCommand {
    Q_DECLARE_TR_FUNCTIONS(ResetPropertyValueCmd)

public:
    /// std::bad_weak_ptr when the owner is gone.
    ResetPropertyValueCmd(const std::shared_ptr<CommonModel>& model, const PropertyOwner& owner,
                          const std::string& key);
    ~ResetPropertyValueCmd() override;

    void OnRedo() override;
    void OnUndo() override;

private:
    std::weak_ptr<CommonModel> m_model;
    std::unique_ptr<PropertyReference> m_reference;
    std::optional<ledra::PropertyValue> m_staticValue;
    std::optional<ledra::PropertyValue> m_defaultValue;
    std::vector<ledra::KeyFramePtr> m_keyFrames;
};

} // namespace kesp::ui::common
