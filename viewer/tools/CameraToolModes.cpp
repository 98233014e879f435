/*
 * Turns mouse drags in the view into camera navigation: a press, its moves and the release reach
 * the camera controller as phases 0, 1 and 2. The base mode handles the events and the axis lock
 * and sends each step through the virtual Step(), so the pan, dolly, rotate and zoom modes differ
 * by little more than the operation number and lock flag they give its constructor. The orbit mode
 * replaces Step() and finds a world-space pivot before the press goes on, and the whole drag then
 * turns about that point. The controller is held weakly and locked anew for each event.
 */
#include "viewer/tools/CameraToolModes.h"

#include "common/CommonModel.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "engines/glarn/GlarnSelect.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/LayerOrigin.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/model3d/Model3DTransformNode.h"
#include "engines/ledra/project/Project.h"
#include "render/TimelineProxy.h"
#include "viewer/camera/CameraController.h"
#include "viewer/controls/MouseState.h"
#include "viewer/controls/SelectedParts.h"
#include "viewer/geometry/ViewGeometry.h"
#include "viewer/selection/CanvasSelection.h"

#include <QGuiApplication>
#include <QInputMethod>

#include <set>
#include <vector>

namespace kesp::ui::viewer {

namespace {

bool AnyButtonDown(const MouseState& state) { return state.leftDown || state.middleDown || state.rightDown; }

bool NavigationButton(int button)
{
    return button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton;
}

} // namespace

CameraToolMode::CameraToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                               const std::shared_ptr<CameraController>& controller, int operation, bool axisLock)
    : ToolMode(proxy, mode, QCursor(Qt::ArrowCursor), QCursor(Qt::ArrowCursor))
    , m_controller(controller)
    , m_operation(operation)
    , m_locksAxis(axisLock)
{
}

std::map<int, int> CameraToolMode::DefaultControlTypes()
{
    return CameraToolControlTypes(TimelineProxy()->ProxyType());
}

// Virtual so that the orbit mode can add its pivot; the mouse handlers know only the phase and the
// travel.
void CameraToolMode::Step(CameraController& controller, int dx, int dy, int phase)
{
    controller.Navigate(m_operation, dx, dy, phase);
}

bool CameraToolMode::MousePress(MouseState& state)
{
    auto controller = m_controller.lock();
    if (!controller || !AnyButtonDown(state))
        return false;
    // Clears the decision of the previous drag, which is still readable through AxisLock() after
    // its release.
    m_axisLock = 0;
    Step(*controller, 0, 0, 0);
    return true;
}

bool CameraToolMode::MouseMove(MouseState& state)
{
    auto controller = m_controller.lock();
    if (!controller || !AnyButtonDown(state))
        return false;
    // Travel since the previous event, not since the press: moves of 3, 4 and 2 pixels are sent as
    // three increments, not as 3, 7 and 9.
    int dx = state.x - state.previousX;
    int dy = state.y - state.previousY;
    if (m_locksAxis) {
        // The first move decides for the whole drag.
        if (m_axisLock == 0)
            m_axisLock = !(state.modifiers & Qt::ShiftModifier) ? 1 : std::abs(dx) >= std::abs(dy) ? 2 : 3;
        // The travel across the kept direction is dropped. With Shift, a first move of (5, -3)
        // sets 2 and is sent as (5, 0); a tie such as (4, 4) also counts as horizontal. Pressing
        // or letting go of Shift later in the drag changes nothing, as the lock is no longer 0.
        if (m_axisLock == 2)
            dy = 0;
        else if (m_axisLock == 3)
            dx = 0;
    }
    Step(*controller, dx, dy, 1);
    if (auto* inputMethod = QGuiApplication::inputMethod())
        emit inputMethod->cursorRectangleChanged();
    return true;
}

// Looks at the button that went up rather than at those still held, and ends the navigation with a
// step of no travel, so the release itself never moves the camera.
bool CameraToolMode::MouseRelease(MouseState& state)
{
    auto controller = m_controller.lock();
    if (!controller || !NavigationButton(state.releaseButton))
        return false;
    Step(*controller, 0, 0, 2);
    return true;
}

// Replacing the controller during a drag sends the remaining steps to the new one without a phase
// 0 step, since only a press sends that.
void CameraToolMode::SetCameraController(const std::shared_ptr<CameraController>& controller)
{
    m_controller = controller;
}

PanCameraToolMode::PanCameraToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                                     const std::shared_ptr<CameraController>& controller)
    : CameraToolMode(proxy, mode, controller, 2, true)
{
}

DollyCameraToolMode::DollyCameraToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                                         const std::shared_ptr<CameraController>& controller)
    : CameraToolMode(proxy, mode, controller, 1)
{
}

RotateCameraToolMode::RotateCameraToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                                           const std::shared_ptr<CameraController>& controller)
    : CameraToolMode(proxy, mode, controller, 4, true)
{
}

ZoomCameraToolMode::ZoomCameraToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                                       const std::shared_ptr<CameraController>& controller)
    : CameraToolMode(proxy, mode, controller, 3)
{
}

std::map<int, int> ZoomCameraToolMode::DefaultControlTypes()
{
    return SelectionControlTypes(TimelineProxy()->ProxyType());
}

OrbitToolMode::OrbitToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                             const std::shared_ptr<CameraController>& controller)
    : CameraToolMode(proxy, mode, controller, 7)
{
}

// The pivot must be set before the base handler runs, because that one calls Step() at once and
// phase 0 already passes the pivot on. The test is repeated here so that a press that is not taken
// leaves the old pivot alone.
bool OrbitToolMode::MousePress(MouseState& state)
{
    if (!Controller() || !AnyButtonDown(state))
        return false;
    m_pivot = PivotPoint(state.x, state.y);
    return CameraToolMode::MousePress(state);
}

// Modes other than these two orbit about the world origin.
OrbitToolMode::Point3 OrbitToolMode::PivotPoint(int x, int y) const
{
    if (Mode() == 1011)
        return SelectionCentroid();
    if (Mode() == 1012)
        return ClickPoint(x, y);
    return {0.0f, 0.0f, 0.0f};
}

// Needs a document, a view and a successful PreparePicking(), tested in that order before the hit
// test is made. The view point is first mapped to canvas coordinates, whose fractions are cut off
// for the hit test.
OrbitToolMode::Point3 OrbitToolMode::ClickPoint(int x, int y) const
{
    const auto proxy = TimelineProxy();
    const auto document = proxy ? proxy->Document() : nullptr;
    if (!document || !proxy->View() || !PreparePicking(proxy))
        return {0.0f, 0.0f, 0.0f};
    const auto canvas = MapPoint(x, y, ViewParametersOf(*proxy));
    Point3 point{0.0f, 0.0f, 0.0f};
    if (!document->Select().ClickIntersect(proxy->View(), static_cast<int>(canvas.x), static_cast<int>(canvas.y),
                                           point))
        return {0.0f, 0.0f, 0.0f};
    return point;
}

// Collects one world point for each layer that counts, or one for each selected node of a 3D model
// layer, and returns their plain mean. A model layer with three selected nodes therefore weighs
// three times as much as a layer beside it. Without a composition model, its document and a
// project the result is the world origin.
OrbitToolMode::Point3 OrbitToolMode::SelectionCentroid() const
{
    const auto proxy = TimelineProxy();
    const auto model = proxy ? std::dynamic_pointer_cast<composition::CompositionModel>(proxy->Model()) : nullptr;
    const auto project = model && model->Document() ? model->Project() : nullptr;
    if (!project)
        return {0.0f, 0.0f, 0.0f};
    const auto cameraLayer = proxy->ActiveCameraLayer();
    // The selected parts of 3D models: each instance through its root node, and the nodes.
    std::set<const ledra::Model3DTransformNode*> selectedNodes;
    // An instance stands for its root node, so selecting both the instance and that node still
    // gives one entry in the set. The pointers in the set serve only for comparison.
    for (const auto& instance : SelectedModel3DInstances(proxy)) {
        if (instance)
            selectedNodes.insert(instance->TransformNode().get());
    }
    for (const auto& node : SelectedModel3DTransformNodes(proxy))
        selectedNodes.insert(node.get());

    // Summed in double so that adding up many float positions loses little precision; only the
    // mean is turned back to float.
    double sum[3] = {0.0, 0.0, 0.0};
    int count = 0;
    const auto add = [&](const Point3& p) {
        sum[0] += p.x;
        sum[1] += p.y;
        sum[2] += p.z;
        ++count;
    };
    for (const auto& layer : model->SelectionLayers()) {
        if (!layer)
            continue;
        const ledra::RelativeTime time = layer->PlayheadRelativeTime(project->Assets());
        const auto world = layer->WorldTransformationAtTime(time, project, true);
        if (layer->Type() == ledra::LayerType_Model3D) {
            const auto* modelLayer = dynamic_cast<const ledra::Model3DLayer*>(layer.get());
            const auto container = layer->ParentContainer();
            int parts = 0;
            if (modelLayer && !selectedNodes.empty()) {
                // Walks the node trees with a list of its own, however deep they are.
                std::vector<const ledra::Model3DTransformNode*> pending;
                for (std::size_t i = 0; i < modelLayer->Model3DAssetInstances().Count(); ++i) {
                    if (const auto& instance = modelLayer->Model3DAssetInstances().At(i))
                        pending.push_back(instance->TransformNode().get());
                }
                while (!pending.empty()) {
                    const ledra::Model3DTransformNode* node = pending.back();
                    pending.pop_back();
                    if (!node)
                        continue;
                    // Children are queued before the node's own selection is tested, so a selected
                    // node below an unselected one is still found. When both a parent and its
                    // child are selected, both count.
                    for (std::size_t i = 0; i < node->ChildNodes().Count(); ++i)
                        pending.push_back(node->ChildNodes().At(i).get());
                    if (!selectedNodes.count(node))
                        continue;
                    const auto origin = node->OriginAtTime(time);
                    const auto nodeWorld =
                        node->WorldTransformationAtTime(time, project, container, *layer, true, true, true);
                    // Same rule as c - A(c) further down, with c = 0: what remains is the negated
                    // translation column of the origin transformation. An origin moved by (10, 0,
                    // 0) gives the local point (-10, 0, 0), which is then taken to world space.
                    add(nodeWorld.TransformPoint(Point3{-origin(0, 3), -origin(1, 3), -origin(2, 3)}));
                    ++parts;
                }
            }
            // No part of this model is selected, so the layer counts once through its own origin,
            // in the same way as a node.
            if (parts == 0) {
                const auto origin = ledra::LayerOriginAtTime(*layer, time, project);
                add(world.TransformPoint(Point3{-origin(0, 3), -origin(1, 3), -origin(2, 3)}));
            }
            continue;
        }
        if (layer->Type() == ledra::LayerType_Camera) {
            // The camera the view looks through is where the view stands, not a place to orbit.
            if (!proxy->Camera() && cameraLayer && cameraLayer->ID() == layer->ID())
                continue;
            add(world.TransformPoint(Point3{0.0f, 0.0f, 0.0f}));
            continue;
        }
        // Flat layers have no place in the 3D scene and are left out; a layer of type Effect3D
        // counts whatever its dimension says.
        if (layer->Type() != ledra::LayerType_Effect3D && layer->Dimension() == ledra::LayerDimensions_2D)
            continue;
        // The centre of what the layer shows, c - A(c), A being its origin transformation.
        Point3 centre{0.0f, 0.0f, 0.0f};
        double aspect = 1.0;
        if (const auto* assetLayer = dynamic_cast<const ledra::AssetLayer*>(layer.get())) {
            if (const auto asset = project->Assets().GetByID(assetLayer->AssetID())) {
                // For a 1920 by 1080 asset the centre is (960, 540, 0). If the origin
                // transformation leaves it there, c - A(c) is zero and the layer's world position
                // is added; if it shifts x by 10, the local point is (-10, 0, 0). Layers without
                // an asset keep c at zero.
                centre = {static_cast<float>(asset->Width() / 2), static_cast<float>(asset->Height() / 2), 0.0f};
                aspect = asset->PixelAspectRatioValue();
            }
        }
        Point3 moved = ledra::LayerOriginAtTime(*layer, time, project).TransformPoint(centre);
        // Only x is scaled by the pixel aspect ratio. A ratio of 0 is passed over because it would
        // divide by zero, and 1 would change nothing.
        if (aspect != 0.0 && aspect != 1.0)
            moved.x = static_cast<float>(moved.x / aspect);
        add(world.TransformPoint(Point3{centre.x - moved.x, centre.y - moved.y, centre.z - moved.z}));
    }
    // Nothing counted, for example when only flat layers are selected: the mean would divide by
    // zero.
    if (count == 0)
        return {0.0f, 0.0f, 0.0f};
    return {static_cast<float>(sum[0] / count), static_cast<float>(sum[1] / count), static_cast<float>(sum[2] / count)};
}

void OrbitToolMode::Step(CameraController& controller, int dx, int dy, int phase)
{
    // Dragging up orbits upwards.
    const float pivot[3] = {m_pivot.x, m_pivot.y, m_pivot.z};
    // View y grows downwards, so a drag 10 pixels up arrives as dy = -10 and is passed as 10. The
    // signal follows in each phase, including the press and release steps that carry no travel.
    controller.Orbit(dx, -dy, pivot, phase);
    emit controller.SignalCameraChanged(
        static_cast<ledra::PanelRenderState::ViewType>(controller.Proxy()->ActiveViewStateConst().viewType));
}

} // namespace kesp::ui::viewer
