/*
 * Carries out the insertion and removal of particle parts in their parents' lists as undoable
 * commands, and holds the shared list changes that the move commands use too. A command's redo or
 * undo calls Put or Take, which find the list through ParticleListOf, change it, keep the item's
 * parent ID in step and then notify the model. Positions are checked twice: constructors throw on
 * a bad one, while the list changes return quietly if the list no longer fits when they run. The
 * templates are defined here, so the explicit instantiations decide which item and parent pairs
 * can be used elsewhere.
 */
#include "commands/particles/ParticleListCommands.h"

#include "common/CommonModel.h"
#include "common/InsertMsg.h"
#include "common/MoveMsg.h"
#include "common/RemoveMsg.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"

#include <QObject>

#include <stdexcept>

namespace kesp::ui::common {

// The unnamed pointer is only a tag for overload resolution and is never read, so callers pass a
// typed null. It is needed because forces, deflectors and root emitters share the same parent
// type, which alone could not select a list. The effect itself is dereferenced and must not be
// null.
ledra::ListChangeObserver<std::shared_ptr<pyxa::Force>>& ParticleListOf(
    const std::shared_ptr<pyxa::Particle3DEffect>& effect, const pyxa::Force*)
{
    return effect->Forces();
}

ledra::ListChangeObserver<std::shared_ptr<pyxa::Deflector>>& ParticleListOf(
    const std::shared_ptr<pyxa::Particle3DEffect>& effect, const pyxa::Deflector*)
{
    return effect->Deflectors();
}

ledra::ListChangeObserver<std::shared_ptr<pyxa::RootEmitterSystem>>& ParticleListOf(
    const std::shared_ptr<pyxa::Particle3DEffect>& effect, const pyxa::RootEmitterSystem*)
{
    return effect->RootEmitterSystems();
}

// Free emitters hang below a root emitter, not below the effect, so the parent type differs here.
ledra::ListChangeObserver<std::shared_ptr<pyxa::FreeEmitterSystem>>& ParticleListOf(
    const std::shared_ptr<pyxa::RootEmitterSystem>& emitter, const pyxa::FreeEmitterSystem*)
{
    return emitter->FreeEmitterSystems();
}

// EmitterOf reduces the variant to the emitter it holds, so one overload serves both kinds of
// particle system parent.
ledra::ListChangeObserver<std::shared_ptr<pyxa::ParticleSystem>>& ParticleListOf(const EmitterVariant& emitter,
                                                                                 const pyxa::ParticleSystem*)
{
    return EmitterOf(emitter)->ParticleSystems();
}

// One overload per parent type lets the templates below ask for the parent's ID without knowing
// what the parent is.
qvtl::QvID ParticleParentID(const std::shared_ptr<pyxa::Particle3DEffect>& effect) { return effect->ID(); }
qvtl::QvID ParticleParentID(const std::shared_ptr<pyxa::RootEmitterSystem>& emitter) { return emitter->ID(); }
qvtl::QvID ParticleParentID(const EmitterVariant& emitter) { return EmitterOf(emitter)->ID(); }

namespace {

// Turns the template argument Item into the typed null that picks the ParticleListOf overload.
// Item has to be named by the caller, as in ListOf<Item>(parent), while Parent is deduced. The
// result is a reference, so edits reach the parent's own list.
template <class Item, class Parent>
auto& ListOf(const Parent& parent)
{
    return ParticleListOf(parent, static_cast<const Item*>(nullptr));
}

// Compares pointers, so an equal-looking but different object does not count. The bound is tested
// first, which keeps At from being called past the end: with three entries, index 3 gives false
// without a read.
template <class List, class Item>
bool Holds(const List& list, std::size_t index, const std::shared_ptr<Item>& item)
{
    return index < list.Count() && list.At(index) == item;
}

} // namespace

template <class Item, class Parent>
void ParticleListChange<Item, Parent>::Put(CommonModel* model, int kind, const std::shared_ptr<Item>& item,
                                           const Parent& parent, std::size_t index)
{
    // The same lookup is made on each call, so nothing here keeps a reference to the list between
    // redo and undo.
    auto& list = ListOf<Item>(parent);
    // Equality is allowed because it appends: a list of three accepts 0 to 3 and ignores 4. On a
    // refusal the parent ID stays as it was and no message goes out.
    if (index > list.Count())
        return;
    list.Insert(index, item);
    const qvtl::QvID parentId = ParticleParentID(parent);
    // Has to come before Notify, so that a receiver that looks at the item already reads the new
    // parent.
    item->SetParentID(parentId);
    if (model) {
        InsertMsg message(kind, boost::any(item), parentId, index);
        model->Notify(message);
    }
}

template <class Item, class Parent>
void ParticleListChange<Item, Parent>::Take(CommonModel* model, int kind, const std::shared_ptr<Item>& item,
                                            const Parent& parent, std::size_t index)
{
    auto& list = ListOf<Item>(parent);
    // Guards undo of an insert and redo of a removal: if the list has shifted since, the entry now
    // at this index is some other object and must stay.
    if (!Holds(list, index, item))
        return;
    // The item is still used after this, so the reference passed in must not be the list's own
    // element, which the erase may destroy.
    list.Erase(index);
    if (model) {
        // The index is the position the item had before the erase; the list a receiver sees is
        // already one shorter.
        RemoveMsg message(kind, boost::any(item), ParticleParentID(parent), index, 0);
        model->Notify(message);
    }
    // Runs with or without a model, and last, because a receiver of the message may still ask the
    // item for its parent.
    item->ClearParentID();
}

template <class Item, class Parent>
void ParticleListChange<Item, Parent>::Move(CommonModel* model, int kind, int field, const std::shared_ptr<Item>& item,
                                            const Parent& from, std::size_t fromIndex, const Parent& to,
                                            std::size_t toIndex)
{
    // Both checks come before the first change, so a refused move leaves the two lists and the
    // parent ID untouched.
    auto& source = ListOf<Item>(from);
    if (!Holds(source, fromIndex, item))
        return;
    auto& target = ListOf<Item>(to);
    // The target index counts positions after the erase. Within one list of three, room is 2, so
    // the item at 0 can go to 2, the new end; in another list of three, room is 3. Comparing list
    // addresses detects the shared case for any parent type, including variants. The subtraction
    // cannot wrap, since Holds has just proved that the list has an entry.
    const std::size_t room = &source == &target ? target.Count() - 1 : target.Count();
    if (toIndex > room)
        return;
    // With [A, B, C, D], moving A from 0 to 2 erases it to give [B, C, D] and inserts at 2 to give
    // [B, C, A, D]. Inserting first would shift the positions that both indexes rely on.
    source.Erase(fromIndex);
    // Count is read again after the erase, so within one list it is already reduced and equals
    // room.
    if (toIndex == target.Count())
        target.PushBack(item);
    else
        target.Insert(toIndex, item);
    const qvtl::QvID targetId = ParticleParentID(to);
    // Overwrites the former parent, so unlike Take there is no step in which the item has no
    // parent.
    item->SetParentID(targetId);
    if (model) {
        MoveMsg message;
        message.type = kind;
        message.id = item->ID();
        message.object = boost::any(item);
        message.field = field;
        // The old parent ID is taken from the source object because the item already carries the
        // new one.
        message.oldParentID = ParticleParentID(from);
        message.oldIndex = fromIndex;
        message.newParentID = targetId;
        message.newIndex = toIndex;
        model->Notify(message);
    }
}

// The header only declares the members, so other source files, the move commands among them, link
// against these instantiations. A new pair of item and parent needs a line here, plus matching
// ParticleListOf and ParticleParentID overloads.
template struct ParticleListChange<pyxa::Force, std::shared_ptr<pyxa::Particle3DEffect>>;
template struct ParticleListChange<pyxa::Deflector, std::shared_ptr<pyxa::Particle3DEffect>>;
template struct ParticleListChange<pyxa::RootEmitterSystem, std::shared_ptr<pyxa::Particle3DEffect>>;
template struct ParticleListChange<pyxa::FreeEmitterSystem, std::shared_ptr<pyxa::RootEmitterSystem>>;
template struct ParticleListChange<pyxa::ParticleSystem, EmitterVariant>;

namespace {

// Returns the index it was given so that the check can sit inside a base class initializer and
// throw before the base is constructed.
template <class Item, class Parent>
std::size_t CheckedInsertIndex(const Parent& parent, std::size_t index)
{
    if (index > ListOf<Item>(parent).Count())
        throw std::out_of_range("Index to insert is out of range.");
    return index;
}

} // namespace

// The range is tested against the list as it is at construction. The index is not adjusted later,
// so the list should be in the same state when redo runs.
template <class Item, class Parent, int Kind>
ParticleInsertCmdT<Item, Parent, Kind>::ParticleInsertCmdT(const std::shared_ptr<CommonModel>& model,
                                                           const std::shared_ptr<Item>& item, const Parent& parent,
                                                           std::size_t index, const QString& text)
    : InsertCmdT<std::shared_ptr<Item>, Parent>(model, item, parent, CheckedInsertIndex<Item>(parent, index), text)
{
}

// The base class depends on template parameters, so its fields are reached through this->; plain
// names would not be looked up there.
template <class Item, class Parent, int Kind>
void ParticleInsertCmdT<Item, Parent, Kind>::OnRedo()
{
    ParticleListChange<Item, Parent>::Put(this->model.get(), Kind, this->item, this->parentObject, this->index);
}

// Takes out the item at the index where redo put it. Undoing in reverse order keeps that index
// valid.
template <class Item, class Parent, int Kind>
void ParticleInsertCmdT<Item, Parent, Kind>::OnUndo()
{
    ParticleListChange<Item, Parent>::Take(this->model.get(), Kind, this->item, this->parentObject, this->index);
}

// No index is passed in: the base gets the list itself and finds the item's position there, which
// both redo and undo then use.
template <class Item, class Parent, int Kind>
ParticleRemoveCmdT<Item, Parent, Kind>::ParticleRemoveCmdT(const std::shared_ptr<CommonModel>& model,
                                                           const std::shared_ptr<Item>& item, const Parent& parent,
                                                           const QString& text)
    : RemoveCmdT<std::shared_ptr<Item>, Parent>(model, item, parent, ListOf<Item>(parent), text)
{
}

template <class Item, class Parent, int Kind>
void ParticleRemoveCmdT<Item, Parent, Kind>::OnRedo()
{
    ParticleListChange<Item, Parent>::Take(this->model.get(), Kind, this->item, this->parentObject, this->index);
}

// The same index serves for putting back: removing B from [A, B, C] at 1 leaves [A, C], and
// inserting at 1 restores the order.
template <class Item, class Parent, int Kind>
void ParticleRemoveCmdT<Item, Parent, Kind>::OnUndo()
{
    ParticleListChange<Item, Parent>::Put(this->model.get(), Kind, this->item, this->parentObject, this->index);
}

// Each kind of part needs both an insert and a remove instantiation, with the DataType that its
// messages will carry.
template class ParticleInsertCmdT<pyxa::Force, std::shared_ptr<pyxa::Particle3DEffect>, TypeForce>;
template class ParticleRemoveCmdT<pyxa::Force, std::shared_ptr<pyxa::Particle3DEffect>, TypeForce>;
template class ParticleInsertCmdT<pyxa::Deflector, std::shared_ptr<pyxa::Particle3DEffect>, TypeDeflector>;
template class ParticleRemoveCmdT<pyxa::Deflector, std::shared_ptr<pyxa::Particle3DEffect>, TypeDeflector>;
template class ParticleInsertCmdT<pyxa::RootEmitterSystem, std::shared_ptr<pyxa::Particle3DEffect>, TypeEmitter>;
template class ParticleRemoveCmdT<pyxa::RootEmitterSystem, std::shared_ptr<pyxa::Particle3DEffect>, TypeEmitter>;
template class ParticleInsertCmdT<pyxa::FreeEmitterSystem, std::shared_ptr<pyxa::RootEmitterSystem>, TypeMobileEmitter>;
template class ParticleRemoveCmdT<pyxa::FreeEmitterSystem, std::shared_ptr<pyxa::RootEmitterSystem>, TypeMobileEmitter>;
template class ParticleInsertCmdT<pyxa::ParticleSystem, EmitterVariant, TypeParticleSystem>;
template class ParticleRemoveCmdT<pyxa::ParticleSystem, EmitterVariant, TypeParticleSystem>;

// The base can be named without template arguments because the injected class name stands for the
// exact instantiation. The label is translated when the command is built, so a later language
// change does not alter it.
InsertForceCmd::InsertForceCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<pyxa::Force>& force,
                               const std::shared_ptr<pyxa::Particle3DEffect>& effect, std::size_t index)
    : ParticleInsertCmdT(model, force, effect, index, QObject::tr("Insert Force"))
{
}

RemoveForceCmd::RemoveForceCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<pyxa::Force>& force,
                               const std::shared_ptr<pyxa::Particle3DEffect>& effect)
    : ParticleRemoveCmdT(model, force, effect, QObject::tr("Remove Force"))
{
}

InsertDeflectorCmd::InsertDeflectorCmd(const std::shared_ptr<CommonModel>& model,
                                       const std::shared_ptr<pyxa::Deflector>& deflector,
                                       const std::shared_ptr<pyxa::Particle3DEffect>& effect, std::size_t index)
    : ParticleInsertCmdT(model, deflector, effect, index, QObject::tr("Insert Deflector"))
{
}

RemoveDeflectorCmd::RemoveDeflectorCmd(const std::shared_ptr<CommonModel>& model,
                                       const std::shared_ptr<pyxa::Deflector>& deflector,
                                       const std::shared_ptr<pyxa::Particle3DEffect>& effect)
    : ParticleRemoveCmdT(model, deflector, effect, QObject::tr("Remove Deflector"))
{
}

InsertRootEmitterSystemCmd::InsertRootEmitterSystemCmd(const std::shared_ptr<CommonModel>& model,
                                                       const std::shared_ptr<pyxa::RootEmitterSystem>& emitter,
                                                       const std::shared_ptr<pyxa::Particle3DEffect>& effect,
                                                       std::size_t index)
    : ParticleInsertCmdT(model, emitter, effect, index, QObject::tr("Insert Emitter"))
{
}

RemoveRootEmitterSystemCmd::RemoveRootEmitterSystemCmd(const std::shared_ptr<CommonModel>& model,
                                                       const std::shared_ptr<pyxa::RootEmitterSystem>& emitter,
                                                       const std::shared_ptr<pyxa::Particle3DEffect>& effect)
    : ParticleRemoveCmdT(model, emitter, effect, QObject::tr("Remove Emitter"))
{
}

// The parent is the root emitter that holds the free one, so its ID becomes the item's parent ID.
InsertFreeEmitterSystemCmd::InsertFreeEmitterSystemCmd(const std::shared_ptr<CommonModel>& model,
                                                       const std::shared_ptr<pyxa::FreeEmitterSystem>& emitter,
                                                       const std::shared_ptr<pyxa::RootEmitterSystem>& root,
                                                       std::size_t index)
    : ParticleInsertCmdT(model, emitter, root, index, QObject::tr("Insert Mobile Emitter"))
{
}

RemoveFreeEmitterSystemCmd::RemoveFreeEmitterSystemCmd(const std::shared_ptr<CommonModel>& model,
                                                       const std::shared_ptr<pyxa::FreeEmitterSystem>& emitter,
                                                       const std::shared_ptr<pyxa::RootEmitterSystem>& root)
    : ParticleRemoveCmdT(model, emitter, root, QObject::tr("Remove Mobile Emitter"))
{
}

// The variant is passed on whole; the emitter in it is resolved when the list or the ID is needed.
InsertParticleSystemCmd::InsertParticleSystemCmd(const std::shared_ptr<CommonModel>& model,
                                                 const std::shared_ptr<pyxa::ParticleSystem>& system,
                                                 const EmitterVariant& emitter, std::size_t index)
    : ParticleInsertCmdT(model, system, emitter, index, QObject::tr("Insert Particle System"))
{
}

RemoveParticleSystemCmd::RemoveParticleSystemCmd(const std::shared_ptr<CommonModel>& model,
                                                 const std::shared_ptr<pyxa::ParticleSystem>& system,
                                                 const EmitterVariant& emitter)
    : ParticleRemoveCmdT(model, system, emitter, QObject::tr("Remove Particle System"))
{
}

namespace {

// Command has to be named by the caller, since it cannot be deduced. The lookup throws if the
// original is absent, so no command is created in that case. The raw pointer belongs to the
// caller, and the list does not change until the command is redone.
template <class Command, class Item, class Parent>
AbstractCommand* InsertAfter(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<Item>& copy,
                             const std::shared_ptr<Item>& original, const Parent& parent)
{
    // One past the original: found at 0, the copy goes to 1. If the original is last in a list of
    // three, the result is 3, which equals the count and appends, so the constructor's range check
    // always accepts it.
    const std::size_t index = ListItemCmdT<std::shared_ptr<Item>, Parent>::FirstIndexOf(
                                  ListOf<Item>(parent), original, "Item was not found in its parent's list.")
        + 1;
    return new Command(model, copy, parent, index);
}

} // namespace

// The overloads differ in the item and parent types, so a caller gets the matching command, and
// with it the right label and message kind, from its arguments alone.
AbstractCommand* InsertParticleItemAfter(const std::shared_ptr<CommonModel>& model,
                                         const std::shared_ptr<pyxa::RootEmitterSystem>& copy,
                                         const std::shared_ptr<pyxa::RootEmitterSystem>& original,
                                         const std::shared_ptr<pyxa::Particle3DEffect>& parent)
{
    return InsertAfter<InsertRootEmitterSystemCmd>(model, copy, original, parent);
}

AbstractCommand* InsertParticleItemAfter(const std::shared_ptr<CommonModel>& model,
                                         const std::shared_ptr<pyxa::FreeEmitterSystem>& copy,
                                         const std::shared_ptr<pyxa::FreeEmitterSystem>& original,
                                         const std::shared_ptr<pyxa::RootEmitterSystem>& parent)
{
    return InsertAfter<InsertFreeEmitterSystemCmd>(model, copy, original, parent);
}

// The parent variant must hold the emitter that contains the original, or the lookup throws.
AbstractCommand* InsertParticleItemAfter(const std::shared_ptr<CommonModel>& model,
                                         const std::shared_ptr<pyxa::ParticleSystem>& copy,
                                         const std::shared_ptr<pyxa::ParticleSystem>& original,
                                         const EmitterVariant& parent)
{
    return InsertAfter<InsertParticleSystemCmd>(model, copy, original, parent);
}

AbstractCommand* InsertParticleItemAfter(const std::shared_ptr<CommonModel>& model,
                                         const std::shared_ptr<pyxa::Deflector>& copy,
                                         const std::shared_ptr<pyxa::Deflector>& original,
                                         const std::shared_ptr<pyxa::Particle3DEffect>& parent)
{
    return InsertAfter<InsertDeflectorCmd>(model, copy, original, parent);
}

AbstractCommand* InsertParticleItemAfter(const std::shared_ptr<CommonModel>& model,
                                         const std::shared_ptr<pyxa::Force>& copy,
                                         const std::shared_ptr<pyxa::Force>& original,
                                         const std::shared_ptr<pyxa::Particle3DEffect>& parent)
{
    return InsertAfter<InsertForceCmd>(model, copy, original, parent);
}

} // namespace kesp::ui::common
