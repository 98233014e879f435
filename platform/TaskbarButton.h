#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

namespace kesp::platform {

/// The program's button in the desktop's taskbar, bound to the main window once it shows. The
/// desktops this system runs on give a program no per-window taskbar progress of its own, so
/// the button the program makes is the null one; tests use the recording one.
class TaskbarButton {
public:
    virtual ~TaskbarButton() = default;

    /// Binds the button to a top-level window's native window (a `QWindow`); null unbinds.
    virtual void SetWindow(QObject* window) = 0;
    /// The bound window; null before binding and after the window is gone.
    virtual QObject* Window() const = 0;

    /// The button of this system: binds to nothing and shows nothing.
    static std::shared_ptr<TaskbarButton> CreateNull();
};

/// Keeps what it is given, so a test can see what the program did with its button.
class RecordingTaskbarButton : public TaskbarButton {
public:
    void SetWindow(QObject* window) override
    {
        m_window = window;
        ++m_bindings;
    }
    QObject* Window() const override { return m_window.data(); }
    /// How often `SetWindow` ran.
    int Bindings() const { return m_bindings; }

private:
    QPointer<QObject> m_window;
    int m_bindings = 0;
};

} // namespace kesp::platform
