#pragma once

#include "qvtl/matl/QvMatrix.h"

#include <QOpenGLWidget>
#include <QPointer>

#include <memory>

namespace kesp::glarn {
class GlarnView;
}

namespace kesp::ui::common {

class KespDocument;

/// The full-screen preview: one frameless window on another display that mirrors the canvas of
/// the view that painted last, scaled to fit with black bars. Owned by the document; made hidden
/// and without a parent. It switches itself off when its display goes away, when the main window
/// moves onto its display (and back on when it leaves), hides while the application is inactive
/// (when the preference asks for it) and on the home screen. GUI thread only.
class FullScreenPreviewWidget : public QOpenGLWidget {
    Q_OBJECT

public:
    FullScreenPreviewWidget(const std::shared_ptr<KespDocument>& document, QWidget* sourceWidget);
    ~FullScreenPreviewWidget() override;

    /// The window whose display the preview avoids (the main window).
    QWidget* SourceWidget() const;
    QWidget* MainWindow() const { return SourceWidget(); }

    bool IsEnabled() const;
    /// Turns the preview on (only with a chosen display that exists) or off; `store` writes the
    /// state to the preferences.
    void SetFeatureEnabled(bool enable, bool store);
    void SetEnabled(bool enable, bool store) { SetFeatureEnabled(enable, store); }
    /// The index into the application's screens of the chosen display; -1 for none.
    int Screen() const;
    /// Chooses a display and stores the choice; a negative index switches the preview off and
    /// stores that, an index past the displays switches it off without storing.
    void SetScreen(int index);
    /// Why the window is hidden while on: 0 it is not, 1 the home screen, 2 the main window is on
    /// its display, 3 the application is inactive.
    int HideReason() const;
    /// The engine view shown; empty when none.
    std::shared_ptr<glarn::GlarnView> ShownView() const;
    /// How many repaints the preview has run.
    int PaintCount() const;

    /// Places a content rectangle centred in a width x height area at the largest size that fits.
    static qvtl::matl::QvMatrix4_32f FitContentMatrix(int contentWidth, int contentHeight, int width, int height);

signals:
    void FeatureEnabledChanged(bool isEnabled);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void initializeGL() override;
    void paintGL() override;

private:
    void OnActiveViewChanged(const std::shared_ptr<glarn::GlarnView>& view);
    void OnScreenChanged(int screen);
    bool SourceOnPreviewScreen() const;
    void PlaceOnScreen();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
