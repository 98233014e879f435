#pragma once

#include "viewer/controls/Control.h"

#include <memory>

namespace kesp::ledra {
class TextBox;
}

namespace kesp::ui::viewer {

class PropertyModifier;

/// The outline of a text object's laid-out text (a text clip's or a text layer's). A press inside
/// it takes the object's position edit, a drag moves the object (one undo step). Drawn blue while
/// selected, faint white in the other cameras' views. A locked layer or a clip on a locked track
/// is never hit.
class TextOutlineControl : public Control {
public:
    TextOutlineControl(const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<PropertyModifier>& modifier,
                       const std::shared_ptr<ControlManager>& manager);

    void paintSelected() override;
    void paintUnselected() override;
    bool hitTest(int x, int y) override;
    bool mousePress(const MouseState& state) override;
    bool mouseDrag(const MouseState& state) override;

    const std::shared_ptr<ledra::TextBox>& TextBox() const { return m_box; }
    /// The laid-out text's four corners in view coordinates (y down); false without a layout.
    bool ViewCorners(QPointF corners[4]) const;

private:
    void Draw(float r, float g, float b, float a);

    std::shared_ptr<ledra::TextBox> m_box;
};

/// The text box of a text clip or a text layer; null for any other object.
std::shared_ptr<ledra::TextBox> TextBoxOf(const TimelineObject& object);
/// A locked layer, or a clip on a locked track or on one that cannot be looked up: its text is
/// neither hit nor drawn unselected.
bool IsTextObjectLocked(const Control& control);

} // namespace kesp::ui::viewer
