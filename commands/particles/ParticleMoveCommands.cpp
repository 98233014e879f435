/*
 * Moves particle parts within a list or between two parents as undoable commands. The constructors
 * check both positions and throw on a bad one; redo and undo then hand the same data, in opposite
 * directions, to ParticleListChange::Move, which edits the lists and notifies the model. Moving an
 * emitter in a composite shot or editing sequence can also add a child command that resets its
 * layer pickers for the layer it lands in.
 */
#include "commands/particles/ParticleMoveCommands.h"

#include "commands/ResetPropertiesCmd.h"
#include "common/CommonModel.h"
#include "common/TimelineModel.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"

#include <QObject>

#include <stdexcept>

namespace kesp::ui::common {

namespace {

// Repeated here because the helper of the same name in the list commands has internal linkage.
template <class Item, class Parent>
auto& ListOf(const Parent& parent)
{
    return ParticleListOf(parent, static_cast<const Item*>(nullptr));
}

// Throws where Move would merely return, so a wrong source shows up at construction. The index is
// tested before At reads the list, and the entry must be the very same object.
template <class Item, class Parent>
std::size_t CheckedOldIndex(const std::shared_ptr<Item>& item, const Parent& oldParent, std::size_t oldIndex)
{
    const auto& list = ListOf<Item>(oldParent);
    if (oldIndex >= list.Count() || list.At(oldIndex) != item)
        throw std::logic_error("Item was not found at the source index.");
    return oldIndex;
}

template <class Item, class Parent>
std::size_t CheckedNewIndex(const Parent& oldParent, const Parent& newParent, std::size_t newIndex)
{
    const auto& from = ListOf<Item>(oldParent);
    const auto& to = ListOf<Item>(newParent);
    // Must stay the same rule as in Move, or a command accepted here would do nothing on redo. In
    // a list of four, a move within it may go to 0 to 3, while a move in from elsewhere may go to
    // 0 to 4.
    const std::size_t room = &from == &to ? to.Count() - 1 : to.Count();
    if (newIndex > room)
        throw std::out_of_range("Index to move to is out of range.");
    return newIndex;
}

/// The child that resets the emitter's layer pickers holding `layerId` (none when the emitter
/// reports no pickers or the model is not a timeline of layers).
void AddLayerPickerReset(const std::shared_ptr<CommonModel>& model, const pyxa::EmitterSystem& emitter,
                         const qvtl::QvID& layerId, AbstractCommand* parent)
{
    std::vector<pyxa::LayerPickerEntry> pickers;
    emitter.LayerPickerPropertyNames(pyxa::PickersOfRemovedLayer, pickers);
    // No child is added when there is nothing to reset, so the move stays a single step.
    if (pickers.empty())
        return;
    // The cast also gives null for a null model, so both cases end at the next check.
    const auto timeline = std::dynamic_pointer_cast<TimelineModel>(model);
    if (!timeline)
        return;
    std::vector<ResetPropertiesCmd::Entry> entries;
    entries.reserve(pickers.size());
    for (const pyxa::LayerPickerEntry& picker : pickers)
        entries.push_back({picker.id, picker.names});
    // One command covers all entries, with the target layer's ID as their common value. The
    // pointer is not kept here: the parent argument attaches it to the move.
    new ResetPropertiesCmd(timeline, entries, ledra::PropertyValue(layerId), parent);
}

// A null model answers false, so callers may use the model freely once this has returned true.
bool ResetsLayerPickers(const std::shared_ptr<CommonModel>& model)
{
    return model
        && (model->ModelKind() == CommonModel::ModelCompositeShot
            || model->ModelKind() == CommonModel::ModelEditingSequence);
}

} // namespace

// Both checks run while the base's arguments are evaluated, so a failure of either prevents
// construction. Their order is not fixed by the language, so with two bad indexes either exception
// may be thrown.
template <class Item, class Parent, int Kind, int Field>
ParticleMoveCmdT<Item, Parent, Kind, Field>::ParticleMoveCmdT(const std::shared_ptr<CommonModel>& model,
                                                              const std::shared_ptr<Item>& item,
                                                              const Parent& oldParent, std::size_t oldIndex,
                                                              const Parent& newParent, std::size_t newIndex,
                                                              const QString& text)
    : MoveCmdT<std::shared_ptr<Item>, Parent>(model, item, oldParent, CheckedOldIndex(item, oldParent, oldIndex),
                                              newParent, CheckedNewIndex<Item>(oldParent, newParent, newIndex), text)
{
}

template <class Item, class Parent, int Kind, int Field>
void ParticleMoveCmdT<Item, Parent, Kind, Field>::OnRedo()
{
    ParticleListChange<Item, Parent>::Move(this->model.get(), Kind, Field, this->item, this->source, this->sourceIndex,
                                           this->target, this->targetIndex);
}

// Swapping the two ends is enough because target indexes count after the erase. If redo turned [A,
// B, C, D] into [B, C, A, D] by moving 0 to 2, undo erases at 2 and inserts at 0, which restores
// the list.
template <class Item, class Parent, int Kind, int Field>
void ParticleMoveCmdT<Item, Parent, Kind, Field>::OnUndo()
{
    ParticleListChange<Item, Parent>::Move(this->model.get(), Kind, Field, this->item, this->target, this->targetIndex,
                                           this->source, this->sourceIndex);
}

// The last argument is the list field sent in the MoveMsg. Root and free emitter moves share 4103,
// so the message type is what tells them apart.
template class ParticleMoveCmdT<pyxa::Force, std::shared_ptr<pyxa::Particle3DEffect>, TypeForce, 4303>;
template class ParticleMoveCmdT<pyxa::Deflector, std::shared_ptr<pyxa::Particle3DEffect>, TypeDeflector, 4202>;
template class ParticleMoveCmdT<pyxa::RootEmitterSystem, std::shared_ptr<pyxa::Particle3DEffect>, TypeEmitter, 4103>;
template class ParticleMoveCmdT<pyxa::FreeEmitterSystem, std::shared_ptr<pyxa::RootEmitterSystem>, TypeMobileEmitter,
                                4103>;
template class ParticleMoveCmdT<pyxa::ParticleSystem, EmitterVariant, TypeParticleSystem, 4410>;

MoveForceCmd::MoveForceCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<pyxa::Force>& force,
                           const std::shared_ptr<pyxa::Particle3DEffect>& oldParent, std::size_t oldIndex,
                           const std::shared_ptr<pyxa::Particle3DEffect>& newParent, std::size_t newIndex)
    : ParticleMoveCmdT(model, force, oldParent, oldIndex, newParent, newIndex, QObject::tr("Move Force"))
{
}

MoveDeflectorCmd::MoveDeflectorCmd(const std::shared_ptr<CommonModel>& model,
                                   const std::shared_ptr<pyxa::Deflector>& deflector,
                                   const std::shared_ptr<pyxa::Particle3DEffect>& oldParent, std::size_t oldIndex,
                                   const std::shared_ptr<pyxa::Particle3DEffect>& newParent, std::size_t newIndex)
    : ParticleMoveCmdT(model, deflector, oldParent, oldIndex, newParent, newIndex, QObject::tr("Move Deflector"))
{
}

MoveRootEmitterSystemCmd::MoveRootEmitterSystemCmd(const std::shared_ptr<CommonModel>& model,
                                                   const std::shared_ptr<pyxa::RootEmitterSystem>& emitter,
                                                   const std::shared_ptr<pyxa::Particle3DEffect>& oldParent,
                                                   std::size_t oldIndex,
                                                   const std::shared_ptr<pyxa::Particle3DEffect>& newParent,
                                                   std::size_t newIndex)
    : ParticleMoveCmdT(model, emitter, oldParent, oldIndex, newParent, newIndex, QObject::tr("Move Emitter"))
{
    // Reached only after the base has accepted both indexes. The effect supplies its layer's ID
    // directly, so no tree lookup is needed; the test does not compare parents, so a move within
    // one effect qualifies too.
    if (ResetsLayerPickers(model))
        AddLayerPickerReset(model, *emitter, newParent->ParentLayerID(), this);
}

MoveFreeEmitterSystemCmd::MoveFreeEmitterSystemCmd(const std::shared_ptr<CommonModel>& model,
                                                   const std::shared_ptr<pyxa::FreeEmitterSystem>& emitter,
                                                   const std::shared_ptr<pyxa::RootEmitterSystem>& oldParent,
                                                   std::size_t oldIndex,
                                                   const std::shared_ptr<pyxa::RootEmitterSystem>& newParent,
                                                   std::size_t newIndex)
    : ParticleMoveCmdT(model, emitter, oldParent, oldIndex, newParent, newIndex, QObject::tr("Move Mobile Emitter"))
{
    // This test must come first, since the model is dereferenced below.
    if (!ResetsLayerPickers(model))
        return;
    // The target emitter's row leads to its layer; an emitter the tree does not show has none.
    const std::shared_ptr<TreeItem> row = model->TreeItemForID(newParent->ID());
    // Climbs from the emitter's row to the top-level row, whose ID stands for the layer in the
    // model. Without a row the move still goes ahead, only without the reset.
    const std::shared_ptr<TreeItem> top = row ? TreeItem::TopLevelItem(row) : nullptr;
    if (!top)
        return;
    const boost::any object = model->Object(top->ID(), TypeNone);
    // The pointer form of any_cast returns null on another type instead of throwing, so a
    // top-level object that is not stored as a layer is skipped. The stored pointer may itself be
    // null, hence the second test.
    const auto* layer = boost::any_cast<std::shared_ptr<ledra::AbstractLayer>>(&object);
    if (layer && *layer)
        AddLayerPickerReset(model, *emitter, (*layer)->ID(), this);
}

MoveParticleSystemCmd::MoveParticleSystemCmd(const std::shared_ptr<CommonModel>& model,
                                             const std::shared_ptr<pyxa::ParticleSystem>& system,
                                             const EmitterVariant& oldParent, std::size_t oldIndex,
                                             const EmitterVariant& newParent, std::size_t newIndex)
    : ParticleMoveCmdT(model, system, oldParent, oldIndex, newParent, newIndex, QObject::tr("Move Particle System"))
{
    // Replaces the plain label given to the base with one that shows the positions: a move from 0
    // to 2 reads "Move Particle System (0->2)". The second number counts after the erase. The
    // casts give QString::arg an exact overload whatever type size_t is.
    setText(QString("Move Particle System (%1->%2)")
                .arg(static_cast<qulonglong>(oldIndex), 0, 10, QChar(' '))
                .arg(static_cast<qulonglong>(newIndex), 0, 10, QChar(' ')));
}

} // namespace kesp::ui::common
