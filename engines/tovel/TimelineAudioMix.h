#pragma once

#include "engines/ledra/core/LedraTypes.h"
#include "engines/tovel/AudioMetrics.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace kesp::ledra {
class AbstractSequenceObject;
class AbstractSequenceTrack;
class CompositionAsset;
class EditorSequence;
class Project;
class Transition;
} // namespace kesp::ledra

namespace kesp::tovel {

struct StereoPeaks;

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

/// The sounds of one timeline (a composite shot or the editing sequence) and their mix, for
/// export and for playback alike: each sound is a media file that starts at a time of the
/// timeline and is heard over a span of its frames at gains taken once per frame (so keyframes
/// apply frame by frame). Files are decoded and resampled to the mix's rate with FFmpeg at their
/// first use, once per file (and per cache, when one is shared).
///
/// The sequence's clips are looked up as they are at each mix, through each track's clips in
/// time order, so a mix of a block reads only the clips under it, and the tracks' mute, solo,
/// levels and balance are those of the moment. The caller serialises mixes with changes to the
/// sequence (playback mixes under the mixer's lock).
///
/// Nested composite shots add their own layers, placed and scaled by the layer or clip that
/// holds them. Nesting is followed without recursion and at most `kMaxNesting` deep; a shot
/// that holds itself (directly or further down) is not followed again.
class TimelineAudioMix {
public:
    static constexpr int kMaxNesting = 32;

    /// Decoded files by path and sample rate (stereo, interleaved).
    using DecodedCache = std::map<std::pair<QString, int>, std::shared_ptr<const std::vector<float>>>;

    /// `frameRate` is the mixed timeline's. With `cache`, decoded files are kept there and
    /// taken from there.
    TimelineAudioMix(int sampleRate, double frameRate, std::shared_ptr<DecodedCache> cache = nullptr);
    ~TimelineAudioMix();

    /// The asset layers with sound of a shot, each playing its asset from its asset start at its
    /// speed, under `placement`, at its "audioLevel" (dB) times its enabled "Gain" audio effects
    /// (10^(dB / 20) each), silent at the frames where the layer is muted (read as they are at
    /// each mix). A nested shot with a ready pre-render that has sound is heard from the
    /// pre-render's audio instead of its layers; so is `shot` itself with `ownPreRender`. Each
    /// layer of `shot` with sound is one track of the levels `MixInto` gives.
    void AddShot(const ledra::Project& project, const std::shared_ptr<ledra::CompositionAsset>& shot,
                 const MixPlacement& placement, bool ownPreRender = false);
    /// A file heard from the mixed time 0 over the frames `firstFrame` to `endFrame` (exclusive)
    /// at unit gain: one track of the levels `MixInto` gives.
    void AddFile(const QString& path, ledra::FrameNumber firstFrame, ledra::FrameNumber endFrame);
    /// The audio clips of a sequence (of media or of composite shots): a track is heard unless
    /// it is muted or another track is solo and it is not; a clip from its place (its start,
    /// its instance start, at its speed) at its "audioLevel" (dB) times its track's level and
    /// balance, times the master track's level; nothing while the master track is muted. An audio
    /// transition crossfades its clips linearly over its frames: the outgoing clip plays on past
    /// its end and the incoming one from before its start, each at its share; a fade with one
    /// clip rises or falls alone.
    void AddSequence(std::shared_ptr<const ledra::Project> project,
                     std::shared_ptr<const ledra::EditorSequence> sequence);
    void Clear();
    bool IsEmpty() const { return m_sources.empty() && !m_sequence; }

    /// Mixes `count` stereo sample frames from sample `start` as 16-bit samples clipped to full
    /// scale; zeros when `silent`.
    void Mix(std::int64_t start, int count, bool silent, std::int16_t* out);
    /// Adds `count` stereo sample frames from sample `start` into `mix` (interleaved, not
    /// limited). With `tracks`, one record per audio track of the sequence in its order, or per
    /// track of a shot or file added: the levels of that track's own sound (status 1; no levels
    /// on a track not heard).
    void MixInto(std::int64_t start, int count, float* mix, std::vector<AudioLevelRecord>* tracks = nullptr);

    /// How far a crossfade over the mix samples `firstSample` to `endSample` (fractional, end
    /// exclusive) has come at `sample`: (sample - firstSample + 0.5) / its length, within 0..1.
    /// The incoming clip is heard at that gain, the outgoing one at 1 minus it.
    static double FadeProgress(std::int64_t sample, double firstSample, double endSample);

    /// Makes `samples` `count` zeros.
    static void Silence(std::vector<float>& samples, std::size_t count);

    /// The gain of a level in decibels.
    static float DecibelsToGain(float dB);
    /// The left and right gains of a balance from -1 (left only) to +1 (right only).
    static void BalanceGains(float balance, float* left, float* right);

private:
    struct Source;
    using Sources = std::vector<std::unique_ptr<Source>>;
    /// The samples `begin` to `end` (exclusive, from a block's start) that lie in one frame.
    struct FrameSpan {
        ledra::FrameNumber frame = 0;
        int begin = 0;
        int end = 0;
    };
    /// The sounds of one sequence clip, made again when the clip's place or asset changed.
    struct ClipSounds;
    /// A file whose time 0 plays at the mixed time `startSeconds`, `speed` of its seconds a
    /// mixed second.
    /// `track` is the level track the sound counts in (-1: none).
    void AddMedia(Sources& into, const QString& path, double startSeconds, double speed, ledra::FrameNumber firstFrame,
                  ledra::FrameNumber endFrame, MixGains gains, int track = -1);
    /// `track` -1 gives each layer of `shot` with sound a level track of its own; the sounds of
    /// nested shots count in the track of the layer that holds them.
    void AddShotTo(Sources& into, const ledra::Project& project, const std::shared_ptr<ledra::CompositionAsset>& shot,
                   const MixPlacement& placement, bool ownPreRender, int track);
    /// The sounds of an audio clip of the track, from the clip cache.
    const Sources& SoundsOf(const std::shared_ptr<ledra::AbstractSequenceObject>& object,
                            const std::shared_ptr<ledra::AbstractSequenceTrack>& track);
    /// The frame of the mix sample `at`.
    ledra::FrameNumber FrameOf(std::int64_t at) const;
    /// Fills `m_frames` with the frames the block of `count` samples from `start` meets.
    void FindFrames(std::int64_t start, int count);
    /// Adds the source's sound over the block `m_frames` was found for, which starts at `start`;
    /// with `peaks`, raises them to that sound's own.
    void MixSource(Source& source, std::int64_t start, float* mix, StereoPeaks* peaks = nullptr);
    /// Scales a clip's own sound (stereo) by its audio transitions: up over its incoming one,
    /// down over its outgoing one.
    void ApplyFades(const ledra::Transition* incoming, const ledra::Transition* outgoing, std::int64_t start, int count,
                    float* samples) const;

    int m_sampleRate;
    double m_frameRate;
    std::shared_ptr<DecodedCache> m_cache;
    Sources m_sources;
    /// The level tracks of `m_sources`.
    int m_trackCount = 0;
    /// The sources of each level track, in their order; made again when the tracks change.
    std::vector<std::vector<Source*>> m_trackSources;
    /// A track's own sound of one block, kept between blocks so the mix thread allocates once.
    std::vector<float> m_trackSound;
    /// The frames of the block being mixed, and a sequence track's sound and a faded clip's
    /// within it, kept between blocks as well.
    std::vector<FrameSpan> m_frames;
    std::vector<float> m_own;
    std::vector<float> m_faded;
    std::shared_ptr<const ledra::Project> m_project;
    std::shared_ptr<const ledra::EditorSequence> m_sequence;
    std::map<const ledra::AbstractSequenceObject*, std::unique_ptr<ClipSounds>> m_clips;
};

} // namespace kesp::tovel
