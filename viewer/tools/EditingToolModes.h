#pragma once

#include "viewer/tools/ToolMode.h"

#include <memory>

namespace kesp::ledra {
class Mask;
}

namespace kesp::ui::viewer {

/// Freehand masks and paths and their point editing (codes 1009 and 1010): the masked layer (or
/// clip) controls of every maskable object, presses and drags through them, the point menu on a
/// right click and a marquee over the point controls.
class MaskToolMode : public ToolMode {
    Q_OBJECT

public:
    MaskToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                 const std::shared_ptr<QObject>& delegate);
    std::map<int, int> DefaultControlTypes() override;
    bool MousePress(MouseState& state) override;
    bool MouseMove(MouseState& state) override;
    bool MouseRelease(MouseState& state) override;
    bool MouseDoubleClick(MouseState& state) override;
    bool MouseWheel(MouseState& state, int steps) override;
    bool AcceptsRubberBand() override;

private:
    std::shared_ptr<QObject> m_delegate;
};

/// The control map of the mask tools by proxy kind (0 sequence, 1 composite shot, 2 layer).
std::map<int, int> MaskToolControlTypes(int proxyKind);

} // namespace kesp::ui::viewer
