#include "timeline/PlaybackEngine.h"

#include <QAction>

#include <algorithm>
#include <cmath>

namespace kesp::ui::timeline {

PlaybackEngine::Delegate::~Delegate() = default;

PlaybackEngine::PlaybackEngine()
    : PlaybackEngine(nullptr)
{
}

PlaybackEngine::PlaybackEngine(std::shared_ptr<Delegate> delegate)
    : m_delegate(std::move(delegate))
{
    qRegisterMetaType<ledra::FrameNumber>("kesp::ledra::FrameNumber");
    m_timer.setInterval(TickInterval);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &PlaybackEngine::OnTick);
    m_elapsed.start();
}

PlaybackEngine::~PlaybackEngine() = default;

bool PlaybackEngine::IsPlaying() const { return m_timer.isActive(); }

QTimer& PlaybackEngine::PlaybackTimer() { return m_timer; }

qvtl::QvID PlaybackEngine::AssetID() const { return qvtl::QvID::Null(); }

double PlaybackEngine::FrameRate() const { return 0.0; }

ledra::FrameNumber PlaybackEngine::FrameCount() const { return 0; }

void PlaybackEngine::SetClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

qint64 PlaybackEngine::Now() const { return m_clock ? m_clock() : m_elapsed.elapsed(); }

bool PlaybackEngine::Play(bool loop, ledra::FrameNumber startFrame, ledra::FrameNumber inPoint,
                          ledra::FrameNumber outPoint, int direction, int speed)
{
    if (IsPlaying())
        return false;
    const double rate = FrameRate();
    if (!(rate > 0.0) || !std::isfinite(rate))
        return false;
    if (m_delegate) {
        const QString error = m_delegate->Prepare(AssetID());
        if (!error.isEmpty()) {
            emit Error(error);
            return false;
        }
    }
    m_rate = rate;
    m_count = std::max<ledra::FrameNumber>(FrameCount(), 0);
    m_loop = loop;
    m_direction = direction == 1 ? 1 : 0;
    m_speed = std::clamp(speed, 1, 4);
    m_frame = m_count > 0 ? std::clamp<ledra::FrameNumber>(startFrame, 0, m_count - 1) : 0;
    // The loop range within the timeline; an empty one loops over the whole timeline.
    m_loopStart = std::clamp<ledra::FrameNumber>(inPoint, 0, m_count);
    m_loopEnd = std::clamp<ledra::FrameNumber>(outPoint, 0, m_count);
    if (m_loopEnd <= m_loopStart) {
        m_loopStart = 0;
        m_loopEnd = m_count;
    }
    emit Starting();
    m_startTime = Now();
    m_stepsDone = 0;
    m_timer.start();
    emit Started();
    return true;
}

void PlaybackEngine::Stop()
{
    if (!IsPlaying())
        return;
    m_timer.stop();
    if (m_delegate)
        m_delegate->Release(AssetID());
    emit Success();
    emit Stopped();
}

void PlaybackEngine::Refresh()
{
    if (!IsPlaying())
        return;
    const double rate = FrameRate();
    QString error;
    if (!(rate > 0.0) || !std::isfinite(rate))
        error = tr("The timeline has no frame rate.");
    else if (m_delegate)
        error = m_delegate->Prepare(AssetID());
    if (!error.isEmpty()) {
        m_timer.stop();
        if (m_delegate)
            m_delegate->Release(AssetID());
        emit Error(error);
        emit Stopped();
        return;
    }
    const ledra::FrameNumber oldCount = m_count;
    m_rate = rate;
    m_count = std::max<ledra::FrameNumber>(FrameCount(), 0);
    m_frame = m_count > 0 ? std::clamp<ledra::FrameNumber>(m_frame, 0, m_count - 1) : 0;
    const bool wholeTimeline = m_loopStart == 0 && m_loopEnd == oldCount;
    m_loopStart = std::clamp<ledra::FrameNumber>(m_loopStart, 0, m_count);
    m_loopEnd = wholeTimeline ? m_count : std::clamp<ledra::FrameNumber>(m_loopEnd, 0, m_count);
    if (m_loopEnd <= m_loopStart) {
        m_loopStart = 0;
        m_loopEnd = m_count;
    }
    // The clock starts again at the current frame, so the new rate applies from now on.
    m_startTime = Now();
    m_stepsDone = 0;
}

bool PlaybackEngine::PlayFrame(ledra::FrameNumber frame)
{
    if (IsPlaying()) {
        emit Error(tr("Playback is already in progress."));
        return false;
    }
    const qint64 now = Now();
    if (m_scrubbed && now - m_lastScrub < ScrubInterval)
        return false;
    m_scrubbed = true;
    m_lastScrub = now;
    if (m_delegate) {
        const QString error = m_delegate->PlayFrame(AssetID(), frame);
        if (!error.isEmpty()) {
            emit Error(error);
            return false;
        }
    }
    return true;
}

void PlaybackEngine::RegisterPlaybackActions(const QList<QAction*>& actions)
{
    for (QAction* action : actions)
        if (action)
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

bool PlaybackEngine::Step()
{
    if (m_count <= 0)
        return false;
    if (m_direction == 0) {
        const ledra::FrameNumber next = m_frame + 1;
        if (m_loop) {
            m_frame = next >= m_loopEnd ? m_loopStart : next;
            return true;
        }
        if (next >= m_count)
            return false;
        m_frame = next;
        return true;
    }
    const ledra::FrameNumber next = m_frame - 1;
    if (m_loop) {
        m_frame = m_frame <= m_loopStart ? m_loopEnd - 1 : next;
        return true;
    }
    if (next < 0)
        return false;
    m_frame = next;
    return true;
}

void PlaybackEngine::OnTick()
{
    const double elapsed = static_cast<double>(std::max<qint64>(Now() - m_startTime, 0));
    const qint64 due = static_cast<qint64>(std::floor(elapsed * m_rate * m_speed / 1000.0));
    if (due <= m_stepsDone)
        return;
    // A late tick drops the frames in between: playback keeps the clock, not every frame. Long
    // stalls are cut to whole trips around the loop, which land on the same frame.
    qint64 steps = due - m_stepsDone;
    m_stepsDone = due;
    const qint64 count = m_count;
    if (m_loop && m_loopEnd > m_loopStart && steps > 2 * count)
        steps = 2 * count + (steps - 2 * count) % (m_loopEnd - m_loopStart);
    else if (!m_loop && steps > count + 1)
        steps = count + 1;
    const ledra::FrameNumber before = m_frame;
    bool ended = false;
    for (qint64 i = 0; i < steps; ++i) {
        if (!Step()) {
            ended = true;
            break;
        }
    }
    if (m_frame != before)
        emit FrameReady(m_frame);
    if (ended)
        Stop();
}

} // namespace kesp::ui::timeline
