#pragma once

#include "common/EditingViewerData.h"

#include "engines/ledra/view/PanelRenderState.h"
#include "qvtl/QvID.h"
#include "qvtl/matl/QvMatrix.h"

#include <QColor>
#include <QObject>
#include <QPointer>

#include <memory>

class QWidget;
class QWindow;

namespace kesp::glarn {
class GlarnCamera;
class GlarnView;
struct RenderOptions;
} // namespace kesp::glarn

namespace kesp::ledra {
class AbstractLayer;
class AudioVideoSettings;
} // namespace kesp::ledra

namespace qvtl::gl {
class QvRenderContext;
}

namespace kesp::ui::common {
class CommonModel;
class KespDocument;
} // namespace kesp::ui::common

namespace kesp::ui::viewer {

class CanvasTarget;

/// Gives the engine's view options a view state's render options.
void CopyRenderOptions(const ledra::PanelRenderState::RenderOptions& options, glarn::RenderOptions& target);

/// A viewer panel's view of one timeline (a composite shot, the editing sequence or one layer):
/// the engine view frames are rendered into, its sizes, the device pixel ratio, the active view
/// of the panel's layout, the tool mode and the projections. Always held by std::shared_ptr;
/// made, changed and destroyed on the GUI thread.
class TimelineProxy : public QObject, public std::enable_shared_from_this<TimelineProxy> {
public:
    using Matrix4d = qvtl::matl::QvMatrix<4, 4, double>;
    using Matrix4f = qvtl::matl::QvMatrix<4, 4, float>;

    /// A proxy of the timeline that the model presents, showing position `activePosition` of
    /// the panel's layout in `widget`. When the model's document has a render context, the
    /// canvas target is made in it at 100 x 100.
    explicit TimelineProxy(const std::shared_ptr<common::CommonModel>& model, unsigned activePosition = 0,
                           QWidget* widget = nullptr);
    /// Releases the engine view in the render context it was made in; when that context cannot
    /// be made current, the view is dropped without GL calls. Nothing leaves the destructor.
    ~TimelineProxy() override;

    virtual void SetToolModeCode(int code);
    virtual std::shared_ptr<ledra::AbstractLayer> ActiveCameraLayer() const;
    virtual int Width() const;
    virtual int Height() const;
    virtual double PixelAspectRatio() const;
    /// 0 sequence, 1 composite shot, 2 layer; -1 for a proxy of no kind.
    virtual int ProxyType() const;
    /// Throws std::logic_error for a proxy of no kind.
    virtual const ledra::PanelRenderState& PanelState() const;
    virtual ledra::PanelRenderState& PanelState();
    /// Maps eye space (origin at the canvas centre, x in square pixels) to clip space.
    virtual Matrix4d ClipEyeMatrix(bool flat) const;
    virtual Matrix4f EyeMatrix(bool flat) const;
    /// The projection the engine draws the canvas's 3D content with (eye to clip space), in
    /// single precision: `ClipEyeMatrix(false)`. `flags` is 0 (no other form exists).
    Matrix4f CanvasProjectionMatrix(int flags) const;

    /// How the view's multisampled buffers are made: a `QvAntialiasingMode` value (the driver's
    /// sample limit applies) and a colour internal format. The canvas target's 4 samples and
    /// GL_RGBA unless set.
    struct MultisampleFormat {
        int sampleMode = 1;
        int colourInternalFormat = 0x1908;
    };
    const MultisampleFormat& ViewMultisampleFormat() const;
    void SetViewMultisampleFormat(const MultisampleFormat& format);
    /// The object of the first row, from the identifier's own row upward, of that data type.
    virtual qvtl::QvID ObjectIdOfType(const qvtl::QvID& id, int dataType) const;
    virtual bool Is3D() const;
    virtual void NotifyTimelineFieldChanged(int field);
    virtual void NotifyProxyChanged();
    virtual bool IsToolModeAvailable(int code) const;

    ledra::PanelRenderState::State& ActiveViewState();
    const ledra::PanelRenderState::State& ActiveViewStateConst() const;

    std::shared_ptr<common::CommonModel> Model() const;
    std::shared_ptr<common::KespDocument> Document() const;

    /// Follows another OpenGL widget and the screen changes of its window.
    void SetWidget(QWidget* widget);
    QWidget* Widget() const;
    /// Makes a new engine view of that size in the document's render context (with the record's
    /// camera when there is one). Throws std::runtime_error "Could not recreate the GlarnView in
    /// the Viewer Panel" when the engine makes none; the previous context is current again after.
    void RecreateView(unsigned width, unsigned height, int downsample);

    const std::shared_ptr<glarn::GlarnView>& View() const;
    const std::shared_ptr<glarn::GlarnCamera>& Camera() const;
    void SetCamera(const std::shared_ptr<glarn::GlarnCamera>& camera);
    bool IsDirty() const;
    void SetDirty(bool dirty);
    CanvasTarget* Target() const;
    int WidgetWidth() const;
    int WidgetHeight() const;
    void SetWidgetSize(int width, int height);
    unsigned CanvasWidth() const;
    unsigned CanvasHeight() const;
    int EditingViewerMode() const;
    void SetEditingViewerMode(int mode);
    EditingViewerData& EditingData();
    unsigned ActivePosition() const;
    void SetActivePosition(unsigned position);
    int ToolModeCode() const;
    const std::shared_ptr<qvtl::gl::QvRenderContext>& RenderContext() const;
    QColor LayoutBackgroundColor() const;
    void SetLayoutBackgroundColor(const QColor& color);
    unsigned LayoutHorizontalPadding() const;
    void SetLayoutHorizontalPadding(unsigned padding);
    unsigned LayoutVerticalPadding() const;
    void SetLayoutVerticalPadding(unsigned padding);
    unsigned LayoutSpacing() const;
    void SetLayoutSpacing(unsigned spacing);
    double DevicePixelRatio() const;
    /// The ratio of the screen the view shows on; the widget's window sets it on screen changes.
    void SetDevicePixelRatio(double ratio);

protected:
    /// The audio/video settings the base sizes come from: those of a timeline model; default
    /// settings for another model.
    virtual ledra::AudioVideoSettings TimelineSettings() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::viewer
