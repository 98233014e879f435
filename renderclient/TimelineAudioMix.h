#pragma once

#include "engines/ledra/core/LedraTypes.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kesp::ledra {
class CompositionAsset;
class EditorSequence;
class Project;
} // namespace kesp::ledra

namespace kesp::ui::exporter {

/// Gains of a sound at a frame of the exported timeline, left and right (linear).
using MixGains = std::function<void(ledra::FrameNumber frame, float* left, float* right)>;

/// Where a timeline is heard inside the exported one: the exported time (seconds) of its time 0,
/// the exported frames (end exclusive) in which it is heard, the gains over it and how fast it
/// plays (its seconds per exported second: at exported time t it is at (t - offset) x speed).
struct MixPlacement {
    double offsetSeconds = 0;
    ledra::FrameNumber firstFrame = 0;
    ledra::FrameNumber endFrame = 0;
    MixGains gains;
    double speed = 1.0;
};

/// The sounds of one exported timeline (a composite shot or the editing sequence) and their mix:
/// each sound is a media file that starts at a time of the timeline and is heard over a span of
/// its frames at gains taken once per frame (so keyframes apply frame by frame). Files are
/// decoded and resampled to the mix's rate with FFmpeg at their first use.
///
/// Nested composite shots add their own layers, placed and scaled by the layer or clip that
/// holds them. Nesting is followed without recursion and at most `kMaxNesting` deep; a shot
/// that holds itself (directly or further down) is not followed again.
class TimelineAudioMix {
public:
    static constexpr int kMaxNesting = 32;

    /// `frameRate` is the exported timeline's.
    TimelineAudioMix(int sampleRate, double frameRate);
    ~TimelineAudioMix();

    /// The asset layers with sound of a shot (muted layers left out) at their "audioLevel" (dB),
    /// each playing its asset from its asset start at its speed, under `placement`.
    void AddShot(const ledra::Project& project, const std::shared_ptr<ledra::CompositionAsset>& shot,
                 const MixPlacement& placement);
    /// The audio clips of a sequence: a track is heard unless it is muted or another track is
    /// solo and it is not; a clip at its "audioLevel" (dB) times its track's level and balance,
    /// times the master track's level; nothing while the master track is muted.
    void AddSequence(const ledra::Project& project, const ledra::EditorSequence& sequence);
    void Clear();
    bool IsEmpty() const { return m_sources.empty(); }

    /// Mixes `count` stereo sample frames from sample `start` as 16-bit samples clipped to full
    /// scale; zeros when `silent`.
    void Mix(std::int64_t start, int count, bool silent, std::int16_t* out);

    /// The gain of a level in decibels.
    static float DecibelsToGain(float dB);
    /// The left and right gains of a balance from -1 (left only) to +1 (right only).
    static void BalanceGains(float balance, float* left, float* right);

private:
    struct Source;
    /// A file whose time 0 plays at the exported time `startSeconds`, `speed` of its seconds an
    /// exported second.
    void AddMedia(const QString& path, double startSeconds, double speed, ledra::FrameNumber firstFrame,
                  ledra::FrameNumber endFrame, MixGains gains);

    int m_sampleRate;
    double m_frameRate;
    std::vector<std::unique_ptr<Source>> m_sources;
};

} // namespace kesp::ui::exporter
