#pragma once

#include <QObject>

#include <functional>

namespace kesp::ui::common {

/// Runs a stored function later from the event loop, once however often it was scheduled before
/// it ran. A schedule made from inside the function is absorbed into the current run. GUI thread
/// only; a queued call still pending when the object dies is dropped with it.
class DelayedFunc : public QObject {
    Q_OBJECT

public:
    DelayedFunc() = default;
    ~DelayedFunc() override = default;

    /// What to run; assigning or replacing it leaves a queued call queued.
    std::function<void()> function;

    /// Queues one call unless one is already queued or no function is set.
    void Schedule();
    /// True while no call is queued.
    bool IsReady() const { return m_ready; }

public slots:
    void Invoke();

private:
    bool m_ready = true;
};

} // namespace kesp::ui::common
