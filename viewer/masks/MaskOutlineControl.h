#pragma once

#include "viewer/controls/Control.h"

#include <map>
#include <memory>
#include <vector>

namespace kesp::ledra {
class Mask;
}

namespace kesp::ui::common {
class CommonModel;
}

namespace kesp::ui::viewer {

/// The selected masks of one layer (or clip) shown together: each mask's curve drawn as a thin
/// line with a shadow, a hit anywhere on or inside their shapes, and, with a mask shape tool, a
/// drag that moves every listed mask by the pointer's movement seen in its own plane. Undoable,
/// one step per drag, unless the shape tool's option panel is open: then the drag is live.
class MaskOutlineControl : public Control {
public:
    MaskOutlineControl(const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<ControlManager>& manager);
    /// Always made (inactive while no mask of the object's layer is selected); null only
    /// without an object or a view.
    static std::shared_ptr<MaskOutlineControl> Create(const std::shared_ptr<TimelineObject>& object,
                                                      const std::shared_ptr<ControlManager>& manager);

    /// Rebuilds the list of the layer's masks that own selected rows (those with an invertible
    /// transformation) and is active while it holds one.
    void updateSelection() override;
    void setActive(bool active) override;
    bool isSelected() const override { return true; }
    void setSelected(bool) override { }

    void paintOverlay(QPainter& painter, const std::shared_ptr<glarn::GlarnCamera>& camera,
                      const Matrix4d& viewProjection) override;
    bool hitTest(int x, int y) override;
    /// Refused unless the left button is pressed and, in a view, a mask shape tool is active.
    bool mousePress(const MouseState& state) override;
    bool mouseDrag(const MouseState& state) override;
    bool mouseRelease(const MouseState& state) override;

    /// Takes each listed mask's position and transformation at the current frame; a mask whose
    /// transformation cannot be inverted is left out of the drag.
    void RecordStartStates();
    /// Moves every mask of the drag to its start position plus the movement from the press
    /// point to `point` (layer-centred points) seen in the mask's plane.
    void ApplyDrag(const std::shared_ptr<common::CommonModel>& model, const Point3& point);
    void SetPressPoint(const Point3& point) { m_pressPoint = point; }
    void SetUndoable(bool undoable) { m_undoable = undoable; }
    bool Undoable() const { return m_undoable; }
    /// The masks the control lists, in the list's order.
    std::vector<std::shared_ptr<ledra::Mask>> Masks() const;

private:
    struct StartState {
        qvtl::matl::QvPoint<2, float> position;
        Matrix4f transformation;
    };

    /// The layer-centred point under a device pixel, with the view's matrices and camera taken
    /// now (`keep` false) or as the press captured them.
    bool PointOnLayer(int x, int y, bool captured, Point3& point);
    /// A layer point in the picture's own pixels, the space of a mask's position.
    Point3 InPicturePixels(const Point3& local) const;

    std::vector<std::weak_ptr<ledra::Mask>> m_masks;
    Matrix4f m_layerMatrix;
    std::shared_ptr<glarn::GlarnCamera> m_camera;
    Matrix4f m_clipEyeMatrix;
    Point3 m_pressPoint{0.0f, 0.0f, 0.0f};
    bool m_dragAllowed = false;
    bool m_undoable = false;
    std::map<std::weak_ptr<ledra::Mask>, StartState, std::owner_less<std::weak_ptr<ledra::Mask>>> m_startStates;
};

} // namespace kesp::ui::viewer
