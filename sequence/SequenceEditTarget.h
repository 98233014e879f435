#pragma once

#include "qvtl/QvID.h"
#include "sequence/SequenceEditData.h"

#include <QString>

#include <functional>
#include <memory>

namespace kesp::ledra {
class EditorSequence;
} // namespace kesp::ledra

namespace kesp::ui::common {
class CommandTransaction;
}

namespace kesp::ui::sequence {

class SequenceModel;

/// What a timing edit of the editing sequence reads and where its changes go:
///
/// - the editing model, committed: undo commands;
/// - the editing model, planned: records appended to the caller's vector, nothing changed (each
///   step reads the clips as they are in the model);
/// - a copy of the sequence (the render copy of the editing view): records appended and each one
///   handed to the caller's applier as soon as it is made, so that every later step reads the copy
///   as the earlier steps left it, as the committed edit reads the model.
///
/// The edit's logic is the same for all three. GUI thread only.
class SequenceEditTarget {
public:
    using ObjectPtr = SequenceEditData::ObjectPtr;
    using TrackPtr = SequenceEditData::TrackPtr;
    using Applier = std::function<void(const std::shared_ptr<SequenceEditData>&)>;

    SequenceEditTarget(std::shared_ptr<SequenceModel> model, bool commit, SequenceEditRecords& records);
    SequenceEditTarget(const ledra::EditorSequence& copy, SequenceEditRecords& records, Applier applier);
    ~SequenceEditTarget();
    SequenceEditTarget(const SequenceEditTarget&) = delete;
    SequenceEditTarget& operator=(const SequenceEditTarget&) = delete;

    const ledra::EditorSequence& Sequence() const { return *m_sequence; }
    /// The editing model; null on a copy.
    const std::shared_ptr<SequenceModel>& Model() const { return m_model; }
    /// Whether changes are undo commands on the model.
    bool Commits() const { return m_commit; }
    /// The track of that identifier: the model's cached track (std::out_of_range when it is not
    /// cached), or the copy's track (null when there is none).
    TrackPtr Track(const qvtl::QvID& id) const;
    /// Appends a record of a change that is not committed, and applies it on a copy.
    void Add(std::shared_ptr<SequenceEditData> record);
    /// Moves where a clip's source starts to `start`: an undo command on the model when
    /// committing, else a record (`kind` is the clip's data type).
    void SetSourceStart(const ObjectPtr& clip, const TrackPtr& track, int kind, int start);
    /// A transaction of that name on the model, which an edit joins when it runs inside another;
    /// none on a copy.
    std::unique_ptr<common::CommandTransaction> Transaction(const QString& text) const;

private:
    std::shared_ptr<SequenceModel> m_model;
    const ledra::EditorSequence* m_sequence = nullptr;
    bool m_commit = false;
    SequenceEditRecords& m_records;
    Applier m_applier;
};

} // namespace kesp::ui::sequence
