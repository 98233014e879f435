#pragma once

#include "viewer/tools/SelectionToolMode.h"

#include <memory>

namespace kesp::ui::common {
class SignalSlotController;
}

namespace kesp::ui::viewer {

class AbstractIMEControl;

/// Where the text tool puts new text: a widget point (logical pixels) and the box size; a click
/// asks for point text of 1 x 1 at the release.
struct TextInsertRequest {
    int x = 0;
    int y = 0;
    float width = 1.0f;
    float height = 1.0f;
    bool pointText = true;
    bool centred = false;
};

/// The viewer's text tool: a click on empty canvas inserts point text at the click, a drag
/// paragraph text filling the dragged rectangle, a click beside a text box being edited ends the
/// editing; presses and double clicks select as the selection tool does. It tells the signal hub
/// when in-place editing begins and ends so that the input method follows the viewer.
class TextToolMode : public SelectionToolMode {
    Q_OBJECT

public:
    explicit TextToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy);
    /// Always tells the hub that editing ended.
    ~TextToolMode() override;

    /// The editing sequence's clips keep their clip controls; a composite shot's text layers get
    /// their editing controls; nothing else has a control under the text tool.
    std::map<int, int> DefaultControlTypes() override;
    bool MouseMove(MouseState& state) override;
    bool MouseRelease(MouseState& state) override;
    bool MouseTripleClick(MouseState& state) override;
    /// Only in the flat and active-camera views, and not while a text box is edited.
    bool AcceptsRubberBand() override;

    /// True while a text box of one of the tool's controls is edited in place.
    bool IsTextEditing() const;
    /// The input-method side of the first control whose box is edited, or null.
    std::shared_ptr<AbstractIMEControl> EditingControl() const;
    /// A text object from a click request; true when one was inserted (one undo step).
    bool InsertText(const TextInsertRequest& request);
    /// A paragraph text object over the mouse record's press rectangle.
    bool InsertParagraphText(const MouseState& state);

public slots:
    /// Reports to the hub whether a text box of this viewer is edited, while the viewer panel is
    /// the project's active panel.
    void OnTextEditingModeChanged();

private:
    bool InsertBox(double x0, double y0, double x1, double y1, bool pointText, bool centred);

    std::weak_ptr<common::SignalSlotController> m_hub;
};

} // namespace kesp::ui::viewer
