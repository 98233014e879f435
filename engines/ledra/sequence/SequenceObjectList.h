#pragma once

#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "qvtl/IdentifierMap.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace kesp::ledra {

class ChangeObserver;

/// The clips of one track in time order (by start frame; clips with the same start keep the
/// order they were inserted in). Every change notifies the list's hub with the frames it touched.
///
/// Look-ups by frame take O(log n): a binary search over the starts and a tree holding the
/// latest end of each range of clips. A listed clip whose frames change in place updates only
/// its own leaf and the nodes above it (O(log n)); so does a clip inserted where one was just
/// removed (an overwrite). Other inserts and removals shift the leaves after them; a move that
/// changes the clips' order has the tree built again at the next look-up.
class SequenceObjectList {
public:
    using const_iterator = std::vector<SequenceObjectPtr>::const_iterator;

    SequenceObjectList();
    ~SequenceObjectList();
    SequenceObjectList(const SequenceObjectList&) = delete;
    SequenceObjectList& operator=(const SequenceObjectList&) = delete;

    const_iterator Begin() const { return m_objects.begin(); }
    const_iterator End() const { return m_objects.end(); }
    const_iterator begin() const { return m_objects.begin(); }
    const_iterator end() const { return m_objects.end(); }
    std::size_t Count() const { return m_objects.size(); }
    bool IsEmpty() const { return m_objects.empty(); }
    const SequenceObjectPtr& At(std::size_t index) const { return m_objects.at(index); }
    const std::vector<SequenceObjectPtr>& Items() const { return m_objects; }

    /// Inserts in time order (after clips with the same start). A clip already listed is not added again.
    void Insert(const SequenceObjectPtr& object);
    /// False when the clip is not listed.
    bool Remove(const SequenceObjectPtr& object);
    /// Removes the clip of that identifier and returns it, or null.
    SequenceObjectPtr Remove(const qvtl::QvID& id);
    void Clear();
    /// Moves a listed clip to a new start, keeping its length, and restores the time order.
    /// With `notify` false the hub hears nothing (previews of planned edits).
    /// False when the clip is not listed.
    bool Move(const SequenceObjectPtr& object, FrameNumber newStart, bool notify);

    /// Takes constant time (the identifier is indexed).
    SequenceObjectPtr GetByID(const qvtl::QvID& id) const;
    /// Takes constant time.
    bool Contains(const SequenceObjectPtr& object) const;

    /// The clip covering the frame (start <= frame < end), or null.
    SequenceObjectPtr FindOnFrame(FrameNumber frame) const;
    /// The clips that meet first .. last - 1, in time order.
    std::vector<SequenceObjectPtr> FindInRange(FrameNumber first, FrameNumber last) const;
    /// The nearest clip ending at or before the frame and the nearest starting at or after it
    /// (not necessarily touching it), leaving out `excluded`; either may come back null.
    void FindAdjacentObjects(FrameNumber frame, SequenceObjectPtr& before, SequenceObjectPtr& after,
                             const SequenceObjectPtr& excluded = nullptr) const;
    /// Every clip starting at or after the frame, in time order; with `includeCovering` the
    /// clips covering the frame count too. The first is the nearest.
    std::vector<SequenceObjectPtr> FindAfterFrame(FrameNumber frame, bool includeCovering) const;
    /// Every clip ending at or before the frame, by end (clips with the same end in time order);
    /// with `includeCovering` the clips covering the frame count too. The last is the nearest.
    std::vector<SequenceObjectPtr> FindBeforeFrame(FrameNumber frame, bool includeCovering) const;
    SequenceObjectPtr FirstByTime() const;
    /// The clip that ends last (the last in time order among equal ends).
    SequenceObjectPtr LastByTime() const;

    const std::shared_ptr<ChangeObserver>& Observer() const { return m_observer; }

private:
    friend class AbstractSequenceObject;
    /// A listed clip's frames changed (its start was `oldStart`).
    void FramesChanged(const AbstractSequenceObject& object, FrameNumber oldStart);
    /// The clip's place in the list, found by its start; end() when it is not listed.
    std::vector<SequenceObjectPtr>::iterator Find(const SequenceObjectPtr& object);
    void Attach(const SequenceObjectPtr& object);
    void Detach(const SequenceObjectPtr& object);

    std::vector<SequenceObjectPtr>::iterator InsertPosition(FrameNumber start);
    void Notify(FrameNumber start, FrameNumber end) const;
    void Changed()
    {
        m_endsValid = false;
        m_gap = kNoGap;
    }
    /// The clip now at `index` was put in (taken out): the tree of latest ends and the starts
    /// follow, or are built again at the next look-up when they were not built.
    void TakeIntoEnds(std::size_t index);
    void TakeOutOfEnds(std::size_t index);
    /// Takes the leaf and start of a clip taken out (kept until then) out of the tree.
    void CloseGap() const;

    // The tree of latest ends; every use holds m_endsMutex.
    void UpdateEnds() const;
    /// The last clip before index `before` that ends after `frame`, or -1.
    std::ptrdiff_t LastEndingAfter(std::size_t before, FrameNumber frame) const;
    /// The first clip from index `from` on that ends after `frame`, or the count.
    std::size_t FirstEndingAfter(std::size_t from, FrameNumber frame) const;

    std::vector<SequenceObjectPtr> m_objects;
    /// The listed clips by identifier, kept on insert, remove and clear (a clip keeps its
    /// identifier while it is listed): the clip, when only one has the identifier, and how many do.
    struct Listed {
        SequenceObjectPtr object;
        std::size_t count = 0;
    };
    qvtl::IdentifierMap<Listed> m_byId;
    void Index(const SequenceObjectPtr& object);
    void Unindex(const SequenceObjectPtr& object);
    std::shared_ptr<ChangeObserver> m_observer;

    mutable std::mutex m_endsMutex;
    /// A complete binary tree over m_leafCount leaves (node k has children 2k and 2k + 1, leaf i
    /// is node m_leafCount + i): each node holds the latest end among the clips below it.
    mutable std::vector<FrameNumber> m_latestEnds;
    /// The clips' starts in list order, searched without touching the clips.
    mutable std::vector<FrameNumber> m_starts;
    mutable std::size_t m_leafCount = 0;
    mutable bool m_endsValid = false;
    static constexpr std::size_t kNoGap = static_cast<std::size_t>(-1);
    /// The place of the clip taken out last while the tree still holds its leaf and start (the
    /// tree then has one leaf more than the list), or kNoGap.
    mutable std::size_t m_gap = kNoGap;
};

} // namespace kesp::ledra
