#pragma once

#include <QObject>
#include <QTimer>

namespace kesp::ui::timeline {

/// The playback of one timeline (a composite shot, the editing sequence or a media asset): the
/// document holds the current one weakly, and the viewers ignore on-canvas input while it plays.
/// This is the engine's playing state only; timed playback is built on its timer. GUI thread.
class PlaybackEngine : public QObject {
    Q_OBJECT

public:
    PlaybackEngine();
    ~PlaybackEngine() override;

    /// True while the engine's playback timer runs.
    virtual bool IsPlaying() const;

protected:
    /// The timer that drives timed playback.
    QTimer& PlaybackTimer();

private:
    QTimer m_timer;
};

} // namespace kesp::ui::timeline
