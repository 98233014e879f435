#pragma once

#include <QColor>
#include <QMainWindow>

#include <memory>

namespace kesp::ui::viewer {
class RenderExceptionReporter;
}

namespace kesp::ui::common {

class WindowHeaderWidget;

/// The base of the editor's top-level window: its title, its minimum size (1024 × 728), the
/// header bar as its menu widget, and its geometry and state across runs (settings group
/// "MainWindow": "Geometry", "NormalGeometry", "WindowState"). The first start opens maximised
/// with a centred 1024 × 728 normal geometry, which is what the next close saves.
///
/// The window keeps the window manager's frame; the manager also keeps a maximised window clear
/// of its panels, so a restored maximised geometry is not widened here.
class KespMainWindow : public QMainWindow {
    Q_OBJECT
    Q_PROPERTY(QColor macTitleBarColor READ MacTitleBarColor WRITE SetMacTitleBarColor)

public:
    KespMainWindow();
    ~KespMainWindow() override;

    WindowHeaderWidget* Header() const;
    /// The normal geometry decided by `RestoreGeometryAndShow` and saved at close.
    QRect SavedNormalGeometry() const;

    QColor MacTitleBarColor() const;
    void SetMacTitleBarColor(const QColor& color);

    /// Restores geometry and state from the settings and shows the window; unreadable settings
    /// give the first-start behaviour.
    static void RestoreGeometryAndShow(KespMainWindow& window);

    /// Writes `text` to standard error first (into a fixed buffer, so it works when memory is
    /// exhausted), then tries an error box with an OK button. 1 cancel, 2 yes, 3 no, else 0.
    static int ShowOutOfMemoryMessage(QWidget* handle, const QString& text, const QString& caption);

protected:
    /// Saves geometry and state; does not call the base handler and leaves the event accepted.
    void closeEvent(QCloseEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

/// Gives the render exception reporter the editor's save offer after a render failure (the
/// "Save Project" dialog, asked again after a failed save) and its out-of-memory message
/// (`KespMainWindow::ShowOutOfMemoryMessage`).
void InstallRenderExceptionHooks(viewer::RenderExceptionReporter& reporter);

/// The advice lines for the parts of a project that do not fit the video memory, in order.
QStringList VideoMemoryAdvice(bool frameBufferFits, bool reflectionMapFits, bool shadowMapFits, bool modelTextureFits);
/// Warns with the advice when any of the four does not fit; nothing when all fit.
void ShowVideoMemoryWarning(bool frameBufferFits, bool reflectionMapFits, bool shadowMapFits, bool modelTextureFits,
                            QWidget* parent);

} // namespace kesp::ui::common
