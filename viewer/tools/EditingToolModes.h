#pragma once

#include "viewer/tools/SelectionToolMode.h"

namespace kesp::ui::viewer {

/// Edits text layers; selects and routes presses as the selection tool does.
class TextToolMode : public SelectionToolMode {
    Q_OBJECT

public:
    explicit TextToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy);
    /// The editing sequence's clips keep their clip controls; a composite shot's text layers get
    /// their editing controls; nothing else has a control under the text tool.
    std::map<int, int> DefaultControlTypes() override;
    /// True while a text box of the tool is edited in place.
    bool IsEditing() const;
    bool MouseTripleClick(MouseState& state) override;
};

/// Draws rectangle, ellipse, polygon, rounded-rectangle and star masks (codes 1004 to 1008).
class MaskShapeToolMode : public ToolMode {
    Q_OBJECT

public:
    MaskShapeToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                      const std::shared_ptr<QObject>& delegate);
    std::map<int, int> DefaultControlTypes() override;
    bool MouseWheel(MouseState& state, int steps) override;
    bool ToolButtonDoubleClicked() override;

private:
    std::shared_ptr<QObject> m_delegate;
};

/// Freehand masks and paths and their point editing (codes 1009 and 1010).
class MaskToolMode : public ToolMode {
    Q_OBJECT

public:
    MaskToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                 const std::shared_ptr<QObject>& delegate);
    std::map<int, int> DefaultControlTypes() override;
    bool MouseDoubleClick(MouseState& state) override;
    bool MouseWheel(MouseState& state, int steps) override;
    bool AcceptsRubberBand() override;

private:
    std::shared_ptr<QObject> m_delegate;
};

} // namespace kesp::ui::viewer
