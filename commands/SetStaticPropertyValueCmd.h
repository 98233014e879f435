#pragma once

#include "commands/PropertyOwner.h"
#include "common/AbstractCommand.h"
#include "engines/ledra/properties/PropertyValue.h"

#include <QCoreApplication>

#include <memory>
#include <string>

namespace kesp::ui::common {

class CommonModel;
class PropertyReference;

/// "Set Property" without a tree: sets the static value (behind the animation, when there are
/// key frames, which stay); undo sets the value from construction. Clips and layers only, in any
/// model of the project.
class SetStaticPropertyValueCmd : public AbstractCommand {
    Q_DECLARE_TR_FUNCTIONS(SetStaticPropertyValueCmd)

public:
    /// std::invalid_argument "Unknown object type" for a path point owner.
    SetStaticPropertyValueCmd(const std::shared_ptr<CommonModel>& model, const PropertyOwner& owner,
                              const std::string& key, const ledra::PropertyValue& newValue);
    ~SetStaticPropertyValueCmd() override;

    void OnRedo() override;
    void OnUndo() override;

private:
    std::weak_ptr<CommonModel> m_model;
    std::unique_ptr<PropertyReference> m_reference;
    ledra::PropertyValue m_oldValue;
    ledra::PropertyValue m_newValue;
};

} // namespace kesp::ui::common
