#pragma once

#include "viewer/controls/Control.h"

#include <map>
#include <memory>

namespace qvtl::gl {
class QvRenderBuffer;
class QvTexture;
} // namespace qvtl::gl

namespace kesp::ledra {
class AbstractLayer;
class Model3DLayer;
} // namespace kesp::ledra

namespace kesp::ui::viewer {

class CanvasTarget;
class MotionPathControl;

/// The top control of a 3D model layer (control type 1003). It has no handles of its own: every
/// update rebuilds its children from the selected rows of the property tree — transform handles
/// and origins for selected model instances or transform nodes; only the highlight for a
/// selected material override; mask and effect controls of a 3D plane layer; else the layer's own
/// transform handles, origin and motion path (on the clip window's transform while a clip-window
/// row is selected); and the clip window's position quad of a 3D plane layer. While selected it
/// outlines the triangles of the selected material override over the picture. A click on the
/// rendered model selects the layer. GUI thread only.
class Model3DLayerControl : public Control {
public:
    static std::shared_ptr<Control> Create(const std::shared_ptr<TimelineObject>& object,
                                           const std::shared_ptr<ControlManager>& manager);
    Model3DLayerControl(const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<ControlManager>& manager);
    ~Model3DLayerControl() override;

    /// Rebuilds the children; none while the layer is outside its frames. Raises boost::bad_get
    /// when the object is not a layer.
    void update() override;
    /// Rebuilds on the view options (1709) and on the layer's visibility, start, end and
    /// dimension fields (3001, 3005, 3006, 3007) and 3010; nothing else.
    void onFieldChange(const common::FieldChangeMsg& message) override;
    /// Property changes rebuild nothing.
    void onPropertyChange(const common::PropertyChangeMsg& message) override;
    /// The highlight of the selected override's triangles, drawn at the composite shot's size
    /// into multisampled buffers of the view, resolved and laid over the view through its
    /// canvas-to-view matrix. Leaves blending off, nothing bound but the overlay frame buffer,
    /// and the view-sized viewport.
    void paintSelected() override;

    /// The width of the highlight's lines in canvas pixels at a view zoom: 2 at zoom 1 or more,
    /// growing as the view zooms out, up to 20000 (the zoom counts as at least 0.0001).
    static float HighlightLineWidth(double zoom);
    /// Makes the view's three highlight objects (colour and depth buffers of the multisample
    /// format, and the texture they resolve into) when one is missing or the canvas size is
    /// not theirs; true when they were made.
    static bool EnsureHighlightObjects(CanvasTarget& target, int sampleMode, int colourFormat, int width, int height);

    /// The motion-path control of a handle (the layer's own lasts as long as this control).
    std::shared_ptr<MotionPathControl> MotionPathControlFor(const std::shared_ptr<TimelineObject>& handle);

private:
    bool BuildInstanceControls(const std::shared_ptr<ledra::AbstractLayer>& layer);
    bool BuildTransformNodeControls(const std::shared_ptr<ledra::AbstractLayer>& layer);
    bool UpdateMaterialOverrideSelection(const std::shared_ptr<ledra::AbstractLayer>& layer);
    /// Mask and effect controls of a 3D plane layer; false when the layer's handles are to follow.
    bool BuildMaskAndEffectControls(const std::shared_ptr<ledra::AbstractLayer>& layer);
    void BuildLayerControls(const std::shared_ptr<ledra::AbstractLayer>& layer);
    /// Hands the engine's selection object the shot (or sequence) the view shows at its frame.
    void HandSceneToSelection() const;

    std::map<std::weak_ptr<TimelineObject>, std::shared_ptr<MotionPathControl>,
             std::owner_less<std::weak_ptr<TimelineObject>>>
        m_motionPathControls;
};

} // namespace kesp::ui::viewer
