#pragma once

#include "common/TimelineModel.h"

#include <QColor>
#include <QOpenGLWidget>
#include <QPoint>

#include <memory>

class QComboBox;
class QToolButton;

namespace kesp::glarn {
class GlarnView;
}

namespace kesp::ledra {
class EffectInstance;
}

namespace kesp::ui::common {

class KespDocument;

/// The frame of the active viewer as seen from inside a 360-degree video: the 360 view effect
/// runs on the viewer's last rendered frame and its output is drawn. Dragging looks around
/// (fov degrees per widget height of travel, both ways), the wheel changes the field of view.
class Preview360VideoWidget : public QOpenGLWidget {
    Q_OBJECT
    Q_PROPERTY(QColor backgroundColor READ BackgroundColor WRITE SetBackgroundColor DESIGNABLE true STORED true)

public:
    enum PreviewOrientation : int { Custom = 0, Front = 1, Back = 2, Left = 3, Right = 4, Top = 5, Bottom = 6 };
    Q_ENUM(PreviewOrientation)

    explicit Preview360VideoWidget(QWidget* parent);
    ~Preview360VideoWidget() override;

    void SetModel(const std::shared_ptr<TimelineModel>& model);
    void SetDocument(const std::shared_ptr<KespDocument>& document);
    void SetOrientation(int preset);
    void ShowProperties();
    void SetPaintingEnabled(bool enabled);
    void ReleaseGLResources();

    QColor BackgroundColor() const;
    void SetBackgroundColor(const QColor& color);

    /// The preset whose three angles equal these (Qt's relative float comparison), else Custom.
    static PreviewOrientation ClassifyOrientation(float x, float y, float z);

    const std::shared_ptr<ledra::EffectInstance>& EffectInstance() const;
    PreviewOrientation Orientation() const;
    /// The output texture's size (0 x 0 before the first paint).
    QSize OutputTextureSize() const;

signals:
    void OrientationChanged(kesp::ui::common::Preview360VideoWidget::PreviewOrientation orientation);

protected:
    void initializeGL() override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Private;
    void OnActiveViewChanged(const std::shared_ptr<glarn::GlarnView>& view);
    void RenderEffect(int width, int height);
    void UpdateOrientation();

    std::unique_ptr<Private> d;
};

/// The 360 Viewer panel's contents: the view presets and the properties button above the preview.
class Preview360VideoPanelWidget : public QWidget {
public:
    Preview360VideoPanelWidget(const std::shared_ptr<KespDocument>& document,
                               const std::shared_ptr<TimelineModel>& model, QWidget* parent);
    ~Preview360VideoPanelWidget() override;

    Preview360VideoWidget* Preview() const { return m_preview; }
    QComboBox* ViewBox() const { return m_comboBox; }

private:
    QComboBox* m_comboBox = nullptr;
    QToolButton* m_propertiesButton = nullptr;
    Preview360VideoWidget* m_preview = nullptr;
};

} // namespace kesp::ui::common
