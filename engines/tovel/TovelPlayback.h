#pragma once

#include "engines/ledra/core/LedraTypes.h"
#include "engines/tovel/AudioMetrics.h"
#include "engines/tovel/TimelineAudioMix.h"
#include "qvtl/QvID.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QAudioOutput;
class QIODevice;
class QThread;

namespace kesp::ledra {
class CompositionAsset;
class EditorSequence;
class MediaAsset;
class Project;
} // namespace kesp::ledra

namespace kesp::tovel {

/// Result of the playback engine's operations: `Err_None` (0) is success.
using Err = int;
enum : Err {
    Err_None = 0,
    /// No timeline is readied, or the one given is empty.
    Err_NotInitialized = 1,
    /// The frame is outside the readied timeline.
    Err_FrameOutOfRange = 2,
    /// Continuous playback is running (single frames are refused meanwhile).
    Err_Playing = 3,
    /// Continuous playback is not running.
    Err_NotPlaying = 4
};

enum PlaybackDirection { PlaybackDirection_Forward = 0, PlaybackDirection_Backward = 1 };

/// Called once on the mix thread when continuous playback has played the timeline's end, with
/// the user pointer given to `PlayFromFrame`.
using PlaybackCallback = std::function<void(void* user)>;

/// One block of audio handed to the output: the sound of one timeline frame.
struct OutputBlock {
    qvtl::QvID timeline = qvtl::QvID::Null();
    ledra::FrameNumber frame = 0;
    int sampleRate = 0;
    int channels = 0;
    int sampleFrames = 0;
    /// The sample frame of the output's run where the block starts (0 for single frames).
    std::int64_t position = 0;
    /// The largest absolute sample value of the block after the mixer.
    float peak = 0.0f;
};

/// Where the playback library's sound goes. A run of continuous sound starts with `Start`; the
/// output's clock (`PlayedSampleFrames`) tells how much of it has been heard, and continuous
/// playback shows the frame of the sound heard now. `Write`, `Poll`, `Flush` and `Stop` come
/// from one thread at a time; `PlayedSampleFrames` may be read from any thread.
class AudioOutput {
public:
    virtual ~AudioOutput();
    /// Begins a run: the clock restarts at 0.
    virtual void Start(int sampleRate, int channels);
    /// `samples` holds `block.sampleFrames` interleaved frames of `block.channels` values.
    virtual void Write(const OutputBlock& block, const std::vector<float>& samples) = 0;
    /// Sample frames of the run heard so far; never more than were written.
    virtual std::int64_t PlayedSampleFrames() const = 0;
    /// Sample frames written in the run.
    std::int64_t WrittenSampleFrames() const { return m_written.load(); }
    /// Drops what was written and not yet heard; the run goes on from what was heard.
    virtual void Flush() = 0;
    /// Brings the clock up to date (the mix thread calls it while it waits).
    virtual void Poll() { }
    virtual void Stop() { }

protected:
    std::atomic<std::int64_t> m_written{0};
};

/// The output without a device: a clock that runs in real time while there is sound to hear,
/// and a record of the blocks written to it.
class NullAudioOutput : public AudioOutput {
public:
    void Start(int sampleRate, int channels) override;
    void Write(const OutputBlock& block, const std::vector<float>& samples) override;
    std::int64_t PlayedSampleFrames() const override;
    void Flush() override;
    std::vector<OutputBlock> Record() const;
    void ClearRecord();
    /// Keeps the samples of the blocks written from now on as well (off at first, so a long run
    /// keeps only the blocks' facts).
    void SetKeepSamples(bool keep);
    /// The interleaved samples of the record's block `index`; empty when they were not kept.
    std::vector<float> RecordedSamples(std::size_t index) const;

private:
    std::int64_t PlayedLocked() const;

    mutable std::mutex m_mutex;
    std::vector<OutputBlock> m_record;
    /// One entry per block of `m_record`.
    std::vector<std::vector<float>> m_samples;
    bool m_keepSamples = false;
    int m_sampleRate = 48000;
    /// The moment the run's sample 0 was (or would have been) heard; moved on after a gap.
    std::int64_t m_originNs = 0;
};

/// The system's default audio device through Qt Multimedia (32-bit float samples); its
/// processed time is the clock. Without a device the clock runs in real time.
class QtAudioOutput : public AudioOutput {
public:
    QtAudioOutput();
    ~QtAudioOutput() override;
    void Start(int sampleRate, int channels) override;
    void Write(const OutputBlock& block, const std::vector<float>& samples) override;
    std::int64_t PlayedSampleFrames() const override;
    void Flush() override;
    void Poll() override;
    void Stop() override;

private:
    void Open();

    std::unique_ptr<QAudioOutput> m_output;
    QIODevice* m_device = nullptr;
    NullAudioOutput m_fallback;
    int m_sampleRate = 0;
    int m_channels = 0;
    /// Heard before the device was last reopened (a flush reopens it).
    std::int64_t m_base = 0;
    std::atomic<std::int64_t> m_played{0};
    std::atomic<bool> m_flushRequested{false};
};

/// The null output when the environment variable "ZD_AUDIO_OUTPUT" is "null", else the device.
std::shared_ptr<AudioOutput> CreateAudioOutput();

/// The master bus: the mute of every track and the master level meters.
class AudioMixer {
public:
    /// Receives the master peaks (0..1) of each block played, left and right.
    using MeterObserver = std::function<void(float left, float right)>;

    void SetAllMuted(bool muted);
    bool IsAllMuted() const;
    /// An identifier for `RemoveMeterObserver`.
    int AddMeterObserver(MeterObserver observer);
    void RemoveMeterObserver(int id);
    /// Silences the block when everything is muted, then tells the observers its peaks.
    void Process(std::vector<float>& samples, int channels);
    /// The peaks of the last block; 0 before any.
    float MasterLevel(int channel) const;
    /// Held by the mix thread while it mixes a block; a change to the mix made while playing
    /// holds it too, so that no block is mixed half before and half after the change.
    std::mutex& Mutex() { return m_mixMutex; }
    /// Takes `Mutex()` for a change to what the mix reads, unless this thread holds it already
    /// through this call (a change made inside another); each call pairs with one
    /// `UnlockAfterChange` on the same thread.
    void LockForChange();
    void UnlockAfterChange();

private:
    std::mutex m_mixMutex;
    /// The thread that holds `m_mixMutex` through `LockForChange`, and how often.
    std::atomic<std::thread::id> m_changeOwner{};
    int m_changeDepth = 0;
    mutable std::mutex m_mutex;
    bool m_muted = false;
    int m_nextId = 1;
    std::map<int, MeterObserver> m_observers;
    float m_levels[2] = {0.0f, 0.0f};
};

/// Plays the sound of a composite shot, the editing sequence or a media asset into the output
/// through the mixer: one frame at a time (scrubbing) or continuously, where a mix thread mixes
/// a few frames ahead of what is heard and the output's clock says which frame is heard now. A
/// shot's and the sequence's sound is the mix their export hears (`TimelineAudioMix`): a shot's
/// asset layers with sound at their levels, "Gain" effects and mute, or its ready pre-render's
/// sound; the sequence's audio clips under its tracks' mute, solo, levels and balance as they
/// are at each block. A media asset's sound is its file's.
/// Media are decoded on first use, once per file and rate for the engine's life. Operations on the GUI thread; the
/// completion callback on the mix thread.
class PlaybackEngine {
public:
    PlaybackEngine(std::shared_ptr<AudioMixer> mixer, std::shared_ptr<AudioOutput> output);
    ~PlaybackEngine();

    /// Readies the timeline: its rates and sound sources (stops a running playback first).
    /// `Err_NotInitialized` for a missing timeline or project.
    Err Initialize(const std::shared_ptr<ledra::Project>& project,
                   const std::shared_ptr<ledra::CompositionAsset>& composition);
    Err Initialize(const std::shared_ptr<ledra::Project>& project,
                   const std::shared_ptr<ledra::EditorSequence>& sequence);
    Err Initialize(const std::shared_ptr<ledra::Project>& project, const std::shared_ptr<ledra::MediaAsset>& media);
    bool IsInitialized() const { return !m_timeline.IsNull(); }
    /// The readied timeline; null before `Initialize`.
    const qvtl::QvID& TimelineID() const { return m_timeline; }
    int SampleRate() const { return m_sampleRate; }
    double FrameRate() const { return m_frameRate; }
    ledra::FrameNumber FrameCount() const { return m_frameCount; }

    /// Plays the sound of one frame of the readied timeline (scrubbing).
    Err PlayFrame(int frame);
    /// Starts continuous playback at `frame`: each frame's sound in turn, `speed` frames on per
    /// frame heard (backwards: `speed` frames back, each frame's sound reversed), up to the
    /// timeline's end, where `callback(user)` is called once on the mix thread after the last
    /// sound was heard. Stops a playback that runs.
    Err PlayFromFrame(int frame, PlaybackDirection direction, int speed, PlaybackCallback callback, void* user);
    /// True from `PlayFromFrame` until `Stop` or the end was reached.
    bool IsPlaying() const { return m_playing.load(); }
    /// The frame whose sound is heard now; the start frame until the first sound is heard, -1
    /// while not playing.
    int CurrentPlaybackVideoFrame() const;
    /// Moves the running playback to `frame`: what was mixed ahead is dropped.
    Err SkipToFrame(int frame);
    /// Drops the sound mixed ahead, so that a mixer change is heard at once; the playback goes
    /// on from the frame heard now.
    Err FlushQueuedPlaybackSamples();
    Err Stop();

    const std::shared_ptr<AudioOutput>& Output() const { return m_output; }
    const std::shared_ptr<AudioMixer>& Mixer() const { return m_mixer; }

    /// Meter observers hear of each continuous run's start (with the frame period in
    /// milliseconds) and stop, and get the levels of each single played frame. An observer
    /// removed is called no more once this returns.
    void AddMeterObserver(AbstractAudioMeterObserver* observer);
    void RemoveMeterObserver(AbstractAudioMeterObserver* observer);
    /// The levels of the block heard now; status 0 everywhere while not playing.
    AudioMetrics CurrentPlaybackMetrics() const;

private:
    /// Mixes the sound of `frame` into `block` (stereo), `speed` samples on per sample, reversed
    /// when `backward`; then the mixer's master bus. The output block's description.
    OutputBlock MixFrame(ledra::FrameNumber frame, int speed, bool backward, std::vector<float>& block,
                         AudioMetrics* metrics = nullptr);
    /// Tells the observers that the run stopped, once per run.
    void AnnounceStopped();
    void MixLoop();
    /// A block written in the current run: where it ends in the output's run, and its frame.
    struct QueuedBlock {
        std::int64_t end = 0;
        ledra::FrameNumber frame = 0;
        AudioMetrics metrics;
    };
    /// Drops the queued blocks not heard yet; the first of them, or -1 when none.
    ledra::FrameNumber DropUnheardLocked();

    std::shared_ptr<AudioMixer> m_mixer;
    std::shared_ptr<AudioOutput> m_output;
    qvtl::QvID m_timeline = qvtl::QvID::Null();
    int m_sampleRate = 48000;
    double m_frameRate = 0.0;
    ledra::FrameNumber m_frameCount = 0;
    /// The readied timeline's mix, the one its export hears; null before `Initialize`.
    std::unique_ptr<TimelineAudioMix> m_mix;
    std::shared_ptr<TimelineAudioMix::DecodedCache> m_decoded = std::make_shared<TimelineAudioMix::DecodedCache>();

    // Continuous playback. The run mutex guards everything below but the atomics.
    mutable std::mutex m_runMutex;
    std::condition_variable m_wake;
    /// The mix thread: a QThread, so that the device's timers run in it.
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_playing{false};
    bool m_stopRequested = false;
    /// `m_stopRequested` for the mix thread while it waits for the mixer's lock, which a
    /// change that stops the playback may hold.
    std::atomic<bool> m_stopping{false};
    /// Counts skips and flushes: a block mixed across one is not written.
    std::uint64_t m_generation = 0;
    ledra::FrameNumber m_nextFrame = 0;
    /// What the clock shows while no queued block is unheard and none was heard since a skip.
    ledra::FrameNumber m_idleFrame = -1;
    int m_speed = 1;
    bool m_backward = false;
    PlaybackCallback m_callback;
    void* m_user = nullptr;
    std::deque<QueuedBlock> m_queue;

    mutable std::mutex m_observerMutex;
    std::vector<AbstractAudioMeterObserver*> m_meterObservers;
    /// Set while a run's start was announced and its stop not yet.
    std::atomic<bool> m_meterRunning{false};
};

} // namespace kesp::tovel
