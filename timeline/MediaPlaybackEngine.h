#pragma once

#include "timeline/PlaybackEngine.h"

#include <memory>

namespace kesp::ui::common {

/// Plays a media asset (the trimmer). The asset is held weakly and set by the owner before each
/// run; the engine starts without one.
class MediaPlaybackEngine : public PlaybackEngine {
    Q_OBJECT

public:
    MediaPlaybackEngine(std::shared_ptr<ledra::Project> project, std::shared_ptr<tovel::Tovel> tovel);
    explicit MediaPlaybackEngine(std::unique_ptr<Delegate> delegate);
    ~MediaPlaybackEngine() override;

    void SetMediaAsset(std::weak_ptr<ledra::MediaAsset> media);
    /// 0 once the asset is gone; its frame count when it has video or audio; throws "The media
    /// file has no audio samples or video frames." when it has neither.
    int32_t FrameCount() override;
    /// Null when the asset is gone or was never set.
    qvtl::QvID AssetID() override;
    /// Nothing when the asset is gone; throws when the library refuses it.
    void Initialize() override;

signals:
    void DisplayFrame(std::shared_ptr<kesp::ledra::MediaAsset> mediaAsset, kesp::ledra::FrameNumber frame);

private:
    std::weak_ptr<ledra::MediaAsset> m_media;
};

} // namespace kesp::ui::common
