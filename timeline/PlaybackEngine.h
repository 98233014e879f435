#pragma once

#include "engines/ledra/core/LedraTypes.h"
#include "qvtl/QvID.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

class QAction;

namespace kesp::ledra {
class CompositionAsset;
class EditorSequence;
class MediaAsset;
class Project;
} // namespace kesp::ledra

namespace kesp::tovel {
class Tovel;
} // namespace kesp::tovel

namespace kesp::ui::common {

/// Plays one timeline (a composite shot, the editing sequence or a media asset) in real time
/// through the playback library and says which frame to show. The frame always comes from the
/// library's audio clock, read every tick of a 10 ms timer; the library plays the whole timeline
/// and the engine loops within the in-out range by skipping back. While it plays, an application
/// event filter stops playback when the user does something else. GUI thread.
class PlaybackEngine : public QObject {
    Q_OBJECT

public:
    enum Direction : int32_t { Forward = 0, Backward = 1 };

    /// The bridge to the playback library. Every boolean result is true exactly when the library
    /// reported no error.
    class Delegate {
    public:
        virtual ~Delegate();
        virtual bool Initialize(std::shared_ptr<ledra::CompositionAsset> composition) = 0;
        virtual bool Initialize(std::shared_ptr<ledra::EditorSequence> sequence) = 0;
        virtual bool Initialize(std::shared_ptr<ledra::MediaAsset> media) = 0;
        virtual bool IsInitialized() = 0;
        virtual bool IsPlaying() = 0;
        /// The frame that matches the sound heard now.
        virtual int32_t CurrentPlaybackVideoFrame() = 0;
        /// Plays the sound of one frame (scrubbing).
        virtual bool PlayFrame(int32_t frame) = 0;
        /// Starts continuous playback; `onFinished` is called once, possibly on another thread,
        /// when the library reaches the end.
        virtual bool PlayFromFrame(int32_t frame, Direction direction, int32_t speed,
                                   std::function<void()> onFinished) = 0;
        virtual bool SkipToFrame(int32_t frame) = 0;
        virtual bool Stop() = 0;
        /// Drops the sound mixed ahead, so that a mixer change is heard at once.
        virtual bool FlushQueuedPlaybackSamples() = 0;
        /// The library whose mixer `ModifyMixer` locks; null when there is none.
        virtual std::shared_ptr<tovel::Tovel> Library() const { return nullptr; }
    };

    static constexpr int TickInterval = 10;
    /// `PlayFrame` calls closer than this to the previous played frame are ignored.
    static constexpr qint64 ScrubInterval = 100;

    explicit PlaybackEngine(std::unique_ptr<Delegate> delegate);
    ~PlaybackEngine() override;

    /// Starts a run from `startFrame`. With `loop` and the start inside a non-empty in-out range
    /// the run loops over that range; otherwise it plays the whole timeline (and loops over it
    /// with `loop`). False with `Error` on failure.
    bool Play(bool loop, int32_t startFrame, int32_t inFrame, int32_t outFrame, Direction direction, int32_t speed);
    /// Ends the run: `Success`, then `Stopped`, always.
    void Stop();
    /// Plays one frame's sound (scrubbing), at most one per 100 ms. False with `Error` on a
    /// failure, false without a message when throttled.
    bool PlayFrame(int32_t frame);
    /// Runs a change to the library's mixer: directly while idle; while playing under the
    /// mixer's mutex with the engine's signals blocked, then drops the sound mixed ahead.
    void ModifyMixer(const std::function<void()>& change);
    /// The timeline's duration, rate or audio settings changed: a running playback readies the
    /// timeline again and goes on from its current frame within the new length. Nothing while
    /// idle.
    void Refresh();

    bool IsPlaying() const;
    Direction CurrentDirection() const { return m_direction; }
    int32_t CurrentSpeed() const { return m_speed; }
    /// The frame announced last by `FrameReady`; -1 while idle.
    int32_t CurrentFrame() const { return m_currentFrame; }
    bool IsLooping() const { return m_loop; }
    /// The tick timer, so that an owner can change its interval.
    QTimer& Timer() { return m_timer; }
    Delegate& PlaybackDelegate() const { return *m_delegate; }

    /// Appends to the playback actions: their tool buttons and shortcuts do not stop playback.
    void AddPlaybackActions(const QList<QAction*>& actions);
    /// The playback actions still alive.
    QList<QAction*> PlaybackActions() const;

    /// Frames of what is played.
    virtual int32_t FrameCount() = 0;
    /// The asset or sequence that is played.
    virtual qvtl::QvID AssetID() = 0;
    /// Prepares the delegate for what is played; throws `std::runtime_error` when the library
    /// refuses.
    virtual void Initialize() = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void Starting(kesp::ledra::FrameNumber startFrame, kesp::ledra::FrameNumber endFrame,
                  kesp::ui::common::PlaybackEngine::Direction direction, int32_t speed, bool didLoop);
    void Started();
    void Stopped();
    void Success();
    void Error(QString error);
    void FrameReady(kesp::ledra::FrameNumber frame);

private:
    // Private signal: from the library's completion callback, handled queued.
    Q_SIGNAL void FinishedPlayback();

    bool Fail(const QString& message);
    /// `Initialize()` then `FrameCount()`; false with `Error` when either throws.
    bool Prepare(int32_t& count);
    std::function<void()> FinishedCallback();
    void OnTick(int32_t first, int32_t last, Direction direction, int32_t speed, bool rangeUsed);
    void OnFinished(bool loop, int32_t first, int32_t last, Direction direction, int32_t speed);
    /// The loop restart after the run passed its end: `Stopped`, then `Starting(.., true)`.
    void AnnounceRestart(int32_t first, int32_t last, Direction direction, int32_t speed);
    bool ShouldStop(QObject* watched, QEvent* event) const;
    bool IsPlaybackAction(QObject* object) const;

    QTimer m_timer;
    int32_t m_currentFrame = -1;
    QElapsedTimer m_scrubClock;
    QList<QPointer<QAction>> m_actions;
    /// Set by the library's completion callback (any thread), cleared when it is handled.
    std::atomic<bool> m_finished{false};
    std::unique_ptr<Delegate> m_delegate;
    int32_t m_startFrame = -1;
    int32_t m_firstFrame = -1;
    int32_t m_lastFrame = -1;
    Direction m_direction = Forward;
    int32_t m_speed = 1;
    bool m_loop = false;
};

/// The delegate that forwards to the library's playback engine for timelines of `project`.
std::unique_ptr<PlaybackEngine::Delegate> CreateTovelPlaybackEngineDelegate(std::shared_ptr<ledra::Project> project,
                                                                            std::shared_ptr<tovel::Tovel> tovel);

} // namespace kesp::ui::common

Q_DECLARE_METATYPE(kesp::ui::common::PlaybackEngine::Direction)
