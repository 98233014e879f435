#include "engines/ledra/sequence/SequenceObjectList.h"

#include "engines/ledra/observe/ChangeObserver.h"

#include <algorithm>
#include <limits>

namespace kesp::ledra {

namespace {

/// Sets the nodes above the leaves `first` .. `last` of the tree of latest ends again, level
/// by level.
void RefreshAbove(std::vector<FrameNumber>& latestEnds, std::size_t leafCount, std::size_t first, std::size_t last)
{
    std::size_t low = (leafCount + first) / 2;
    std::size_t high = (leafCount + last) / 2;
    while (low > 0) {
        for (std::size_t node = low; node <= high; ++node)
            latestEnds[node] = std::max(latestEnds[2 * node], latestEnds[2 * node + 1]);
        low /= 2;
        high /= 2;
    }
}

} // namespace

SequenceObjectList::SequenceObjectList()
    : m_observer(ChangeObserver::Create())
{
}

SequenceObjectList::~SequenceObjectList()
{
    for (const auto& object : m_objects)
        Detach(object);
}

void SequenceObjectList::Attach(const SequenceObjectPtr& object)
{
    if (!object->m_list)
        object->m_list = this;
    else
        object->m_moreLists.push_back(this);
}

void SequenceObjectList::Detach(const SequenceObjectPtr& object)
{
    auto& more = object->m_moreLists;
    if (object->m_list == this) {
        object->m_list = nullptr;
        if (!more.empty()) {
            object->m_list = more.back();
            more.pop_back();
        }
        return;
    }
    const auto found = std::find(more.begin(), more.end(), this);
    if (found != more.end())
        more.erase(found);
}

std::vector<SequenceObjectPtr>::iterator SequenceObjectList::Find(const SequenceObjectPtr& object)
{
    const FrameNumber start = object->StartFrame();
    {
        // The starts held with the tree are searched without touching the other clips.
        const std::lock_guard<std::mutex> lock(m_endsMutex);
        CloseGap();
        if (m_endsValid && m_starts.size() == m_objects.size()) {
            auto i =
                static_cast<std::size_t>(std::lower_bound(m_starts.begin(), m_starts.end(), start) - m_starts.begin());
            while (i < m_starts.size() && m_starts[i] == start && m_objects[i] != object)
                ++i;
            if (i < m_starts.size() && m_objects[i] == object)
                return m_objects.begin() + static_cast<std::ptrdiff_t>(i);
        }
    }
    // The list is in start order: the clip is among those with its start.
    auto found =
        std::lower_bound(m_objects.begin(), m_objects.end(), start,
                         [](const SequenceObjectPtr& each, FrameNumber frame) { return each->StartFrame() < frame; });
    while (found != m_objects.end() && *found != object && (*found)->StartFrame() == start)
        ++found;
    if (found != m_objects.end() && *found == object)
        return found;
    // Only a clip placed out of order by hand is found by walking.
    return std::find(m_objects.begin(), m_objects.end(), object);
}

void SequenceObjectList::FramesChanged(const AbstractSequenceObject& object, FrameNumber oldStart)
{
    const std::lock_guard<std::mutex> lock(m_endsMutex);
    if (!m_endsValid)
        return;
    CloseGap();
    const std::size_t count = m_objects.size();
    auto i = static_cast<std::size_t>(std::lower_bound(m_starts.begin(), m_starts.end(), oldStart) - m_starts.begin());
    while (i < count && i < m_starts.size() && m_starts[i] == oldStart && m_objects[i].get() != &object)
        ++i;
    const FrameNumber start = object.StartFrame();
    // A clip that is not where the tree has it (taken out for a move) or that no longer keeps
    // the start order has the tree built again.
    if (i >= count || i >= m_starts.size() || count != m_starts.size() || m_objects[i].get() != &object
        || (i > 0 && m_starts[i - 1] > start) || (i + 1 < count && m_starts[i + 1] < start)) {
        m_endsValid = false;
        return;
    }
    m_starts[i] = start;
    std::size_t node = m_leafCount + i;
    m_latestEnds[node] = object.EndFrame();
    for (node /= 2; node > 0; node /= 2)
        m_latestEnds[node] = std::max(m_latestEnds[2 * node], m_latestEnds[2 * node + 1]);
}

std::vector<SequenceObjectPtr>::iterator SequenceObjectList::InsertPosition(FrameNumber start)
{
    return std::upper_bound(
        m_objects.begin(), m_objects.end(), start,
        [](FrameNumber frame, const SequenceObjectPtr& object) { return frame < object->StartFrame(); });
}

void SequenceObjectList::Notify(FrameNumber start, FrameNumber end) const
{
    NotificationData data = NotificationData::AllChanged();
    if (end > start)
        data.dirtyFrames.AddBlock(start, end - start);
    m_observer->NotifyObservers(data);
}

void SequenceObjectList::Insert(const SequenceObjectPtr& object)
{
    if (!object || Contains(object))
        return;
    const auto at = m_objects.insert(InsertPosition(object->StartFrame()), object);
    Index(object);
    Attach(object);
    TakeIntoEnds(static_cast<std::size_t>(at - m_objects.begin()));
    Notify(object->StartFrame(), object->EndFrame());
}

void SequenceObjectList::TakeIntoEnds(std::size_t index)
{
    // The starts and the leaves after the new clip move one place on, without the other clips
    // being read: an edit putting in and taking out clips one after another does not read the
    // whole list again for each look-up between them.
    const std::lock_guard<std::mutex> lock(m_endsMutex);
    const std::size_t count = m_objects.size();
    if (!m_endsValid) {
        return;
    }
    const AbstractSequenceObject& object = *m_objects[index];
    if (m_gap == index && m_starts.size() == count) {
        // The clip takes the place of the one taken out just before (an overwrite putting a
        // clip where another was): only its own leaf and the nodes above it change.
        m_gap = kNoGap;
        m_starts[index] = object.StartFrame();
        std::size_t node = m_leafCount + index;
        m_latestEnds[node] = object.EndFrame();
        for (node /= 2; node > 0; node /= 2)
            m_latestEnds[node] = std::max(m_latestEnds[2 * node], m_latestEnds[2 * node + 1]);
        return;
    }
    CloseGap();
    if (m_starts.size() + 1 != count || count > m_leafCount) {
        m_endsValid = false;
        return;
    }
    m_starts.insert(m_starts.begin() + static_cast<std::ptrdiff_t>(index), object.StartFrame());
    const auto leaves = m_latestEnds.begin() + static_cast<std::ptrdiff_t>(m_leafCount);
    std::move_backward(leaves + static_cast<std::ptrdiff_t>(index), leaves + static_cast<std::ptrdiff_t>(count - 1),
                       leaves + static_cast<std::ptrdiff_t>(count));
    leaves[static_cast<std::ptrdiff_t>(index)] = object.EndFrame();
    RefreshAbove(m_latestEnds, m_leafCount, index, count - 1);
}

void SequenceObjectList::TakeOutOfEnds(std::size_t index)
{
    // The clip's leaf and start stay where they are until the next look-up or edit: a clip put
    // in at the same place next fills them, anything else closes the gap first.
    const std::lock_guard<std::mutex> lock(m_endsMutex);
    if (!m_endsValid)
        return;
    CloseGap();
    const std::size_t count = m_objects.size();
    if (m_starts.size() != count + 1 || index > count) {
        m_endsValid = false;
        return;
    }
    m_gap = index;
}

void SequenceObjectList::CloseGap() const
{
    if (m_gap == kNoGap)
        return;
    const std::size_t index = m_gap;
    m_gap = kNoGap;
    const std::size_t count = m_objects.size();
    if (!m_endsValid)
        return;
    if (m_starts.size() != count + 1 || index > count) {
        m_endsValid = false;
        return;
    }
    m_starts.erase(m_starts.begin() + static_cast<std::ptrdiff_t>(index));
    const auto leaves = m_latestEnds.begin() + static_cast<std::ptrdiff_t>(m_leafCount);
    std::move(leaves + static_cast<std::ptrdiff_t>(index + 1), leaves + static_cast<std::ptrdiff_t>(count + 1),
              leaves + static_cast<std::ptrdiff_t>(index));
    leaves[static_cast<std::ptrdiff_t>(count)] = std::numeric_limits<FrameNumber>::min();
    RefreshAbove(m_latestEnds, m_leafCount, index, count);
}

bool SequenceObjectList::Remove(const SequenceObjectPtr& object)
{
    if (!object || !Contains(object))
        return false;
    const auto found = Find(object);
    const auto index = static_cast<std::size_t>(found - m_objects.begin());
    m_objects.erase(found);
    Unindex(object);
    Detach(object);
    TakeOutOfEnds(index);
    Notify(object->StartFrame(), object->EndFrame());
    return true;
}

void SequenceObjectList::Index(const SequenceObjectPtr& object)
{
    Listed& listed = m_byId[object->ID()];
    listed.object = ++listed.count == 1 ? object : nullptr;
}

void SequenceObjectList::Unindex(const SequenceObjectPtr& object)
{
    const qvtl::QvID id = object->ID();
    const auto found = m_byId.Find(id);
    if (!found)
        return;
    if (--found->value.count == 0) {
        m_byId.Erase(found);
    } else if (found->value.count == 1) {
        // The one clip left with the identifier.
        for (const auto& each : m_objects) {
            if (each->ID() == id) {
                found->value.object = each;
                break;
            }
        }
    }
}

SequenceObjectPtr SequenceObjectList::Remove(const qvtl::QvID& id)
{
    SequenceObjectPtr object = GetByID(id);
    if (object)
        Remove(object);
    return object;
}

void SequenceObjectList::Clear()
{
    if (m_objects.empty())
        return;
    const FrameNumber start = m_objects.front()->StartFrame();
    FrameNumber end = start;
    for (const auto& object : m_objects)
        end = std::max(end, object->EndFrame());
    for (const auto& object : m_objects)
        Detach(object);
    m_objects.clear();
    m_byId.Clear();
    Changed();
    Notify(start, end);
}

bool SequenceObjectList::Move(const SequenceObjectPtr& object, FrameNumber newStart, bool notify)
{
    if (!object)
        return false;
    const FrameNumber oldStart = object->StartFrame();
    const FrameNumber oldEnd = object->EndFrame();
    if (!Contains(object))
        return false;
    const auto found = Find(object);
    // A clip that keeps its place among its neighbours changes its frames where it is; that is
    // where taking it out and putting it back would put it.
    const bool staysAfter = found == m_objects.begin() || (*(found - 1))->StartFrame() <= newStart;
    const bool staysBefore = found + 1 == m_objects.end() || (*(found + 1))->StartFrame() > newStart;
    if (staysAfter && staysBefore) {
        // The clip tells the list, which updates its own leaf of the tree.
        object->SetFrames(newStart, newStart + (oldEnd - oldStart));
    } else {
        // Where taking it out and putting it back after the clips starting at or before the new
        // start would put it: the clips in between shift by one place, the others stay.
        object->SetFrames(newStart, newStart + (oldEnd - oldStart));
        const auto startsAfter = [](FrameNumber frame, const SequenceObjectPtr& each) {
            return frame < each->StartFrame();
        };
        if (staysAfter) {
            const auto to = std::upper_bound(found + 1, m_objects.end(), newStart, startsAfter);
            std::rotate(found, found + 1, to);
        } else if (staysBefore) {
            const auto to = std::upper_bound(m_objects.begin(), found, newStart, startsAfter);
            std::rotate(to, found, found + 1);
        } else {
            // Neighbours out of order (placed by hand): the whole list is searched.
            m_objects.erase(found);
            m_objects.insert(InsertPosition(newStart), object);
        }
        Changed();
    }
    if (notify) {
        Notify(std::min(oldStart, newStart), std::max(oldEnd, object->EndFrame()));
    }
    return true;
}

SequenceObjectPtr SequenceObjectList::GetByID(const qvtl::QvID& id) const
{
    const auto found = m_byId.Find(id);
    if (!found)
        return nullptr;
    if (found->value.object)
        return found->value.object;
    // Clips sharing the identifier: the first in time order.
    for (const auto& object : m_objects) {
        if (object->ID() == id)
            return object;
    }
    return nullptr;
}

bool SequenceObjectList::Contains(const SequenceObjectPtr& object) const
{
    // The clip knows the lists holding it (kept on insert, remove, clear and destruction): no
    // index of other clips is touched.
    if (!object)
        return false;
    if (object->m_list == this)
        return true;
    const auto& more = object->m_moreLists;
    return std::find(more.begin(), more.end(), this) != more.end();
}

void SequenceObjectList::UpdateEnds() const
{
    if (m_endsValid) {
        CloseGap();
        if (m_endsValid)
            return;
    }
    m_gap = kNoGap;
    m_leafCount = 1;
    while (m_leafCount < m_objects.size())
        m_leafCount *= 2;
    m_latestEnds.assign(2 * m_leafCount, std::numeric_limits<FrameNumber>::min());
    m_starts.resize(m_objects.size());
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
        m_starts[i] = m_objects[i]->StartFrame();
        m_latestEnds[m_leafCount + i] = m_objects[i]->EndFrame();
    }
    for (std::size_t k = m_leafCount - 1; k > 0; --k)
        m_latestEnds[k] = std::max(m_latestEnds[2 * k], m_latestEnds[2 * k + 1]);
    m_endsValid = true;
}

std::ptrdiff_t SequenceObjectList::LastEndingAfter(std::size_t before, FrameNumber frame) const
{
    // From the leaf just before `before` upwards: the first left neighbour subtree holding a
    // late enough end holds the answer, found again downwards keeping to the right. Clips that
    // do not overlap are answered at the leaf itself.
    if (before == 0)
        return -1;
    std::size_t node = m_leafCount + before - 1;
    if (m_latestEnds[node] <= frame) {
        for (;;) {
            if (node == 1)
                return -1;
            if ((node & 1) != 0 && m_latestEnds[node - 1] > frame) {
                --node;
                break;
            }
            node /= 2;
        }
        while (node < m_leafCount)
            node = m_latestEnds[2 * node + 1] > frame ? 2 * node + 1 : 2 * node;
    }
    return static_cast<std::ptrdiff_t>(node - m_leafCount);
}

std::size_t SequenceObjectList::FirstEndingAfter(std::size_t from, FrameNumber frame) const
{
    if (from >= m_objects.size())
        return m_objects.size();
    std::size_t node = m_leafCount + from;
    if (m_latestEnds[node] <= frame) {
        for (;;) {
            if (node == 1)
                return m_objects.size();
            if ((node & 1) == 0 && m_latestEnds[node + 1] > frame) {
                ++node;
                break;
            }
            node /= 2;
        }
        while (node < m_leafCount)
            node = m_latestEnds[2 * node] > frame ? 2 * node : 2 * node + 1;
    }
    return node - m_leafCount; // leaves past the clips hold no end, so this is a clip
}

SequenceObjectPtr SequenceObjectList::FindOnFrame(FrameNumber frame) const
{
    // The last clip starting at or before the frame that still covers it: the one to show
    // when clips overlap.
    const std::lock_guard<std::mutex> lock(m_endsMutex);
    UpdateEnds();
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), frame);
    const std::ptrdiff_t found = LastEndingAfter(static_cast<std::size_t>(after - m_starts.begin()), frame);
    return found < 0 ? nullptr : m_objects[static_cast<std::size_t>(found)];
}

std::vector<SequenceObjectPtr> SequenceObjectList::FindInRange(FrameNumber first, FrameNumber last) const
{
    std::vector<SequenceObjectPtr> found;
    const std::lock_guard<std::mutex> lock(m_endsMutex);
    UpdateEnds();
    for (std::size_t i = FirstEndingAfter(0, first); i < m_objects.size(); i = FirstEndingAfter(i + 1, first)) {
        if (m_starts[i] >= last)
            break;
        const SequenceObjectPtr& object = m_objects[i];
        if (object->Length() > 0)
            found.push_back(object);
    }
    return found;
}

namespace {

/// The latest end among the first `count` leaves of the tree of latest ends.
FrameNumber LatestEndBefore(const std::vector<FrameNumber>& latestEnds, std::size_t leafCount, std::size_t count)
{
    FrameNumber latest = std::numeric_limits<FrameNumber>::min();
    std::size_t left = leafCount;
    std::size_t right = leafCount + count;
    while (left < right) {
        if ((left & 1) != 0)
            latest = std::max(latest, latestEnds[left++]);
        if ((right & 1) != 0)
            latest = std::max(latest, latestEnds[--right]);
        left /= 2;
        right /= 2;
    }
    return latest;
}

} // namespace

void SequenceObjectList::FindAdjacentObjects(FrameNumber frame, SequenceObjectPtr& before, SequenceObjectPtr& after,
                                             const SequenceObjectPtr& excluded) const
{
    before.reset();
    after.reset();
    const std::lock_guard<std::mutex> lock(m_endsMutex);
    UpdateEnds();
    // After: the first clip starting at or after the frame (the list is in start order) that
    // does not end at or before it.
    const auto starting = std::lower_bound(m_starts.begin(), m_starts.end(), frame) - m_starts.begin();
    for (auto i = static_cast<std::size_t>(starting); i < m_objects.size(); ++i) {
        const SequenceObjectPtr& object = m_objects[i];
        if (object != excluded && object->EndFrame() > frame) {
            after = object;
            break;
        }
    }
    // Before: the latest end at or before the frame, the later clip among equal ends. Only clips
    // starting at or before the frame can end there; walking back stops once no earlier clip
    // ends later than the best found.
    auto i = static_cast<std::size_t>(std::upper_bound(m_starts.begin(), m_starts.end(), frame) - m_starts.begin());
    while (i > 0) {
        if (before && LatestEndBefore(m_latestEnds, m_leafCount, i) <= before->EndFrame())
            break;
        const SequenceObjectPtr& object = m_objects[--i];
        if (object != excluded && object->EndFrame() <= frame && (!before || object->EndFrame() > before->EndFrame()))
            before = object;
    }
}

std::vector<SequenceObjectPtr> SequenceObjectList::FindAfterFrame(FrameNumber frame, bool includeCovering) const
{
    const std::lock_guard<std::mutex> lock(m_endsMutex);
    UpdateEnds();
    const std::size_t starting =
        static_cast<std::size_t>(std::lower_bound(m_starts.begin(), m_starts.end(), frame) - m_starts.begin());
    std::vector<SequenceObjectPtr> found;
    // Before `starting` only the clips covering the frame count; from it on every clip does.
    if (includeCovering) {
        for (std::size_t i = FirstEndingAfter(0, frame); i < starting; i = FirstEndingAfter(i + 1, frame))
            found.push_back(m_objects[i]);
    }
    found.insert(found.end(), m_objects.begin() + static_cast<std::ptrdiff_t>(starting), m_objects.end());
    return found;
}

std::vector<SequenceObjectPtr> SequenceObjectList::FindBeforeFrame(FrameNumber frame, bool includeCovering) const
{
    std::vector<SequenceObjectPtr> found;
    for (const auto& object : m_objects) {
        const bool ends = object->EndFrame() <= frame;
        const bool covers = includeCovering && object->StartFrame() < frame && frame < object->EndFrame();
        if (ends || covers)
            found.push_back(object);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a->EndFrame() < b->EndFrame(); });
    return found;
}

SequenceObjectPtr SequenceObjectList::FirstByTime() const { return m_objects.empty() ? nullptr : m_objects.front(); }

SequenceObjectPtr SequenceObjectList::LastByTime() const
{
    if (m_objects.empty())
        return nullptr;
    // The tree's root holds the latest end; the last clip ending after the frame before it ends there.
    const std::lock_guard<std::mutex> lock(m_endsMutex);
    UpdateEnds();
    const std::ptrdiff_t last = LastEndingAfter(m_objects.size(), m_latestEnds[1] - 1);
    return last < 0 ? nullptr : m_objects[static_cast<std::size_t>(last)];
}

} // namespace kesp::ledra
