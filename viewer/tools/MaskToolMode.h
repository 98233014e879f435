#pragma once

#include "viewer/tools/MaskShapeToolMode.h"
#include "viewer/tools/MaskTarget.h"
#include "viewer/tools/ToolMode.h"

#include <map>
#include <memory>

namespace kesp::ledra {
class Mask;
}

namespace kesp::ui::viewer {

class Control;

/// Freehand masks and paths and their point editing (codes 1009 and 1010). A click on empty
/// canvas adds a corner point to the current mask's open path, after its selected end (before
/// it when the selected point is the first), one undo step "Add Mask Point"; the first click on
/// an object without a current mask adds the mask too. In mode 1009 a click on the other end
/// point of an open path of three or more points closes it ("Set Path Closed"). Presses on the
/// mask controls go to those controls; a right click opens the point's menu; a marquee beside a
/// closed mask selects its points.
class MaskToolMode : public ToolMode {
    Q_OBJECT

public:
    /// The same selection services as the shape tools'.
    using Delegate = MaskShapeToolMode::Delegate;

    MaskToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                 const std::shared_ptr<Delegate>& delegate);
    std::map<int, int> DefaultControlTypes() override;
    bool MousePress(MouseState& state) override;
    bool MouseMove(MouseState& state) override;
    bool MouseRelease(MouseState& state) override;
    bool MouseDoubleClick(MouseState& state) override;
    bool MouseWheel(MouseState& state, int steps) override;
    bool AcceptsRubberBand() override;

private:
    /// The press on empty canvas: the point (and the mask when there is no current one) as one
    /// undo step; false when the pointer cannot be mapped onto the target.
    bool AddPoint(const MouseState& state, const MaskTarget& target);
    /// The point, handle or segment control of a mask under a view point; null for none.
    std::shared_ptr<Control> MaskPartAt(int x, int y) const;
    /// The click on a path's other end point that closes it; false when the click does not close.
    bool CloseAtPoint(const std::shared_ptr<Control>& control);

    std::shared_ptr<Delegate> m_delegate;
    std::weak_ptr<ledra::Mask> m_currentMask;
};

} // namespace kesp::ui::viewer
