#include "timeline/PlaybackEngine.h"

#include "engines/kivo/DoubleScrubberSpinBox.h"
#include "engines/tovel/Tovel.h"
#include "engines/tovel/TovelPlayback.h"

#include <QAction>
#include <QApplication>
#include <QApplicationStateChangeEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVariant>

#include <algorithm>
#include <limits>
#include <mutex>
#include <stdexcept>

namespace kesp::ui::common {

namespace {

/// True unless the object's "stop-playback" property is the boolean false: a missing property,
/// or one of another type, asks for playback to stop.
bool AsksToStop(const QObject* object)
{
    const QVariant value = object->property("stop-playback");
    return !(value.isValid() && value.type() == QVariant::Bool && !value.toBool());
}

} // namespace

PlaybackEngine::Delegate::~Delegate() = default;

PlaybackEngine::PlaybackEngine(std::unique_ptr<Delegate> delegate)
    : m_delegate(std::move(delegate))
{
    qRegisterMetaType<ledra::FrameNumber>("kesp::ledra::FrameNumber");
    qRegisterMetaType<Direction>("kesp::ui::common::PlaybackEngine::Direction");
    qRegisterMetaType<int32_t>("int32_t");
    m_timer.setInterval(TickInterval);
    connect(this, &PlaybackEngine::Started, this, [this] { qApp->installEventFilter(this); });
    connect(this, &PlaybackEngine::Stopped, this, [this] { qApp->removeEventFilter(this); });
}

PlaybackEngine::~PlaybackEngine()
{
    // The library's thread must not call back into a half-destroyed engine.
    if (m_delegate && m_delegate->IsPlaying())
        m_delegate->Stop();
    if (qApp)
        qApp->removeEventFilter(this);
}

bool PlaybackEngine::IsPlaying() const { return m_timer.isActive(); }

bool PlaybackEngine::Fail(const QString& message)
{
    emit Error(message);
    return false;
}

bool PlaybackEngine::Prepare(int32_t& count)
{
    try {
        Initialize();
        count = FrameCount();
    } catch (const std::exception& error) {
        return Fail(QCoreApplication::translate("ErrorMessages", error.what()));
    }
    return true;
}

std::function<void()> PlaybackEngine::FinishedCallback()
{
    return [this] {
        m_finished.exchange(true);
        emit Success();
        emit FinishedPlayback();
    };
}

bool PlaybackEngine::Play(bool loop, int32_t startFrame, int32_t inFrame, int32_t outFrame, Direction direction,
                          int32_t speed)
{
    if (IsPlaying())
        return Fail(tr("Playback is already in progress."));
    int32_t count = 0;
    if (!Prepare(count))
        return false;
    if (!m_delegate->IsInitialized())
        return Fail(tr("The playback engine has not been initialized."));

    int32_t first = std::max(0, std::min(inFrame, count - 1));
    int32_t last = std::max(first, std::min(outFrame, count - 1));
    const bool rangeUsed = loop && first <= startFrame && startFrame <= last && first != last;
    if (!rangeUsed) {
        first = 0;
        last = count - 1;
    }
    int32_t start = startFrame;
    if (direction == Forward && start >= last)
        start = first;
    else if (direction == Backward && start <= first)
        start = last;

    emit Starting(start, direction == Forward ? last : first, direction, speed, false);

    disconnect(this, &PlaybackEngine::FinishedPlayback, nullptr, nullptr);
    connect(
        this, &PlaybackEngine::FinishedPlayback, this,
        [this, loop, first, last, direction, speed] { OnFinished(loop, first, last, direction, speed); },
        Qt::QueuedConnection);

    if (!m_delegate->PlayFromFrame(start, direction, speed, FinishedCallback()))
        return Fail(tr("Could not start playback."));

    connect(
        &m_timer, &QTimer::timeout, &m_timer,
        [this, first, last, direction, speed, rangeUsed] { OnTick(first, last, direction, speed, rangeUsed); },
        Qt::DirectConnection);
    m_timer.start();
    m_loop = loop;
    m_startFrame = start;
    m_firstFrame = first;
    m_lastFrame = last;
    m_direction = direction;
    m_speed = speed;
    emit Success();
    emit Started();
    return true;
}

void PlaybackEngine::AnnounceRestart(int32_t first, int32_t last, Direction direction, int32_t speed)
{
    emit Success();
    emit Stopped();
    const int32_t s = direction == Forward ? first : last;
    const int32_t e = direction == Forward ? last : first;
    emit Starting(s, e, direction, speed, true);
}

void PlaybackEngine::OnTick(int32_t first, int32_t last, Direction direction, int32_t speed, bool rangeUsed)
{
    if (m_finished.load())
        return;
    if (!m_delegate->IsPlaying()) {
        Stop();
        return;
    }
    const int32_t frame = m_delegate->CurrentPlaybackVideoFrame();
    if (frame == m_currentFrame)
        return;
    const bool passedEnd = direction == Forward ? frame > last : frame < first;
    if (rangeUsed && passedEnd) {
        AnnounceRestart(first, last, direction, speed);
        const int32_t s = direction == Forward ? first : last;
        if (m_delegate->SkipToFrame(s) || m_delegate->PlayFromFrame(s, direction, speed, FinishedCallback())) {
            emit Success();
            emit Started();
        } else {
            emit Error(tr("Could not skip to frame."));
            Stop();
        }
        return;
    }
    if (first <= frame && frame <= last) {
        m_currentFrame = frame;
        emit FrameReady(frame);
    } else if (frame > last && m_currentFrame != last) {
        m_currentFrame = last;
        emit FrameReady(last);
    }
}

void PlaybackEngine::OnFinished(bool loop, int32_t first, int32_t last, Direction direction, int32_t speed)
{
    m_finished.exchange(false);
    if (!IsPlaying())
        return;
    if (loop) {
        AnnounceRestart(first, last, direction, speed);
        const int32_t s = direction == Forward ? first : last;
        if (m_delegate->PlayFromFrame(s, direction, speed, FinishedCallback())) {
            emit Success();
            emit Started();
        } else {
            emit Error(tr("Could not restart looped playback."));
            Stop();
        }
        return;
    }
    const int32_t end = direction == Forward ? last : first;
    if (m_currentFrame != end) {
        m_currentFrame = end;
        emit FrameReady(end);
    }
    Stop();
}

void PlaybackEngine::Stop()
{
    m_currentFrame = -1;
    m_startFrame = -1;
    m_firstFrame = -1;
    m_lastFrame = -1;
    m_loop = false;
    m_timer.stop();
    disconnect(&m_timer, nullptr, nullptr, nullptr);
    if (m_delegate->IsPlaying() && !m_delegate->Stop())
        emit Error(tr("Could not stop playback."));
    emit Success();
    emit Stopped();
}

void PlaybackEngine::Refresh()
{
    if (!IsPlaying())
        return;
    // The run starts again from where it is, within the timeline's new length.
    const bool loop = m_loop;
    const int32_t from = m_currentFrame >= 0 ? m_currentFrame : m_startFrame;
    const int32_t first = m_firstFrame;
    const int32_t last = m_lastFrame;
    const Direction direction = m_direction;
    const int32_t speed = m_speed;
    QString error;
    bool restarted = false;
    {
        const QSignalBlocker blocker(this);
        const QMetaObject::Connection catcher =
            connect(this, &PlaybackEngine::Error, this, [&error](const QString& text) { error = text; });
        Stop();
        qApp->installEventFilter(this);
        restarted = Play(loop, from, first, last, direction, speed);
        disconnect(catcher);
    }
    if (!restarted) {
        qApp->removeEventFilter(this);
        emit Error(error);
        emit Stopped();
    }
}

bool PlaybackEngine::PlayFrame(int32_t frame)
{
    if (m_delegate->IsPlaying())
        return Fail(tr("Playback is already in progress."));
    if (m_scrubClock.isValid() && m_scrubClock.elapsed() < ScrubInterval)
        return false;
    int32_t count = 0;
    if (!Prepare(count))
        return false;
    if (frame < 0 || frame >= count)
        return Fail(tr("Frame to play is out of range."));
    if (!m_delegate->IsInitialized())
        return Fail(tr("The playback engine has not been initialized."));
    if (!m_delegate->PlayFrame(frame))
        return Fail(tr("Could not play frame."));
    m_scrubClock.restart();
    return true;
}

void PlaybackEngine::ModifyMixer(const std::function<void()>& change)
{
    const auto library = m_delegate->Library();
    if (!IsPlaying() || !library) {
        change();
        return;
    }
    {
        const QSignalBlocker blocker(this);
        // The commands the change pushes take the same lock again; it is held once.
        const std::shared_ptr<tovel::AudioMixer> mixer = library->Mixer();
        mixer->LockForChange();
        try {
            change();
        } catch (...) {
            mixer->UnlockAfterChange();
            throw;
        }
        mixer->UnlockAfterChange();
    }
    const QSignalBlocker blocker(this);
    m_delegate->FlushQueuedPlaybackSamples();
}

void PlaybackEngine::AddPlaybackActions(const QList<QAction*>& actions)
{
    for (QAction* action : actions)
        m_actions.append(action);
}

QList<QAction*> PlaybackEngine::PlaybackActions() const
{
    QList<QAction*> actions;
    for (const QPointer<QAction>& action : m_actions)
        if (action)
            actions.append(action.data());
    return actions;
}

bool PlaybackEngine::IsPlaybackAction(QObject* object) const
{
    if (!object)
        return false;
    for (const QPointer<QAction>& action : m_actions)
        if (action && action.data() == object)
            return true;
    return false;
}

bool PlaybackEngine::ShouldStop(QObject* watched, QEvent* event) const
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        if (watched->inherits("QWidgetWindow"))
            return false;
        if (const auto* button = qobject_cast<QToolButton*>(watched))
            if (IsPlaybackAction(button->defaultAction()))
                return false;
        const QObject* asked = watched;
        if (qobject_cast<QLineEdit*>(watched) && qobject_cast<kivo::DoubleScrubberSpinBox*>(watched->parent()))
            asked = watched->parent();
        return AsksToStop(asked);
    }
    case QEvent::KeyPress: return !watched->inherits("QWidgetWindow") && AsksToStop(watched);
    case QEvent::Shortcut: return !IsPlaybackAction(watched);
    case QEvent::MouseButtonDblClick:
    case QEvent::ContextMenu: return true;
    case QEvent::ApplicationStateChange:
        return static_cast<QApplicationStateChangeEvent*>(event)->applicationState() != Qt::ApplicationActive;
    default: return false;
    }
}

bool PlaybackEngine::eventFilter(QObject* watched, QEvent* event)
{
    if (IsPlaying() && watched && ShouldStop(watched, event))
        Stop();
    return QObject::eventFilter(watched, event);
}

} // namespace kesp::ui::common
