/*
 * Carries out drops on the timeline property tree: it turns a table of dragged object IDs, grouped
 * by kind, and a drop position into commands pushed on the composition model. DropMove and
 * DropCopy walk that table in the same way: each handled kind opens its own transaction, finds the
 * target parent from the row under the global point, and passes the objects to a shared template,
 * MoveObjects or CopyObjects. The templates work out the indices, while small lambdas supply what
 * differs between kinds: the parent, the list, the command and the selection key. Each pushed
 * object is also noted in one Selection per drop, which is selected and expanded in the tree at
 * the end. Lookups that fail inside the move rules throw boost::bad_any_cast, whereas the lookups
 * of a drop target under the point mostly answer with null.
 */
#include "composition/dragdrop/TreeDropDelegate.h"

#include "commands/EffectInstanceCmd.h"
#include "commands/InsertEffectInstanceCmd.h"
#include "commands/InsertLayerCmd.h"
#include "commands/InsertMaskCmd.h"
#include "commands/ModelInstanceCommands.h"
#include "commands/MoveEffectInstanceCmd.h"
#include "commands/MoveLayerCmd.h"
#include "commands/MoveMaskCmd.h"
#include "commands/particles/ParticleListCommands.h"
#include "commands/particles/ParticleMoveCommands.h"
#include "common/AbstractCommand.h"
#include "common/CommandTransaction.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/ExpandMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"
#include "inspector/TimelinePropertyTree.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include <boost/any.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>

namespace kesp::ui::composition {

namespace {

/// The row at a global point of the tree; null over the empty area (the root).
std::shared_ptr<common::TreeItem> RowAt(common::TimelinePropertyTree* tree, const QPoint& globalPos)
{
    // indexAt expects viewport coordinates, so the global point is mapped through the viewport and
    // not through the tree widget itself.
    const QModelIndex index = tree->indexAt(tree->viewport()->mapFromGlobal(globalPos));
    auto row = index.isValid() ? tree->ItemFromIndex(index) : nullptr;
    // The root counts as no row, so callers need a single null test for both the empty area and
    // the root.
    if (row && row->Kind() == common::TypeNone)
        row.reset();
    return row;
}

using common::DropManager;
using Selection = QHash<int, QList<qvtl::QvID>>;
using common::CommonModel;

// All step titles are looked up under the one context TreeDropDelegate, although most callers pass
// them from different cases; renaming the context would detach the existing translations.
QString Tr(const char* text) { return QCoreApplication::translate("TreeDropDelegate", text); }

/// The row of the kind at or above the row under the point; null when there is none.
std::shared_ptr<common::TreeItem> RowOfKindAt(common::TimelinePropertyTree* tree, const QPoint& globalPos, int kind)
{
    const auto row = RowAt(tree, globalPos);
    // The search starts at the row itself, so a point on a row deep inside an emitter and a point
    // on the emitter's own row give the same answer.
    return row ? common::TreeItem::FindAncestorByDataType(row, kind) : nullptr;
}

/// The particle effect of a 3D effect layer; null for other layers and effects.
std::shared_ptr<pyxa::Particle3DEffect> ParticleEffectOf(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    // A cast of a null pointer gives null again, so the result of ItemAt can be passed in without
    // a test. A layer of another type and an effect that is not a particle effect end in the same
    // null.
    const auto effectLayer = std::dynamic_pointer_cast<ledra::Effect3DLayer>(layer);
    return effectLayer ? std::dynamic_pointer_cast<pyxa::Particle3DEffect>(effectLayer->Effect()) : nullptr;
}

/// The particle effect that holds a particle part: that of the layer whose rows hold the part's
/// row (boost::bad_any_cast when the part has no row any more).
std::shared_ptr<pyxa::Particle3DEffect> ParticleEffectHolding(const CompositionModel& model, const qvtl::QvID& id)
{
    const auto effect = ParticleEffectOf(model.GetLayer(id, common::TypeNone));
    // The same exception type as that which ItemAt catches from GetLayer is used here, so a part
    // in a layer without a particle effect fails just like a part whose layer lookup fails. The
    // move rules can then dereference the result without testing it.
    if (!effect)
        throw boost::bad_any_cast();
    return effect;
}

/// The emitter or mobile emitter whose rows hold a particle system's row.
common::EmitterVariant EmitterHolding(const CompositionModel& model, const qvtl::QvID& id)
{
    const auto row = model.Rows().FindByID(id);
    const auto parent = row ? row->Parent() : nullptr;
    // The mobile emitter has to be looked for before the root emitter: mobile emitters have their
    // rows inside those of a root, so a system in a mobile emitter has both above it, and asking
    // for the root first would name the wrong parent. The search begins at the parent row, and a
    // missing row or parent falls through to the throw below.
    if (const auto mobile =
            parent ? common::TreeItem::FindAncestorByDataType(parent, common::TypeMobileEmitter) : nullptr)
        return model.ObjectAs<pyxa::FreeEmitterSystem>(mobile->ID(), common::TypeNone);
    const auto root = parent ? common::TreeItem::FindAncestorByDataType(parent, common::TypeEmitter) : nullptr;
    if (!root)
        throw boost::bad_any_cast();
    return model.ObjectAs<pyxa::RootEmitterSystem>(root->ID(), common::TypeNone);
}

/// The root emitter whose rows hold a mobile emitter's row.
std::shared_ptr<pyxa::RootEmitterSystem> RootEmitterHolding(const CompositionModel& model, const qvtl::QvID& id)
{
    const auto row = model.Rows().FindByID(id);
    // Starting at the mobile emitter's own row does no harm, as its kind differs from TypeEmitter
    // and the search goes on upwards.
    const auto root = row ? common::TreeItem::FindAncestorByDataType(row, common::TypeEmitter) : nullptr;
    if (!root)
        throw boost::bad_any_cast();
    return model.ObjectAs<pyxa::RootEmitterSystem>(root->ID(), common::TypeNone);
}

// Lets MoveObjects compare parents by ID whether they are plain pointers or an emitter variant.
// Both overloads must stay above MoveObjects: argument-dependent lookup does not search this
// unnamed namespace for these parent types, so only declarations already visible at the template's
// definition are found.
qvtl::QvID IdOf(const common::EmitterVariant& emitter) { return common::EmitterOf(emitter)->ID(); }

// Serves every parent that is held by shared pointer: the composition, layers, particle effects,
// root emitters and model instances. The pointer is dereferenced and so must not be null.
template <class P>
qvtl::QvID IdOf(const std::shared_ptr<P>& parent)
{
    return parent->ID();
}

/// What a move of one kind needs to know about its objects.
template <class Item, class Parent>
struct MoveRule {
    // Called once for each object when its turn comes, not for all objects beforehand. It must
    // return a parent that can be dereferenced, or throw, because the count and the index are read
    // from it next.
    std::function<Parent(const std::shared_ptr<Item>&)> parentOf;
    /// The object's place in its parent's list; the list's count when it is not there.
    std::function<std::uint64_t(const Parent&, const std::shared_ptr<Item>&)> indexIn;
    // Takes the object as well as the parent because a layer keeps its effects in more than one
    // list, and the object decides which of them is counted. The other kinds ignore the second
    // argument. It must count the same list that indexIn searches.
    std::function<std::uint64_t(const Parent&, const std::shared_ptr<Item>&)> countIn;
    // Builds the command for one move from the object, its present parent and index, and the
    // target parent and index. The new command goes straight to CommonModel::Push. The target
    // index is meant for the list after the object has been taken out of it.
    std::function<common::AbstractCommand*(const std::shared_ptr<Item>&, const Parent&, std::uint64_t, const Parent&,
                                           std::uint64_t)>
        command;
    // The kind under which the object is entered in the selection. It can be finer than the kind
    // in the drop's table: layers and effects arrive under one collective kind but are selected
    // under their own data type.
    std::function<int(const std::shared_ptr<Item>&)> selectionKey;
    /// False leaves the object where it is.
    std::function<bool(const std::shared_ptr<Item>&)> movable;
    /// The first object already in place ends the kind (layers).
    bool stopWhenInPlace = false;
};

/// Moves the objects, in order, to `at` of `target`; see `TreeDropDelegate::DropMove`.
template <class Item, class Parent>
void MoveObjects(const std::shared_ptr<CompositionModel>& model, const QList<std::shared_ptr<Item>>& objects,
                 const Parent& target, std::uint64_t at, const MoveRule<Item, Parent>& rule, Selection& selection)
{
    // The drop selects and shows what moved once its step ends: the model does not select the row
    // of the last move first, to be replaced at once (and scrolled to for nothing).
    const auto selectedByTheDrop = qScopeGuard([&model] { model->ForgoMovedRowSelection(); });
    // Counts the objects that were given a place at or after the drop index, so that the next one
    // lands behind them. Objects that come from before the index do not count, since taking them
    // out already shifts the list.
    std::uint64_t k = 0;
    // The target's ID is read before any object is looked at, so the target has to exist even if
    // the list turns out to be empty or nothing in it is movable.
    const qvtl::QvID targetId = IdOf(target);
    for (const std::shared_ptr<Item>& object : objects) {
        // An object that may not move is left out before its parent is looked up and before k is
        // raised, so it leaves no gap between its neighbours at the target.
        if (rule.movable && !rule.movable(object))
            continue;
        const Parent current = rule.parentOf(object);
        const std::uint64_t count = rule.countIn(current, object);
        // Parent, count and index are read inside the loop because earlier moves of the same drop
        // may have shifted this object. A result equal to the count means that the object was not
        // found in the list, and index 0 is then used in its place.
        std::uint64_t from = rule.indexIn(current, object);
        if (from >= count)
            from = 0;
        const bool sameParent = IdOf(current) == targetId;
        std::uint64_t to = 0;
        // Within one parent, taking out an object that lies before the drop index moves everything
        // behind it up by one. In A B C D with drop index 4, A goes from 0 to 3 and gives B C D A;
        // C is then at 1 and also goes to 3, which gives B D A C, so the dragged order is kept.
        // The subtraction cannot wrap, as from < at means that at is at least 1.
        if (sameParent && from < at) {
            to = std::min<std::uint64_t>(at - 1, count);
        } else {
            // Objects from behind the drop index or from another parent are lined up from the
            // index on. In A B C D with drop index 1, C goes from 2 to 1 and D from 3 to 2, which
            // gives A C D B.
            to = at + k;
            ++k;
        }
        // An object already in place gets no command and is not added to the selection. If it sits
        // exactly at the drop index, k has been raised for it all the same, so the next object
        // goes behind it and not in front of it. Equal indices in different parents are still a
        // real move, hence the test for the same parent.
        if (sameParent && to == from) {
            // Ends the whole call, not just this object. With layers at 1 and 4 dropped at index
            // 2, the first one works out as 1 to 1, so the one at 4 is not looked at either. Moves
            // made before this point stay in the selection.
            if (rule.stopWhenInPlace)
                return;
            continue;
        }
        // The object is added to the selection only after its command was pushed, so if a push
        // throws, the selection still lists just the objects pushed before it.
        CommonModel::Push(model, rule.command(object, current, from, target, to));
        selection[rule.selectionKey(object)].append(object->ID());
    }
}

/// Inserts a copy of each object at `at`, `at` + 1 ... of `target`.
template <class Item, class Parent>
void CopyObjects(
    const std::shared_ptr<CompositionModel>& model, const QList<std::shared_ptr<Item>>& objects, const Parent& target,
    std::uint64_t at, const std::function<std::shared_ptr<Item>(const std::shared_ptr<Item>&)>& copyOf,
    const std::function<common::AbstractCommand*(const std::shared_ptr<Item>&, const Parent&, std::uint64_t)>& insert,
    const std::function<int(const std::shared_ptr<Item>&)>& selectionKey, Selection& selection)
{
    // The originals stay where they are, so no index needs correcting as in MoveObjects: three
    // copies dropped at 2 are given 2, 3 and 4.
    std::uint64_t k = 0;
    for (const std::shared_ptr<Item>& object : objects) {
        const std::uint64_t index = at + k;
        ++k;
        const std::shared_ptr<Item> copy = copyOf(object);
        CommonModel::Push(model, insert(copy, target, index));
        // The copy's key and ID are recorded, not the original's, so that the drop ends with the
        // new objects selected.
        selection[selectionKey(copy)].append(copy->ID());
    }
}

// Compares with ==, which for shared pointers means the same object and not an equal one. When the
// item is missing the result is the length of the list, for example 3 for a list of three;
// MoveObjects relies on this to recognise an absent object.
template <class List, class Item>
std::uint64_t IndexInList(const List& list, const Item& item)
{
    const auto found = std::find(list.begin(), list.end(), item);
    return static_cast<std::uint64_t>(found - list.begin());
}

/// Moves particle parts of one kind (root emitters, deflectors, forces) to `at` of the particle
/// effect `target`; `listOf` names the effect's list of that kind.
template <class Item, class MoveCmd, class ListOf>
void MoveParticleParts(const std::shared_ptr<CompositionModel>& model, const QList<qvtl::QvID>& ids,
                       const std::shared_ptr<pyxa::Particle3DEffect>& target, std::uint64_t at, int kind, ListOf listOf,
                       Selection& selection)
{
    // Covers drops on rows without a particle effect. The test has to come before MoveObjects,
    // which reads the target's ID straight away.
    if (!target)
        return;
    using Ptr = std::shared_ptr<Item>;
    using EffectPtr = std::shared_ptr<pyxa::Particle3DEffect>;
    // The lambdas may hold the model by reference because the rule lives no longer than this call.
    // listOf is captured by value, so the index and count lambdas each have their own copy of it.
    MoveRule<Item, EffectPtr> rule;
    rule.parentOf = [&model](const Ptr& item) { return ParticleEffectHolding(*model, item->ID()); };
    rule.indexIn = [listOf](const EffectPtr& effect, const Ptr& item) { return IndexInList(listOf(*effect), item); };
    rule.countIn = [listOf](const EffectPtr& effect, const Ptr&) {
        return static_cast<std::uint64_t>(listOf(*effect).Count());
    };
    rule.command = [&model](const Ptr& item, const EffectPtr& from, std::uint64_t fromIndex, const EffectPtr& to,
                            std::uint64_t toIndex) -> common::AbstractCommand* {
        return new MoveCmd(model, item, from, fromIndex, to, toIndex);
    };
    rule.selectionKey = [kind](const Ptr&) { return kind; };
    // The template arguments of MoveObjects are deduced here, since the rule already has its final
    // type.
    MoveObjects(model, CompositionTools::ObjectsByID<Item>(model, ids), target, at, rule, selection);
}

/// Inserts copies of particle parts of one kind at `at`, `at` + 1 ... of the particle effect.
template <class Item, class InsertCmd>
void CopyParticleParts(const std::shared_ptr<CompositionModel>& model, const QList<qvtl::QvID>& ids,
                       const std::shared_ptr<pyxa::Particle3DEffect>& target, std::uint64_t at, int kind,
                       Selection& selection)
{
    using Ptr = std::shared_ptr<Item>;
    using EffectPtr = std::shared_ptr<pyxa::Particle3DEffect>;
    // The template arguments are written out because a lambda does not let the compiler deduce the
    // parameters of a std::function. The same holds for the other calls of CopyObjects below.
    CopyObjects<Item, EffectPtr>(
        model, CompositionTools::ObjectsByID<Item>(model, ids), target, at,
        [](const Ptr& item) { return Item::Copy(item, 0); },
        [&model](const Ptr& copy, const EffectPtr& effect, std::uint64_t index) -> common::AbstractCommand* {
            return new InsertCmd(model, copy, effect, index);
        },
        [kind](const Ptr&) { return kind; }, selection);
}

} // namespace

TreeDropDelegate::TreeDropDelegate(common::TimelinePropertyTree* tree)
    : m_tree(tree)
{
}

TreeDropDelegate::~TreeDropDelegate() = default;

std::shared_ptr<CompositionModel> TreeDropDelegate::Model() const
{
    // Gives null both when there is no tree and when the tree shows another kind of model. The
    // methods below test this result before they use m_tree, so a non-null model also tells them
    // that the tree is there.
    return m_tree ? std::dynamic_pointer_cast<CompositionModel>(m_tree->Model()) : nullptr;
}

// Finds the layer for any row under the point by passing the row's ID to the model, whatever the
// kind of the row. This makes it the common way to a drop target for masks, effects, particle
// parts and 3D model instances.
std::shared_ptr<ledra::AbstractLayer> TreeDropDelegate::ItemAt(const QPoint& globalPos) const
{
    const auto model = Model();
    const auto row = model ? RowAt(m_tree, globalPos) : nullptr;
    if (!row)
        return nullptr;
    try {
        return model->GetLayer(row->ID(), common::TypeNone);
    } catch (const boost::bad_any_cast&) {
        // The model reports a failed lookup by this exception; here it only means that there is no
        // layer under the point, so it becomes null like the empty area.
        return nullptr;
    }
}

// Climbs from the row under the point to the nearest 3D model instance, so an animation can be
// dropped on any row within the instance. Null stands for no model, no row, no such ancestor or a
// failed lookup.
std::shared_ptr<ledra::Model3DAssetInstance> TreeDropDelegate::ModelInstanceAt(const QPoint& globalPos) const
{
    const auto model = Model();
    const auto row = model ? RowAt(m_tree, globalPos) : nullptr;
    const auto instance = row ? common::TreeItem::FindAncestorByDataType(row, common::TypeModel3DInstance) : nullptr;
    if (!instance)
        return nullptr;
    try {
        return model->GetModel3DAssetInstance(instance->ID(), common::TypeNone);
    } catch (const boost::bad_any_cast&) {
        return nullptr;
    }
}

// Moves each kind of dragged object in a transaction of its own; a drop of masks and effects thus
// makes two. Kinds without a case are passed over. Exceptions from the rules are not caught here
// and leave the method, after the open transaction and then the guard below have been unwound.
void TreeDropDelegate::DropMove(const DropManager::IdTable& ids, DropManager::DropData& data)
{
    const auto model = Model();
    if (!model || ids.isEmpty())
        return;
    // Declared before the guard that reads it, so that it is still alive when the guard runs. It
    // gathers the moved objects of all kinds, and the transactions, being local to their cases,
    // have ended by then.
    Selection selection;
    // Whatever ends the drop, what moved so far is selected and shown.
    const auto show = qScopeGuard([&] { CompositionTools::SelectAndExpand(model, selection, true); });
    // A negative drop index becomes 0 before the cast; cast as it is, -1 would turn into the
    // largest 64-bit value. The same index serves all kinds, each of which applies it to its own
    // list.
    const auto at = static_cast<std::uint64_t>(std::max<qint64>(data.dropIndex, 0));
    using LayerPtr = std::shared_ptr<ledra::AbstractLayer>;
    // Builds a selection key that ignores its argument. The inner lambda is generic, so it fits
    // the rule of any object type, and it keeps the key by value, as the outer parameter is gone
    // when it is called.
    const auto fixed = [](int key) { return [key](const auto&) { return key; }; };

    for (auto kind = ids.cbegin(); kind != ids.cend(); ++kind) {
        const QList<qvtl::QvID>& list = kind.value();
        switch (static_cast<int>(kind.key())) {
        case common::TypeAnyLayer: {
            const common::CommandTransaction step(model, Tr("Move Layer(s)"));
            const std::shared_ptr<ledra::CompositionAsset> shot = model->Composition();
            MoveRule<ledra::AbstractLayer, std::shared_ptr<ledra::CompositionAsset>> rule;
            // Source and target are the same composition for every layer, so MoveObjects always
            // takes its same-parent path, and the command below has no use for the source index.
            rule.parentOf = [shot](const LayerPtr&) { return shot; };
            rule.indexIn = [](const auto& parent, const LayerPtr& layer) {
                return IndexInList(parent->Layers(), layer);
            };
            rule.countIn = [](const auto& parent, const LayerPtr&) { return parent->Layers().Count(); };
            rule.command = [&model](const LayerPtr& layer, const auto&, std::uint64_t, const auto& target,
                                    std::uint64_t to) -> common::AbstractCommand* {
                return new common::MoveLayerCmd(model, layer, target, to);
            };
            rule.selectionKey = [](const LayerPtr& layer) {
                return static_cast<int>(common::DataUtilities::LayerDataType(layer->Type()));
            };
            rule.stopWhenInPlace = true;
            MoveObjects(model, CompositionTools::LayersByID(*model, list), shot, at, rule, selection);
            break;
        }
        case common::TypeMask: {
            const common::CommandTransaction step(model, Tr("Move Mask(s)"));
            const LayerPtr target = ItemAt(data.globalPos);
            MoveRule<ledra::Mask, LayerPtr> rule;
            // Masks, like effects, know their parent by ID, so the source layer is looked up from
            // the object itself and not from its row.
            rule.parentOf = [&model](const std::shared_ptr<ledra::Mask>& mask) {
                return model->ObjectAs<ledra::AbstractLayer>(mask->ParentID(), common::TypeNone);
            };
            rule.indexIn = [](const LayerPtr& layer, const auto& mask) { return IndexInList(layer->Masks(), mask); };
            rule.countIn = [](const LayerPtr& layer, const auto&) { return layer->Masks().Count(); };
            rule.command = [&model](const auto& mask, const LayerPtr& from, std::uint64_t fromIndex, const LayerPtr& to,
                                    std::uint64_t toIndex) -> common::AbstractCommand* {
                return new common::MoveMaskCmd(model, mask, from, fromIndex, to, toIndex);
            };
            rule.selectionKey = fixed(common::TypeMask);
            MoveObjects(model, CompositionTools::ObjectsByID<ledra::Mask>(model, list), target, at, rule, selection);
            break;
        }
        case common::TypeAnyEffect: {
            const common::CommandTransaction step(model, Tr("Move Effect(s)"));
            const LayerPtr target = ItemAt(data.globalPos);
            using Effect = std::shared_ptr<ledra::EffectInstance>;
            MoveRule<ledra::EffectInstance, LayerPtr> rule;
            rule.parentOf = [&model](const Effect& effect) {
                return model->ObjectAs<ledra::AbstractLayer>(effect->ParentID(), common::TypeNone);
            };
            // A layer's effects are spread over lists by category. The index and the count are
            // both taken from the list that ListOf picks for this effect, so they are places
            // within its category and not among all effects of the layer.
            rule.indexIn = [](const LayerPtr& layer, const Effect& effect) {
                return IndexInList(common::EffectInstanceCmd::ListOf(layer, *effect), effect);
            };
            rule.countIn = [](const LayerPtr& layer, const Effect& effect) {
                return common::EffectInstanceCmd::ListOf(layer, *effect).Count();
            };
            rule.command = [&model](const Effect& effect, const LayerPtr& from, std::uint64_t fromIndex,
                                    const LayerPtr& to, std::uint64_t toIndex) -> common::AbstractCommand* {
                // Dazezov of several categories share the drop index but not their lists: each
                // goes at most to the end of its own.
                const std::uint64_t count = common::EffectInstanceCmd::ListOf(to, *effect).Count();
                // Within one layer the effect is itself part of the count, so the last place is
                // one less. With two effects in the category and a wanted index of 5, an effect
                // from another layer goes to 2, the end, and one from the same layer to 1. The
                // test for count > 0 keeps the unsigned subtraction from wrapping.
                const std::uint64_t room = from->ID() == to->ID() && count > 0 ? count - 1 : count;
                return new common::MoveEffectInstanceCmd(model, effect, from, fromIndex, to, std::min(toIndex, room));
            };
            rule.selectionKey = [](const Effect& effect) {
                return static_cast<int>(common::DataUtilities::PluginDataType(effect->PluginType()));
            };
            // Only effects whose plugin type the target layer supports are moved; the others stay
            // in their layer, and the drop goes on with the next one.
            rule.movable = [&target](const Effect& effect) {
                return target && target->SupportsPlugin(effect->PluginType());
            };
            MoveObjects(model, CompositionTools::ObjectsByID<ledra::EffectInstance>(model, list), target, at, rule,
                        selection);
            break;
        }
        case common::TypeEmitter: {
            const common::CommandTransaction step(model, Tr("Move Emitter(s)"));
            // decltype(auto) in the list accessor keeps the exact return type, so a list returned
            // by reference is not copied for each index or count query.
            MoveParticleParts<pyxa::RootEmitterSystem, common::MoveRootEmitterSystemCmd>(
                model, list, ParticleEffectOf(ItemAt(data.globalPos)), at, common::TypeEmitter,
                [](const pyxa::Particle3DEffect& effect) -> decltype(auto) { return effect.RootEmitterSystems(); },
                selection);
            break;
        }
        case common::TypeDeflector: {
            const common::CommandTransaction step(model, Tr("Move Deflector(s)"));
            MoveParticleParts<pyxa::Deflector, common::MoveDeflectorCmd>(
                model, list, ParticleEffectOf(ItemAt(data.globalPos)), at, common::TypeDeflector,
                [](const pyxa::Particle3DEffect& effect) -> decltype(auto) { return effect.Deflectors(); }, selection);
            break;
        }
        case common::TypeForce: {
            const common::CommandTransaction step(model, Tr("Move Force(s)"));
            MoveParticleParts<pyxa::Force, common::MoveForceCmd>(
                model, list, ParticleEffectOf(ItemAt(data.globalPos)), at, common::TypeForce,
                [](const pyxa::Particle3DEffect& effect) -> decltype(auto) { return effect.Forces(); }, selection);
            break;
        }
        case common::TypeMobileEmitter: {
            const common::CommandTransaction step(model, Tr("Move Mobile Emitter(s)"));
            // The root emitter is found upwards from the point, so a drop on a mobile emitter's
            // row, or on a row inside it, goes into the list of the root that encloses it.
            const auto row = RowOfKindAt(m_tree, data.globalPos, common::TypeEmitter);
            if (!row)
                break;
            using Root = std::shared_ptr<pyxa::RootEmitterSystem>;
            using Mobile = std::shared_ptr<pyxa::FreeEmitterSystem>;
            const Root target = model->ObjectAs<pyxa::RootEmitterSystem>(row->ID(), common::TypeNone);
            MoveRule<pyxa::FreeEmitterSystem, Root> rule;
            rule.parentOf = [&model](const Mobile& item) { return RootEmitterHolding(*model, item->ID()); };
            rule.indexIn = [](const Root& root, const Mobile& item) {
                return IndexInList(root->FreeEmitterSystems(), item);
            };
            rule.countIn = [](const Root& root, const Mobile&) { return root->FreeEmitterSystems().Count(); };
            rule.command = [&model](const Mobile& item, const Root& from, std::uint64_t fromIndex, const Root& to,
                                    std::uint64_t toIndex) -> common::AbstractCommand* {
                return new common::MoveFreeEmitterSystemCmd(model, item, from, fromIndex, to, toIndex);
            };
            rule.selectionKey = fixed(common::TypeMobileEmitter);
            MoveObjects(model, CompositionTools::ObjectsByID<pyxa::FreeEmitterSystem>(model, list), target, at, rule,
                        selection);
            break;
        }
        case common::TypeParticleSystem: {
            const common::CommandTransaction step(model, Tr("Move Particle System(s)"));
            const auto target = ParticleSystemTargetAt(data.globalPos);
            if (!target)
                break;
            using System = std::shared_ptr<pyxa::ParticleSystem>;
            using common::EmitterVariant;
            MoveRule<pyxa::ParticleSystem, EmitterVariant> rule;
            // Looks for the parent in the same order as ParticleSystemTargetAt, mobile emitter
            // first. The two must agree, since MoveObjects compares their IDs to tell a move
            // within one emitter from a move between two.
            rule.parentOf = [&model](const System& item) { return EmitterHolding(*model, item->ID()); };
            rule.indexIn = [](const EmitterVariant& emitter, const System& item) {
                return IndexInList(common::EmitterOf(emitter)->ParticleSystems(), item);
            };
            rule.countIn = [](const EmitterVariant& emitter, const System&) {
                return common::EmitterOf(emitter)->ParticleSystems().Count();
            };
            rule.command = [&model](const System& item, const EmitterVariant& from, std::uint64_t fromIndex,
                                    const EmitterVariant& to, std::uint64_t toIndex) -> common::AbstractCommand* {
                return new common::MoveParticleSystemCmd(model, item, from, fromIndex, to, toIndex);
            };
            rule.selectionKey = fixed(common::TypeParticleSystem);
            MoveObjects(model, CompositionTools::ObjectsByID<pyxa::ParticleSystem>(model, list), *target, at, rule,
                        selection);
            break;
        }
        case common::TypeModel3DInstance: {
            const common::CommandTransaction step(model, Tr("Move 3D Model Instance(s)"));
            using Layer = std::shared_ptr<ledra::Model3DLayer>;
            using Instance = std::shared_ptr<ledra::Model3DAssetInstance>;
            // Layers of other types and the empty area both end in null here, and nothing is
            // moved.
            const Layer target = std::dynamic_pointer_cast<ledra::Model3DLayer>(ItemAt(data.globalPos));
            if (!target)
                break;
            MoveRule<ledra::Model3DAssetInstance, Layer> rule;
            rule.parentOf = [&model](const Instance& item) {
                const auto layer = std::dynamic_pointer_cast<ledra::Model3DLayer>(
                    model->ObjectAs<ledra::AbstractLayer>(item->ParentLayerID(), common::TypeNone));
                // MoveObjects dereferences the source layer right after this, so a parent that is
                // not a 3D model layer has to be turned into an exception here.
                if (!layer)
                    throw boost::bad_any_cast();
                return layer;
            };
            rule.indexIn = [](const Layer& layer, const Instance& item) {
                return IndexInList(layer->Model3DAssetInstances(), item);
            };
            rule.countIn = [](const Layer& layer, const Instance&) { return layer->Model3DAssetInstances().Count(); };
            rule.command = [&model](const Instance& item, const Layer& from, std::uint64_t fromIndex, const Layer& to,
                                    std::uint64_t toIndex) -> common::AbstractCommand* {
                return new common::MoveModelInstanceCmd(model, item, from, fromIndex, to, toIndex);
            };
            rule.selectionKey = fixed(common::TypeModel3DInstance);
            MoveObjects(model, CompositionTools::ObjectsByID<ledra::Model3DAssetInstance>(model, list), target, at,
                        rule, selection);
            break;
        }
        case common::TypeModel3DAnimationInstance: {
            using Instance = std::shared_ptr<ledra::Model3DAssetInstance>;
            using Animation = std::shared_ptr<ledra::Model3DAnimationAssetInstance>;
            // The target is found before the transaction is opened, so a drop away from any model
            // instance opens none.
            const Instance target = ModelInstanceAt(data.globalPos);
            if (!target)
                break;
            const common::CommandTransaction step(model, Tr("Move 3D Model Animation Instance(s)"));
            MoveRule<ledra::Model3DAnimationAssetInstance, Instance> rule;
            rule.parentOf = [&model](const Animation& item) {
                return model->ObjectAs<ledra::Model3DAssetInstance>(item->ParentInstanceID(), common::TypeNone);
            };
            rule.indexIn = [](const Instance& instance, const Animation& item) {
                return IndexInList(instance->AnimationInstances(), item);
            };
            rule.countIn = [](const Instance& instance, const Animation&) {
                return instance->AnimationInstances().Count();
            };
            rule.command = [&model](const Animation& item, const Instance& from, std::uint64_t fromIndex,
                                    const Instance& to, std::uint64_t toIndex) -> common::AbstractCommand* {
                return new common::MoveModelAnimationInstanceCmd(model, item, from, fromIndex, to, toIndex);
            };
            rule.selectionKey = fixed(common::TypeModel3DAnimationInstance);
            MoveObjects(model, CompositionTools::ObjectsByID<ledra::Model3DAnimationAssetInstance>(model, list), target,
                        at, rule, selection);
            break;
        }
        default: break;
        }
    }
}

// Picks the emitter that takes a dropped particle system. Mobile emitters lie inside root
// emitters, so the nearer mobile one is tried first; over a row in a mobile emitter the root would
// match as well. The result is empty without a model or when no emitter lies at or above the
// point.
std::optional<common::EmitterVariant> TreeDropDelegate::ParticleSystemTargetAt(const QPoint& globalPos) const
{
    const auto model = Model();
    if (!model)
        return std::nullopt;
    if (const auto mobile = RowOfKindAt(m_tree, globalPos, common::TypeMobileEmitter))
        return common::EmitterVariant(model->ObjectAs<pyxa::FreeEmitterSystem>(mobile->ID(), common::TypeNone));
    if (const auto root = RowOfKindAt(m_tree, globalPos, common::TypeEmitter))
        return common::EmitterVariant(model->ObjectAs<pyxa::RootEmitterSystem>(root->ID(), common::TypeNone));
    return std::nullopt;
}

// Works through the kinds like DropMove but pushes insert commands for fresh copies and leaves the
// originals alone. It therefore needs neither the old parents nor their indices, and a drop onto
// the original's own parent takes no special path.
void TreeDropDelegate::DropCopy(const DropManager::IdTable& ids, DropManager::DropData& data)
{
    const auto model = Model();
    if (!model || ids.isEmpty())
        return;
    Selection selection;
    // Negative indices become 0 here as well, before the change to an unsigned type.
    const auto at = static_cast<std::uint64_t>(std::max<qint64>(data.dropIndex, 0));
    using LayerPtr = std::shared_ptr<ledra::AbstractLayer>;
    const auto fixed = [](int key) { return [key](const auto&) { return key; }; };

    for (auto kind = ids.cbegin(); kind != ids.cend(); ++kind) {
        const QList<qvtl::QvID>& list = kind.value();
        switch (static_cast<int>(kind.key())) {
        case common::TypeAnyLayer: {
            const common::CommandTransaction step(model, Tr("Copy Layer(s)"));
            const std::shared_ptr<ledra::CompositionAsset> shot = model->Composition();
            CopyObjects<ledra::AbstractLayer, std::shared_ptr<ledra::CompositionAsset>>(
                model, CompositionTools::LayersByID(*model, list), shot, at,
                [](const LayerPtr& layer) { return ledra::AbstractLayer::Copy(*layer, 0); },
                [&model](const LayerPtr& copy, const auto& target, std::uint64_t index) -> common::AbstractCommand* {
                    return new common::InsertLayerCmd(model, copy, target, index);
                },
                [](const LayerPtr& copy) {
                    return static_cast<int>(common::DataUtilities::LayerDataType(copy->Type()));
                },
                selection);
            break;
        }
        case common::TypeMask: {
            const common::CommandTransaction step(model, Tr("Copy Mask(s)"));
            using Mask = std::shared_ptr<ledra::Mask>;
            CopyObjects<ledra::Mask, LayerPtr>(
                model, CompositionTools::ObjectsByID<ledra::Mask>(model, list), ItemAt(data.globalPos), at,
                [](const Mask& mask) { return ledra::Mask::Copy(*mask, 0); },
                [&model](const Mask& copy, const LayerPtr& target, std::uint64_t index) -> common::AbstractCommand* {
                    return new common::InsertMaskCmd(model, copy, target, index);
                },
                fixed(common::TypeMask), selection);
            break;
        }
        case common::TypeAnyEffect: {
            // The insert command's children clear the copy's picks that make no sense on the
            // target layer (the layer itself, layers outside its shot, grade layers it does not
            // lie below, masks it does not hold); they are undone with it.
            const common::CommandTransaction step(model, Tr("Copy Effect(s)"));
            using Effect = std::shared_ptr<ledra::EffectInstance>;
            CopyObjects<ledra::EffectInstance, LayerPtr>(
                model, CompositionTools::ObjectsByID<ledra::EffectInstance>(model, list), ItemAt(data.globalPos), at,
                [](const Effect& effect) { return ledra::EffectInstance::Copy(*effect, 0); },
                [&model](const Effect& copy, const LayerPtr& target, std::uint64_t index) -> common::AbstractCommand* {
                    // As for moves, each category's copies go at most to the end of its list.
                    const std::uint64_t room = common::EffectInstanceCmd::ListOf(target, *copy).Count();
                    // The list is counted anew for each copy, so the limit grows with the copies
                    // already inserted. With one effect in the list and a drop index of 4, the
                    // first copy goes to 1 and the second, which asks for 5, goes to 2.
                    return new common::InsertEffectInstanceCmd(model, copy, target, std::min(index, room));
                },
                fixed(common::TypeAnyEffect), selection);
            break;
        }
        case common::TypeEmitter: {
            const common::CommandTransaction step(model, Tr("Copy Emitter(s)"));
            CopyParticleParts<pyxa::RootEmitterSystem, common::InsertRootEmitterSystemCmd>(
                model, list, ParticleEffectOf(ItemAt(data.globalPos)), at, common::TypeEmitter, selection);
            break;
        }
        case common::TypeDeflector: {
            const common::CommandTransaction step(model, Tr("Copy Deflector(s)"));
            CopyParticleParts<pyxa::Deflector, common::InsertDeflectorCmd>(
                model, list, ParticleEffectOf(ItemAt(data.globalPos)), at, common::TypeDeflector, selection);
            break;
        }
        case common::TypeForce: {
            const common::CommandTransaction step(model, Tr("Copy Force(s)"));
            CopyParticleParts<pyxa::Force, common::InsertForceCmd>(
                model, list, ParticleEffectOf(ItemAt(data.globalPos)), at, common::TypeForce, selection);
            break;
        }
        case common::TypeMobileEmitter: {
            const common::CommandTransaction step(model, Tr("Copy Mobile Emitter(s)"));
            // As for moves, any row inside a root emitter stands for that emitter; without one the
            // case ends and nothing is copied.
            const auto row = RowOfKindAt(m_tree, data.globalPos, common::TypeEmitter);
            if (!row)
                break;
            using Root = std::shared_ptr<pyxa::RootEmitterSystem>;
            using Item = std::shared_ptr<pyxa::FreeEmitterSystem>;
            CopyObjects<pyxa::FreeEmitterSystem, Root>(
                model, CompositionTools::ObjectsByID<pyxa::FreeEmitterSystem>(model, list),
                model->ObjectAs<pyxa::RootEmitterSystem>(row->ID(), common::TypeNone), at,
                [](const Item& item) { return pyxa::FreeEmitterSystem::Copy(item, 0); },
                [&model](const Item& copy, const Root& target, std::uint64_t index) -> common::AbstractCommand* {
                    return new common::InsertFreeEmitterSystemCmd(model, copy, target, index);
                },
                fixed(common::TypeMobileEmitter), selection);
            break;
        }
        case common::TypeParticleSystem: {
            const common::CommandTransaction step(model, Tr("Copy Particle System(s)"));
            // An optional is used because the variant names one of two emitter types and the
            // result must also be able to say that there is none.
            const auto target = ParticleSystemTargetAt(data.globalPos);
            if (!target)
                break;
            using Item = std::shared_ptr<pyxa::ParticleSystem>;
            CopyObjects<pyxa::ParticleSystem, common::EmitterVariant>(
                model, CompositionTools::ObjectsByID<pyxa::ParticleSystem>(model, list), *target, at,
                [](const Item& item) { return pyxa::ParticleSystem::Copy(item, 0); },
                [&model](const Item& copy, const common::EmitterVariant& parent,
                         std::uint64_t index) -> common::AbstractCommand* {
                    return new common::InsertParticleSystemCmd(model, copy, parent, index);
                },
                fixed(common::TypeParticleSystem), selection);
            break;
        }
        case common::TypeModel3DInstance: {
            const common::CommandTransaction step(model, Tr("Copy 3D Model Instance(s)"));
            using Layer = std::shared_ptr<ledra::Model3DLayer>;
            using Item = std::shared_ptr<ledra::Model3DAssetInstance>;
            const Layer target = std::dynamic_pointer_cast<ledra::Model3DLayer>(ItemAt(data.globalPos));
            if (!target)
                break;
            CopyObjects<ledra::Model3DAssetInstance, Layer>(
                model, CompositionTools::ObjectsByID<ledra::Model3DAssetInstance>(model, list), target, at,
                [](const Item& item) { return ledra::Model3DAssetInstance::Copy(*item, 0); },
                [&model](const Item& copy, const Layer& layer, std::uint64_t index) -> common::AbstractCommand* {
                    return new common::InsertModelInstanceCmd(model, copy, layer, index);
                },
                fixed(common::TypeModel3DInstance), selection);
            break;
        }
        case common::TypeModel3DAnimationInstance: {
            using Instance = std::shared_ptr<ledra::Model3DAssetInstance>;
            using Item = std::shared_ptr<ledra::Model3DAnimationAssetInstance>;
            // Resolved ahead of the transaction, as in DropMove, so that a miss ends the case with
            // no step begun.
            const Instance target = ModelInstanceAt(data.globalPos);
            if (!target)
                break;
            const common::CommandTransaction step(model, Tr("Copy 3D Model Animation Instance(s)"));
            CopyObjects<ledra::Model3DAnimationAssetInstance, Instance>(
                model, CompositionTools::ObjectsByID<ledra::Model3DAnimationAssetInstance>(model, list), target, at,
                [](const Item& item) { return ledra::Model3DAnimationAssetInstance::Copy(*item, 0); },
                [&model](const Item& copy, const Instance& instance, std::uint64_t index) -> common::AbstractCommand* {
                    return new common::InsertModelAnimationInstanceCmd(model, copy, instance, index);
                },
                fixed(common::TypeModel3DAnimationInstance), selection);
            break;
        }
        default: break;
        }
    }
    // Runs once for all kinds, after the last transaction has closed, so the selection is set from
    // the complete set of copies and not again for every kind.
    CompositionTools::SelectAndExpand(model, selection, true);
}

} // namespace kesp::ui::composition
