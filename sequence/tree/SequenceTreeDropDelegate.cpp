/*
 * Carries out drops on the clip under the pointer by pushing commands to the model. Each entry
 * point finds the model and the target clip anew; DropMove and DropCopy then hand the identifiers
 * to a helper for masks or effects, while DropExternal unwraps effect objects for DropInsertTools.
 * The helpers turn identifiers into objects, fit the index to the target list as it is at that
 * moment, and push one command per object inside a transaction. Insertions and copies collect the
 * new identifiers in a Selection, which Show announces at the end.
 */
#include "sequence/tree/SequenceTreeDropDelegate.h"

#include "commands/EffectInstanceCmd.h"
#include "commands/InsertEffectInstanceCmd.h"
#include "commands/InsertMaskCmd.h"
#include "commands/MoveEffectInstanceCmd.h"
#include "commands/MoveMaskCmd.h"
#include "common/CommandTransaction.h"
#include "common/DataType.h"
#include "common/ExpandMsg.h"
#include "common/SelectionChangedMsg.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/VisualObject.h"
#include "inspector/TimelinePropertyTree.h"
#include "sequence/DropInsertTools.h"
#include "sequence/SequenceModel.h"
#include "sequence/tree/SequenceTreeDragDelegate.h"

#include <QCoreApplication>

#include <boost/any.hpp>

#include <algorithm>
#include <vector>

namespace kesp::ui::sequence {

namespace {

using common::DropManager;
using ClipPtr = std::shared_ptr<ledra::AbstractSequenceObject>;
using EffectPtr = std::shared_ptr<ledra::EffectInstance>;
using MaskPtr = std::shared_ptr<ledra::Mask>;
using Selection = QHash<int, QList<qvtl::QvID>>;

// Free functions have no tr() of their own, so the context is named by hand; changing it loses the
// translations filed under it.
QString Tr(const char* text) { return QCoreApplication::translate("SequenceTreeDropDelegate", text); }

/// The sequence's object of that type under the identifier; empty for an identifier the model
/// does not know or one of another type (rows dragged from another tree).
template <class T>
std::shared_ptr<T> Known(const SequenceModel& model, const qvtl::QvID& id, int kind)
{
    // T and kind have to belong together: the cast demands exactly the pointer type stored for
    // that kind, and a mismatch ends as an empty pointer.
    try {
        return boost::any_cast<std::shared_ptr<T>>(model.Object(id, kind));
    } catch (const std::exception&) {
        return nullptr;
    }
}

/// The clip that holds an effect or mask; empty when the model does not know it.
ClipPtr HolderOf(const SequenceModel& model, const qvtl::QvID& parentId)
{
    try {
        return model.SequenceObject(parentId);
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Keeps the order of the identifiers, leaves out unknown ones and does not remove duplicates. The
// result shares ownership, so the objects stay alive while the commands change the lists they came
// from.
template <class T>
std::vector<std::shared_ptr<T>> KnownObjects(const SequenceModel& model, const QList<qvtl::QvID>& ids, int kind)
{
    std::vector<std::shared_ptr<T>> objects;
    objects.reserve(static_cast<std::size_t>(ids.size()));
    for (const qvtl::QvID& id : ids) {
        if (auto object = Known<T>(model, id, kind))
            objects.push_back(std::move(object));
    }
    return objects;
}

// Shared pointers compare by the object they point to, not by its content. An item that is not in
// the list gives the list's size, which the callers test for.
template <class List, class Item>
std::size_t PositionIn(const List& list, const Item& item)
{
    return static_cast<std::size_t>(std::find(list.begin(), list.end(), item) - list.begin());
}

std::size_t IndexOf(const DropManager::DropData& data)
{
    // A negative index is raised to 0 before the cast, as -1 would turn into the largest
    // std::size_t.
    return static_cast<std::size_t>(std::max<qint64>(data.dropIndex, 0));
}

/// Where the move of an object found at `from` of the source goes, `at` being the drop index
/// counted before the move and `count` the target list's size: objects above the index in the
/// same list go one place less, every other one to the next place after the previous one.
std::size_t MoveTarget(bool sameClip, std::size_t from, std::size_t at, std::size_t count, std::size_t& shift)
{
    // In A B C D E with drop index 3, A gets 2, because taking it out pulls the gap one place up.
    // B, by then at 0, also gets 2 and lands behind A: C A B D E. In the other direction, D and E
    // dropped at 1 get 1 and 2: A D E B C.
    std::size_t to = 0;
    if (sameClip && from < at) {
        to = std::min(count, at - 1);
    } else {
        to = at + shift;
        // Advances even when the caller then skips the object as already in place, so the next one
        // still goes behind it.
        ++shift;
    }
    // Never past the end of the list as it is once the object has left it.
    const std::size_t room = sameClip ? count - 1 : count;
    // Within one clip the object was found in the list, so count is at least 1 and count - 1
    // cannot wrap. With count 5, index 4 and shift 1, the object at 4 would get 5 and is held to
    // 4.
    return std::min(to, room);
}

// Both messages carry the same table of identifiers, so the rows selected are also the rows
// opened. Call it after the commands have been pushed.
void Show(const std::shared_ptr<SequenceModel>& model, const Selection& created)
{
    common::SelectionChangedMsg selection(created, common::TypeNone, qvtl::QvID::Null(), 0, 0);
    model->Notify(selection);
    common::ExpandMsg rows;
    rows.items = created;
    model->Notify(rows);
}

void MoveMasks(const std::shared_ptr<SequenceModel>& model, const QList<qvtl::QvID>& ids, const ClipPtr& target,
               std::size_t at)
{
    // The transaction lasts as long as this object, so the pushes in the loop share one undo step
    // and every return closes it.
    const common::CommandTransaction step(model, Tr("Move Mask(s)"));
    auto* visualTarget = dynamic_cast<ledra::VisualObject*>(target.get());
    if (!visualTarget)
        return;
    std::size_t shift = 0;
    // The list is built once, before the first push, so moves do not change which masks are
    // visited. Positions and counts are read again in each round, since an earlier move may have
    // shifted them.
    for (const MaskPtr& mask : KnownObjects<ledra::Mask>(*model, ids, common::TypeMask)) {
        const ClipPtr source = HolderOf(*model, mask->ParentID());
        auto* visualSource = dynamic_cast<ledra::VisualObject*>(source.get());
        if (!visualSource)
            continue;
        const std::size_t from = PositionIn(visualSource->Masks(), mask);
        if (from >= visualSource->Masks().Count())
            continue;
        const bool same = source == target;
        const std::size_t to = MoveTarget(same, from, at, visualTarget->Masks().Count(), shift);
        // Equal indexes mean "already there" only within one clip; between two clips it is still a
        // real move.
        if (same && from == to)
            continue;
        common::CommonModel::Push(model, new common::MoveMaskCmd(model, mask, source, from, target, to));
    }
}

void MoveEffects(const std::shared_ptr<SequenceModel>& model, const QList<qvtl::QvID>& ids, const ClipPtr& target,
                 std::size_t at)
{
    const common::CommandTransaction step(model, Tr("Move Effect(s)"));
    std::size_t shift = 0;
    for (const EffectPtr& effect : KnownObjects<ledra::EffectInstance>(*model, ids, common::TypeAnyEffect)) {
        // A clip keeps the effects of plug-ins the target does not take.
        if (!target->SupportsPlugin(effect->PluginType()))
            continue;
        const ClipPtr source = HolderOf(*model, effect->ParentID());
        if (!source)
            continue;
        // Source and target are asked with the same effect, so the position and the count refer to
        // corresponding lists of the two clips.
        const auto& list = common::EffectInstanceCmd::ListOf(source, *effect);
        const std::size_t from = PositionIn(list, effect);
        if (from >= list.Count())
            continue;
        const bool same = source == target;
        const std::size_t count = common::EffectInstanceCmd::ListOf(target, *effect).Count();
        const std::size_t to = MoveTarget(same, from, at, count, shift);
        if (same && from == to)
            continue;
        common::CommonModel::Push(model, new common::MoveEffectInstanceCmd(model, effect, source, from, target, to));
    }
}

void CopyMasks(const std::shared_ptr<SequenceModel>& model, const QList<qvtl::QvID>& ids, const ClipPtr& target,
               std::size_t at, Selection& created)
{
    const common::CommandTransaction step(model, Tr("Copy Mask(s)"));
    auto* visualTarget = dynamic_cast<ledra::VisualObject*>(target.get());
    if (!visualTarget)
        return;
    std::size_t i = 0;
    for (const MaskPtr& mask : KnownObjects<ledra::Mask>(*model, ids, common::TypeMask)) {
        const MaskPtr copy = ledra::Mask::Copy(*mask, 0);
        // Two masks copied to index 3 of a list of three go to 3 and 4: the limit is read again
        // each time and grows with the list.
        const std::size_t index = std::min(at + i, visualTarget->Masks().Count());
        ++i;
        common::CommonModel::Push(model, new common::InsertMaskCmd(model, copy, common::MaskParent(target), index));
        // operator[] makes the entry on first use, so the table stays empty when nothing was
        // copied, which DropCopy tests before it calls Show.
        created[common::TypeMask].append(copy->ID());
    }
}

void CopyEffects(const std::shared_ptr<SequenceModel>& model, const QList<qvtl::QvID>& ids, const ClipPtr& target,
                 std::size_t at, Selection& created)
{
    const common::CommandTransaction step(model, Tr("Copy Effect(s)"));
    std::size_t i = 0;
    for (const EffectPtr& effect : KnownObjects<ledra::EffectInstance>(*model, ids, common::TypeAnyEffect)) {
        if (!target->SupportsPlugin(effect->PluginType()))
            continue;
        const EffectPtr copy = ledra::EffectInstance::Copy(*effect, 0);
        const std::size_t count = common::EffectInstanceCmd::ListOf(target, *copy).Count();
        const std::size_t index = std::min(at + i, count);
        // Counted after the plug-in test, so a refused effect uses up no place: of three effects
        // dropped at 2 with the middle one refused, the others go to 2 and 3 if the list is long
        // enough.
        ++i;
        // The command's children clear the copy's mask picks the target does not hold.
        common::CommonModel::Push(model, new common::InsertEffectInstanceCmd(model, copy, target, index));
        created[common::TypeAnyEffect].append(copy->ID());
    }
}

} // namespace

SequenceTreeDropDelegate::SequenceTreeDropDelegate(common::TimelinePropertyTree* tree)
    : m_tree(tree)
{
}

SequenceTreeDropDelegate::~SequenceTreeDropDelegate() = default;

void SequenceTreeDropDelegate::DropExternal(const DropManager::ObjectTable& objects, DropManager::DropData& data)
{
    const auto model = m_tree ? std::dynamic_pointer_cast<SequenceModel>(m_tree->Model()) : nullptr;
    // Only the entry for effects is read; a table without one ends the drop before the tree is
    // asked for a clip.
    const auto found = objects.constFind(common::TypeAnyEffect);
    if (!model || found == objects.cend())
        return;
    const ClipPtr target = SequenceObjectAt(m_tree, data.globalPos);
    std::vector<EffectPtr> effects;
    for (const boost::any& value : found.value()) {
        // The pointer form of any_cast gives null for a value of another type instead of throwing,
        // so such an entry is left out and the others are still inserted.
        if (const auto* effect = boost::any_cast<EffectPtr>(&value); effect && *effect)
            effects.push_back(*effect);
    }
    Selection created;
    // The validator clears hasDropIndex for a drag mixing behaviours with other effects; the index
    // is then not read at all.
    if (data.hasDropIndex)
        DropInsertTools::InsertDazezovAt(model, effects, target, IndexOf(data), created);
    else
        DropInsertTools::InsertDazezov(model, effects, target, created);
    Show(model, created);
}

void SequenceTreeDropDelegate::DropMove(const DropManager::IdTable& ids, DropManager::DropData& data)
{
    // m_tree becomes null when the tree is destroyed, so a drop that comes too late ends at the
    // next test.
    const auto model = m_tree ? std::dynamic_pointer_cast<SequenceModel>(m_tree->Model()) : nullptr;
    if (!model)
        return;
    const ClipPtr target = SequenceObjectAt(m_tree, data.globalPos);
    if (!target)
        return;
    // Masks and effects of one drop go through separate helpers with a transaction each and the
    // same index; other kinds are ignored.
    for (auto kind = ids.cbegin(); kind != ids.cend(); ++kind) {
        if (kind.key() == common::TypeMask)
            MoveMasks(model, kind.value(), target, IndexOf(data));
        else if (kind.key() == common::TypeAnyEffect)
            MoveEffects(model, kind.value(), target, IndexOf(data));
    }
}

void SequenceTreeDropDelegate::DropCopy(const DropManager::IdTable& ids, DropManager::DropData& data)
{
    const auto model = m_tree ? std::dynamic_pointer_cast<SequenceModel>(m_tree->Model()) : nullptr;
    if (!model)
        return;
    const ClipPtr target = SequenceObjectAt(m_tree, data.globalPos);
    if (!target)
        return;
    // Shared by both kinds, so a single Show selects all the copies together.
    Selection created;
    for (auto kind = ids.cbegin(); kind != ids.cend(); ++kind) {
        if (kind.key() == common::TypeMask)
            CopyMasks(model, kind.value(), target, IndexOf(data), created);
        else if (kind.key() == common::TypeAnyEffect)
            CopyEffects(model, kind.value(), target, IndexOf(data), created);
    }
    if (!created.isEmpty())
        Show(model, created);
}

} // namespace kesp::ui::sequence
