#include "qvtl/gl/QvContextTurns.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <mutex>
#include <utility>

namespace qvtl::gl {

namespace {

std::atomic<bool> g_on{false};

std::mutex& TurnMutex()
{
    static std::mutex mutex;
    return mutex;
}

/// Turns the calling thread holds; the mutex is locked while it is above zero.
thread_local int t_held = 0;

void Take()
{
    if (t_held == 0)
        TurnMutex().lock();
    ++t_held;
}

void Give()
{
    if (--t_held == 0)
        TurnMutex().unlock();
}

/// Whether delivering `event` to `receiver` draws with OpenGL on the GUI thread: a repaint of a
/// window (its widgets' paints and the composition of its OpenGL widgets' pictures), an expose,
/// and the paints, resizes (new frame buffers) and moves between windows or screens (new
/// contexts) of OpenGL widgets.
bool Draws(QObject* receiver, QEvent* event)
{
    switch (event->type()) {
    case QEvent::UpdateRequest:
    case QEvent::Expose: return true;
    case QEvent::Paint:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowChangeInternal:
    case QEvent::ScreenChangeInternal: return receiver->inherits("QOpenGLWidget");
    default: return false;
    }
}

/// Delivers the drawing events of the application in a turn: the event goes through the whole
/// delivery again (the other filters and the receiver) while the turn is held, and the first
/// delivery stops here.
class TurnFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event == m_delivering || !g_on.load() || !Draws(receiver, event))
            return false;
        QvContextTurns::Turn turn;
        struct Delivering {
            QEvent*& slot;
            QEvent* outer;
            ~Delivering() { slot = outer; }
        } delivering{m_delivering, std::exchange(m_delivering, event)};
        QCoreApplication::instance()->notify(receiver, event);
        return true;
    }

private:
    /// The event being delivered in a turn, which passes through here the second time.
    QEvent* m_delivering = nullptr;
};

} // namespace

bool QvContextTurns::NeedsTurns(const std::string& renderer)
{
    return renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos;
}

void QvContextTurns::UseForRenderer(const std::string& renderer)
{
    if (NeedsTurns(renderer))
        TurnOn();
}

void QvContextTurns::TurnOn() { g_on.store(true); }

bool QvContextTurns::On() { return g_on.load(); }

void QvContextTurns::WatchApplicationEvents()
{
    static QPointer<TurnFilter> filter;
    QCoreApplication* application = QCoreApplication::instance();
    if (!On() || !application || (filter && filter->parent() == application))
        return;
    filter = new TurnFilter(application);
    application->installEventFilter(filter);
}

int QvContextTurns::HeldByThisThread() { return t_held; }

QvContextTurns::Turn::Turn()
    : m_taken(g_on.load())
{
    if (m_taken)
        Take();
}

QvContextTurns::Turn::~Turn()
{
    if (m_taken)
        Give();
}

QvContextTurns::Pause::Pause()
    : m_held(t_held)
{
    if (m_held == 0)
        return;
    t_held = 0;
    TurnMutex().unlock();
}

QvContextTurns::Pause::~Pause()
{
    if (m_held == 0)
        return;
    TurnMutex().lock();
    t_held = m_held;
}

} // namespace qvtl::gl
