#pragma once

#include "viewer/controls/Control.h"

#include <QPointF>

#include <array>
#include <memory>
#include <string>
#include <vector>

class QKeyEvent;

namespace kesp::ledra {
class EffectInstance;
}

namespace kesp::ui::common {
class CommonModel;
}

namespace kesp::ui::viewer {

/// The host side of the controls an effect's plug-in draws over the viewer itself. Made by the
/// effect's node when the plug-in says it draws controls: it attaches the plug-in's controls at
/// construction and detaches them at destruction, lets the plug-in draw in the control pass and
/// hands it presses, drags, hovering, releases and double clicks (as hovering) in the effect's
/// own coordinates and time, and every key of the application while it lives. The plug-in's
/// cursor shape becomes the tool's; a drag it handled asks for a new render. A press it handles
/// on a behaviour effect keeps the effect's placement of the press until the release. It takes
/// every point that a control of smaller priority does not take first. An effect instance that
/// is gone makes every operation a no-op. A redraw the plug-in asks for (through its instance)
/// makes the viewers draw their controls again. GUI thread only.
class Effect2DCustomControl : public Control {
public:
    using Matrix4d = qvtl::matl::QvMatrix4_64f;

    Effect2DCustomControl(const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<ControlManager>& manager,
                          const std::shared_ptr<ledra::EffectInstance>& effect);
    ~Effect2DCustomControl() override;

    void paintSelected() override;
    void paintUnselected() override;
    bool mousePress(const MouseState& state) override;
    bool mouseDrag(const MouseState& state) override;
    bool hoverTest(const MouseState& state) override;
    bool mouseRelease(const MouseState& state) override;
    bool mouseDoubleClick(const MouseState& state) override;
    bool hitTest(int x, int y) override;
    /// The plug-in's context menu, when it offers one now.
    std::shared_ptr<QObject> contextMenuObject() override;

    /// Offer a key to the plug-in: true when it consumed it.
    bool KeyPressed(QKeyEvent* event);
    bool KeyReleased(QKeyEvent* event);

    bool UsesCanvas() const { return m_usesCanvasSpace; }
    bool PressMatrixValid() const { return m_pressMatrixValid; }

    /// Where the effect's drawing space lies in the view at this moment.
    struct Placement {
        /// The object matrix (effect units to world) and whether the object is 3D.
        Matrix4f object;
        bool is3D = false;
        /// Effect units to view device pixels, origin at the viewport's centre, y up.
        Matrix4d drawing;
        /// Effect units to the viewport's normalised device coordinates, column-major.
        std::array<float, 16> viewport{};
        double pixelScaleX = 0.0;
        double pixelScaleY = 0.0;
        int viewportWidth = 0;
        int viewportHeight = 0;
        double devicePixelRatio = 1.0;
        int time = 0;
        int effectWidth = 0;
        int effectHeight = 0;
    };
    /// False when the view has no size (nothing can be drawn or pointed at).
    bool ComputePlacement(const ledra::EffectInstance& effect, Placement& placement) const;

private:
    Matrix4f ObjectMatrix(const ledra::EffectInstance& effect, int width, int height, bool& is3D) const;
    bool PointerEvent(const MouseState& state, int penState, double pressure, bool cursor, bool& handled);
    bool KeyEvent(QKeyEvent* event, int keyState);
    void ResolveReferenceLayer(ledra::EffectInstance& effect, int time);

    class EventFilter;
    /// A key whose press the plug-in was offered and whose release has not come yet.
    struct HeldKey {
        int key = 0;
        int symbol = 0;
        std::string text;
    };
    std::weak_ptr<ledra::EffectInstance> m_effect;
    std::vector<HeldKey> m_heldKeys;
    std::unique_ptr<EventFilter> m_keyFilter;
    std::shared_ptr<AbstractObjectAnimation> m_referenceAnimation;
    Matrix4f m_pressMatrix;
    bool m_pressMatrixValid = false;
    bool m_usesCanvasSpace = false;
};

/// The effect's own time in milliseconds (its parent layer's or clip's relative time, the time
/// its renders get) at the model's current frame; 0 without a model, instance or parent object.
int EffectRelativeFrame(const common::CommonModel* model, const ledra::EffectInstance& effect);
/// The size of the timeline the effect lives in: its composite shot's, or the editing
/// sequence's frame size; 0 without a model.
int EffectTimelineWidth(const common::CommonModel* model, const ledra::EffectInstance& effect);
int EffectTimelineHeight(const common::CommonModel* model, const ledra::EffectInstance& effect);
/// Effect units per view pixel at the effect's centre along x and y, each 0 where the drawing
/// matrix flattens that direction.
QPointF CustomControlPixelScale(const qvtl::matl::QvMatrix4_64f& drawing, int width, int height);

} // namespace kesp::ui::viewer
