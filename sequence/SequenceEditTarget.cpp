/*
 * Gives one timing edit a single way to read a sequence and send out its changes, whichever
 * destination was chosen at construction. Both constructors set the sequence pointer, so reads
 * look alike; writes go either to the model as commands or through Add into the caller's records.
 */
#include "sequence/SequenceEditTarget.h"

#include "commands/SetFieldCmd.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "sequence/SequenceModel.h"

#include <utility>

namespace kesp::ui::sequence {

// The model is declared before the sequence pointer and so initialised first; the pointer must be
// read from m_model because the parameter has already been moved from.
SequenceEditTarget::SequenceEditTarget(std::shared_ptr<SequenceModel> model, bool commit, SequenceEditRecords& records)
    : m_model(std::move(model))
    , m_sequence(m_model->Sequence().get())
    , m_commit(commit)
    , m_records(records)
{
}

SequenceEditTarget::SequenceEditTarget(const ledra::EditorSequence& copy, SequenceEditRecords& records, Applier applier)
    : m_sequence(&copy)
    , m_records(records)
    , m_applier(std::move(applier))
{
}

SequenceEditTarget::~SequenceEditTarget() = default;

SequenceEditTarget::TrackPtr SequenceEditTarget::Track(const qvtl::QvID& id) const
{
    return m_model ? m_model->CachedTrack(id) : m_sequence->FindSequenceTrackByID(id);
}

void SequenceEditTarget::Add(std::shared_ptr<SequenceEditData> record)
{
    // The record is stored before the applier runs, so the vector keeps the order in which changes
    // were applied.
    m_records.push_back(record);
    if (m_applier)
        m_applier(record);
}

void SequenceEditTarget::SetSourceStart(const ObjectPtr& clip, const TrackPtr& track, int kind, int start)
{
    if (m_commit)
        common::CommonModel::Push(m_model,
                                  new common::SetFieldCmd(m_model, kind, boost::any(clip),
                                                          common::FieldClipInstanceStart, start, boost::any(),
                                                          nullptr));
    else
        Add(std::make_shared<SetAssetInstanceStartData>(clip, track, kind, start));
}

std::unique_ptr<common::CommandTransaction> SequenceEditTarget::Transaction(const QString& text) const
{
    if (!m_model)
        return nullptr;
    return std::make_unique<common::CommandTransaction>(m_model, text);
}

} // namespace kesp::ui::sequence
