/*
 * Finds the frame a dragged frame snaps to. `SequenceSnap` and `LayerSnap` take the length, in and
 * out points and playhead from their timeline and pass them to `Snap` with a callback for the
 * nearest object edge. `Snap` turns the scale into a radius, gathers the candidates inside it and
 * lets `Candidates` choose. The edge search first collects clips or layers near the frame, then
 * `Nearest` reduces them to one edge, with `EdgeOf` judging each object. The order of collecting
 * matters throughout, because it settles ties.
 */
#include "timeline/Snapping.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace kesp::ui::common::Snapping {

namespace {

/// Candidates in the order they were added; among equal distances the one added last wins.
struct Candidates {
    struct Entry {
        int distance;
        int frame;
        int flag;
    };
    std::vector<Entry> entries;

    void Add(int distance, int frame, int flag) { entries.push_back({distance, frame, flag}); }

    /// The flags at the smallest distance and the frame of the last added there; 0 when empty.
    int Result(int* snappedFrame) const
    {
        if (entries.empty())
            return 0;
        int best = entries.front().distance;
        for (const Entry& entry : entries)
            best = std::min(best, entry.distance);
        int flags = 0;
        int frame = 0;
        for (const Entry& entry : entries)
            if (entry.distance == best) {
                // Flags are gathered from every tied entry, while the frame is overwritten until
                // the last one. The flags can therefore name candidates on both sides of the
                // dragged frame, though just one frame is returned.
                flags |= entry.flag;
                frame = entry.frame;
            }
        if (snappedFrame)
            *snappedFrame = frame;
        return flags;
    }
};

/// The edge candidate of one object: its end when nearer, else its start; none beyond `half`.
bool EdgeOf(int start, int end, int frame, int half, int* distance, int* edge)
{
    // Each object offers one edge at most, and a tie goes to its start: with frame 100, an object
    // from 98 to 102 gives 98. The outputs are written only when the result is true.
    const int g = std::abs(start - frame);
    const int h = std::abs(frame - end);
    if (h < g && h < half) {
        *distance = h;
        *edge = end;
        return true;
    }
    if (g < half) {
        *distance = g;
        *edge = start;
        return true;
    }
    return false;
}

/// The nearest edge among `objects`; the objects at that distance go to `nearest`, the last
/// found first.
template <typename Object>
int Nearest(const std::vector<std::shared_ptr<Object>>& objects, int first, int frame, int last,
            QList<std::shared_ptr<Object>>* nearest)
{
    // Distances are measured from `frame`, so half the width is the true limit only when `frame`
    // is centred, as `Snap` passes it: 95 to 105 around 100 gives 5, the radius again.
    const int half = static_cast<int>((last - first) * 0.5);
    struct Found {
        int distance;
        int edge;
        std::shared_ptr<Object> object;
    };
    std::vector<Found> found;
    for (const auto& object : objects) {
        int distance = 0;
        int edge = 0;
        if (EdgeOf(object->StartFrame(), object->EndFrame(), frame, half, &distance, &edge))
            found.push_back({distance, edge, object});
    }
    if (found.empty())
        return -1;
    int best = found.front().distance;
    for (const Found& f : found)
        best = std::min(best, f.distance);
    int edge = -1;
    // Walking backwards makes the last object found decide the edge, while all tied objects are
    // appended. With frame 100, a clip ending at 98 and then one starting at 102 give edge 102 and
    // the list second, first. The list is not cleared here.
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        if (it->distance != best)
            continue;
        if (edge < 0)
            edge = it->edge;
        if (nearest)
            nearest->push_back(it->object);
    }
    return edge;
}

/// Adds the timeline's start and end, the object edge, in, out and playhead, in that order.
template <typename FindEdge>
int Snap(int count, int in, int out, int playhead, int flag, double scale, int frame, int* snappedFrame,
         FindEdge findEdge)
{
    // The limit is strict, so a radius of 1 snaps only to a candidate on the frame itself.
    const int r = Radius(scale);
    Candidates candidates;
    const auto consider = [&](int candidate, int candidateFlag) {
        const int distance = std::abs(candidate - frame);
        if (distance < r)
            candidates.Add(distance, candidate, candidateFlag);
    };
    // The order of these calls is the tie rule, and the playhead, added last, beats the rest. With
    // radius 5, frame 100, in point 97 and playhead 103, and nothing else near, the result is
    // frame 103 with flags 32 + 16 = 48.
    consider(0, SnapTimelineStart);
    consider(count, SnapTimelineEnd);
    const int edge = findEdge(frame - r, frame + r);
    // No radius test is needed, since `Nearest` has applied the same strict limit. A negative edge
    // means none.
    if (edge >= 0)
        candidates.Add(std::abs(edge - frame), edge, flag);
    consider(in, SnapInPoint);
    consider(out, SnapOutPoint);
    consider(playhead, SnapPlayhead);
    return candidates.Result(snappedFrame);
}

} // namespace

int Radius(double scale)
{
    // The product is cut to a whole number before the division: scale 20 gives 200 / 40 = 5
    // frames, while scale 1 gives 0.25, rounds to 0 and is raised to 1.
    const int v = static_cast<int>(scale * 10.0);
    return std::clamp(qRound(v / 40.0), 1, 500);
}

int NearestClipEdge(const ledra::EditorSequence& sequence, int first, int frame, int last,
                    QList<std::shared_ptr<ledra::AbstractSequenceObject>>* clips)
{
    std::vector<std::shared_ptr<ledra::AbstractSequenceObject>> objects;
    const auto collect = [&](const auto& tracks) {
        for (const auto& track : tracks)
            if (track)
                for (const auto& object : track->Objects().FindInRange(first, last))
                    if (object)
                        objects.push_back(object);
    };
    // Video comes first, so at equal distance an edge on an audio track wins in `Nearest`.
    collect(sequence.VideoTracks());
    collect(sequence.AudioTracks());
    return Nearest(objects, first, frame, last, clips);
}

int NearestLayerEdge(const ledra::CompositionAsset& compositeShot, int first, int frame, int last,
                     QList<std::shared_ptr<ledra::AbstractLayer>>* layers, const QList<qvtl::QvID>& excludedLayers)
{
    std::vector<std::shared_ptr<ledra::AbstractLayer>> objects;
    for (const auto& layer : compositeShot.Layers()) {
        // A dragged layer left in would offer its own edges as targets.
        if (!layer || excludedLayers.contains(layer->ID()))
            continue;
        const int start = layer->StartFrame();
        const int end = layer->EndFrame();
        // Accepts a start in the range, an end in the range or a layer covering it all. For 95 to
        // 105, layers 80 to 95 and 105 to 120 only touch it and are left out. A covering layer
        // passes, but `EdgeOf` drops it when `frame` is centred, as both edges lie too far away.
        if ((first <= start && start < last) || (first < end && end <= last) || (start < first && end > last))
            objects.push_back(layer);
    }
    return Nearest(objects, first, frame, last, layers);
}

int SequenceSnap(const std::shared_ptr<ledra::EditorSequence>& sequence, double scale, int frame, int* snappedFrame,
                 QList<std::shared_ptr<ledra::AbstractSequenceObject>>* clips)
{
    if (!sequence)
        return 0;
    // `Snap` chooses the range, while the callback adds the sequence, the frame and the caller's
    // list. It runs even when another candidate wins, so `clips` is filled regardless.
    return Snap(static_cast<int>(sequence->Settings().FrameCount()), sequence->InPoint(), sequence->OutPoint(),
                sequence->CurrentFrame(), SnapClipEdge, scale, frame, snappedFrame,
                [&](int first, int last) { return NearestClipEdge(*sequence, first, frame, last, clips); });
}

int LayerSnap(const std::shared_ptr<ledra::CompositionAsset>& compositeShot, double scale, int frame, int* snappedFrame,
              QList<std::shared_ptr<ledra::AbstractLayer>>* layers, const QList<qvtl::QvID>& excludedLayers)
{
    if (!compositeShot)
        return 0;
    return Snap(static_cast<int>(compositeShot->Settings().FrameCount()), compositeShot->InPoint(),
                compositeShot->OutPoint(), compositeShot->CurrentFrame(), SnapLayerEdge, scale, frame, snappedFrame,
                [&](int first, int last) {
                    return NearestLayerEdge(*compositeShot, first, frame, last, layers, excludedLayers);
                });
}

} // namespace kesp::ui::common::Snapping
