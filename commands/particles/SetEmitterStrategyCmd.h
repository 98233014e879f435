/*
 * Declares the trajectory swap for the emitters an EmitterVariant can hold, with a `parent` chosen
 * by the caller so that the command can also run as a child of SetEmitterShapeCmd.
 */
#pragma once

#include "commands/particles/EmitterVariant.h"
#include "commands/particles/ReplacePartCmdT.h"

#include <QCoreApplication>

namespace kesp::pyxa {
class DirectionStrategy;
}

namespace kesp::ui::common {

/// Replaces an emitter's trajectory ("Set Emitter Trajectory").
class SetEmitterStrategyCmd : public ReplacePartCmdT<pyxa::EmitterSystem, pyxa::DirectionStrategy> {
    Q_DECLARE_TR_FUNCTIONS(SetEmitterStrategyCmd)

public:
    SetEmitterStrategyCmd(const std::shared_ptr<CommonModel>& model, const EmitterVariant& emitter,
                          const std::shared_ptr<pyxa::DirectionStrategy>& strategy, QUndoCommand* parent);
};

} // namespace kesp::ui::common
