#include "common/StepEndCall.h"

#include "common/CommandProcessor.h"

#include <QTimer>
#include <QUndoStack>

#include <utility>

namespace kesp::ui::common {

StepEndCall::StepEndCall(std::function<void()> routine, QObject* parent)
    : QObject(parent)
    , m_routine(std::move(routine))
{
}

bool StepEndCall::ArmFor(const CommandProcessor& processor)
{
    if (!processor.IsRunning())
        return false;
    m_armed = true;
    QUndoStack* stack = processor.UndoStack();
    if (stack != m_stack) {
        disconnect(m_stackConnection);
        m_stack = stack;
        if (stack)
            m_stackConnection = connect(stack, &QUndoStack::indexChanged, this, &StepEndCall::Run);
    }
    if (!m_posted) {
        m_posted = true;
        QTimer::singleShot(0, this, [this] {
            m_posted = false;
            Run();
        });
    }
    return true;
}

void StepEndCall::Run()
{
    if (std::exchange(m_armed, false))
        m_routine();
}

} // namespace kesp::ui::common
