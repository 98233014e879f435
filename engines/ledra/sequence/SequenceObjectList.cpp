#include "engines/ledra/sequence/SequenceObjectList.h"

#include "engines/ledra/observe/ChangeObserver.h"

#include <algorithm>

namespace kesp::ledra {

SequenceObjectList::SequenceObjectList()
    : m_observer(ChangeObserver::Create())
{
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
    m_objects.insert(InsertPosition(object->StartFrame()), object);
    Notify(object->StartFrame(), object->EndFrame());
}

bool SequenceObjectList::Remove(const SequenceObjectPtr& object)
{
    const auto found = std::find(m_objects.begin(), m_objects.end(), object);
    if (found == m_objects.end())
        return false;
    m_objects.erase(found);
    Notify(object->StartFrame(), object->EndFrame());
    return true;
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
    m_objects.clear();
    Notify(start, end);
}

bool SequenceObjectList::Move(const SequenceObjectPtr& object, FrameNumber newStart, bool notify)
{
    const auto found = std::find(m_objects.begin(), m_objects.end(), object);
    if (found == m_objects.end())
        return false;
    const FrameNumber oldStart = object->StartFrame();
    const FrameNumber oldEnd = object->EndFrame();
    m_objects.erase(found);
    object->SetFrames(newStart, newStart + (oldEnd - oldStart));
    m_objects.insert(InsertPosition(newStart), object);
    if (notify) {
        Notify(std::min(oldStart, newStart), std::max(oldEnd, object->EndFrame()));
    }
    return true;
}

SequenceObjectPtr SequenceObjectList::GetByID(const qvtl::QvID& id) const
{
    for (const auto& object : m_objects) {
        if (object->ID() == id)
            return object;
    }
    return nullptr;
}

bool SequenceObjectList::Contains(const SequenceObjectPtr& object) const
{
    return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

SequenceObjectPtr SequenceObjectList::FindOnFrame(FrameNumber frame) const
{
    // The last clip starting at or before the frame is the one to show when clips overlap.
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
        if ((*it)->StartFrame() <= frame && frame < (*it)->EndFrame())
            return *it;
    }
    return nullptr;
}

std::vector<SequenceObjectPtr> SequenceObjectList::FindInRange(FrameNumber first, FrameNumber last) const
{
    std::vector<SequenceObjectPtr> found;
    for (const auto& object : m_objects) {
        if (object->StartFrame() >= last)
            break;
        if (object->EndFrame() > first && object->Length() > 0)
            found.push_back(object);
    }
    return found;
}

void SequenceObjectList::FindAdjacentObjects(FrameNumber frame, SequenceObjectPtr& before, SequenceObjectPtr& after,
                                             const SequenceObjectPtr& excluded) const
{
    before.reset();
    after.reset();
    for (const auto& object : m_objects) {
        if (object == excluded)
            continue;
        if (object->EndFrame() <= frame) {
            if (!before || object->EndFrame() >= before->EndFrame())
                before = object;
        } else if (object->StartFrame() >= frame) {
            if (!after || object->StartFrame() < after->StartFrame())
                after = object;
        }
    }
}

SequenceObjectPtr SequenceObjectList::FindAfterFrame(FrameNumber frame, bool includeCovering) const
{
    for (const auto& object : m_objects) {
        if (object->StartFrame() >= frame || (includeCovering && object->EndFrame() > frame))
            return object;
    }
    return nullptr;
}

SequenceObjectPtr SequenceObjectList::FindBeforeFrame(FrameNumber frame, bool includeCovering) const
{
    SequenceObjectPtr best;
    for (const auto& object : m_objects) {
        const bool ends = object->EndFrame() <= frame;
        const bool covers = includeCovering && object->StartFrame() < frame && frame < object->EndFrame();
        if ((ends || covers) && (!best || object->EndFrame() >= best->EndFrame()))
            best = object;
    }
    return best;
}

SequenceObjectPtr SequenceObjectList::FirstByTime() const { return m_objects.empty() ? nullptr : m_objects.front(); }

SequenceObjectPtr SequenceObjectList::LastByTime() const
{
    SequenceObjectPtr last;
    for (const auto& object : m_objects) {
        if (!last || object->EndFrame() >= last->EndFrame())
            last = object;
    }
    return last;
}

} // namespace kesp::ledra
