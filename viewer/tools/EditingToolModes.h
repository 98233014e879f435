#pragma once

#include "viewer/masks/MaskShapeGenerator.h"
#include "viewer/masks/MaskShapeWidget.h"
#include "viewer/tools/ToolMode.h"

#include <QPointer>

#include <memory>

namespace kesp::ledra {
class Mask;
}

namespace kesp::ui::viewer {

/// The mask shape tools (codes 1004 rectangle, 1005 ellipse, 1006 polygon, 1007 rounded
/// rectangle, 1008 star). A drag on empty canvas with one layer selected adds a mask to it (one
/// undo step) and shapes it through the tool's generator while the mouse moves; the polygon,
/// rounded rectangle and star open their option panel, which keeps regenerating the same mask.
/// A drag on the outline of selected masks moves them instead.
class MaskShapeToolMode : public ToolMode {
    Q_OBJECT

public:
    MaskShapeToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                      const std::shared_ptr<QObject>& delegate);
    ~MaskShapeToolMode() override;
    std::map<int, int> DefaultControlTypes() override;
    bool MousePress(MouseState& state) override;
    bool MouseMove(MouseState& state) override;
    bool MouseRelease(MouseState& state) override;
    bool MouseWheel(MouseState& state, int steps) override;
    bool ToolButtonDoubleClicked() override;

    /// The drag record of a mouse state: the box from the press to the current point, a square
    /// with Shift, centred on the press with Alt, corners sorted c0 top-left to c3 bottom-left.
    static MaskShapeDrag BuildDrag(const MouseState& state);
    /// A shape of the tool fitted to the one selected layer, put into the model; false when no
    /// single layer is selected or the shape cannot be made.
    bool CreateFittedShape();

    /// The open option panel; null when none is open.
    MaskShapeWidget* ShapeWidget() const { return m_widget.data(); }
    const std::shared_ptr<MaskShapeGenerator>& Generator() const { return m_generator; }

private:
    std::shared_ptr<MaskShapeGenerator> MakeGenerator() const;
    /// Opens (or keeps) the panel of the tool's class for the generator; the target's size limits
    /// the rounded rectangle's radius slider.
    void ShowPanel(int targetWidth, int targetHeight);
    /// Starts the gesture's mask on the one selected layer; false when there is none.
    bool BeginShape();

    std::shared_ptr<QObject> m_delegate;
    std::shared_ptr<MaskShapeGenerator> m_generator;
    QPointer<MaskShapeWidget> m_widget;
    bool m_gesture = false;
    bool m_shaping = false;
    bool m_controlDrag = false;
};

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
