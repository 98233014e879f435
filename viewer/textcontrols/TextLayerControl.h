#pragma once

#include "viewer/controls/Control.h"

#include <memory>

namespace kesp::ui::viewer {

class MotionPathControl;

/// The top control of a text layer of a composite shot under the selection tool (control type
/// 1024). Every update rebuilds its children from what the view's model has selected of the
/// layer: the bounding box of one selected mask (with at least two points), the outline of two
/// or more selected masks and the layer's outline; for one selected effect the text outline and
/// the effect's control (and, for a behaviour effect with the motion path shown, the motion path
/// and the origin); for several selected behaviour effects the text outline, the motion path,
/// the origin and one control each; otherwise the motion path (shown, outside a single-layer
/// viewer), the text outline, the transform handles and the origin. A layer outside its frames
/// shows nothing. GUI thread only.
class TextLayerControl : public Control {
public:
    TextLayerControl(const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<ControlManager>& manager);
    ~TextLayerControl() override;
    static std::shared_ptr<TextLayerControl> Create(const std::shared_ptr<TimelineObject>& object,
                                                    const std::shared_ptr<ControlManager>& manager);

    /// Rebuilds the children. Raises boost::bad_get when the object is not a layer.
    void update() override;
    /// Rebuilds for the view option, layer and text-box extent fields, whatever object the
    /// message concerns.
    void onFieldChange(const common::FieldChangeMsg& message) override;
    /// A property edit never changes the children.
    void onPropertyChange(const common::PropertyChangeMsg& message) override;
    const std::shared_ptr<MotionPathControl>& MotionPath() const { return m_motionPath; }

private:
    std::shared_ptr<MotionPathControl> m_motionPath;
};

} // namespace kesp::ui::viewer
