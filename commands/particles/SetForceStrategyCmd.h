#pragma once

#include "commands/particles/ReplacePartCmdT.h"

#include <QCoreApplication>

namespace kesp::pyxa {
class Force;
class ForceStrategy;
} // namespace kesp::pyxa

namespace kesp::ui::common {

/// Replaces a force's type ("Set Force Type").
class SetForceStrategyCmd : public ReplacePartCmdT<pyxa::Force, pyxa::ForceStrategy> {
    Q_DECLARE_TR_FUNCTIONS(SetForceStrategyCmd)

public:
    SetForceStrategyCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<pyxa::Force>& owner,
                        const std::shared_ptr<pyxa::ForceStrategy>& part);
};

} // namespace kesp::ui::common
