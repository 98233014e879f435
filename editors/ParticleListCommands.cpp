/*
 * Implements undoable insertion and removal of particle parts in the lists of their parents. One
 * template does the work: it is given a function that picks the list, a position and a message
 * kind, and its Put and Take steps change the list and then notify the model. The named commands
 * only supply these arguments, except the particle system insertion, which wraps a child command
 * because its parent can be either of two emitter types. Building a command changes no list; that
 * happens on redo and undo.
 */
#include "editors/ParticleListCommands.h"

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

#include <QCoreApplication>

#include <stdexcept>

namespace kesp::ui::common {

template <class Item, class Parent>
ParticleItemCmdT<Item, Parent>::ParticleItemCmdT(const std::shared_ptr<CommonModel>& model, Change change,
                                                 const std::shared_ptr<Item>& item,
                                                 const std::shared_ptr<Parent>& parent, ListOf listOf,
                                                 std::size_t index, int kind, const QString& text,
                                                 QUndoCommand* parentCommand)
    : ListItemCmdT<std::shared_ptr<Item>, std::shared_ptr<Parent>>(model, item, parent, index, text, parentCommand)
    , m_change(change)
    , m_listOf(listOf)
    , m_kind(kind)
{
    // An index equal to the count is allowed and appends: a list of three accepts 3 and refuses 4.
    // Removals skip the check because the commands here take their index from a lookup in the same
    // list. The parent is dereferenced for an insertion, so it must not be null.
    if (change == Insert && index > listOf(*parent).Count())
        throw std::out_of_range("Index to insert is out of range.");
}

template <class Item, class Parent>
void ParticleItemCmdT<Item, Parent>::OnRedo()
{
    // Insertion and removal share the same two steps in opposite order, so undoing a removal is
    // exactly an insertion at the stored index.
    m_change == Insert ? Put() : Take();
}

template <class Item, class Parent>
void ParticleItemCmdT<Item, Parent>::OnUndo()
{
    m_change == Insert ? Take() : Put();
}

template <class Item, class Parent>
void ParticleItemCmdT<Item, Parent>::Take()
{
    // Members of the base are reached through this-> because the base depends on the template
    // arguments, and an unqualified name would not be looked up there.
    List& list = m_listOf(*this->parentObject);
    // The position is looked up afresh instead of trusting the stored index, so the right item
    // goes even if its neighbours have moved. An item that is no longer in the list leaves the
    // list alone and posts no message.
    const std::size_t position = list.IndexOf(this->item);
    if (position == List::npos)
        return;
    list.Erase(position);
    // Notification follows the erase, so a receiver finds the list already without the item; the
    // message carries the position it had before. Without a model the list still changes,
    // silently.
    if (this->model) {
        RemoveMsg message(m_kind, boost::any(this->item), this->parentObject->ID(), position, 0);
        this->model->Notify(message);
    }
}

template <class Item, class Parent>
void ParticleItemCmdT<Item, Parent>::Put()
{
    // Uses the index fixed at construction, which is not checked again here. It fits as long as
    // commands are undone and redone in stack order, since the list is then back in the state it
    // had when the index was taken.
    m_listOf(*this->parentObject).Insert(this->index, this->item);
    if (this->model) {
        // The boost::any holds a std::shared_ptr<Item>, so a receiver has to cast to exactly that
        // pointer type; any_cast does not convert to a base class.
        InsertMsg message(m_kind, boost::any(this->item), this->parentObject->ID(), this->index);
        this->model->Notify(message);
    }
}

namespace {

// Translates under an explicit context, here the name of a command class; Qt returns the source
// text when it has no translation.
QString Tr(const char* context, const char* text) { return QCoreApplication::translate(context, text); }

// These plain functions give the template its list: their addresses convert to its ListOf pointer,
// which needs the exact parent and list types. Particle systems need two of them, since both a
// root emitter and a mobile emitter own such a list.
pyxa::RootEmitterSystemList& EmittersOf(pyxa::Particle3DEffect& effect) { return effect.RootEmitterSystems(); }
pyxa::DeflectorList& DeflectorsOf(pyxa::Particle3DEffect& effect) { return effect.Deflectors(); }
pyxa::ForceList& ForcesOf(pyxa::Particle3DEffect& effect) { return effect.Forces(); }
pyxa::FreeEmitterSystemList& MobileEmittersOf(pyxa::RootEmitterSystem& root) { return root.FreeEmitterSystems(); }
pyxa::ParticleSystemList& SystemsOfRoot(pyxa::RootEmitterSystem& root) { return root.ParticleSystems(); }
pyxa::ParticleSystemList& SystemsOfMobile(pyxa::FreeEmitterSystem& mobile) { return mobile.ParticleSystems(); }

} // namespace

// The index is looked up while the base constructor's arguments are evaluated, so a missing
// emitter throws before any part of the command exists. The effect is dereferenced for that lookup
// and must not be null. The other removal commands work the same way.
RemoveRootEmitterSystemCmd::RemoveRootEmitterSystemCmd(const std::shared_ptr<CommonModel>& model,
                                                       const std::shared_ptr<pyxa::RootEmitterSystem>& emitter,
                                                       const std::shared_ptr<pyxa::Particle3DEffect>& effect,
                                                       QUndoCommand* parent)
    : ParticleItemCmdT(
        model, Remove, emitter, effect, EmittersOf,
        ParticleItemCmdT::FirstIndexOf(EmittersOf(*effect), emitter, "Item was not found in its parent's list."),
        TypeEmitter, Tr("RemoveRootEmitterSystemCmd", "Remove Emitter"), parent)
{
}

// The parent here is the root emitter, not the effect, so the messages carry the root emitter's
// ID.
RemoveFreeEmitterSystemCmd::RemoveFreeEmitterSystemCmd(const std::shared_ptr<CommonModel>& model,
                                                       const std::shared_ptr<pyxa::FreeEmitterSystem>& emitter,
                                                       const std::shared_ptr<pyxa::RootEmitterSystem>& root,
                                                       QUndoCommand* parent)
    : ParticleItemCmdT(
        model, Remove, emitter, root, MobileEmittersOf,
        ParticleItemCmdT::FirstIndexOf(MobileEmittersOf(*root), emitter, "Item was not found in its parent's list."),
        TypeMobileEmitter, Tr("RemoveFreeEmitterSystemCmd", "Remove Mobile Emitter"), parent)
{
}

RemoveParticleSystemCmd::RemoveParticleSystemCmd(const std::shared_ptr<CommonModel>& model,
                                                 const std::shared_ptr<pyxa::ParticleSystem>& system,
                                                 const std::shared_ptr<pyxa::RootEmitterSystem>& emitter,
                                                 QUndoCommand* parent)
    : ParticleItemCmdT(
        model, Remove, system, emitter, SystemsOfRoot,
        ParticleItemCmdT::FirstIndexOf(SystemsOfRoot(*emitter), system, "Item was not found in its parent's list."),
        TypeParticleSystem, Tr("RemoveParticleSystemCmd", "Remove Particle System"), parent)
{
}

// Shares the translation context and text of RemoveParticleSystemCmd, so the user sees the same
// undo entry for either kind of emitter.
RemoveMobileParticleSystemCmd::RemoveMobileParticleSystemCmd(const std::shared_ptr<CommonModel>& model,
                                                             const std::shared_ptr<pyxa::ParticleSystem>& system,
                                                             const std::shared_ptr<pyxa::FreeEmitterSystem>& emitter,
                                                             QUndoCommand* parent)
    : ParticleItemCmdT(
        model, Remove, system, emitter, SystemsOfMobile,
        ParticleItemCmdT::FirstIndexOf(SystemsOfMobile(*emitter), system, "Item was not found in its parent's list."),
        TypeParticleSystem, Tr("RemoveParticleSystemCmd", "Remove Particle System"), parent)
{
}

// Deflectors, like forces, belong directly to the effect, so the effect's ID goes into the
// messages.
RemoveDeflectorCmd::RemoveDeflectorCmd(const std::shared_ptr<CommonModel>& model,
                                       const std::shared_ptr<pyxa::Deflector>& deflector,
                                       const std::shared_ptr<pyxa::Particle3DEffect>& effect, QUndoCommand* parent)
    : ParticleItemCmdT(
        model, Remove, deflector, effect, DeflectorsOf,
        ParticleItemCmdT::FirstIndexOf(DeflectorsOf(*effect), deflector, "Item was not found in its parent's list."),
        TypeDeflector, Tr("RemoveDeflectorCmd", "Remove Deflector"), parent)
{
}

RemoveForceCmd::RemoveForceCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<pyxa::Force>& force,
                               const std::shared_ptr<pyxa::Particle3DEffect>& effect, QUndoCommand* parent)
    : ParticleItemCmdT(
        model, Remove, force, effect, ForcesOf,
        ParticleItemCmdT::FirstIndexOf(ForcesOf(*effect), force, "Item was not found in its parent's list."), TypeForce,
        Tr("RemoveForceCmd", "Remove Force"), parent)
{
}

// The caller chooses the index, and the base constructor checks it against the list as it is now,
// not as it will be when the command runs. Passing the current count appends. The other insertions
// follow the same rule.
InsertDeflectorCmd::InsertDeflectorCmd(const std::shared_ptr<CommonModel>& model,
                                       const std::shared_ptr<pyxa::Deflector>& deflector,
                                       const std::shared_ptr<pyxa::Particle3DEffect>& effect, std::size_t index,
                                       QUndoCommand* parent)
    : ParticleItemCmdT(model, Insert, deflector, effect, DeflectorsOf, index, TypeDeflector,
                       Tr("InsertDeflectorCmd", "Insert Deflector"), parent)
{
}

InsertForceCmd::InsertForceCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<pyxa::Force>& force,
                               const std::shared_ptr<pyxa::Particle3DEffect>& effect, std::size_t index,
                               QUndoCommand* parent)
    : ParticleItemCmdT(model, Insert, force, effect, ForcesOf, index, TypeForce, Tr("InsertForceCmd", "Insert Force"),
                       parent)
{
}

InsertRootEmitterSystemCmd::InsertRootEmitterSystemCmd(const std::shared_ptr<CommonModel>& model,
                                                       const std::shared_ptr<pyxa::RootEmitterSystem>& emitter,
                                                       const std::shared_ptr<pyxa::Particle3DEffect>& effect,
                                                       std::size_t index, QUndoCommand* parent)
    : ParticleItemCmdT(model, Insert, emitter, effect, EmittersOf, index, TypeEmitter,
                       Tr("InsertRootEmitterSystemCmd", "Insert Emitter"), parent)
{
}

// The index counts within the root emitter's own list of mobile emitters, not among the emitters
// of the effect.
InsertFreeEmitterSystemCmd::InsertFreeEmitterSystemCmd(const std::shared_ptr<CommonModel>& model,
                                                       const std::shared_ptr<pyxa::FreeEmitterSystem>& emitter,
                                                       const std::shared_ptr<pyxa::RootEmitterSystem>& root,
                                                       std::size_t index, QUndoCommand* parent)
    : ParticleItemCmdT(model, Insert, emitter, root, MobileEmittersOf, index, TypeMobileEmitter,
                       Tr("InsertFreeEmitterSystemCmd", "Insert Mobile Emitter"), parent)
{
}

InsertParticleSystemCmd::InsertParticleSystemCmd(const std::shared_ptr<CommonModel>& model,
                                                 const std::shared_ptr<pyxa::ParticleSystem>& system,
                                                 const EmitterVariant& emitter, std::size_t index, QUndoCommand* parent)
    : CommonModelCmd(model, parent)
{
    // The text belongs on this outer command, the one an undo stack lists; the child gets an empty
    // string.
    setText(Tr("InsertParticleSystemCmd", "Insert Particle System"));
    // The emitter's type selects both the child command and the list function; anything but a root
    // emitter is taken to be a mobile one. The result of new is not stored because passing this as
    // parent hands the child to this command, which deletes it with itself.
    if (const auto* root = boost::get<std::shared_ptr<pyxa::RootEmitterSystem>>(&emitter))
        new RootParticleSystemCmd(model, RootParticleSystemCmd::Insert, system, *root, SystemsOfRoot, index,
                                  TypeParticleSystem, QString(), this);
    else
        new MobileParticleSystemCmd(model, MobileParticleSystemCmd::Insert, system,
                                    boost::get<std::shared_ptr<pyxa::FreeEmitterSystem>>(emitter), SystemsOfMobile,
                                    index, TypeParticleSystem, QString(), this);
}

namespace {

// Item and Parent are deduced from the shared pointers alone. The listOf parameter is a nested
// type and takes no part in deduction, so a plain function name can be passed for it.
template <class Item, class Parent>
AbstractCommand* InsertAfter(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<Item>& copy,
                             const std::shared_ptr<Item>& original, const std::shared_ptr<Parent>& parent,
                             typename ParticleItemCmdT<Item, Parent>::ListOf listOf, int kind, const char* context,
                             const char* text)
{
    // One past the original: a copy of the item at 1 in a list of three goes to 2, and a copy of
    // the last item, at 2, goes to 3, which equals the count and is accepted as an append. An
    // original that is not in the list throws here, before the command is allocated.
    const std::size_t index = ParticleItemCmdT<Item, Parent>::FirstIndexOf(listOf(*parent), original,
                                                                           "Item was not found in its parent's list.")
        + 1;
    // The command has no parent, so the caller owns it until it is handed on, for example to a
    // QUndoStack, which takes ownership. The copy enters the list only on redo, so the list should
    // not change between this call and that one.
    return new ParticleItemCmdT<Item, Parent>(model, ParticleItemCmdT<Item, Parent>::Insert, copy, parent, listOf,
                                              index, kind, Tr(context, text), nullptr);
}

} // namespace

// The overloads differ in item and parent type and let the compiler pick the list and message
// kind. This one borrows the context and text of InsertRootEmitterSystemCmd, so a duplicate reads
// like an ordinary insertion in the undo history.
AbstractCommand* InsertParticleItemAfter(const std::shared_ptr<CommonModel>& model,
                                         const std::shared_ptr<pyxa::RootEmitterSystem>& copy,
                                         const std::shared_ptr<pyxa::RootEmitterSystem>& original,
                                         const std::shared_ptr<pyxa::Particle3DEffect>& parent)
{
    return InsertAfter(model, copy, original, parent, EmittersOf, TypeEmitter, "InsertRootEmitterSystemCmd",
                       "Insert Emitter");
}

AbstractCommand* InsertParticleItemAfter(const std::shared_ptr<CommonModel>& model,
                                         const std::shared_ptr<pyxa::FreeEmitterSystem>& copy,
                                         const std::shared_ptr<pyxa::FreeEmitterSystem>& original,
                                         const std::shared_ptr<pyxa::RootEmitterSystem>& parent)
{
    return InsertAfter(model, copy, original, parent, MobileEmittersOf, TypeMobileEmitter, "InsertFreeEmitterSystemCmd",
                       "Insert Mobile Emitter");
}

// Unlike InsertParticleSystemCmd this needs no wrapper and child, because the parent's type is
// already known from the overload; the single command carries the text itself.
AbstractCommand* InsertParticleItemAfter(const std::shared_ptr<CommonModel>& model,
                                         const std::shared_ptr<pyxa::ParticleSystem>& copy,
                                         const std::shared_ptr<pyxa::ParticleSystem>& original,
                                         const std::shared_ptr<pyxa::RootEmitterSystem>& parent)
{
    return InsertAfter(model, copy, original, parent, SystemsOfRoot, TypeParticleSystem, "InsertParticleSystemCmd",
                       "Insert Particle System");
}

// Differs from the overload above only in the parent, which makes the copy land in the mobile
// emitter's list.
AbstractCommand* InsertParticleItemAfter(const std::shared_ptr<CommonModel>& model,
                                         const std::shared_ptr<pyxa::ParticleSystem>& copy,
                                         const std::shared_ptr<pyxa::ParticleSystem>& original,
                                         const std::shared_ptr<pyxa::FreeEmitterSystem>& parent)
{
    return InsertAfter(model, copy, original, parent, SystemsOfMobile, TypeParticleSystem, "InsertParticleSystemCmd",
                       "Insert Particle System");
}

AbstractCommand* InsertParticleItemAfter(const std::shared_ptr<CommonModel>& model,
                                         const std::shared_ptr<pyxa::Deflector>& copy,
                                         const std::shared_ptr<pyxa::Deflector>& original,
                                         const std::shared_ptr<pyxa::Particle3DEffect>& parent)
{
    return InsertAfter(model, copy, original, parent, DeflectorsOf, TypeDeflector, "InsertDeflectorCmd",
                       "Insert Deflector");
}

AbstractCommand* InsertParticleItemAfter(const std::shared_ptr<CommonModel>& model,
                                         const std::shared_ptr<pyxa::Force>& copy,
                                         const std::shared_ptr<pyxa::Force>& original,
                                         const std::shared_ptr<pyxa::Particle3DEffect>& parent)
{
    return InsertAfter(model, copy, original, parent, ForcesOf, TypeForce, "InsertForceCmd", "Insert Force");
}

// The template's members are defined in this source file and not in the header, so other sources
// can link only against the pairs instantiated here. A new item and parent pair needs its own
// line, placed after the definitions above.
template class ParticleItemCmdT<pyxa::RootEmitterSystem, pyxa::Particle3DEffect>;
template class ParticleItemCmdT<pyxa::FreeEmitterSystem, pyxa::RootEmitterSystem>;
template class ParticleItemCmdT<pyxa::ParticleSystem, pyxa::RootEmitterSystem>;
template class ParticleItemCmdT<pyxa::ParticleSystem, pyxa::FreeEmitterSystem>;
template class ParticleItemCmdT<pyxa::Deflector, pyxa::Particle3DEffect>;
template class ParticleItemCmdT<pyxa::Force, pyxa::Particle3DEffect>;

} // namespace kesp::ui::common
