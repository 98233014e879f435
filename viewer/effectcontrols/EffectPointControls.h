#pragma once

#include "viewer/controls/Control.h"

#include <QPointF>

#include <memory>
#include <optional>
#include <string>

namespace kesp::ledra {
class EffectInstance;
}

namespace kesp::ui::common {
class TreeItem;
}

namespace kesp::ui::viewer {

/// Whether an effect's positions and drawing are measured on the canvas (frame pixels from the
/// canvas centre) rather than on the plane of the object that carries it: effects of type 1, and
/// effects of type 0 on 3D effect, grade, text and 3D model layers, and effects of text and grade
/// clips of the editing sequence.
bool UsesCanvasSpace(const TimelineObject& object, const ledra::EffectInstance& effect);

/// A 2D or 3D point row of an effect shown as a marker that a drag moves. The value is in the
/// object's pixels from its centre, or in frame pixels from the canvas centre for an effect drawn
/// on the canvas. A drag writes the property at the press frame as one undo step named after the
/// effect and the row, between one begin and one end of an interactive change of the effect.
/// A row that is gone makes every operation a no-op; a hidden row is neither drawn nor pressed.
class EffectPointControlBase : public Control {
public:
    EffectPointControlBase(const std::shared_ptr<TimelineObject>& object,
                           const std::shared_ptr<ControlManager>& manager,
                           const std::shared_ptr<ledra::EffectInstance>& effect,
                           const std::shared_ptr<common::TreeItem>& row, bool threeD);
    ~EffectPointControlBase() override;

    void paintSelected() override;
    void paintUnselected() override;
    bool hitTest(int x, int y) override;
    bool isInFrontOfCamera() override;
    bool mousePress(const MouseState& state) override;
    bool mouseDrag(const MouseState& state) override;
    bool mouseRelease(const MouseState& state) override;

    bool UsesCanvas() const { return m_usesCanvasSpace; }
    /// The property the row edits; empty without a row.
    std::string PropertyName() const;
    /// The side of the square a press must fall in: int(device pixel ratio x 20).
    int HitSide() const;
    /// The view point (device pixels, y down) of the current value; empty when the value is no
    /// point or the row is gone.
    std::optional<QPointF> ViewPoint() const;
    /// The property's current value as three floats (z 0 for a 2D point); empty when it is no
    /// point of the row's kind.
    std::optional<Point3> CurrentValue() const;

protected:
    /// The row is alive and visible.
    bool RowShown() const;
    /// The condition of hit tests, moves and releases: the 2D control also takes them while
    /// selected.
    virtual bool Takes() const { return RowShown(); }
    /// The world point of a value.
    Point3 WorldPoint(const Point3& value) const;
    /// The value under a view point and its world point; false when the point cannot be mapped.
    bool ValueAt(int x, int y, const Point3& current, Point3& value, Point3& world) const;

private:
    void Draw();
    /// Ends the interactive change and closes the undo step a press opened.
    void EndDrag();

    std::shared_ptr<PropertyModifier> m_modifier;
    std::weak_ptr<ledra::EffectInstance> m_effect;
    std::weak_ptr<common::TreeItem> m_row;
    bool m_threeD = false;
    bool m_usesCanvasSpace = false;
    bool m_inTransaction = false;
};

class Effect2DPointControl : public EffectPointControlBase {
public:
    Effect2DPointControl(const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<ControlManager>& manager,
                         const std::shared_ptr<ledra::EffectInstance>& effect,
                         const std::shared_ptr<common::TreeItem>& row);

protected:
    bool Takes() const override { return RowShown() || isSelected(); }
};

class Effect2DPoint3DControl : public EffectPointControlBase {
public:
    Effect2DPoint3DControl(const std::shared_ptr<TimelineObject>& object,
                           const std::shared_ptr<ControlManager>& manager,
                           const std::shared_ptr<ledra::EffectInstance>& effect,
                           const std::shared_ptr<common::TreeItem>& row);
};

} // namespace kesp::ui::viewer
