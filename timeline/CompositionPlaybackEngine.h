#pragma once

#include "timeline/PlaybackEngine.h"

#include <memory>

namespace kesp::ui::common {

/// Plays a composite shot (the composition viewer).
class CompositionPlaybackEngine : public PlaybackEngine {
    Q_OBJECT

public:
    CompositionPlaybackEngine(std::shared_ptr<ledra::Project> project, std::shared_ptr<tovel::Tovel> tovel,
                              std::shared_ptr<ledra::CompositionAsset> composition);
    CompositionPlaybackEngine(std::unique_ptr<Delegate> delegate, std::shared_ptr<ledra::CompositionAsset> composition);
    ~CompositionPlaybackEngine() override;

    int32_t FrameCount() override;
    qvtl::QvID AssetID() override;
    /// Throws "Could not initialize the playback engine for the composite shot" when refused.
    void Initialize() override;
    const std::shared_ptr<ledra::CompositionAsset>& Composition() const { return m_composition; }

signals:
    void DisplayFrame(std::shared_ptr<kesp::ledra::CompositionAsset> composition, kesp::ledra::FrameNumber frame);

private:
    std::shared_ptr<ledra::CompositionAsset> m_composition;
};

} // namespace kesp::ui::common
