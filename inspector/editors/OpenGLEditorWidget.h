#pragma once

#include <QColor>
#include <QOpenGLWidget>

#include <memory>

namespace kesp::ledra {
class EffectInstance;
} // namespace kesp::ledra

namespace kesp::ui::common {

class TimelineModel;

/// The row editor of an effect plug-in's custom control: a GL widget (in a context shared with
/// the render context) that hands its set-up, drawing, teardown, pen, key and focus events to
/// the control of the effect instance it is attached to. It repaints 100 ms after the last
/// render that completed from a cached frame. It never keeps the instance or the model alive;
/// once the instance is gone it draws only its style frame.
class OpenGLEditorWidget : public QOpenGLWidget {
    Q_OBJECT
    Q_PROPERTY(QColor backgroundColor READ BackgroundColor WRITE SetBackgroundColor DESIGNABLE true STORED true)

public:
    /// A row editor: the descriptor's sizes; tracks moves without a button; passes the playhead
    /// time of the instance.
    OpenGLEditorWidget(const QSize& minimumSize, const QSize& preferredSize, QWidget* parent);
    /// Placed by a layout file (a scope): no minimum size, no mouse tracking, time always 0.
    explicit OpenGLEditorWidget(QWidget* parent);
    ~OpenGLEditorWidget() override;

    /// Fixes the height to the preferred height (large) or the minimum height, at most 400.
    void SetLarge(bool large);
    /// Binds the widget to the instance and the control's property key; the first model given
    /// connects its document's render-completed signal.
    void Attach(const std::shared_ptr<TimelineModel>& model, const std::shared_ptr<ledra::EffectInstance>& object,
                const char* key);

    QColor BackgroundColor() const;
    void SetBackgroundColor(const QColor& color);
    /// The time every call passes: 0 for a scope's widget or without a live model, else the
    /// model's playhead time for the instance.
    int ControlTime() const;

protected:
    void initializeGL() override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Private;

    void OnRenderCompleted(bool isCachedFrame);
    void SendPen(int action, const QPointF& position, double pressure);

    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
