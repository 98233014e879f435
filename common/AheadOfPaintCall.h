#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <functional>
#include <utility>

namespace kesp::ui::common {

/// Runs its call when the event it posts to itself arrives. Posted at a high priority, the call
/// runs ahead of the events posted before it, the window's next paint among them (a step's
/// changes of a timeline's scene post the scene's processing of its changed items, which paints
/// the window at once). Posting it again before it runs changes nothing.
class AheadOfPaintCall : public QObject {
public:
    explicit AheadOfPaintCall(std::function<void()> call, QObject* parent = nullptr)
        : QObject(parent)
        , m_call(std::move(call))
    {
    }
    void Post()
    {
        if (std::exchange(m_posted, true))
            return;
        QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        m_posted = false;
        m_call();
        return true;
    }

private:
    std::function<void()> m_call;
    bool m_posted = false;
};

} // namespace kesp::ui::common
