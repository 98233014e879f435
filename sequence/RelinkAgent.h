#pragma once

#include "qvtl/QvID.h"

#include <memory>
#include <unordered_map>

namespace kesp::ledra {
class AbstractSequenceObject;
}

namespace kesp::ui::sequence {

class SequenceModel;

/// Links the new video and audio clips of one edit that belong together. An edit that cuts,
/// overwrites, copies or pastes clips creates one at its start and records which new clip came
/// from which existing one; when the agent ends (or the edit calls LinkNewPairs, LinkPieces and
/// Release itself) each pair gets one "Link Clips" command inside the edit's transaction.
///
/// Both sides of a pair are filed under one key: the identifier of the visual source clip (an
/// audio clip's entries go under its LinkedObjectID).
class RelinkAgent {
public:
    using ClipPtr = std::shared_ptr<ledra::AbstractSequenceObject>;

    explicit RelinkAgent(const std::shared_ptr<SequenceModel>& model);
    RelinkAgent(const RelinkAgent&) = delete;
    RelinkAgent& operator=(const RelinkAgent&) = delete;
    /// LinkNewPairs, LinkPieces, Release.
    virtual ~RelinkAgent();

    /// The new clip made from a visual source clip, under the source's identifier.
    std::unordered_map<qvtl::QvID, ClipPtr>& NewVisualBySource();
    /// The new clip made from an audio source clip, under the source's LinkedObjectID.
    std::unordered_map<qvtl::QvID, ClipPtr>& NewAudioBySource();
    /// Scratch for the edits: audio clip identifier -> the visual clip linked to it.
    std::unordered_map<qvtl::QvID, qvtl::QvID>& VisualIdByAudioId();

    /// An overwrite of `clip` split off `piece` (may be empty). A piece cut again counts for the
    /// clip it first came from; an unlinked source records nothing.
    void RecordPiece(const ClipPtr& clip, const ClipPtr& piece);
    /// Links each new visual clip with the new audio clip filed under the same key, when both
    /// sit on tracks.
    void LinkNewPairs();
    /// Links the pieces split off a linked pair again: in start order, a visual piece takes the
    /// first waiting audio piece unless it lies earlier in its source clip than that one in its
    /// own. Keys whose source clip or its partner the model no longer caches are skipped.
    void LinkPieces();
    /// Drops every record and the model; afterwards the agent holds nothing.
    void Release();

private:
    struct Record;
    std::unique_ptr<Record> d;
};

} // namespace kesp::ui::sequence
