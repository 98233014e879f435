#pragma once

#include "qvtl/matl/QvPoint.h"
#include "qvtl/matl/QvQuaternion.h"

#include <QOpenGLWidget>

#include <memory>

namespace kesp::ledra {
class CameraLayer;
class CompositionAsset;
class LightLayer;
class Model3DAsset;
class Model3DLayer;
class Project;
} // namespace kesp::ledra

namespace kesp::glarn {
class GlarnView;
}

namespace kesp::ui::common {

class KespDocument;

/// The live preview of the 3D model dialog: the dialog's working model in a private scene (a
/// camera at the origin looking along -z, one spot light and a model layer holding one instance)
/// rendered by the editor's render thread at every paint and laid over black. The left button
/// turns the model, the wheel and the Dolly button bring it nearer or farther, the Pan button
/// moves it sideways, and Reset returns to the fitted view. While the preview lives the main
/// viewers do not render; a request that came in meanwhile is made once when it goes.
class Model3DViewer : public QOpenGLWidget {
public:
    explicit Model3DViewer(QWidget* parent = nullptr);
    ~Model3DViewer() override;

    /// Keeps a weak reference to the document and suspends the main viewers' rendering for the
    /// life of the preview (a later call replaces the suspension).
    void SetDocument(const std::shared_ptr<KespDocument>& document);
    /// Shows `asset` as the model layer's only instance, fitted to the view.
    void SetAsset(const std::shared_ptr<ledra::Model3DAsset>& asset);

    /// What the scene holds and where the model is (for the dialog and its tests).
    const std::shared_ptr<ledra::Model3DLayer>& ModelLayer() const;
    const std::shared_ptr<ledra::CameraLayer>& Camera() const;
    const std::shared_ptr<ledra::LightLayer>& Light() const;
    const std::shared_ptr<ledra::CompositionAsset>& Composition() const;
    const std::shared_ptr<ledra::Project>& PreviewProject() const;
    qvtl::matl::QvPoint3_32f ModelPosition() const;
    qvtl::matl::QvPoint3_32f HomePosition() const;
    /// Euler angles in radians.
    qvtl::matl::QvPoint3_32f Rotation() const;
    qvtl::matl::QvQuaternion Orientation() const;
    /// 0 idle, 1 turning, 2 dollying, 3 panning.
    int NavigationMode() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;

private:
    struct Private;
    void BuildScene();
    void ApplyView();
    void FitView();
    void Dolly(float amount);
    void Reset();
    void CreateResources();
    void SetSceneSize();
    void UpdateArcScale();
    void ResizeStep();
    qvtl::matl::QvPoint3_32f ArcballPoint(const QPoint& position) const;
    void RenderPreview();
    void SetEnvironmentMap();
    /// The engine's canvas over black, straight into the widget's frame buffer.
    void DrawFrame(unsigned int targetFrameBuffer);

    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
