#pragma once

#include "viewer/tools/MaskShapeToolMode.h"
#include "viewer/tools/MaskTarget.h"
#include "viewer/tools/ToolMode.h"

#include "qvtl/QvID.h"

#include <QList>
#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>

namespace kesp::ledra {
class Mask;
class PathPoint;
class PropertyManager;
} // namespace kesp::ledra

namespace kesp::ui::common {
class CommonModel;
}

namespace kesp::ui::viewer {

class Control;
class ControlManager;
class MaskBezierControl;

/// Freehand masks and paths and their point editing (codes 1009 and 1010). A press on empty
/// canvas adds a point to the current mask's open path, after its selected end (before it when
/// the selected point is the first), one undo step "Add Mask Point"; the first press on an
/// object without a current mask adds the mask too. Held 200 ms and dragged 20 pixels, the press
/// pulls out the new point's right handle (with Shift the new corner point moves instead); a
/// release within 20 pixels leaves a corner point. A press on a segment inserts a point that
/// keeps the curve ("Add Bezier Point"). In mode 1009 a press on the other end point of an open
/// path of three or more points closes it ("Set Path Closed"). Other presses on the mask
/// controls go to those controls; a right click opens the point's menu; a drag beside a closed
/// mask selects the points inside its band, rebuilt on every move. A double click on a point
/// selects every point of its mask, on empty canvas the object that owns the selected mask.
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

    /// The clock of the press timing, milliseconds (the wall clock unless replaced).
    void SetClock(std::function<qint64()> clock);

    /// Appends a point at a mask position to the start or end of the mask's path (see the class
    /// comment) and selects it; the control a drag then moves: the point's for a corner point,
    /// its right handle's (lengths locked) for a curve point; null when the point has no control.
    static std::shared_ptr<Control> AddPathPoint(const std::shared_ptr<common::CommonModel>& model,
                                                 const std::shared_ptr<ControlManager>& manager,
                                                 const std::shared_ptr<ledra::Mask>& mask, const float position[2],
                                                 bool curved);
    /// Splits the segment at the length fraction nearest the mask position as one undo step
    /// "Add Bezier Point"; the two halves draw the old curve. With `shift` the new point is a
    /// locked curve point and its right handle's control is answered, else the point's.
    static std::shared_ptr<Control> InsertBezierPoint(const std::shared_ptr<common::CommonModel>& model,
                                                      const std::shared_ptr<ControlManager>& manager,
                                                      const MaskBezierControl& segment, const float position[2],
                                                      bool shift);
    /// Pushes "Set Path Closed" for the mask's path.
    static void ClosePath(const std::shared_ptr<common::CommonModel>& model, const ledra::Mask& mask);
    /// The mask, or the path point, of a point (1032) or handle (1033) control; null otherwise.
    static std::shared_ptr<ledra::Mask> MaskOfControl(const Control& control);
    static std::shared_ptr<ledra::PathPoint> PathPointOfControl(const Control& control);

private:
    /// The press on empty canvas: the point (and the mask when there is no current one) as one
    /// undo step; false when the pointer cannot be mapped onto the target.
    bool AddPoint(const MouseState& state, const MaskTarget& target);
    /// The point, handle or segment control of a mask under a view point; null for none.
    std::shared_ptr<Control> MaskPartAt(int x, int y) const;
    /// The click on a path's other end point that closes it; false when the click does not close.
    bool CloseAtPoint(const std::shared_ptr<Control>& control);

    /// The press on a segment; false when the pointer cannot be mapped onto the target.
    bool InsertAt(const MouseState& state, const MaskBezierControl& segment);
    /// The band beside a closed current mask: its points inside the band, from scratch.
    bool SelectPointsInBand(const MouseState& state);

    std::shared_ptr<Delegate> m_delegate;
    /// The control of the point the last press added or inserted; a drag moves it.
    std::shared_ptr<Control> m_pendingControl;
    std::weak_ptr<ledra::Mask> m_currentMask;
    bool m_rubberBandActive = false;
    /// A left press beside a closed current mask: the points picked before it, and whether a
    /// band has been drawn since (a release without one is a click that lets the points go).
    bool m_bandPress = false;
    bool m_bandMoved = false;
    QList<qvtl::QvID> m_pointsBeforeBand;
    qint64 m_pressTime = 0;
    std::function<qint64()> m_clock;
};

} // namespace kesp::ui::viewer
