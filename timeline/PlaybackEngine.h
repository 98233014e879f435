#pragma once

#include "engines/ledra/core/LedraTypes.h"
#include "qvtl/QvID.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QAction;

namespace kesp::ui::timeline {

/// The timed playback of one timeline (a composite shot, the editing sequence or a media asset).
/// A 10 ms GUI timer advances the frame at the timeline's rate times the speed, forwards or
/// backwards, looping over the in-out range or stopping at the end of the timeline; each new
/// frame goes out through `FrameReady`. The document holds the current engine weakly, and the
/// viewers ignore on-canvas input while it plays. GUI thread.
class PlaybackEngine : public QObject {
    Q_OBJECT

public:
    /// The engine's link to the playback library: it readies a timeline before playback, plays
    /// single scrubbed frames and lets the output go when playback stops.
    class Delegate {
    public:
        virtual ~Delegate();
        /// Readies the timeline `timelineID` for playback; an empty text when it is ready, else
        /// the reason in the user's words.
        virtual QString Prepare(const qvtl::QvID& timelineID) = 0;
        /// Plays the one frame `frame` of the timeline (scrubbing); the error text or empty.
        virtual QString PlayFrame(const qvtl::QvID& timelineID, ledra::FrameNumber frame) = 0;
        /// Playback of the timeline ended.
        virtual void Release(const qvtl::QvID& timelineID) = 0;
    };

    /// Interval of the playback timer.
    static constexpr int TickInterval = 10;
    /// `PlayFrame` calls closer than this to the previous played frame are ignored.
    static constexpr qint64 ScrubInterval = 100;

    PlaybackEngine();
    explicit PlaybackEngine(std::shared_ptr<Delegate> delegate);
    ~PlaybackEngine() override;

    /// True while the engine's playback timer runs.
    virtual bool IsPlaying() const;

    /// Starts timed playback from `startFrame`. `direction` 0 plays forwards, 1 backwards;
    /// `speed` is a factor from 1 to 4 (others are clamped). With `loop` playback wraps within
    /// in .. out (out exclusive; the whole timeline when the range is empty); without it, it stops
    /// after the first or last frame of the timeline. Refused (false) while already playing or
    /// when the delegate cannot ready the timeline (its text then goes out through `Error`).
    bool Play(bool loop, ledra::FrameNumber startFrame, ledra::FrameNumber inPoint, ledra::FrameNumber outPoint,
              int direction, int speed);
    /// Stops playback: `Success`, then `Stopped`. Nothing while not playing.
    void Stop();
    /// The timeline's duration, rate or audio settings changed: a running playback readies the
    /// timeline again and goes on from its current frame at the new rate within the new length
    /// (the loop range is cut to it). A timeline that can no longer play stops with `Error`.
    /// Nothing happens while not playing; the next `Play` reads the new values anyway.
    void Refresh();
    /// Plays the single frame `frame` (scrubbing). Refused while playing ("Playback is already in
    /// progress.", through `Error`); ignored when less than 100 ms passed since the last frame it
    /// played. True when the frame was played.
    bool PlayFrame(ledra::FrameNumber frame);

    int CurrentDirection() const { return m_direction; }
    int CurrentSpeed() const { return m_speed; }
    /// The frame shown last by the running or the last playback.
    ledra::FrameNumber CurrentFrame() const { return m_frame; }
    bool IsLooping() const { return m_loop; }

    /// Appends to the playback actions: their buttons and shortcuts do not stop playback.
    void RegisterPlaybackActions(const QList<QAction*>& actions);
    /// The registered actions still alive.
    QList<QAction*> PlaybackActions() const;

    /// The composite-shot asset, sequence or media asset the engine plays; null here.
    virtual qvtl::QvID AssetID() const;
    const std::shared_ptr<Delegate>& PlaybackDelegate() const { return m_delegate; }

    /// Replaces the millisecond clock that times playback and scrubbing (tests drive it).
    void SetClock(std::function<qint64()> clock);

signals:
    void Starting();
    void Started();
    void Stopped();
    void Success();
    void Error(const QString& error);
    void FrameReady(kesp::ledra::FrameNumber frame);

protected:
    /// Frames per second of the timeline; playback does not start without a positive rate.
    virtual double FrameRate() const;
    /// Frames of the timeline.
    virtual ledra::FrameNumber FrameCount() const;
    /// The timer that drives timed playback.
    QTimer& PlaybackTimer();

private:
    void OnTick();
    qint64 Now() const;
    /// One step from the current frame; false at the end of a playback that does not loop.
    bool Step();

    std::shared_ptr<Delegate> m_delegate;
    QTimer m_timer;
    QElapsedTimer m_elapsed;
    std::function<qint64()> m_clock;
    QList<QPointer<QAction>> m_actions;
    bool m_loop = false;
    int m_direction = 0;
    int m_speed = 1;
    ledra::FrameNumber m_frame = 0;
    ledra::FrameNumber m_loopStart = 0;
    ledra::FrameNumber m_loopEnd = 0;
    ledra::FrameNumber m_count = 0;
    double m_rate = 0.0;
    qint64 m_startTime = 0;
    qint64 m_stepsDone = 0;
    qint64 m_lastScrub = -1;
    bool m_scrubbed = false;
};

} // namespace kesp::ui::timeline
