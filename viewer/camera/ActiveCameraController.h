#pragma once

#include "qvtl/QvID.h"
#include "viewer/camera/CameraController.h"

#include <memory>
#include <unordered_map>

namespace kesp::ledra {
class AbstractLayer;
}

namespace kesp::ui::viewer {

class PropertyModifier;

/// The Active Camera view (type 1): the view looks through the shot's active camera layer, and
/// navigating edits that layer's "position", "target", "zoom" and rotations as merged property
/// commands at the layer's current time, so one drag is one undo step. What a drag writes follows
/// the layer's auto-orient mode. A press records the start and writes nothing. The wheel and the
/// hand tool move the 2D picture instead. Without an active camera layer nothing is changed.
class ActiveCameraController : public CameraController {
    Q_OBJECT

public:
    explicit ActiveCameraController(const std::shared_ptr<TimelineProxy>& proxy);
    ~ActiveCameraController() override;

    /// Slides the camera sideways (and its target, when it looks at one): the picture follows
    /// the mouse.
    void PanCamera(int dx, int dy, int phase) override;
    /// Along the view direction, dragging up moves forward, faster far from the origin.
    void DollyCamera(int dx, int dy, int phase) override;
    /// Changes "zoom" by 0.1 % per pixel dragged up, within the property's range.
    void ZoomCamera(int dx, int dy, int phase) override;
    /// Turns the camera by 0.1° per pixel about its own axes at the press, or swings it around
    /// its target.
    void RotateCamera(int dx, int dy, int phase) override;
    void PanView(int dx, int dy, int phase) override;
    /// 0.1 per step from the zoom rounded to tenths, within [0.1, 8].
    void WheelZoom(int steps, int steps2, int phase) override;
    /// Travels around the pivot, 0.2° per pixel, aiming at it.
    void Orbit(int dx, int dy, const float pivot[3], int phase) override;
    void Reset() override;

private:
    using Modifiers = std::unordered_map<qvtl::QvID, std::shared_ptr<PropertyModifier>, qvtl::QvID::Hash>;
    struct Edit;

    /// The active camera layer with its time, position and world transform; false without one.
    bool Begin(Edit& edit) const;
    /// The cached modifiers of the layer for the given caches, all made when any is missing.
    void Fetch(const Edit& edit, std::initializer_list<Modifiers*> caches);
    /// Remembers the position read from the layer when the new one differs from it.
    void KeepLastPosition(const Edit& edit, const qvtl::matl::QvPoint<3, float>& position);
    /// Keeps the last position, then starts the position's edit at the press or writes it.
    void MovePosition(const Edit& edit, const qvtl::matl::QvPoint<3, float>& position, int phase);
    std::shared_ptr<PropertyModifier> Make(const Edit& edit, const Modifiers* cache) const;

    Modifiers m_positionModifiers;
    Modifiers m_targetModifiers;
    Modifiers m_rotationXModifiers;
    Modifiers m_rotationYModifiers;
    Modifiers m_rotationZModifiers;
    qvtl::matl::QvMatrix<4, 4, float> m_rotationStart;
    float m_rotateAngleX = 0.0f;
    float m_rotateAngleY = 0.0f;
};

} // namespace kesp::ui::viewer
