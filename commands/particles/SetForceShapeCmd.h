#pragma once

#include "commands/particles/ReplacePartCmdT.h"

#include <QCoreApplication>

namespace kesp::pyxa {
class Force;
class ForceShape;
} // namespace kesp::pyxa

namespace kesp::ui::common {

/// Replaces a force's shape ("Set Force Shape").
class SetForceShapeCmd : public ReplacePartCmdT<pyxa::Force, pyxa::ForceShape> {
    Q_DECLARE_TR_FUNCTIONS(SetForceShapeCmd)

public:
    SetForceShapeCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<pyxa::Force>& owner,
                     const std::shared_ptr<pyxa::ForceShape>& part);
};

} // namespace kesp::ui::common
