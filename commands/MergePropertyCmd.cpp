/*
 * Folds the steps of one interactive property edit into a single undo entry. A command starts with
 * one record, filed in a map by object and property. While the first command's event filter is
 * open, mergeWith merges a newer command's records into the entries with the same key and adds the
 * others. Redo and undo then replay the map. InsertAndMergePropertyCmd reuses all this and only
 * swaps the initial record for one that forces a key frame.
 */
#include "commands/MergePropertyCmd.h"

#include "commands/EditingEventFilter.h"
#include "commands/InsertKeyFrameCmd.h"
#include "commands/SetPropertyCmd.h"
#include "commands/ValidatedParent.h"
#include "common/CommandProcessor.h"
#include "common/CommonModel.h"
#include "common/DataUtilities.h"

namespace kesp::ui::common {

// Two steps on the same property of the same object give equal keys, which is how mergeWith finds
// the record to fold into.
std::string MergePropertyCmd::RecordKey(const PropertyEditRecord& record)
{
    const PropertyReference& reference = record.Reference();
    return DataUtilities::ObjectID(reference.kind, reference.object).ToStdString() + reference.property;
}

MergePropertyCmd::MergePropertyCmd(const std::shared_ptr<CommonModel>& model, int kind, const boost::any& object,
                                   const std::string& key, const QString& label, int time,
                                   const ledra::PropertyValue& value)
    : CommonModelCmd(model, ValidatedParent(nullptr, [&] {
                         // Both results are dropped: the calls are made for what they throw, while
                         // the base's arguments are still being prepared.
                         SetPropertyCmd::MakeText(kind, label);
                         CheckedPropertyManager(kind, object, key);
                     }))
{
    setText(SetPropertyCmd::MakeText(kind, label));
    m_filter = std::make_unique<EditingEventFilter>();
    PropertyEditRecord record(model->Project(), kind, object, key, time, value, std::nullopt, false);
    std::string recordKey = RecordKey(record);
    m_records.emplace(std::move(recordKey), std::move(record));
}

// Defined here because the unique_ptr needs the complete EditingEventFilter, which the header only
// declares.
MergePropertyCmd::~MergePropertyCmd() = default;

// Without a processor, merging counts as enabled. Qt never tries to merge a command whose id is
// -1.
int MergePropertyCmd::id() const { return Processor() && !Processor()->MergeEnabled() ? -1 : MergeId; }

bool MergePropertyCmd::IsEditOpen() const { return m_filter && m_filter->IsOpen(); }

bool MergePropertyCmd::mergeWith(const QUndoCommand* other)
{
    // Only this older command's filter decides; the newer step's own filter is not asked.
    if (!IsEditOpen())
        return false;
    const auto* newer = dynamic_cast<const MergePropertyCmd*>(other);
    if (!newer)
        return false;
    for (const auto& [key, record] : newer->m_records) {
        const auto it = m_records.find(key);
        // A position step followed by a scale step leaves two records; another position step then
        // merges into the first.
        if (it == m_records.end())
            m_records.emplace(key, record);
        else
            it->second.Merge(record, *model);
    }
    return true;
}

void MergePropertyCmd::OnRedo()
{
    for (const auto& entry : m_records)
        entry.second.Redo(*model);
}

void MergePropertyCmd::OnUndo()
{
    // Same order as redo, not reversed: keys are unique, so no two records share one.
    for (const auto& entry : m_records)
        entry.second.Undo(*model);
}

std::vector<ledra::KeyFramePtr> MergePropertyCmd::InsertedKeyFrames() const
{
    std::vector<ledra::KeyFramePtr> keyFrames;
    for (const auto& entry : m_records)
        keyFrames.insert(keyFrames.end(), entry.second.InsertedKeyFrames().begin(),
                         entry.second.InsertedKeyFrames().end());
    return keyFrames;
}

std::vector<ledra::KeyFramePtr> MergePropertyCmd::KeyFrames() const
{
    std::vector<ledra::KeyFramePtr> keyFrames;
    for (const auto& entry : m_records) {
        // Kept in a local so that begin and end come from the same vector.
        const std::vector<ledra::KeyFramePtr> edited = entry.second.KeyFrames();
        keyFrames.insert(keyFrames.end(), edited.begin(), edited.end());
    }
    return keyFrames;
}

InsertAndMergePropertyCmd::InsertAndMergePropertyCmd(const std::shared_ptr<CommonModel>& model, int kind,
                                                     const boost::any& object, const std::string& key,
                                                     const QString& label, int time, const ledra::PropertyValue& value,
                                                     ledra::KeyFrame::KeyFrameTemporalType temporalType)
    : MergePropertyCmd(model, kind, object, key, label, time, value)
{
    // The base built a record without the forced key frame; it has not run yet, but building it
    // set the handles of an existing key frame at the time, which the forced record sets again.
    m_records.clear();
    // This record has the same key as the base's, and emplace never replaces an entry, so it gets
    // in only because the map was cleared.
    PropertyEditRecord record(model->Project(), kind, object, key, time, value, temporalType, true);
    std::string recordKey = RecordKey(record);
    m_records.emplace(std::move(recordKey), std::move(record));
}

} // namespace kesp::ui::common
