#pragma once

#include "viewer/masks/MaskShapeGenerator.h"
#include "viewer/masks/MaskShapeWidget.h"
#include "viewer/tools/MaskTarget.h"
#include "viewer/tools/ToolMode.h"

#include <QPointer>

#include <map>
#include <memory>

namespace kesp::ledra {
class Mask;
class Project;
} // namespace kesp::ledra

namespace kesp::ui::viewer {

class ControlManager;
struct MouseState;

/// The mask shape tools (codes 1004 rectangle, 1005 ellipse, 1006 polygon, 1007 rounded
/// rectangle, 1008 star). A left press over the view arms a drawing on the first selected object
/// that may take a mask (or on the object under the pointer); once the drag has gone more than
/// 5 pixels a new mask is added to it (one undo step "Add Mask") and every further move
/// regenerates its points from the drag box. The polygon, rounded rectangle and star open their
/// option panel beside the view, which keeps editing the last shape. A double click on the
/// tool's button fits the shape to the one selected object instead. Presses on existing
/// controls (the outlines of selected masks) go to those controls.
class MaskShapeToolMode : public ToolMode {
    Q_OBJECT

public:
    /// The selection services the tool asks; the default one goes to the view's canvas selection.
    class Delegate {
    public:
        virtual ~Delegate();
        /// The selection by a press through the sorted controls; true when something was picked.
        virtual bool SelectAtPoint(const MouseState& state, qvtl::QvID& out) = 0;
        /// The click selection round the pointer; false (and nothing selected) when nothing is there.
        virtual bool ClickSelect(const MouseState& state) = 0;
        void SetManager(const std::weak_ptr<ControlManager>& manager) { m_manager = manager; }
        /// The delegate that forwards to the canvas selection of the view of `proxy`.
        static std::shared_ptr<Delegate> MakeDefault(const std::shared_ptr<viewer::TimelineProxy>& proxy);

    protected:
        std::shared_ptr<ControlManager> LockedManager() const { return m_manager.lock(); }

    private:
        std::weak_ptr<ControlManager> m_manager;
    };

    MaskShapeToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                      const std::shared_ptr<Delegate>& delegate);
    ~MaskShapeToolMode() override;
    std::map<int, int> DefaultControlTypes() override;
    bool MousePress(MouseState& state) override;
    bool MouseMove(MouseState& state) override;
    bool MouseRelease(MouseState& state) override;
    bool MouseWheel(MouseState& state, int steps) override;
    bool ToolButtonDoubleClicked() override;

    /// The drag record of a mouse state: the box from the press to the current point (its sides
    /// the distance moved), a square of the smaller side with Shift, centred on the press with
    /// Alt, corners sorted top-left, top-right, bottom-right, bottom-left (y downwards).
    static MaskShapeDrag BuildDrag(const MouseState& state);

    /// The open option panel; null when none is open.
    MaskShapeWidget* ShapeWidget() const { return m_widget.data(); }
    /// The generator of the last shape drawn or fitted.
    const std::shared_ptr<MaskShapeGenerator>& Generator() const { return m_generator; }
    /// Whether a left press has armed a drawing that has not been released yet.
    bool IsArmed() const { return m_armed; }

private:
    std::shared_ptr<MaskShapeGenerator> MakeGenerator() const;
    /// Opens (or keeps) the panel of the tool's shape and hands it the generator; a panel of
    /// another shape is closed first. `width`, `height` bound the rounded rectangle's radius.
    void PreparePanel(int width, int height);
    /// Links the open panel to the viewer's model and shows it, once.
    void ShowPanel();
    /// The target of a press: the first valid selected object, else the one the click selects.
    bool FindTarget(const MouseState& state, MaskTarget& target);

    std::shared_ptr<Delegate> m_delegate;
    bool m_dragStarted = false;
    std::shared_ptr<ledra::Mask> m_mask;
    bool m_armed = false;
    MaskTarget m_target;
    std::shared_ptr<MaskShapeGenerator> m_generator;
    QPointer<MaskShapeWidget> m_widget;
    bool m_widgetLinked = false;
};

} // namespace kesp::ui::viewer
