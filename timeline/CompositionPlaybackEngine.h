#pragma once

#include "timeline/PlaybackEngine.h"

#include <memory>

namespace kesp::ledra {
class CompositionAsset;
} // namespace kesp::ledra

namespace kesp::ui::timeline {

/// Plays a composite shot at its frame rate over its frame count. The shot is held weakly: once
/// it is gone the engine no longer plays.
class CompositionPlaybackEngine : public PlaybackEngine {
    Q_OBJECT

public:
    CompositionPlaybackEngine(std::shared_ptr<Delegate> delegate,
                              const std::shared_ptr<ledra::CompositionAsset>& composition);
    ~CompositionPlaybackEngine() override;

    qvtl::QvID AssetID() const override { return m_id; }
    std::shared_ptr<ledra::CompositionAsset> Composition() const { return m_composition.lock(); }

signals:
    /// A frame of the shot to show; the viewers turn `FrameReady` into it.
    void DisplayFrame(const std::shared_ptr<kesp::ledra::CompositionAsset>& composition,
                      kesp::ledra::FrameNumber frame);

protected:
    double FrameRate() const override;
    ledra::FrameNumber FrameCount() const override;

private:
    std::weak_ptr<ledra::CompositionAsset> m_composition;
    qvtl::QvID m_id;
};

} // namespace kesp::ui::timeline
