/*
 * Swaps an emitter's shape through ReplacePartCmdT and, for certain pairs of new shape and current
 * trajectory, adds a child command that swaps the trajectory too.
 */
#include "commands/particles/SetEmitterShapeCmd.h"

#include "commands/particles/SetEmitterStrategyCmd.h"
#include "common/DataType.h"
#include "engines/pyxa/objects/EmitterSystem.h"
#include "engines/pyxa/parts/DirectionStrategy.h"
#include "engines/pyxa/parts/EmitterShape.h"

namespace kesp::ui::common {

SetEmitterShapeCmd::SetEmitterShapeCmd(const std::shared_ptr<CommonModel>& model, const EmitterVariant& emitter,
                                       const std::shared_ptr<pyxa::EmitterShape>& shape)
    : ReplacePartCmdT(
        model, nullptr, TypeEmitterShape, EmitterOf(emitter), shape,
        [](const pyxa::EmitterSystem& e) { return e.Shape(); },
        [](pyxa::EmitterSystem& e, const std::shared_ptr<pyxa::EmitterShape>& s) { e.SetShape(s); })
{
    setText(tr("Set Emitter Shape"));
    const auto& trajectory = EmitterOf(emitter)->DirectionStrategy();
    // Decided once, at construction: shape type 0 with trajectory type 1 gets the child, with type
    // 3 or no trajectory it does not. Children run first on redo, so the trajectory changes before
    // the shape.
    if (shape->TypeCode() == 0 && trajectory && (trajectory->TypeCode() == 1 || trajectory->TypeCode() == 2))
        new SetEmitterStrategyCmd(model, emitter, pyxa::DirectionStrategy::Create(4), this);
}

} // namespace kesp::ui::common
