/*
 * Binds ReplacePartCmdT to an emitter's DirectionStrategy getter and setter; the trajectory in
 * place at construction is the one undo puts back.
 */
#include "commands/particles/SetEmitterStrategyCmd.h"

#include "common/DataType.h"
#include "engines/pyxa/objects/EmitterSystem.h"
#include "engines/pyxa/parts/DirectionStrategy.h"

namespace kesp::ui::common {

// `parent` is handed on, where the shape and force commands pass null, so that SetEmitterShapeCmd
// can nest this command under itself.
SetEmitterStrategyCmd::SetEmitterStrategyCmd(const std::shared_ptr<CommonModel>& model, const EmitterVariant& emitter,
                                             const std::shared_ptr<pyxa::DirectionStrategy>& strategy,
                                             QUndoCommand* parent)
    : ReplacePartCmdT(
        model, parent, TypeEmitterTrajectory, EmitterOf(emitter), strategy,
        [](const pyxa::EmitterSystem& e) { return e.DirectionStrategy(); },
        [](pyxa::EmitterSystem& e, const std::shared_ptr<pyxa::DirectionStrategy>& s) { e.SetDirectionStrategy(s); })
{
    setText(tr("Set Emitter Trajectory"));
}

} // namespace kesp::ui::common
