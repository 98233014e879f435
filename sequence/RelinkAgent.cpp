/*
 * Collects the clips an edit creates and pushes link commands for those whose sources were linked.
 * Edits write whole new clips straight into the maps and report split-off pieces through
 * RecordPiece, which files both sides under the visual source's identifier. LinkNewPairs and
 * LinkPieces then look up the two sides by that key. They leave the records in place, so Release
 * must follow a manual call or the destructor pushes the same links again.
 */
#include "sequence/RelinkAgent.h"

#include "commands/ClipCommands.h"
#include "common/CommonModel.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "sequence/SequenceModel.h"

#include <algorithm>
#include <vector>

namespace kesp::ui::sequence {

struct RelinkAgent::Record {
    std::shared_ptr<SequenceModel> model;
    std::unordered_map<qvtl::QvID, ClipPtr> newVisualBySource;
    std::unordered_map<qvtl::QvID, ClipPtr> newAudioBySource;
    /// Every piece split off a source, in the order recorded.
    std::unordered_map<qvtl::QvID, std::vector<ClipPtr>> visualPiecesBySource;
    std::unordered_map<qvtl::QvID, std::vector<ClipPtr>> audioPiecesBySource;
    std::unordered_map<qvtl::QvID, ClipPtr> sourceByPiece;
    std::unordered_map<qvtl::QvID, qvtl::QvID> visualIdByAudioId;
    /// The keys of visualPiecesBySource in the order they first came.
    std::vector<qvtl::QvID> visualKeys;
};

namespace {

// Accepts an empty pointer, so callers can pass map values unchecked.
bool OnTrack(const RelinkAgent::ClipPtr& clip) { return clip && !clip->ParentTrackID().IsNull(); }

/// "Link Clips" with the visual clip first.
void PushLink(const std::shared_ptr<SequenceModel>& model, const RelinkAgent::ClipPtr& a, const RelinkAgent::ClipPtr& b)
{
    const bool aVisual = a->Type() == ledra::AbstractSequenceObject::Visual;
    common::CommonModel::Push(model, new common::LinkObjectCmd(model, aVisual ? a : b, aVisual ? b : a));
}

// Sorts its own copy, so the recorded order stays as it was; pieces with equal start frames come
// out in no particular order.
std::vector<RelinkAgent::ClipPtr> ByStart(std::vector<RelinkAgent::ClipPtr> sorted)
{
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return a->StartFrame() < b->StartFrame(); });
    return sorted;
}

} // namespace

RelinkAgent::RelinkAgent(const std::shared_ptr<SequenceModel>& model)
    : d(std::make_unique<Record>())
{
    d->model = model;
}

// Pushes commands, so the agent has to go out of scope while the edit's transaction is still open.
// After a manual Release the model is empty and both link steps return at once.
RelinkAgent::~RelinkAgent()
{
    LinkNewPairs();
    LinkPieces();
    Release();
}

// These references point into the current record, and Release destroys it; fetch them again
// afterwards.
std::unordered_map<qvtl::QvID, RelinkAgent::ClipPtr>& RelinkAgent::NewVisualBySource() { return d->newVisualBySource; }
std::unordered_map<qvtl::QvID, RelinkAgent::ClipPtr>& RelinkAgent::NewAudioBySource() { return d->newAudioBySource; }
std::unordered_map<qvtl::QvID, qvtl::QvID>& RelinkAgent::VisualIdByAudioId() { return d->visualIdByAudioId; }

void RelinkAgent::RecordPiece(const ClipPtr& clip, const ClipPtr& piece)
{
    if (!clip)
        return;
    ClipPtr source = clip;
    // One lookup is enough, because the stored source is already the first one: if V splits off P1
    // and P1 later splits off P2, P1 maps to V and P2 is filed under V too.
    if (const auto it = d->sourceByPiece.find(clip->ID()); it != d->sourceByPiece.end())
        source = it->second;
    if (source->LinkedObjectID().IsNull() || !piece)
        return;
    if (source->Type() == ledra::AbstractSequenceObject::Visual) {
        auto& pieces = d->visualPiecesBySource[source->ID()];
        // Tested before the piece is added, so each key enters visualKeys once.
        if (pieces.empty())
            d->visualKeys.push_back(source->ID());
        pieces.push_back(piece);
    } else {
        d->audioPiecesBySource[source->LinkedObjectID()].push_back(piece);
    }
    d->sourceByPiece[piece->ID()] = source;
}

void RelinkAgent::LinkNewPairs()
{
    if (!d->model)
        return;
    // The map is unordered, so the links are pushed in no fixed order; a visual clip without an
    // audio partner is passed over.
    for (const auto& [key, visual] : d->newVisualBySource) {
        const auto audio = d->newAudioBySource.find(key);
        if (audio != d->newAudioBySource.end() && OnTrack(visual) && OnTrack(audio->second))
            PushLink(d->model, visual, audio->second);
    }
}

void RelinkAgent::LinkPieces()
{
    if (!d->model)
        return;
    // Walking visualKeys instead of the map makes the command order follow the recording order.
    for (const qvtl::QvID& key : d->visualKeys) {
        const auto waiting = d->audioPiecesBySource.find(key);
        if (waiting == d->audioPiecesBySource.end() || !d->model->IsSequenceObjectCached(key))
            continue;
        const ClipPtr visual = d->model->CachedSequenceObject(key);
        if (!d->model->IsSequenceObjectCached(visual->LinkedObjectID()))
            continue;
        const ClipPtr audio = d->model->CachedSequenceObject(visual->LinkedObjectID());
        // Pieces are compared by their distance from their own source's start, so a pair whose
        // sides start at different frames still matches.
        const int h = visual->StartFrame();
        const int l = audio->StartFrame();
        std::vector<ClipPtr> audioPieces = ByStart(waiting->second);
        for (const ClipPtr& piece : ByStart(d->visualPiecesBySource[key])) {
            if (audioPieces.empty())
                break;
            const ClipPtr& first = audioPieces.front();
            // With sources at 100 and 110 and an audio piece at 160 (distance 50), a visual piece
            // at 120 (distance 20) is passed over and one at 150 (distance 50) is linked.
            if (piece->StartFrame() - h < first->StartFrame() - l)
                continue; // the audio piece waits for a later visual piece
            if (OnTrack(piece) && OnTrack(first)) {
                PushLink(d->model, piece, first);
                // Comes after the push because first refers to the element being erased. Only the
                // local copy shrinks.
                audioPieces.erase(audioPieces.begin());
            }
        }
    }
}

// Puts in a fresh record rather than a null pointer, so the accessors and link steps can still be
// called.
void RelinkAgent::Release() { d = std::make_unique<Record>(); }

} // namespace kesp::ui::sequence
