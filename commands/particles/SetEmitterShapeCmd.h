#pragma once

#include "commands/particles/EmitterVariant.h"
#include "commands/particles/ReplacePartCmdT.h"

#include <QCoreApplication>

namespace kesp::pyxa {
class EmitterShape;
}

namespace kesp::ui::common {

/// Replaces an emitter's shape ("Set Emitter Shape"). A new shape of type 0 on an emitter whose
/// trajectory has type 1 or 2 also gives it a trajectory of type 4 (a child command).
class SetEmitterShapeCmd : public ReplacePartCmdT<pyxa::EmitterSystem, pyxa::EmitterShape> {
    Q_DECLARE_TR_FUNCTIONS(SetEmitterShapeCmd)

public:
    SetEmitterShapeCmd(const std::shared_ptr<CommonModel>& model, const EmitterVariant& emitter,
                       const std::shared_ptr<pyxa::EmitterShape>& shape);
};

} // namespace kesp::ui::common
