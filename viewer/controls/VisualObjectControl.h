#pragma once

#include "viewer/controls/Control.h"

#include <memory>
#include <vector>

namespace kesp::ui::common {
class CommonModel;
}

namespace kesp::ui::viewer {

class MotionPathControl;
class TextEditControl;

/// The control of a visual clip of the editing sequence. It draws nothing: it rebuilds its
/// children from the selection at every refresh (mask controls, an effect control, the position
/// quad or the text-box outline, the transform handles, the origin and the motion path), or,
/// with the text tool, offers in-place text editing: one field on a text clip, one field per
/// published text layer on a template clip, the fields linked in a ring. The text fields last
/// while the text tool stays on. A handle without a clip raises boost::bad_get.
class VisualObjectControl : public Control {
public:
    VisualObjectControl(const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<ControlManager>& manager);
    ~VisualObjectControl() override;
    static std::shared_ptr<VisualObjectControl> Create(const std::shared_ptr<TimelineObject>& object,
                                                       const std::shared_ptr<ControlManager>& manager);
    void update() override;
    void onFieldChange(const common::FieldChangeMsg& message) override;
    /// Handed to the first active child that takes it; the child is pressed only during the call.
    bool mouseDoubleClick(const MouseState& state) override;
    bool mouseTripleClick(const MouseState& state) override;
    /// A clip that loses the selection loses its sub-selection too.
    void updateSelection() override;

    const std::vector<std::shared_ptr<TextEditControl>>& TextEditControls() const { return m_textEdits; }

private:
    void AddTemplateFields();
    std::vector<std::shared_ptr<TextEditControl>> m_textEdits;
    std::shared_ptr<MotionPathControl> m_motionPath;
};

/// Whether the clip's track is locked: the track from the model when it holds tracks, else from
/// the project's sequence. A track held as another type raises boost::bad_any_cast.
bool IsTrackLocked(const common::CommonModel& model, const qvtl::QvID& trackId);

} // namespace kesp::ui::viewer
