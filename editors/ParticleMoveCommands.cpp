/*
 * Carries out undoable moves of particle parts between lists of the same item type. A shared
 * template does the work: its constructor checks both indexes, and redo and undo call one routine
 * with the two places swapped. The concrete commands supply a list accessor, a parent identifier,
 * a message kind and a title. Redo and undo have to alternate on lists that are otherwise as the
 * command left them, because the stored indexes are never recomputed.
 */
#include "editors/ParticleMoveCommands.h"

#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/InsertMsg.h"
#include "common/RemoveMsg.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"

#include <stdexcept>

namespace kesp::ui::common {

// Both indexes are checked here without changing anything, so a bad move throws before a list or
// parent is touched. The lists must already be in the state the first redo will find.
template <class Item>
MoveParticlePartCmdT<Item>::MoveParticlePartCmdT(const std::shared_ptr<CommonModel>& model,
                                                 const std::shared_ptr<Item>& item, const Place& source,
                                                 std::size_t sourceIndex, const Place& target, std::size_t targetIndex,
                                                 int kind, const QString& text)
    : CommonModelCmd(model, nullptr)
    , m_item(item)
    , m_source(source)
    , m_sourceIndex(sourceIndex)
    , m_target(target)
    , m_targetIndex(targetIndex)
    , m_kind(kind)
{
    List& from = m_source.list();
    if (sourceIndex >= from.Count() || from.At(sourceIndex) != item)
        throw std::logic_error("Item was not found at the source index.");
    List& to = m_target.list();
    // Within one list the part leaves before it is put back, so there is one slot fewer. With 3
    // parts, a move inside the list may target 0 to 2, while a move into another list of 3 may
    // target 0 to 3. Subtracting 1 cannot wrap, as the check above found a part in the list.
    const std::size_t room = &to == &from ? to.Count() - 1 : to.Count();
    if (targetIndex > room)
        throw std::out_of_range("Index to move to is out of range.");
    setText(text);
}

template <class Item>
void MoveParticlePartCmdT<Item>::OnRedo()
{
    Move(m_source, m_sourceIndex, m_target, m_targetIndex);
}

template <class Item>
void MoveParticlePartCmdT<Item>::OnUndo()
{
    Move(m_target, m_targetIndex, m_source, m_sourceIndex);
}

// Serves both directions. Moving A from 0 to 2 in [A, B, C] leaves [B, C] and then [B, C, A]; undo
// erases at 2 and inserts at 0, which restores the first order.
template <class Item>
void MoveParticlePartCmdT<Item>::Move(const Place& from, std::size_t fromIndex, const Place& to, std::size_t toIndex)
{
    List& source = from.list();
    // If the part no longer sits at this index, nothing is touched and no message goes out.
    if (fromIndex >= source.Count() || source.At(fromIndex) != m_item)
        return;
    source.Erase(fromIndex);
    // The removal is announced while the part is out of the list and before its parent identifier
    // changes, so observers find the list as the message describes it.
    if (model) {
        RemoveMsg removed(m_kind, boost::any(m_item), from.parentId, fromIndex, 0);
        model->Notify(removed);
    }
    if (m_item->ParentID() == from.parentId)
        m_item->SetParentID(to.parentId);
    to.list().Insert(toIndex, m_item);
    if (model) {
        InsertMsg inserted(m_kind, boost::any(m_item), to.parentId, toIndex);
        model->Notify(inserted);
    }
}

// The member definitions are in this file alone, so each item type needs an instantiation here for
// other files to link against.
template class MoveParticlePartCmdT<pyxa::RootEmitterSystem>;
template class MoveParticlePartCmdT<pyxa::Deflector>;
template class MoveParticlePartCmdT<pyxa::Force>;
template class MoveParticlePartCmdT<pyxa::FreeEmitterSystem>;
template class MoveParticlePartCmdT<pyxa::ParticleSystem>;

namespace {

// The lambda holds the parent by shared pointer, so the parent lives at least as long as the
// place, and it asks for the list anew at each call. The identifier is read once, here, so the
// parent must not be null.
template <class Item, class Parent, class List>
typename MoveParticlePartCmdT<Item>::Place PlaceOf(const std::shared_ptr<Parent>& parent, List& (Parent::*listOf)())
{
    return {[parent, listOf]() -> List& { return ((*parent).*listOf)(); }, parent->ID()};
}

// Both kinds of emitter are reduced to their common base first, so one command can move a system
// from one kind to the other.
MoveParticlePartCmdT<pyxa::ParticleSystem>::Place SystemsOf(const EmitterVariant& emitter)
{
    const std::shared_ptr<pyxa::EmitterSystem> holder = EmitterOf(emitter);
    return {[holder]() -> pyxa::ParticleSystemList& { return holder->ParticleSystems(); }, holder->ID()};
}

} // namespace

// The tr function is static, so it can be called while the base class is still being built.
MoveRootEmitterSystemCmd::MoveRootEmitterSystemCmd(const std::shared_ptr<CommonModel>& model,
                                                   const std::shared_ptr<pyxa::RootEmitterSystem>& emitter,
                                                   const std::shared_ptr<pyxa::Particle3DEffect>& source,
                                                   std::size_t sourceIndex,
                                                   const std::shared_ptr<pyxa::Particle3DEffect>& target,
                                                   std::size_t targetIndex)
    : MoveParticlePartCmdT(
        model, emitter, PlaceOf<pyxa::RootEmitterSystem>(source, &pyxa::Particle3DEffect::RootEmitterSystems),
        sourceIndex, PlaceOf<pyxa::RootEmitterSystem>(target, &pyxa::Particle3DEffect::RootEmitterSystems), targetIndex,
        TypeEmitter, tr("Move Emitter"))
{
}

MoveDeflectorCmd::MoveDeflectorCmd(const std::shared_ptr<CommonModel>& model,
                                   const std::shared_ptr<pyxa::Deflector>& deflector,
                                   const std::shared_ptr<pyxa::Particle3DEffect>& source, std::size_t sourceIndex,
                                   const std::shared_ptr<pyxa::Particle3DEffect>& target, std::size_t targetIndex)
    : MoveParticlePartCmdT(model, deflector, PlaceOf<pyxa::Deflector>(source, &pyxa::Particle3DEffect::Deflectors),
                           sourceIndex, PlaceOf<pyxa::Deflector>(target, &pyxa::Particle3DEffect::Deflectors),
                           targetIndex, TypeDeflector, tr("Move Deflector"))
{
}

MoveForceCmd::MoveForceCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<pyxa::Force>& force,
                           const std::shared_ptr<pyxa::Particle3DEffect>& source, std::size_t sourceIndex,
                           const std::shared_ptr<pyxa::Particle3DEffect>& target, std::size_t targetIndex)
    : MoveParticlePartCmdT(model, force, PlaceOf<pyxa::Force>(source, &pyxa::Particle3DEffect::Forces), sourceIndex,
                           PlaceOf<pyxa::Force>(target, &pyxa::Particle3DEffect::Forces), targetIndex, TypeForce,
                           tr("Move Force"))
{
}

MoveFreeEmitterSystemCmd::MoveFreeEmitterSystemCmd(const std::shared_ptr<CommonModel>& model,
                                                   const std::shared_ptr<pyxa::FreeEmitterSystem>& emitter,
                                                   const std::shared_ptr<pyxa::RootEmitterSystem>& source,
                                                   std::size_t sourceIndex,
                                                   const std::shared_ptr<pyxa::RootEmitterSystem>& target,
                                                   std::size_t targetIndex)
    : MoveParticlePartCmdT(
        model, emitter, PlaceOf<pyxa::FreeEmitterSystem>(source, &pyxa::RootEmitterSystem::FreeEmitterSystems),
        sourceIndex, PlaceOf<pyxa::FreeEmitterSystem>(target, &pyxa::RootEmitterSystem::FreeEmitterSystems),
        targetIndex, TypeMobileEmitter, tr("Move Mobile Emitter"))
{
}

MoveParticleSystemCmd::MoveParticleSystemCmd(const std::shared_ptr<CommonModel>& model,
                                             const std::shared_ptr<pyxa::ParticleSystem>& system,
                                             const EmitterVariant& source, std::size_t sourceIndex,
                                             const EmitterVariant& target, std::size_t targetIndex)
    : MoveParticlePartCmdT(model, system, SystemsOf(source), sourceIndex, SystemsOf(target), targetIndex,
                           TypeParticleSystem, tr("Move Particle System"))
{
}

} // namespace kesp::ui::common
