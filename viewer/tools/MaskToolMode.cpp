#include "viewer/tools/MaskToolMode.h"

#include "commands/PathPointCommands.h"
#include "commands/SetFieldCmd.h"
#include "common/CommandTransaction.h"
#include "common/CommonModel.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/ExpandMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/TimelineModel.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "viewer/TimelineObject.h"
#include "viewer/TimelineProxy.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/Control.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/MouseState.h"
#include "viewer/controls/PropertyModifier.h"
#include "viewer/geometry/ViewGeometry.h"
#include "viewer/masks/MaskPointControl.h"
#include "viewer/masks/MaskedLayerControl.h"
#include "viewer/tools/EditingToolModes.h"

#include <QCoreApplication>
#include <QMenu>

#include <stdexcept>

namespace kesp::ui::viewer {

namespace {

using Matrix4 = qvtl::matl::QvMatrix<4, 4, float>;
using Point3 = qvtl::matl::QvPoint<3, float>;

constexpr int kPointControl = 1032;

std::shared_ptr<TimelineObject> ObjectOf(const MaskTarget& target)
{
    if (const auto* layer = boost::get<std::weak_ptr<ledra::AbstractLayer>>(&target))
        if (const auto locked = layer->lock())
            return std::make_shared<TimelineObject>(TimelineObject::Object(locked));
    if (const auto* clip = boost::get<std::weak_ptr<ledra::AbstractSequenceObject>>(&target))
        if (const auto locked = clip->lock())
            return std::make_shared<TimelineObject>(TimelineObject::Object(locked));
    return nullptr;
}

/// The mask position under a view point: onto the target's plane, from its pixels into the
/// picture's (the pixel aspect undone), then through the mask's own placement inverted. False
/// when the point misses the plane or the mask's placement is singular.
bool MaskPositionAt(const std::shared_ptr<TimelineProxy>& proxy,
                    const std::shared_ptr<AbstractObjectAnimation>& animation, const ledra::Mask& mask, int x, int y,
                    float out[2])
{
    float local[2];
    try {
        if (!ViewToTimelineObject(proxy, animation, x, y, local))
            return false;
    } catch (const std::runtime_error&) {
        return false;
    }
    const double par = animation->pixelAspectRatio();
    Matrix4 m = mask.TransformationAtTime(animation->currentTime(), false);
    if (!m.IsInvertible())
        return false;
    m.Invert();
    const Point3 p = m.TransformPoint(Point3{static_cast<float>(local[0] / (par > 0.0 ? par : 1.0)), local[1], 0.0f});
    out[0] = p.x;
    out[1] = p.y;
    return true;
}

} // namespace

std::shared_ptr<Control> MaskToolMode::MaskPartAt(int x, int y) const
{
    // Points first, then handles, then segments: a point sits on its segments' ends.
    for (int type : {kPointControl, 1033, 1031})
        for (const auto& control : Manager()->ControlsOfType(type, ControlManager::FilterActive))
            if (control->hitTest(x, y))
                return control;
    return nullptr;
}

MaskToolMode::MaskToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                           const std::shared_ptr<Delegate>& delegate)
    : ToolMode(proxy, mode, QCursor(Qt::ArrowCursor), QCursor(Qt::ArrowCursor))
    , m_delegate(delegate ? delegate : Delegate::MakeDefault(proxy))
{
    m_delegate->SetManager(Manager());
}

std::map<int, int> MaskToolMode::DefaultControlTypes() { return MaskToolControlTypes(TimelineProxy()->ProxyType()); }

bool MaskToolMode::CloseAtPoint(const std::shared_ptr<Control>& control)
{
    if (Mode() != 1009 || !control || control->ControlType() != kPointControl)
        return false;
    const auto* pointControl = dynamic_cast<const MaskPointControl*>(control.get());
    const auto point = pointControl ? pointControl->Point() : nullptr;
    const auto model = std::dynamic_pointer_cast<common::TimelineModel>(TimelineProxy()->Model());
    if (!point || !model)
        return false;
    // The mask whose path holds the clicked point.
    std::shared_ptr<ledra::Mask> mask;
    for (const auto& owner : SelectionOwningMasks(TimelineProxy(), qvtl::QvID::Null()))
        if (owner->Path() && owner->Path()->Points().Contains(point))
            mask = owner;
    if (!mask)
        return false;
    const auto& path = *mask->Path();
    const auto& points = path.Points();
    if (path.IsClosed() || points.Count() <= 2)
        return false;
    const auto selected = composition::CompositionTools::SelectedPathPoints(*model);
    if (selected.size() != 1)
        return false;
    const auto& only = *selected.begin();
    const bool closes =
        (point == points.Front() && only == points.Back()) || (point == points.Back() && only == points.Front());
    if (!closes)
        return false;
    const std::shared_ptr<common::CommonModel> common = model;
    common::CommonModel::Push(common,
                              new common::SetFieldCmd(common, common::TypeMotionPath, boost::any(mask->Path()),
                                                      common::FieldPathClosed, boost::any(true), boost::any(),
                                                      nullptr));
    return true;
}

bool MaskToolMode::AddPoint(const MouseState& state, const MaskTarget& target)
{
    const auto proxy = TimelineProxy();
    const auto model = std::dynamic_pointer_cast<common::TimelineModel>(proxy->Model());
    const auto object = ObjectOf(target);
    const auto animation = object ? CreateObjectAnimation(object, proxy) : nullptr;
    if (!model || !animation)
        return false;
    const std::shared_ptr<common::CommonModel> common = model;
    bool added = false;
    {
        common::CommandTransaction transaction(common, QCoreApplication::translate("MaskToolMode", "Add Mask Point"));
        auto mask = m_currentMask.lock();
        if (!mask) {
            mask = ledra::Mask::Create(qvtl::QvID::Null(), L"Mask");
            // A drawn path stays open until its other end point is clicked.
            mask->Path()->SetClosed(false);
            if (!AppendMaskToTarget(target, common, mask))
                return false;
        }
        float at[2];
        if (MaskPositionAt(proxy, animation, *mask, state.x, state.y, at)) {
            const auto& path = mask->Path();
            auto point = ledra::PathPoint::Create(at[0], at[1], path->ID());
            // A click leaves a corner point.
            point->SetLinear(true);
            const std::size_t count = path->Points().Count();
            std::size_t index = count;
            if (count >= 2) {
                const auto selected = composition::CompositionTools::SelectedPathPoints(*model);
                if (selected.size() == 1 && *selected.begin() == path->Points().Front())
                    index = 0;
            }
            common::CommonModel::Push(common, new common::InsertPathPointCmd(common, point, path, index));
            QHash<int, QList<qvtl::QvID>> selection;
            selection[common::TypeMask] << mask->ID();
            selection[common::TypePathPoint] << point->ID();
            common::SelectionChangedMsg selected(selection, common::TypeNone, qvtl::QvID::Null(), 0, 2);
            common->Notify(selected);
            common::ExpandMsg expand;
            expand.items = selection;
            common->Notify(expand);
            added = true;
        }
    }
    emit RefreshView();
    return added;
}

bool MaskToolMode::MousePress(MouseState& state)
{
    const auto proxy = TimelineProxy();
    const auto model = proxy ? proxy->Model() : nullptr;
    if (!model)
        return false;
    // The current mask: the one mask that owns the selection.
    const auto owners = SelectionOwningMasks(proxy, qvtl::QvID::Null());
    if (owners.size() == 1)
        m_currentMask = *owners.begin();
    if (state.pressButton == Qt::LeftButton) {
        const auto control = MaskPartAt(state.x, state.y);
        if (CloseAtPoint(control)) {
            emit RefreshView();
            return true;
        }
        if (control) {
            qvtl::QvID picked = qvtl::QvID::Null();
            m_delegate->SelectAtPoint(state, picked);
            const bool taken = Manager()->MousePress(state, qvtl::QvID::Null());
            emit RefreshView();
            return taken;
        }
        const auto current = m_currentMask.lock();
        if (current && current->Path()->IsClosed()) {
            // Beside a closed mask a drag is a marquee that adds points to those picked.
            Manager()->MousePress(state, qvtl::QvID::Null());
            return true;
        }
        MaskTarget target;
        if (!FindMaskTarget(proxy, false, target)) {
            if (!m_delegate->ClickSelect(state) || !FindMaskTarget(proxy, true, target))
                return false;
        }
        return AddPoint(state, target);
    }
    if (state.pressButton == Qt::RightButton) {
        qvtl::QvID picked = qvtl::QvID::Null();
        m_delegate->SelectAtPoint(state, picked);
        const bool taken = Manager()->MousePress(state, qvtl::QvID::Null());
        if (taken)
            emit RefreshView();
        return taken;
    }
    return false;
}

bool MaskToolMode::MouseMove(MouseState& state)
{
    const bool handled = Manager()->MouseMove(state);
    if (handled)
        emit RefreshView();
    if (handled || !state.bandActive)
        return handled;
    // The marquee adds the point controls it covers to the path-point selection.
    const auto proxy = TimelineProxy();
    const auto model = proxy ? proxy->Model() : nullptr;
    if (!model)
        return false;
    QList<qvtl::QvID> ids;
    for (const auto& control : Manager()->ControlsOfType(kPointControl, ControlManager::FilterActive))
        if (control->MarqueeSelectable() && control->intersectsRect(state.bandRect))
            ids << control->ObjectId();
    QHash<int, QList<qvtl::QvID>> selection = model->Selection();
    auto& points = selection[common::TypePathPoint];
    bool changed = false;
    for (const auto& id : ids)
        if (!points.contains(id)) {
            points << id;
            changed = true;
        }
    if (changed) {
        common::SelectionChangedMsg message(selection, common::TypePathPoint, ids.front(), 0, 0);
        model->Notify(message);
    }
    return changed;
}

bool MaskToolMode::MouseRelease(MouseState& state)
{
    m_currentMask.reset();
    if (Manager()->MouseRelease(state)) {
        emit RefreshView();
        return true;
    }
    if (!state.bandActive && state.releaseButton == Qt::RightButton) {
        auto control = Manager()->ControlAt(state.x, state.y, ControlManager::FilterActive);
        if (QMenu* menu = control ? control->contextMenu() : nullptr) {
            menu->exec(QCursor::pos());
            return true;
        }
    }
    return false;
}

bool MaskToolMode::MouseDoubleClick(MouseState& state)
{
    if (!Manager()->MouseDoubleClick(state))
        return false;
    emit RefreshView();
    return true;
}

bool MaskToolMode::MouseWheel(MouseState&, int) { return false; }
bool MaskToolMode::AcceptsRubberBand() { return true; }

} // namespace kesp::ui::viewer
