// What the composition model does with the messages other models broadcast: a change of an
// object of this composite shot is taken in and dispatched here as if it had been posted here;
// a change elsewhere that may still alter this shot's picture asks the viewer for a new frame
// while this shot is the viewer's timeline; anything else is ignored.

#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/KespSignals.h"
#include "common/KeyFrameFieldChangeMsg.h"
#include "common/KeyFrameMsg.h"
#include "common/MoveMsg.h"
#include "common/PropertyChangeMsg.h"
#include "common/RemoveMsg.h"
#include "common/application/KespDocument.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModelPrivate.h"
#include "composition/RowStates.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/project/ProjectHelper.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/tracking/Tracker.h"

#include <algorithm>

namespace kesp::ui::composition {

using namespace common;

namespace {

// The test is an inclusive range, so it holds only while no other kind is numbered between
// TypeAssetLayer and TypeAnyLayer. OnBroadcastMessage relies on it before it reads a message's
// object as an AbstractLayer.
bool IsLayerKind(int kind) { return kind >= TypeAssetLayer && kind <= TypeAnyLayer; }

/// The kinds whose field changes may alter a picture but are never taken in from elsewhere.
bool IsRenderOnlyFieldKind(int kind)
{
    // A listed kind is not enough for a new frame: the caller also wants the changed field to be
    // render relevant. The asset, material and layer branches return before this list is
    // consulted, so listing a kind they handle would have no effect.
    switch (kind) {
    case 1600:
    case 1602:
    case 1603:
    case 1604:
    case 1700:
    case 1701:
    case 1702:
    case 1703:
    case 1705:
    case 1706:
    case 1710:
    case 1711:
    case 1712:
    case 1713:
    case 1800:
    case 1801:
    case 1802:
    case 1900:
    case 1901:
    case 1902:
    case 1904:
    case 1905:
    case 2400:
    case 2401:
    case 2600:
    case 2700:
    case 2702:
    case 2703:
    case 2800:
    case 2900:
    case 3100:
    case 3150: return true;
    default: return false;
    }
}

/// The kinds whose insertion or removal elsewhere may alter a picture, never taken in.
bool IsRenderOnlyStructureKind(int kind)
{
    // Each number here is also in the list of IsRenderOnlyFieldKind, but not the reverse: for 1604
    // that function returns true and this one false. A new kind whose fields and whose presence
    // both affect the picture has to be entered in both lists.
    switch (kind) {
    case 1602:
    case 1603:
    case 1700:
    case 1701:
    case 1702:
    case 1703:
    case 1705:
    case 1706:
    case 1711:
    case 1712:
    case 1800:
    case 1801:
    case 1802:
    case 1902:
    case 2401:
    case 2702: return true;
    default: return false;
    }
}

} // namespace

void CompositionModel::TakeIn(const Message& message)
{
    // The message keeps its origin, so that it is not broadcast a second time; CommonModel
    // dispatches a message it is handed as non-const, as its sender did.
    Notify(const_cast<Message&>(message));
}

// Does nothing while the viewer shows another timeline, or when there is no document or no signal
// hub, so callers need not check for these. What is emitted is the hub's signal of the same name;
// the method does not call itself.
void CompositionModel::RequestRender() const
{
    if (!IsViewerTimeline())
        return;
    if (const auto document = Document())
        if (const auto& hub = document->Signals())
            emit hub->RequestRender();
}

// Searches the composition's own list of layers, not the layer cache, so the answer does not
// depend on which rows have been built. Without a composition it is false, and empty entries in
// the list are passed over.
bool CompositionModel::IsLayerOfShot(const qvtl::QvID& id) const
{
    if (!d->composition)
        return false;
    const auto& layers = d->composition->Layers();
    return std::any_of(layers.begin(), layers.end(),
                       [&id](const ledra::LayerPtr& layer) { return layer && layer->ID() == id; });
}

// The static_casts below rest on message.Type() alone, so a message's type and its class must
// agree. One message leads to a single TakeIn, a single RequestRender or nothing, because each
// branch returns once it has decided.
void CompositionModel::OnBroadcastMessage(const Message& message)
{
    Private& p = *d;
    const qvtl::QvID shotId = ID();
    const ledra::AssetList& assets = p.Assets();

    switch (message.Type()) {
    case MsgFieldChange: {
        const auto& change = static_cast<const FieldChangeMsg&>(message);
        const int kind = change.type;
        const bool relevant = DataUtilities::IsRenderRelevantField(change.field);
        // These changes are taken in without asking whose object it is or whether the field is
        // render relevant, so this test has to stay ahead of the branches that sort by owner.
        if (change.field == 11000 || kind == TypeProject || kind == 2207) {
            TakeIn(message);
            return;
        }
        if ((kind >= TypeMediaAsset && kind <= TypeModel3DAsset) || kind == TypeModel3DAnimationAsset) {
            const auto asset = Held<ledra::AbstractAsset>(change.object);
            // The shot is an asset too: a change of its own fields arrives under its own
            // identifier and is taken in without looking for instances.
            if (asset && asset->ID() == shotId) {
                TakeIn(message);
                return;
            }
            bool here = false;
            // The callback has no way to end ForEach early, so once `here` is set the remaining
            // visits return at once.
            if (asset)
                asset->Instances().ForEach([&](const std::shared_ptr<ledra::AbstractAssetInstance>& instance) {
                    if (here || !instance)
                        return;
                    const int instanceKind = instance->InstanceKind();
                    if (instanceKind >= 2 && instanceKind <= 4 && instance->ParentTimelineID() == shotId)
                        here = true;
                });
            // An asset with an instance directly on this shot comes in whichever field changed.
            // Otherwise the change is worth at most a frame, and only for a render relevant field
            // of an asset that HasInstanceOnTimeline finds for this composition.
            if (here)
                TakeIn(message);
            else if (relevant && asset && ledra::ProjectHelper::HasInstanceOnTimeline(asset, p.composition, assets))
                RequestRender();
            return;
        }
        if (kind == TypeModel3DMaterial) {
            const auto material = Held<ledra::Model3DMaterial>(change.object);
            if (p.composition)
                for (const auto& layer : p.composition->Layers()) {
                    // The cast to Model3DLayer below depends on this check of the layer's type.
                    if (!layer || layer->Type() != ledra::LayerType_Model3D)
                        continue;
                    for (const auto& instance :
                         static_cast<const ledra::Model3DLayer&>(*layer).Model3DAssetInstances()) {
                        if (!instance)
                            continue;
                        const auto model =
                            std::dynamic_pointer_cast<ledra::Model3DAsset>(assets.GetByID(instance->AssetID()));
                        if (!model)
                            continue;
                        const auto& materials = model->Materials();
                        // Materials are compared by pointer, so the message must hold the same
                        // object as the model asset. Returning at the first match keeps the
                        // message from being dispatched twice when two instances use the same
                        // model.
                        if (std::find(materials.begin(), materials.end(), material) != materials.end()) {
                            TakeIn(message);
                            return;
                        }
                    }
                }
            if (relevant && IsMaterialModelOnTimeline(material, p.composition, assets))
                RequestRender();
            return;
        }
        if (IsLayerKind(kind)) {
            const auto layer = Held<ledra::AbstractLayer>(change.object);
            if (layer->ParentCompositionID() == shotId) {
                TakeIn(message);
                return;
            }
            // A layer of another composition can alter this picture only through that composition,
            // so its parent is looked up and must itself have an instance on this timeline.
            if (relevant && layer->HasParentComposition())
                if (const auto parent = layer->ParentComposition(assets))
                    if (ledra::ProjectHelper::HasInstanceOnTimeline(parent, p.composition, assets))
                        RequestRender();
            return;
        }
        if (IsRenderOnlyFieldKind(kind) && relevant)
            RequestRender();
        return;
    }
    case MsgInsert:
    case MsgRemove: {
        const bool insert = message.Type() == MsgInsert;
        const int kind =
            insert ? static_cast<const InsertMsg&>(message).type : static_cast<const RemoveMsg&>(message).type;
        const boost::any& object =
            insert ? static_cast<const InsertMsg&>(message).object : static_cast<const RemoveMsg&>(message).object;
        if (IsLayerKind(kind)) {
            // Every kind of layer of this shot comes in, whichever model inserted or removed it:
            // its row must be there for its later changes and its removal here.
            if (Held<ledra::AbstractLayer>(object)->ParentCompositionID() == shotId)
                TakeIn(message);
            else if (kind == TypeAssetLayer)
                RequestRender();
            return;
        }
        bool here = false;
        switch (kind) {
        case TypeMask: here = IsLayerOfShot(Held<ledra::Mask>(object)->ParentID()); break;
        case TypeVisualEffect:
        case TypeAudioEffect:
        case TypeGeometryEffect:
        case TypeBehaviorEffect: here = Held<ledra::EffectInstance>(object)->ParentTimelineID() == shotId; break;
        case TypeScopeEffect: {
            // Scope effects are not matched by a parent timeline; the cache decides. An insertion
            // is taken in only if the effect is not cached yet, since caching it again would
            // throw, and a removal only if it is cached.
            const bool cached = p.effectInstanceCache.count(Held<ledra::EffectInstance>(object)->ID()) != 0;
            if (insert != cached)
                TakeIn(message);
            return;
        }
        case TypeTracker: here = IsLayerOfShot(Held<ledra::Tracker>(object)->ParentLayerID()); break;
        case TypeModel3DInstance:
            here = Held<ledra::Model3DAssetInstance>(object)->ParentCompositionID() == shotId;
            break;
        case TypeModel3DAnimationInstance:
            here = Held<ledra::Model3DAnimationAssetInstance>(object)->ParentCompositionID() == shotId;
            break;
        default:
            if (IsRenderOnlyStructureKind(kind))
                RequestRender();
            return;
        }
        if (here)
            TakeIn(message);
        else
            RequestRender();
        return;
    }
    case MsgPropertyChange: {
        const auto& change = static_cast<const PropertyChangeMsg&>(message);
        // A row for this object and property is what makes the change belong here; a result equal
        // to the root item counts as not found.
        const auto row = Rows().FindByKey(TreeItem::MakePropertyKey(change.id, change.property));
        const bool found = row && row != PropertyTreeModel().RootItem();
        if (found) {
            TakeIn(message);
            return;
        }
        // With no row here, bit 0x2 of the property's render options decides whether a frame is
        // requested. An object without a property manager is ignored.
        const auto manager = DataUtilities::PropertyManager(change.type, change.object);
        if (manager && (manager->RenderOptionsFlags(change.property) & 0x2))
            RequestRender();
        return;
    }
    case MsgMove: {
        // A layer, mask, effect or part of this shot moved by another model of the document:
        // its row here follows; moves elsewhere only change what is drawn.
        const auto& move = static_cast<const MoveMsg&>(message);
        if (Rows().FindByID(move.id))
            TakeIn(message);
        else if (DataUtilities::IsRenderRelevantField(move.field))
            RequestRender();
        return;
    }
    case MsgInsertKeyFrame:
    case MsgRemoveKeyFrame:
    case MsgMoveKeyFrame:
    case MsgKeyFrameFieldChange: {
        qvtl::QvID id = qvtl::QvID::Null();
        std::string property;
        // The field change of a key frame has a message class of its own, while the other three
        // types share KeyFrameMsg. Both are reduced to the identifier and property that form a row
        // key.
        if (message.Type() == MsgKeyFrameFieldChange) {
            const auto& change = static_cast<const KeyFrameFieldChangeMsg&>(message);
            id = change.id;
            property = change.property;
        } else {
            const auto& change = static_cast<const KeyFrameMsg&>(message);
            id = change.id;
            property = change.property;
        }
        if (!Rows().FindByKey(TreeItem::MakePropertyKey(id, property)))
            RequestRender();
        return;
    }
    default: return;
    }
}

} // namespace kesp::ui::composition
