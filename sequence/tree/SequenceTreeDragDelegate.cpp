/*
 * Judges a drag over the tree: CanDrop says whether it may land, and DropIndex says at which place
 * of the clip's effect or mask list. Both start again from the global pointer position, find the
 * model and the row under it, and go from the row to its clip, so the delegate keeps no state but
 * the tree pointer. The format families in the unnamed namespace decide which kind of clip and
 * which list count. SequenceObjectAt finds the clip in a similar way and also serves the drop
 * side.
 */
#include "sequence/tree/SequenceTreeDragDelegate.h"

#include "common/DataType.h"
#include "common/MimeFormat.h"
#include "common/rows/PropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/VisualObject.h"
#include "inspector/TimelinePropertyTree.h"
#include "sequence/SequenceModel.h"

#include <boost/any.hpp>

#include <set>

namespace kesp::ui::sequence {

namespace {

using common::DropManager;
using common::MimeFormat::EffectsResource;

/// Item flag of the model's root row.
constexpr int kRootRow = 0x8;

QString Kind(const char* name) { return DropManager::Format(QLatin1String(name)); }

// True as soon as one member of the family is offered; an empty list on either side gives false. A
// drag can belong to several families at once, which is how DropIndex notices mixed drags.
bool HasAny(const QStringList& formats, const QStringList& family)
{
    for (const QString& format : family) {
        if (formats.contains(format))
            return true;
    }
    return false;
}

// New effects, presets and existing effect rows form one family, since they need the same kind of
// clip. AcceptedFormats lists the same names separately, so both places change together.
QStringList VisualFormats()
{
    return {EffectsResource("visualeffect"), EffectsResource("visualpreset"),
            Kind("composition-visual-effect-instance")};
}
QStringList AudioFormats()
{
    return {EffectsResource("audioeffect"), EffectsResource("audiopreset"), Kind("composition-audio-effect-instance")};
}
/// Behaviours a clip takes as they stand; text-only ones alone decide nothing.
QStringList BehaviorFormats()
{
    return {EffectsResource("behavior"), EffectsResource("behaviorpreset"), Kind("composition-behavior-instance")};
}
QString MaskFormat() { return Kind("mask"); }

// A null tree, a tree without a model and a model of another type all give an empty pointer, so
// callers make this one test before they touch the tree.
std::shared_ptr<SequenceModel> ModelOf(common::TimelinePropertyTree* tree)
{
    return tree ? std::dynamic_pointer_cast<SequenceModel>(tree->Model()) : nullptr;
}

/// The row under a global point; the model's root row where there is none.
std::shared_ptr<common::TreeItem> RowAt(common::TimelinePropertyTree* tree, const QPoint& globalPos)
{
    // indexAt expects viewport coordinates, so the point is mapped through the viewport and not
    // through the tree widget. The tree must not be null here.
    const QModelIndex index = tree->indexAt(tree->viewport()->mapFromGlobal(globalPos));
    if (index.isValid())
        return tree->ItemFromIndex(index);
    // Empty space yields the root row, not nothing, which is why CanDrop has to test for kRootRow.
    return tree->SourceModel() ? tree->SourceModel()->RootItem() : nullptr;
}

/// The row's owning clip; empty where the owner is no clip (a track or transition row) or the
/// model no longer knows the row.
std::shared_ptr<ledra::AbstractSequenceObject> ClipOf(const SequenceModel& model, const common::TreeItem& row)
{
    // The lookup throws for ordinary rows such as a track, so the exception is part of the normal
    // flow here; boost::bad_any_cast derives from std::exception.
    try {
        return OwnerSequenceObject(model, row.ID());
    } catch (const std::exception&) {
        return nullptr;
    }
}

qint64 Count(std::size_t size) { return static_cast<qint64>(size); }

} // namespace

std::shared_ptr<ledra::AbstractSequenceObject> OwnerSequenceObject(const SequenceModel& model, const qvtl::QvID& rowId)
{
    // boost::any_cast wants exactly this pointer type and does no base-class conversion: a pointer
    // stored under a derived type would throw too.
    return boost::any_cast<std::shared_ptr<ledra::AbstractSequenceObject>>(model.OwnerObject(rowId, common::TypeNone));
}

std::shared_ptr<ledra::AbstractSequenceObject> SequenceObjectAt(common::TimelinePropertyTree* tree,
                                                                const QPoint& globalPos)
{
    const auto model = ModelOf(tree);
    if (!model)
        return nullptr;
    const auto row = RowAt(tree, globalPos);
    if (!row || row->Kind() == common::TypeNone)
        return nullptr;
    return ClipOf(*model, *row);
}

SequenceTreeDragDelegate::SequenceTreeDragDelegate(common::TimelinePropertyTree* tree)
    : m_tree(tree)
{
}

SequenceTreeDragDelegate::~SequenceTreeDragDelegate() = default;

QStringList SequenceTreeDragDelegate::AcceptedFormats() const
{
    // The text-only behaviour belongs to no family, so in CanDrop it passes only beside another
    // format that is accepted for the row.
    return {EffectsResource("visualeffect"),
            EffectsResource("visualpreset"),
            EffectsResource("audioeffect"),
            EffectsResource("audiopreset"),
            EffectsResource("behavior"),
            EffectsResource("behaviorpreset"),
            EffectsResource("behavior-textonly"),
            Kind("composition-visual-effect-instance"),
            Kind("composition-audio-effect-instance"),
            Kind("composition-behavior-instance"),
            MaskFormat()};
}

Qt::DropActions SequenceTreeDragDelegate::SupportedActions() const { return Qt::CopyAction | Qt::MoveAction; }

bool SequenceTreeDragDelegate::CanDrop(DropManager::DropData& data)
{
    const auto model = ModelOf(m_tree);
    if (!model)
        return false;
    const auto row = RowAt(m_tree, data.globalPos);
    if (!row || !row->IsEnabled() || row->Kind() == common::TypeNone || (row->ItemFlags() & kRootRow)
        || !row->IsVisible())
        return false;
    // Effects are judged by the top-level row, so a property nested deep inside a visual clip
    // counts as that clip.
    const auto top = common::TreeItem::TopLevelItem(row);
    const int clipKind = top ? top->Kind() : common::TypeNone;
    const QStringList& formats = data.formats;
    // The first family found decides alone: a drag offering both a visual effect and a mask is
    // judged as a visual effect.
    if (HasAny(formats, VisualFormats()))
        return clipKind == common::TypeVisualClip;
    if (HasAny(formats, AudioFormats()))
        return clipKind == common::TypeAudioClip;
    if (HasAny(formats, BehaviorFormats()))
        return clipKind == common::TypeVisualClip;
    if (formats.contains(MaskFormat())) {
        // A track or transition row has no clip to take the mask: refused.
        const auto clip = ClipOf(*model, *row);
        return clip && clip->Type() == ledra::AbstractSequenceObject::Visual;
    }
    return false;
}

qint64 SequenceTreeDragDelegate::DropIndex(DropManager::DropData& data)
{
    const auto model = ModelOf(m_tree);
    if (!model)
        return 0;
    const auto row = RowAt(m_tree, data.globalPos);
    if (!row)
        return 0;
    const QPoint pos = m_tree->viewport()->mapFromGlobal(data.globalPos);
    // Besides returning the index this sets the indicator position; on the paths that do not call
    // it, indicatorPos keeps its earlier value.
    const auto lineAt = [&](int kind) -> qint64 {
        int64_t index = 0;
        data.indicatorPos = common::PropertyTree::DropPositionAt(m_tree, pos, std::set<int>{kind}, &index);
        return index;
    };
    const QStringList& formats = data.formats;
    qint64 result = 0;
    const bool visual = HasAny(formats, VisualFormats());
    const bool audio = HasAny(formats, AudioFormats());
    // Text-only behaviours count here, unlike in CanDrop, so one dragged together with a visual
    // effect is seen as a mixed drag.
    const bool behavior = HasAny(formats, BehaviorFormats()) || formats.contains(EffectsResource("behavior-textonly"));
    if (visual || audio || behavior) {
        // Behaviours are counted in a list of their own, so one number cannot serve both lists.
        // Clearing hasDropIndex makes DropExternal insert without an index.
        if (behavior && (visual || audio)) {
            data.hasDropIndex = false;
            return 0;
        }
        const int kind = audio ? common::TypeAudioEffect
            : visual           ? common::TypeVisualEffect
                               : common::TypeBehaviorEffect;
        if (common::TreeItem::FindAncestorByDataType(row, kind)) {
            result = lineAt(kind);
        } else if (const auto clip = ClipOf(*model, *row)) {
            const std::size_t size =
                kind == common::TypeBehaviorEffect ? clip->BehaviorDazezov().Count() : clip->Dazezov().Count();
            // The size is unsigned, hence the test before subtracting: three effects give 2, one
            // gives 0, and none gives 0 without wrapping round.
            result = size > 0 ? Count(size - 1) : 0;
        }
    }
    // Runs after the effects and overwrites their result. Away from the mask rows a clip with
    // three masks gives 3, the place after the last.
    if (formats.contains(MaskFormat())) {
        if (common::TreeItem::FindAncestorByDataType(row, common::TypeMask)) {
            result = lineAt(common::TypeMask);
        } else {
            const auto clip = std::dynamic_pointer_cast<ledra::VisualObject>(ClipOf(*model, *row));
            result = clip ? Count(clip->Masks().Count()) : 0;
        }
    }
    return result;
}

} // namespace kesp::ui::sequence
