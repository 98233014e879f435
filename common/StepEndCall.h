#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>

class QUndoStack;

namespace kesp::ui::common {

class CommandProcessor;

/// Runs a routine once when the command processor's running step ends, so that work a step
/// would otherwise repeat for every object it touches is done once. The step's end is the undo
/// stack's index change; a step that records nothing ends without that signal, so the routine
/// also runs when control next returns to the event loop. Arming it again before it runs
/// changes nothing.
class StepEndCall : public QObject {
public:
    StepEndCall(std::function<void()> routine, QObject* parent);

    /// Arms the call when a step of `processor` is running and returns true. Outside a step it
    /// arms nothing and returns false: the caller does its work at once.
    bool ArmFor(const CommandProcessor& processor);
    bool Armed() const { return m_armed; }
    /// Runs the routine now when armed, and disarms.
    void Run();

private:
    std::function<void()> m_routine;
    QPointer<QUndoStack> m_stack;
    QMetaObject::Connection m_stackConnection;
    bool m_armed = false;
    bool m_posted = false;
};

} // namespace kesp::ui::common
