#pragma once

#include "engines/ledra/core/Scale3D.h"
#include "qvtl/QvID.h"
#include "viewer/controls/Control.h"

#include <QRectF>

#include <memory>
#include <unordered_map>

namespace kesp::ui::viewer {

/// One corner handle of an object's quad. Dragging it scales every selected object that has a
/// handle at the same corner (about the rectangle's centre, or against the opposite corner with
/// Ctrl, uniformly with Shift); dragging it with Alt held at the press turns every selected
/// object about its position in its own plane. Each write is a merged property command, so a
/// drag is one undo entry. Drawn only while its object is selected.
class QuadHandleControl : public Control {
public:
    /// Corners in object pixels: 0 (0, 0), 1 (W, 0), 2 (W, H), 3 (0, H), counted from the
    /// picture's corner (`PictureOrigin` in the object's space), W and H its `PictureSize`.
    static std::shared_ptr<QuadHandleControl> Create(const std::shared_ptr<TimelineObject>& object, int corner,
                                                     const std::shared_ptr<ControlManager>& manager);
    QuadHandleControl(const std::shared_ptr<TimelineObject>& object, int corner,
                      const std::shared_ptr<ControlManager>& manager);
    ~QuadHandleControl() override;

    void paintSelected() override;
    bool mousePress(const MouseState& state) override;
    bool mouseDrag(const MouseState& state) override;
    bool hitTest(int x, int y) override;
    bool isInFrontOfCamera() override;

    int Corner() const { return m_corner; }
    /// The corner in the object's space.
    qvtl::matl::QvPoint<2, float> CornerPoint() const;
    /// Where pixel (0, 0) of the object's picture lies in the object's space: the renderer
    /// centres a layer's or clip's picture on its origin, so (-W / 2, -H / 2) of its
    /// `PictureSize`; (0, 0) for a layer shown on its own, whose world matrix already centres it;
    /// the corner of its content's area where the content sets it (text).
    static qvtl::matl::QvPoint<2, float> PictureOrigin(const AbstractObjectAnimation* animation);
    /// The picture's width and height in the object's space: its source size with the width
    /// stretched by its pixel aspect ratio, as the renderer draws it; its content's area where
    /// the content sets it (text: its layout's bounds).
    static qvtl::matl::QvPoint<2, float> PictureSize(const AbstractObjectAnimation* animation);
    /// `PictureOrigin` for a picture of `size` (its `PictureSize`).
    static qvtl::matl::QvPoint<2, float> PictureOrigin(const AbstractObjectAnimation* animation,
                                                       const qvtl::matl::QvPoint<2, float>& size);
    /// The corner in world space.
    Point3 CornerWorldPoint() const;
    /// The corner in view device pixels, y down.
    qvtl::matl::QvPoint<2, float> CornerViewPoint() const;
    /// The drawn square in device pixels, y down: side 6 x ratio while pressed or hovered, else 4.
    QRectF HandleRect() const;
    /// The object's position value at its own time as a 3D point (z = 0 for a 2D value).
    Point3 PositionValue() const;
    /// The scale factors from the press point to `current` (object pixels) about the centre, or
    /// about the opposite corner with `againstOpposite`; an axis on which the press point lies
    /// on the reference keeps factor 1.
    void ScaleFactors(bool againstOpposite, const qvtl::matl::QvPoint<2, float>& current, double factors[3]) const;
    void ScaleDrag(const MouseState& state);
    /// Raises std::runtime_error when the object's world matrix cannot be inverted.
    void RotateDrag(const MouseState& state);

    void SetOpposite(const std::shared_ptr<QuadHandleControl>& opposite) { m_opposite = opposite; }
    std::shared_ptr<QuadHandleControl> Opposite() const { return m_opposite.lock(); }
    const qvtl::matl::QvPoint<2, float>& PressPoint() const { return m_pressPoint; }
    bool ScaleMode() const { return m_scaleMode; }

private:
    struct PressState {
        ledra::Scale3D startScale;
        Point3 startPosition;
        Point3 oppositeCornerWorld;
        Matrix4f worldMatrix;
    };
    /// The selected handles at this handle's corner, this one included, in sort order.
    std::vector<std::shared_ptr<QuadHandleControl>> SameCornerHandles() const;

    int m_corner = 0;
    qvtl::matl::QvPoint<2, float> m_pressPoint{0.0f, 0.0f};
    std::weak_ptr<QuadHandleControl> m_opposite;
    std::unordered_map<qvtl::QvID, PressState> m_pressStates;
    bool m_scaleMode = true;
};

} // namespace kesp::ui::viewer
