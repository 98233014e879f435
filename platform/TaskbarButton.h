#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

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

    // The progress indicator on the button and its overlay icon; the null button shows none.
    virtual void SetProgressVisible(bool) { }
    virtual void SetProgressValue(int) { }
    virtual void SetProgressPaused(bool) { }
    /// Shows the progress as stopped by an error, until `ResumeProgress`.
    virtual void StopProgress() { }
    virtual void ResumeProgress() { }
    virtual bool ProgressIsStopped() const { return false; }
    /// An icon resource path; empty clears the overlay.
    virtual void SetOverlayIcon(const QString&) { }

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

    void SetProgressVisible(bool visible) override { progressVisible = visible; }
    void SetProgressValue(int value) override { progressValues.push_back(value); }
    void SetProgressPaused(bool paused) override { progressPaused = paused; }
    void StopProgress() override { progressStopped = true; }
    void ResumeProgress() override { progressStopped = false; }
    bool ProgressIsStopped() const override { return progressStopped; }
    void SetOverlayIcon(const QString& icon) override { overlayIcon = icon; }

    bool progressVisible = false;
    std::vector<int> progressValues;
    bool progressPaused = false;
    bool progressStopped = false;
    QString overlayIcon;

private:
    QPointer<QObject> m_window;
    int m_bindings = 0;
};

} // namespace kesp::platform
