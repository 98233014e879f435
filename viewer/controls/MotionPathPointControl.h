#pragma once

#include "engines/ledra/properties/PropertyValue.h"
#include "viewer/controls/Control.h"

#include <QPixmap>
#include <QRectF>

#include <memory>
#include <vector>

namespace kesp::ledra {
class KeyFrame;
}

namespace kesp::ui::viewer {

class MotionPathPointContextMenu;
class MotionPathPointHandleControl;

/// The on-canvas marker of one key frame of an object's position, a child of its motion path.
/// A click selects the key frame (Shift adds, Ctrl toggles), a drag moves every selected key
/// frame of the view by the same screen movement, each written at its own time through a merged
/// position command (one undo step). While selected, a key frame that is not spatially linear
/// shows its two tangent handles. Hit on the 16 x 16 icon it drew last, grown by a quarter to
/// the right and down; not clickable before its first drawing. GUI thread only.
class MotionPathPointControl : public Control {
public:
    MotionPathPointControl(const std::shared_ptr<TimelineObject>& object,
                           const std::shared_ptr<ControlManager>& manager,
                           const std::shared_ptr<ledra::KeyFrame>& keyFrame);
    ~MotionPathPointControl() override;

    void setSelected(bool selected) override;
    QMenu* contextMenu() override;
    void paintOverlay(QPainter& painter, const std::shared_ptr<glarn::GlarnCamera>& camera,
                      const Matrix4d& viewProjection) override;
    void onFieldChange(const common::FieldChangeMsg& message) override;
    bool mousePress(const MouseState& state) override;
    bool mouseDrag(const MouseState& state) override;
    bool mouseRelease(const MouseState& state) override;
    void updateSelection() override;
    bool hitTest(int x, int y) override;
    /// The click selection of the key frame; always claims the click.
    bool claimsClick(const MouseState& state) override;

    /// Makes the two tangent handles when missing.
    void EnsureHandles();
    /// The handles as children while selected and not spatially linear.
    void UpdateHandles();

    std::shared_ptr<ledra::KeyFrame> KeyFrame() const { return m_keyFrame.lock(); }
    const std::shared_ptr<PropertyModifier>& PositionModifier() const { return m_positionModifier; }
    /// Logical pixels, y down; meaningful once IconRectValid.
    const QRectF& IconRect() const { return m_iconRect; }
    bool IconRectValid() const { return m_iconRectValid; }
    const std::vector<std::shared_ptr<MotionPathPointControl>>& DragGroup() const { return m_dragGroup; }

private:
    bool IsClip() const;
    Point3 KeyFramePoint(const ledra::PropertyValue& value) const;

    std::weak_ptr<ledra::KeyFrame> m_keyFrame;
    std::shared_ptr<PropertyModifier> m_positionModifier;
    std::vector<std::shared_ptr<MotionPathPointControl>> m_dragGroup;
    std::shared_ptr<MotionPathPointHandleControl> m_inHandle;
    std::shared_ptr<MotionPathPointHandleControl> m_outHandle;
    QRectF m_iconRect;
    bool m_iconRectValid = false;
    std::unique_ptr<MotionPathPointContextMenu> m_menu;
};

/// A control icon, loaded once per run at the first use for the view's device pixel ratio (the
/// "@2x" file above ratio 1) and kept. Shared by the point and handle controls.
const QPixmap& MotionPathIcon(const char* path, double devicePixelRatio);

} // namespace kesp::ui::viewer
