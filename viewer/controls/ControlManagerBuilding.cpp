/*
 * Turns objects of the timeline model into registered controls, passes model changes on to them
 * and paints their overlays. A full build walks the video tracks of the editing sequence or the
 * layers of a shot and hands every object to one creation method, which refuses unsuitable ones
 * before it asks the factory for a control. Media coming back online goes through that same
 * method, so the same refusals apply. The overlay row is state kept between calls: it has to be
 * reset before the first item of a paint, and each placed item moves the anchor on for the next.
 */
#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/PropertyChangeMsg.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AbstractAssetInstance.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "render/TimelineProxy.h"
#include "sequence/SequenceModel.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/Control.h"
#include "viewer/controls/ControlFactory.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/ControlManagerBuild.h"
#include "viewer/controls/GeometryPass.h"
#include "viewer/controls/PropertyModifier.h"
#include "viewer/controls/ShadowedLineBatch.h"
#include "viewer/selection/SelectionOwnersPass.h"

#include <QPainter>
#include <QRect>

#include <stdexcept>

namespace kesp::ui::viewer {

namespace {

/// The control of one segment of a mask's curve.
constexpr int kMaskSegmentControlType = 1031;

// The cast matches the stored type exactly: a payload holding a pointer to a derived class raises
// boost::bad_any_cast, even though that pointer would convert to T. Callers therefore cast to the
// base class before they fill the boost::any.
template <typename T>
std::shared_ptr<TimelineObject> Wrap(const boost::any& object)
{
    return std::make_shared<TimelineObject>(TimelineObject::Object(boost::any_cast<std::shared_ptr<T>>(object)));
}

// Narrower than the kinds MakeTimelineObject can wrap: 1701, 1800 and 1801 get a timeline object
// there but no top-level control.
bool IsBuiltKind(int kind) { return kind == 1203 || (kind >= 1500 && kind <= 1507) || kind == 2700 || kind == 2702; }

} // namespace

std::shared_ptr<TimelineObject> ControlManager::MakeTimelineObject(const boost::any& object, int kind)
{
    if (kind == 1203)
        return Wrap<ledra::AbstractSequenceObject>(object);
    if (kind >= 1500 && kind <= 1507)
        return Wrap<ledra::AbstractLayer>(object);
    if (kind == 1701)
        return Wrap<pyxa::EmitterShape>(object);
    if (kind == 1800)
        return Wrap<pyxa::DeflectorShape>(object);
    if (kind == 1801)
        return Wrap<pyxa::ForceShape>(object);
    if (kind == 2700)
        return Wrap<ledra::Model3DAssetInstance>(object);
    if (kind == 2702)
        return Wrap<ledra::Model3DTransformNode>(object);
    return nullptr;
}

std::shared_ptr<Control> ControlManager::CreateControlForObject(int kind, const boost::any& object,
                                                                const qvtl::QvID& id)
{
    if (!IsBuiltKind(kind))
        return nullptr;
    // A second call for the same object answers empty, not the control that already exists.
    if (HasControlFor(id))
        return nullptr;
    const auto entry = ControlTypes().find(kind);
    if (entry == ControlTypes().end())
        return nullptr;
    const int controlType = entry->second;
    const auto proxy = Proxy();
    if (!proxy)
        return nullptr;
    const auto timelineObject = MakeTimelineObject(object, kind);
    // The animation made here only proves that the object can have one; the result is not kept.
    if (!timelineObject || !CreateObjectAnimation(timelineObject, proxy))
        return nullptr;
    // An asset layer whose media is offline gets no control until OnFieldChange sees the media
    // return. If the layer is of another class, or the project or asset is not found, creation
    // goes on.
    if (kind == 1500) {
        const auto layer = boost::any_cast<std::shared_ptr<ledra::AbstractLayer>>(object);
        const auto assetLayer = std::dynamic_pointer_cast<ledra::AssetLayer>(layer);
        const auto project = proxy->Model() ? proxy->Model()->Project() : nullptr;
        if (assetLayer && project) {
            const auto asset = project->Assets().GetByID(assetLayer->AssetID());
            if (asset && asset->IsOffline())
                return nullptr;
        }
    }
    // The flag is set before the factory runs, so the control is built from an object that already
    // carries it. Kind 1501 with control type 1033 sets it; the same kind with type 1029 does not.
    if ((kind == 1501 || kind == 1507) && (controlType == 1028 || (controlType >= 1030 && controlType <= 1036)))
        timelineObject->SetClipWindow(true);
    // shared_from_this needs a manager that is already owned by a shared_ptr, so this method
    // cannot be used from the manager's constructor.
    auto control = ControlFactory::Create(controlType, timelineObject, shared_from_this());
    if (!control)
        return nullptr;
    Register(control);
    if (kind == 1506)
        control->updateSelection();
    return control;
}

void BuildTimelineControls(ControlManager& manager)
{
    // Each new control asks whether its object is selected: the selection is read once.
    const SelectionOwnersPass selectionPass;
    const auto proxy = manager.Proxy();
    if (proxy && std::dynamic_pointer_cast<sequence::SequenceModel>(proxy->Model())) {
        // The editing sequence: the objects of its video tracks, in order.
        const auto project = proxy->Model()->Project();
        const auto editorSequence = project ? project->Sequence() : nullptr;
        if (!editorSequence)
            return;
        // Tracks and their objects are visited in model order, which is thus also the order of
        // registration.
        for (const auto& track : editorSequence->VideoTracks())
            for (const auto& object : track->Objects())
                manager.CreateControlForObject(
                    1203, boost::any(std::static_pointer_cast<ledra::AbstractSequenceObject>(object)), object->ID());
        return;
    }
    const auto shotModel = proxy ? std::dynamic_pointer_cast<composition::CompositionModel>(proxy->Model()) : nullptr;
    if (!shotModel)
        return;
    const auto shot = shotModel->Composition();
    if (!shot)
        return;
    // Layer types map to data kinds here without a filter; CreateControlForObject turns down those
    // that get no control.
    for (const auto& layer : shot->Layers())
        manager.CreateControlForObject(common::DataUtilities::LayerDataType(static_cast<int>(layer->Type())),
                                       boost::any(std::static_pointer_cast<ledra::AbstractLayer>(layer)), layer->ID());
}

// Idle, every control passes. During a drag only controls that follow drags do, and not the one
// being dragged or a parent of it: an update may rebuild the children, as Effect3DLayerControl
// does, and would drop the pressed child halfway.
bool ControlManager::PassesUpdateFilter(const Control& control) const
{
    if (!IsBusy() && !IsPressed())
        return true;
    if (!control.FollowsDrags())
        return false;
    if (control.IsPressed())
        return false;
    for (const auto& child : control.Children())
        if (child->IsPressedInTree())
            return false;
    return true;
}

void ControlManager::OnFieldChange(const common::FieldChangeMsg& message)
{
    const auto proxy = Proxy();
    if (proxy)
        proxy->SetDirty(true);
    // For this field the payload must be the asset itself; any other type raises
    // boost::bad_any_cast.
    if (message.field == 2501 && proxy) {
        const auto asset = boost::any_cast<std::shared_ptr<ledra::AbstractAsset>>(message.object);
        const auto shotModel = std::dynamic_pointer_cast<composition::CompositionModel>(proxy->Model());
        asset->Instances().ForEach([&](const std::shared_ptr<ledra::AbstractAssetInstance>& instance) {
            // Instances on other timelines are skipped, and without a composition model all of
            // them are.
            if (!shotModel || instance->ParentTimelineID() != shotModel->CompositionId())
                return;
            int kind = 0;
            // Translates the instance kind into the data kind used for controls, so 2 becomes
            // 1500. Kinds 1 and 4 have no control here, and an unknown kind raises.
            switch (instance->InstanceKind()) {
            case 0: kind = 1203; break;
            case 2: kind = 1500; break;
            case 3: kind = 2700; break;
            case 1:
            case 4: return;
            default: throw std::invalid_argument("Unknown asset instance type");
            }
            if (asset->IsOffline())
                RemoveControlsForObject(instance->ID());
            else
                CreateControlForObject(kind, proxy->Model()->Object(instance->ID(), kind), instance->ID());
        });
    }
    // The list is a copy that shares ownership, so a handler may add or remove controls without
    // upsetting the loop. It is taken after the media step, so controls just recreated get the
    // message too.
    for (const auto& control : SortedControls(0))
        if (PassesUpdateFilter(*control))
            control->onFieldChange(message);
}

void ControlManager::OnPropertyChange(const common::PropertyChangeMsg& message)
{
    for (const auto& control : SortedControls(0))
        if (PassesUpdateFilter(*control))
            control->onPropertyChange(message);
}

void ControlManager::PaintOverlay(QPainter& painter)
{
    const auto controls = SortedControls(1);
    if (controls.empty())
        return;
    ResetOverlayLayout();
    // The controls of one object draw from the same object and view geometry: read once.
    const GeometryPass pass;
    // The segments of mask curves are stroked together; anything else is drawn over what came
    // before it.
    ShadowedLineBatch lines;
    for (const auto& control : controls) {
        if (!control->isActive())
            continue;
        // Pending segments are stroked before a control of another type paints, which keeps the
        // drawing order. For segment, segment, quad, segment, the first two are stroked together
        // before the quad. Inactive controls are skipped earlier and do not break up a run.
        if (control->ControlType() != kMaskSegmentControlType)
            lines.Flush();
        // A control without an animation counts as 2D: it gets no camera and the 2D matrix.
        const bool is3D = control->Animation() && control->Animation()->is3D();
        control->paintOverlay(painter, is3D ? control->ViewCamera() : nullptr, control->ViewProjectionMatrix(is3D));
    }
}

// Starts with an empty strip, its right edge left of its left edge. With paddings 10 and 6, a
// widget height of 400 and a pixel ratio of 2, h is 800, the anchor is (11, 793) and the strip is
// {1, 799, 0, 798}.
void ControlManager::ResetOverlayLayout()
{
    const auto proxy = Proxy();
    const int mx = proxy ? static_cast<int>(proxy->LayoutHorizontalPadding()) : 0;
    const int my = proxy ? static_cast<int>(proxy->LayoutVerticalPadding()) : 0;
    const int h = proxy ? static_cast<int>(proxy->WidgetHeight() * proxy->DevicePixelRatio()) : 0;
    m_overlayAnchor = QPoint(mx + 1, h - my - 1);
    m_overlayStrip[0] = 1;
    m_overlayStrip[1] = h - 1;
    m_overlayStrip[2] = 0;
    m_overlayStrip[3] = h - 2;
}

// Only the size of itemRect matters, as its position cancels out. Continuing the numbers of
// ResetOverlayLayout with spacing 4, a 100 by 20 item fills (1, 767) to (120, 798) and answers
// (11, 773). The next item's anchor has x 115 and its strip starts at 121.
QPoint ControlManager::OverlayWidgetRect(QPoint& anchor, QPainter& painter, const QRect& itemRect)
{
    const auto proxy = Proxy();
    const int mx = proxy ? static_cast<int>(proxy->LayoutHorizontalPadding()) : 0;
    const int my = proxy ? static_cast<int>(proxy->LayoutVerticalPadding()) : 0;
    const int spacing = proxy ? static_cast<int>(proxy->LayoutSpacing()) : 0;
    const QColor colour = proxy ? proxy->LayoutBackgroundColor() : QColor(Qt::black);
    anchor = m_overlayAnchor;
    m_overlayStrip[1] = anchor.y() + itemRect.top() - itemRect.bottom() - my - 1;
    const int right = anchor.x() - itemRect.left() + itemRect.right() + mx;
    // Begins one pixel past the previous item's strip, so neighbouring backgrounds touch without
    // overlapping; a translucent colour would otherwise be painted twice there.
    const int x1 = m_overlayStrip[2] - m_overlayStrip[0] + 2;
    painter.fillRect(QRect(QPoint(x1, m_overlayStrip[1]), QPoint(right, m_overlayStrip[3])), colour);
    m_overlayStrip[2] = right;
    // Only x moves on, so items of different heights share one bottom line. The extra 1 is there
    // because QRect::right() is left plus width minus 1.
    m_overlayAnchor.setX(m_overlayAnchor.x() + itemRect.right() - itemRect.left() + 1 + spacing);
    anchor.setY(anchor.y() + itemRect.top() - itemRect.bottom() - 1);
    return anchor;
}

} // namespace kesp::ui::viewer
