#pragma once

#include "common/CommonModelCmd.h"

#include <QCoreApplication>

#include <memory>

namespace kesp::pyxa {
class FrameStrategy;
class ParticleTexture;
} // namespace kesp::pyxa

namespace kesp::ui::common {

/// Replaces the frame strategy of a particle texture ("Set Texture Frame"). Redo installs the
/// new strategy, undo the very strategy object the texture had when the command was built; each
/// time observers hear a RemoveMsg for the strategy taken off and an InsertMsg for the one put
/// on, and in a composite-shot model the new strategy's row takes over the old row's state.
class SetFrameStrategyCmd : public CommonModelCmd {
    Q_DECLARE_TR_FUNCTIONS(SetFrameStrategyCmd)

public:
    /// Without a model the command only swaps the strategy and posts nothing.
    SetFrameStrategyCmd(const std::shared_ptr<CommonModel>& model,
                        const std::shared_ptr<pyxa::ParticleTexture>& texture,
                        const std::shared_ptr<pyxa::FrameStrategy>& strategy);
    ~SetFrameStrategyCmd() override;

    void OnRedo() override;
    void OnUndo() override;

private:
    void Apply(const std::shared_ptr<pyxa::FrameStrategy>& strategy);

    std::shared_ptr<pyxa::ParticleTexture> m_texture;
    std::shared_ptr<pyxa::FrameStrategy> m_new;
    std::shared_ptr<pyxa::FrameStrategy> m_old;
};

} // namespace kesp::ui::common
