#pragma once

#include <QColor>
#include <QOpenGLWidget>

namespace kesp::ui::viewer {

/// An OpenGL view of a viewer. Every view shares the editor's render context (shared contexts
/// are on for the whole application). So far it only clears to its colour; drawing can be
/// stopped while its panel moves between windows, which recreates its context.
class OpenGLView : public QOpenGLWidget {
    Q_OBJECT

public:
    explicit OpenGLView(QWidget* parent);
    ~OpenGLView() override;

    bool IsDrawingAllowed() const { return m_drawingAllowed; }
    /// Allows drawing again or stops it; the next paint follows the flag.
    void SetDrawingAllowed(bool allowed);
    /// Makes the view's context current and drops the GL resources the view holds.
    void ReleaseGL();
    QColor ClearColor() const { return m_clearColor; }
    /// How many frames the view has drawn.
    int FrameCount() const { return m_frames; }
    /// The text of the keys the view has handled, for the text editing that takes them.
    const QString& TypedText() const { return m_typed; }

protected:
    void initializeGL() override;
    void paintGL() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QColor m_clearColor = QColor(24, 28, 36);
    bool m_drawingAllowed = true;
    int m_frames = 0;
    QString m_typed;
};

} // namespace kesp::ui::viewer
