#pragma once

#include "viewer/controls/Control.h"
#include "viewer/controls/LineBatch.h"
#include "viewer/controls/MotionPathControl.h"
#include "viewer/controls/OriginControl.h"
#include "viewer/effectcontrols/Effect2DControl.h"

#include <map>
#include <memory>
#include <vector>

class QObject;

namespace kesp::ledra {
class EffectInstance;
class Mask;
class TextBox;
} // namespace kesp::ledra

namespace kesp::ui::common {
class CommonModel;
}

namespace kesp::ui::viewer {

// The children that object controls build for an object besides its transform gizmo. These are
// their plain forms: each carries its control type and priority (and the origin its object's
// position modifier, which the gizmo's arrows drag); they draw nothing and are never hit.

/// The outline of an emitter, deflector or force shape in the shape's colour (emitters blue,
/// deflectors red, forces green), with the transform handles and the origin crosshair as
/// children, made once. A point emitter and a global force draw no outline.
class ParticleShapeControl : public Control {
public:
    ParticleShapeControl(const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<ControlManager>& manager);
    void paintSelected() override;
    void paintUnselected() override;

    /// The outline as world-space segments (pairs of points) and whether it is drawn as loops.
    struct Outline {
        std::vector<Point3> points;
        bool loop = false;
        int colour = 0; // 0 none, 1 emitter, 2 deflector, 3 force
    };
    Outline BuildOutline() const;

private:
    void Draw();
};

/// The rectangle of an object's picture, clipped at the near plane in 3D views.
class OutlineControl : public Control {
public:
    OutlineControl(const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<ControlManager>& manager);
    static std::shared_ptr<OutlineControl> Create(const std::shared_ptr<TimelineObject>& object,
                                                  const std::shared_ptr<ControlManager>& manager);
    void paintSelected() override;
    void paintUnselected() override;

private:
    void Draw(bool selected);
};

/// Where the view ray through a widget device point (y down) meets the object's local z = 0
/// plane, in the object's local space. Without a camera the pixel is mapped back through the
/// flat matrices and the answer is always true. With a camera: false in view 0, in unknown
/// views and when the ray is parallel to (or lies in) the plane. `viewSize` is the view's
/// logical size and `clipEyeMatrix` maps world points to device pixels.
bool IntersectViewRayWithPlane(int viewType, const qvtl::matl::QvPoint<2, float>& viewPoint, const int viewSize[2],
                               double devicePixelRatio, const std::shared_ptr<glarn::GlarnCamera>& camera,
                               const qvtl::matl::QvMatrix<4, 4, float>& objectMatrix,
                               const qvtl::matl::QvMatrix<4, 4, float>& clipEyeMatrix,
                               qvtl::matl::QvPoint<3, float>& out);

/// The style of control outlines: 1.5 device pixels wide, smoothed, no shadow.
LineStyle OutlineStyle(double ratio, const ledra::KespColor& colour, int primitive);

/// Adds the world segment a-b to the batch: clipped at the near plane for a 3D object under a
/// camera (a segment wholly behind it is dropped), then mapped to GL-oriented view pixels.
void AddWorldSegment(const Control& control, LineBatch& batch, Control::Point3 a, Control::Point3 b,
                     const Control::ViewMapping& mapping);

} // namespace kesp::ui::viewer
