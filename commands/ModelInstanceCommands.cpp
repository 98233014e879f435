/*
 * Inserts, removes and moves 3D model instances in layers, and animation instances in model
 * instances, with undo. The commands keep the item, its parents and its indices, and hand the work
 * to the static bodies of ModelInstanceLists: insert and remove undo each other, and a move is
 * undone by a move with its ends swapped. Insert and move constructors check indices up front,
 * while the bodies that take an item out do nothing if it is no longer at its index. List changes
 * come first, and model messages precede the dirtying of frames.
 */
#include "commands/ModelInstanceCommands.h"

#include "commands/AssetInstanceUtilities.h"
#include "commands/FrameDirtying.h"
#include "commands/SetPropertyCmd.h"
#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/InsertMsg.h"
#include "common/MoveMsg.h"
#include "common/RemoveMsg.h"
#include "common/TimelineModel.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <boost/variant/get.hpp>

#include <stdexcept>

namespace kesp::ui::common {

namespace {

// These two go into the field of a move message: the first for a layer's instances, the second for
// an instance's animations.
constexpr int kFieldInstances = 9400;
constexpr int kFieldAnimations = 9700;

// An index at or past the end appends: with three items, 3 and 8 both do. The constructors' range
// checks keep the index at or below the count, which matters because TakeAt later looks for the
// item at that same index.
template <class List, class Item>
void PutAt(List& list, std::size_t index, const Item& item)
{
    if (index >= list.Count())
        list.PushBack(item);
    else
        list.Insert(index, item);
}

// Callers treat false as a reason to return at once, before any disconnecting, message or parent
// change, so a stale step has no partial effect.
template <class List, class Item>
bool TakeAt(List& list, std::size_t index, const Item& item)
{
    // A step that no longer finds its item at the index changes nothing rather than another item.
    if (index >= list.Count() || list.At(index) != item)
        return false;
    list.Erase(index);
    return true;
}

// The assets are reached through the project, so without a model or a project this does nothing,
// and the list change made by the caller still stands.
void Connect(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::AbstractAssetInstance>& entry,
             bool connect)
{
    if (!model || !model->Project())
        return;
    if (connect)
        AssetInstanceUtilities::ConnectInstance(model->Project()->Assets(), entry);
    else
        AssetInstanceUtilities::DisconnectInstance(model->Project()->Assets(), entry);
}

// fromIndex is the position before the item was taken out; toIndex is the position in the target
// list once it is out. The two differ in meaning when both parents are the same.
void PostMove(int type, const qvtl::QvID& id, const boost::any& object, int field, const qvtl::QvID& from,
              std::size_t fromIndex, const qvtl::QvID& to, std::size_t toIndex,
              const std::shared_ptr<CommonModel>& model)
{
    if (!model)
        return;
    MoveMsg message;
    message.type = type;
    message.id = id;
    message.object = object;
    message.field = field;
    message.oldParentID = from;
    message.oldIndex = fromIndex;
    message.newParentID = to;
    message.newIndex = toIndex;
    model->Notify(message);
}

// Returns the index so that the check can sit inside a base constructor's argument list, where a
// throw leaves no command built. An index equal to the count is valid and means append. Item
// appears in no parameter, so it cannot be deduced and callers must spell out the template
// arguments.
template <class List, class Item>
std::size_t CheckedInsertIndex(const List& list, std::size_t index, const char* message)
{
    if (index > list.Count())
        throw std::out_of_range(message);
    return index;
}

template <class List, class Item>
void CheckMove(const List& source, std::size_t sourceIndex, const Item& item, const List& target,
               std::size_t targetIndex, const char* missing, const char* range)
{
    // This must come first: it also proves that the source list is not empty, so the subtraction
    // below cannot wrap around when both lists are the same.
    if (sourceIndex >= source.Count() || source.At(sourceIndex) != item)
        throw std::logic_error(missing);
    // Within one list the item is taken out first, so the list is one shorter.
    const std::size_t count = &source == &target ? target.Count() - 1 : target.Count();
    // With three items, a move within the list may target 0 to 2, while a move into another list
    // of three may target 0 to 3. The lists are compared by address, so callers must pass the real
    // lists and not copies.
    if (targetIndex > count)
        throw std::out_of_range(range);
}

/// The node with that identifier in the tree below `node` (itself included); null when none.
std::shared_ptr<ledra::Model3DTransformNode> FindNode(const std::shared_ptr<ledra::Model3DTransformNode>& node,
                                                      const qvtl::QvID& id)
{
    // A null node is returned as it is, which ends the search for an empty root or child.
    // Otherwise the walk is depth first and stops at the first match.
    if (!node || node->ID() == id)
        return node;
    for (const auto& child : node->ChildNodes()) {
        if (auto found = FindNode(child, id))
            return found;
    }
    return nullptr;
}

} // namespace

void ModelInstanceLists::InsertInstance(const InstancePtr& instance, const LayerPtr& layer, std::size_t index,
                                        const std::shared_ptr<CommonModel>& model)
{
    PutAt(layer->Model3DAssetInstances(), index, instance);
    // Both identifiers are read from the layer on every insertion, so undoing a removal restores
    // what RemoveInstance cleared.
    instance->SetParentCompositionID(layer->ParentCompositionID());
    instance->SetParentLayerID(layer->ID());
    Connect(model, instance->AssetInstance(), true);
    // Without a model the list and the parents still change, but nobody is notified and no frames
    // are dirtied.
    if (model) {
        InsertMsg message(TypeModel3DInstance, instance, layer->ID(), index);
        message.id = instance->ID();
        model->Notify(message);
        FrameDirtying::LayerChanged(model, *layer);
    }
}

void ModelInstanceLists::RemoveInstance(const InstancePtr& instance, const LayerPtr& layer, std::size_t index,
                                        const std::shared_ptr<CommonModel>& model)
{
    if (!TakeAt(layer->Model3DAssetInstances(), index, instance))
        return;
    Connect(model, instance->AssetInstance(), false);
    if (model) {
        RemoveMsg message(TypeModel3DInstance, instance, layer->ID(), index, 0);
        message.id = instance->ID();
        model->Notify(message);
        FrameDirtying::LayerChanged(model, *layer);
    }
    // Cleared last, so that code reading the instance while the message is handled still finds its
    // old layer and composition.
    instance->SetParentCompositionID(qvtl::QvID::Null());
    instance->SetParentLayerID(qvtl::QvID::Null());
}

void ModelInstanceLists::MoveInstance(const InstancePtr& instance, const LayerPtr& from, std::size_t fromIndex,
                                      const LayerPtr& to, std::size_t toIndex,
                                      const std::shared_ptr<CommonModel>& model)
{
    // The item leaves its list before toIndex is applied. In A, B, C, moving A from 0 to 2 first
    // leaves B, C and then appends, giving B, C, A. Swapping the indices reverses it: A is taken
    // at 2 and put back at 0.
    if (!TakeAt(from->Model3DAssetInstances(), fromIndex, instance))
        return;
    PutAt(to->Model3DAssetInstances(), toIndex, instance);
    instance->SetParentCompositionID(to->ParentCompositionID());
    instance->SetParentLayerID(to->ID());
    PostMove(TypeModel3DInstance, instance->ID(), instance, kFieldInstances, from->ID(), fromIndex, to->ID(), toIndex,
             model);
    if (model) {
        // Both layers lose or gain content, so both are reported; within a single layer the second
        // call would only repeat the first.
        FrameDirtying::LayerChanged(model, *from);
        if (from != to)
            FrameDirtying::LayerChanged(model, *to);
    }
}

void ModelInstanceLists::InsertAnimation(const AnimationPtr& animation, const InstancePtr& instance, std::size_t index,
                                         const std::shared_ptr<CommonModel>& model)
{
    PutAt(instance->AnimationInstances(), index, animation);
    // The composition is copied from the instance as it stands now. An instance that
    // RemoveInstance has detached would pass on a null identifier.
    animation->SetParentCompositionID(instance->ParentCompositionID());
    animation->SetParentInstanceID(instance->ID());
    Connect(model, animation->AssetInstance(), true);
    if (model) {
        InsertMsg message(TypeModel3DAnimationInstance, animation, instance->ID(), index);
        message.id = animation->ID();
        model->Notify(message);
        // The owning instance is reported as changed, not the animation itself.
        FrameDirtying::ObjectChanged(model.get(), TypeModel3DInstance, boost::any(instance));
    }
}

void ModelInstanceLists::RemoveAnimation(const AnimationPtr& animation, const InstancePtr& instance, std::size_t index,
                                         const std::shared_ptr<CommonModel>& model)
{
    if (!TakeAt(instance->AnimationInstances(), index, animation))
        return;
    Connect(model, animation->AssetInstance(), false);
    if (model) {
        RemoveMsg message(TypeModel3DAnimationInstance, animation, instance->ID(), index, 0);
        message.id = animation->ID();
        model->Notify(message);
        FrameDirtying::ObjectChanged(model.get(), TypeModel3DInstance, boost::any(instance));
    }
    // As with instances, the parents stay readable until the message has gone out and the frames
    // are dirtied.
    animation->SetParentCompositionID(qvtl::QvID::Null());
    animation->SetParentInstanceID(qvtl::QvID::Null());
}

void ModelInstanceLists::MoveAnimation(const AnimationPtr& animation, const InstancePtr& from, std::size_t fromIndex,
                                       const InstancePtr& to, std::size_t toIndex,
                                       const std::shared_ptr<CommonModel>& model)
{
    // As in MoveInstance, toIndex refers to the list without the animation, and a failed take
    // leaves both lists alone.
    if (!TakeAt(from->AnimationInstances(), fromIndex, animation))
        return;
    PutAt(to->AnimationInstances(), toIndex, animation);
    animation->SetParentCompositionID(to->ParentCompositionID());
    animation->SetParentInstanceID(to->ID());
    PostMove(TypeModel3DAnimationInstance, animation->ID(), animation, kFieldAnimations, from->ID(), fromIndex,
             to->ID(), toIndex, model);
    if (model) {
        // The frames of both owners are gathered first and then dirtied by one call.
        FrameDirtying::Gathered frames(model.get());
        frames.Add(TypeModel3DInstance, boost::any(from));
        frames.Add(TypeModel3DInstance, boost::any(to));
        frames.Dirty();
    }
}

// The layer must not be null, since its list is read before the base is built. The check uses the
// list as it is at construction, not at redo.
InsertModelInstanceCmd::InsertModelInstanceCmd(const std::shared_ptr<CommonModel>& model_,
                                               const ModelInstanceLists::InstancePtr& instance,
                                               const ModelInstanceLists::LayerPtr& layer, std::size_t index_)
    : InsertCmdT(model_, instance, layer,
                 CheckedInsertIndex<ledra::Model3DLayer::InstanceList, ModelInstanceLists::InstancePtr>(
                     layer->Model3DAssetInstances(), index_, "Index to insert 3D model instance is out of range."),
                 tr("Insert 3D Model Instance"))
{
}

void InsertModelInstanceCmd::OnRedo() { ModelInstanceLists::InsertInstance(item, parentObject, index, model); }

void InsertModelInstanceCmd::OnUndo() { ModelInstanceLists::RemoveInstance(item, parentObject, index, model); }

// No index is passed in: the base receives the layer's list to find the instance in, and redo and
// undo both use the index it holds.
RemoveModelInstanceCmd::RemoveModelInstanceCmd(const std::shared_ptr<CommonModel>& model_,
                                               const ModelInstanceLists::InstancePtr& instance,
                                               const ModelInstanceLists::LayerPtr& layer, QUndoCommand* parent)
    : RemoveCmdT(model_, instance, layer, layer->Model3DAssetInstances(), tr("Remove 3D Model Instance"), parent)
{
}

void RemoveModelInstanceCmd::OnRedo() { ModelInstanceLists::RemoveInstance(item, parentObject, index, model); }

// Reinserting at the stored index also sets the parents again and reconnects the assets.
void RemoveModelInstanceCmd::OnUndo() { ModelInstanceLists::InsertInstance(item, parentObject, index, model); }

MoveModelInstanceCmd::MoveModelInstanceCmd(const std::shared_ptr<CommonModel>& model_,
                                           const ModelInstanceLists::InstancePtr& instance,
                                           const ModelInstanceLists::LayerPtr& sourceLayer, std::size_t sourceIndex_,
                                           const ModelInstanceLists::LayerPtr& targetLayer, std::size_t targetIndex_)
    : MoveCmdT(model_, instance, sourceLayer, sourceIndex_, targetLayer, targetIndex_, tr("Move 3D Model Instance"),
               [&]() -> QUndoCommand* {
                   // The lambda exists to run the check while the base's arguments are evaluated;
                   // its value, the parent command, is null.
                   CheckMove(sourceLayer->Model3DAssetInstances(), sourceIndex_, instance,
                             targetLayer->Model3DAssetInstances(), targetIndex_,
                             "3D model instance was not found at the source index.",
                             "Index to move 3D model instance to is out of range.");
                   return nullptr;
               }())
{
    // Has to wait until the base is built, because it reads the target, item and model members and
    // makes this command the parent of the children it adds.
    AddLayerPickerClearing();
}

// Looks through the instance's layer picker properties for static values equal to the target layer
// and adds a child command that sets each of them to null. Moving from layer A to layer B, a node
// that picks B gets such a child, while one that picks A or another layer is left alone.
void MoveModelInstanceCmd::AddLayerPickerClearing()
{
    const qvtl::QvID layerId = target->ID();
    // Null when the model is not a timeline model; every lookup then falls through to the
    // instance's node tree.
    const auto timeline = std::dynamic_pointer_cast<TimelineModel>(model);
    for (const ledra::ObjectPropertyNames& entry : item->TransformNode()->LayerPickerPropertyNames()) {
        int kind = TypeNone;
        boost::any object;
        if (const auto row = timeline ? timeline->ItemForObject(entry.objectId) : nullptr) {
            kind = row->Kind();
            object = model->Object(row->ID(), kind);
        }
        // A node the model has no row for yet (a model that shows no rows for it) is still the
        // instance's own: take it from the instance's node tree.
        if (object.empty()) {
            // Also reached when a row exists but the model returned an empty object. An identifier
            // found in neither place is skipped.
            const auto node = FindNode(item->TransformNode(), entry.objectId);
            if (!node)
                continue;
            // Set together with the object, since kind may still hold the value of a row that gave
            // no object.
            kind = TypeModel3DTransformNode;
            object = node;
        }
        const auto properties = DataUtilities::PropertyManager(kind, object);
        if (!properties)
            continue;
        for (const std::string& key : entry.keys) {
            if (!properties->HasProperty(key))
                continue;
            // The pointer form of boost::get gives null instead of throwing when the value is of
            // another type, so such properties are passed over.
            const auto* picked = boost::get<qvtl::QvID>(&properties->StaticValue(key));
            // Passing this as parent hands ownership to Qt, which deletes the children with their
            // parent; hence the bare new.
            if (picked && *picked == layerId)
                new SetPropertyCmd(model, kind, object, key, QString(), ledra::PropertyValue(qvtl::QvID::Null()), this,
                                   false);
        }
    }
}

void MoveModelInstanceCmd::OnRedo()
{
    ModelInstanceLists::MoveInstance(item, source, sourceIndex, target, targetIndex, model);
}

// Swapping the ends is enough because each index refers to its list without the item: sourceIndex
// is where it stood before it was taken out.
void MoveModelInstanceCmd::OnUndo()
{
    ModelInstanceLists::MoveInstance(item, target, targetIndex, source, sourceIndex, model);
}

// The instance must not be null, as its animation list is read for the check. An index equal to
// the count appends.
InsertModelAnimationInstanceCmd::InsertModelAnimationInstanceCmd(const std::shared_ptr<CommonModel>& model_,
                                                                 const ModelInstanceLists::AnimationPtr& animation,
                                                                 const ModelInstanceLists::InstancePtr& instance,
                                                                 std::size_t index_)
    : InsertCmdT(
        model_, animation, instance,
        CheckedInsertIndex<ledra::Model3DAssetInstance::AnimationList, ModelInstanceLists::AnimationPtr>(
            instance->AnimationInstances(), index_, "Index to insert 3D model animation instance is out of range."),
        tr("Insert 3D Model Animation Instance"))
{
}

void InsertModelAnimationInstanceCmd::OnRedo()
{
    ModelInstanceLists::InsertAnimation(item, parentObject, index, model);
}

// Finds the animation at the index redo used, provided later changes to the list have been undone
// first, as an undo stack does.
void InsertModelAnimationInstanceCmd::OnUndo()
{
    ModelInstanceLists::RemoveAnimation(item, parentObject, index, model);
}

// The optional parent lets the removal run as one part of a larger command.
RemoveModelAnimationInstanceCmd::RemoveModelAnimationInstanceCmd(const std::shared_ptr<CommonModel>& model_,
                                                                 const ModelInstanceLists::AnimationPtr& animation,
                                                                 const ModelInstanceLists::InstancePtr& instance,
                                                                 QUndoCommand* parent)
    : RemoveCmdT(model_, animation, instance, instance->AnimationInstances(), tr("Remove 3D Model Animation Instance"),
                 parent)
{
}

void RemoveModelAnimationInstanceCmd::OnRedo()
{
    ModelInstanceLists::RemoveAnimation(item, parentObject, index, model);
}

// InsertAnimation puts back the list position, both parent identifiers and the asset connection
// that redo took away.
void RemoveModelAnimationInstanceCmd::OnUndo()
{
    ModelInstanceLists::InsertAnimation(item, parentObject, index, model);
}

MoveModelAnimationInstanceCmd::MoveModelAnimationInstanceCmd(const std::shared_ptr<CommonModel>& model_,
                                                             const ModelInstanceLists::AnimationPtr& animation,
                                                             const ModelInstanceLists::InstancePtr& sourceInstance,
                                                             std::size_t sourceIndex_,
                                                             const ModelInstanceLists::InstancePtr& targetInstance,
                                                             std::size_t targetIndex_)
    : MoveCmdT(model_, animation, sourceInstance, sourceIndex_, targetInstance, targetIndex_,
               tr("Move 3D Model Animation Instance"), [&]() -> QUndoCommand* {
                   // Unlike the move of a model instance, this one adds no child commands, so the
                   // check is all the constructor contributes. In an instance with two animations,
                   // a move within it may target 0 or 1.
                   CheckMove(sourceInstance->AnimationInstances(), sourceIndex_, animation,
                             targetInstance->AnimationInstances(), targetIndex_,
                             "3D model animation instance was not found at the source index.",
                             "Index to move 3D model animation instance to is out of range.");
                   return nullptr;
               }())
{
}

void MoveModelAnimationInstanceCmd::OnRedo()
{
    ModelInstanceLists::MoveAnimation(item, source, sourceIndex, target, targetIndex, model);
}

// Source and target trade places, so the animation is taken at targetIndex and returns to
// sourceIndex under its former instance.
void MoveModelAnimationInstanceCmd::OnUndo()
{
    ModelInstanceLists::MoveAnimation(item, target, targetIndex, source, sourceIndex, model);
}

} // namespace kesp::ui::common
