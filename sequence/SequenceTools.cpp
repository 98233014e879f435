/*
 * Turns the model's current selection into sets of shared objects and passes on the mime formats
 * of effect instances. The four selection queries differ only in the kinds and lookup kind they
 * hand to one template, which reads identifiers from the selection and resolves them through the
 * model. No state is kept between calls, so a returned set doesn't follow later selection changes.
 */
#include "sequence/SequenceTools.h"

#include "common/CommonModel.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/MimeFormat.h"
#include "common/rows/TimelineSelection.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/Transition.h"

#include <initializer_list>

namespace kesp::ui::sequence {

namespace {

/// The objects selected under each of the kinds, in the order given, looked up under
/// `lookupKind` (or, when it is 0, under the kind each was selected under).
template <class T>
std::set<std::shared_ptr<T>> Selected(const common::CommonModel& model, std::initializer_list<int> kinds,
                                      int lookupKind)
{
    // Ordered by pointer, not by selection or timeline position, so callers that need a stable
    // order must sort.
    std::set<std::shared_ptr<T>> objects;
    for (const int kind : kinds) {
        // Asks for one kind at a time because the lookup below may need the kind each identifier
        // came from.
        const QList<qvtl::QvID> ids = common::TimelineSelection::ItemsOfTypes(model.Selection(), {kind});
        for (const qvtl::QvID& id : ids)
            objects.insert(model.ObjectAs<T>(id, lookupKind ? lookupKind : kind));
    }
    return objects;
}

} // namespace

SequenceTools::ObjectSet SequenceTools::SelectedVisualObjects(const common::CommonModel& model)
{
    return Selected<ledra::AbstractSequenceObject>(model, {common::TypeVisualClip}, common::TypeSequenceObject);
}

SequenceTools::ObjectSet SequenceTools::SelectedAudioObjects(const common::CommonModel& model)
{
    return Selected<ledra::AbstractSequenceObject>(model, {common::TypeAudioClip}, common::TypeSequenceObject);
}

SequenceTools::ObjectSet SequenceTools::SelectedSequenceObjects(const common::CommonModel& model)
{
    // With 0, an identifier read under 1203 is looked up as 1203 and one read under 1206 as 1206;
    // the set merges repeats of the same pointer.
    return Selected<ledra::AbstractSequenceObject>(
        model, {common::TypeVisualClip, common::TypeAudioClip, common::TypeSequenceObject}, 0);
}

std::set<std::shared_ptr<ledra::Transition>> SequenceTools::SelectedTransitions(const common::CommonModel& model)
{
    return Selected<ledra::Transition>(model, {common::TypeTransition}, common::TypeTransition);
}

QString SequenceTools::InsertVisualEffectMime() { return common::MimeFormat::SequenceVisualEffectInstance(); }

QString SequenceTools::InsertBehaviorEffectMime() { return common::MimeFormat::SequenceBehaviorEffectInstance(); }

QString SequenceTools::InsertAudioEffectMime() { return common::MimeFormat::SequenceAudioEffectInstance(); }

} // namespace kesp::ui::sequence
