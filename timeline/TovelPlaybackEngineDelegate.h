#pragma once

#include "timeline/PlaybackEngine.h"

#include <memory>

namespace kesp::tovel {
class PlaybackEngine;
} // namespace kesp::tovel

namespace kesp::ui::common {

/// Forwards every operation to the library's playback engine; a result is true exactly when the
/// library reported no error. The three `Initialize` calls pass the held project first.
class TovelPlaybackEngineDelegate : public PlaybackEngine::Delegate {
public:
    TovelPlaybackEngineDelegate(std::shared_ptr<ledra::Project> project, std::shared_ptr<tovel::Tovel> tovel);
    ~TovelPlaybackEngineDelegate() override;

    bool Initialize(std::shared_ptr<ledra::CompositionAsset> composition) override;
    bool Initialize(std::shared_ptr<ledra::EditorSequence> sequence) override;
    bool Initialize(std::shared_ptr<ledra::MediaAsset> media) override;
    bool IsInitialized() override;
    bool IsPlaying() override;
    int32_t CurrentPlaybackVideoFrame() override;
    bool PlayFrame(int32_t frame) override;
    bool PlayFromFrame(int32_t frame, PlaybackEngine::Direction direction, int32_t speed,
                       std::function<void()> onFinished) override;
    bool SkipToFrame(int32_t frame) override;
    bool Stop() override;
    bool FlushQueuedPlaybackSamples() override;
    std::shared_ptr<tovel::Tovel> Library() const override { return m_tovel; }

private:
    std::shared_ptr<ledra::Project> m_project;
    std::shared_ptr<tovel::Tovel> m_tovel;
    std::shared_ptr<tovel::PlaybackEngine> m_playback;
};

} // namespace kesp::ui::common
