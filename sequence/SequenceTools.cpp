#include "sequence/SequenceTools.h"

#include "commands/SetFieldCmd.h"
#include "common/CommonModel.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/MimeFormat.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/Transition.h"
#include "timeline/TimelineSelection.h"

#include <boost/any.hpp>

#include <cmath>
#include <initializer_list>

namespace kesp::ui::sequence {

namespace {

int Conformed(int frames, double fromRate, double toRate)
{
    return static_cast<int>(std::llround(static_cast<double>(frames) / fromRate * toRate));
}

/// The objects selected under each of the kinds, in the order given, looked up under
/// `lookupKind` (or, when it is 0, under the kind each was selected under).
template <class T>
std::set<std::shared_ptr<T>> Selected(const common::CommonModel& model, std::initializer_list<int> kinds,
                                      int lookupKind)
{
    std::set<std::shared_ptr<T>> objects;
    for (const int kind : kinds) {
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

void SequenceTools::ConformToFrameRate(const std::shared_ptr<common::CommonModel>& model,
                                       const std::shared_ptr<ledra::EditorSequence>& sequence, double rate)
{
    if (!sequence || !(rate > 0.0) || !std::isfinite(rate))
        return;
    const double oldRate = sequence->Settings().FrameRate();
    const boost::any object = sequence;
    auto push = [&](int field, const boost::any& value) {
        common::CommonModel::Push(
            model, new common::SetFieldCmd(model, common::TypeSequence, object, field, value, boost::any(), nullptr));
    };
    auto conform = [&](int field, int frames) {
        const int conformed = Conformed(frames, oldRate, rate);
        if (conformed != frames)
            push(field, conformed);
    };
    conform(common::FieldSequenceLength, static_cast<int>(sequence->Settings().FrameCount()));
    conform(common::FieldSequenceInPoint, sequence->InPoint());
    conform(common::FieldSequenceOutPoint, sequence->OutPoint());
    conform(common::FieldSequenceCTI, sequence->CurrentFrame());
    push(common::FieldSequenceFrameRate, rate);
}

} // namespace kesp::ui::sequence
