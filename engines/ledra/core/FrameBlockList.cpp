/*
 * Keeps a set of frames as a sorted vector of blocks with a gap between neighbours, and does set
 * arithmetic on it. AddBlock restores that form after an insertion, merging what the new block
 * reaches. Difference and Intersection walk both lists once as 64-bit ranges and build their
 * result directly, which works because both inputs are sorted and disjoint. The binary searches
 * and the plain vector comparison for equality rest on the same form, since a set of frames then
 * has a single representation.
 */
#include "engines/ledra/core/FrameBlockList.h"

#include <algorithm>
#include <cstdint>

namespace kesp::ledra {

namespace {

// Blocks are worked on as half-open 64-bit ranges so that no end overflows.
struct Range {
    std::int64_t begin;
    std::int64_t end;
};

std::vector<Range> Ranges(const std::vector<FrameBlock>& blocks)
{
    std::vector<Range> ranges;
    ranges.reserve(blocks.size());
    for (const FrameBlock& b : blocks)
        ranges.push_back({b.start, static_cast<std::int64_t>(b.start) + b.count});
    return ranges;
}

std::vector<FrameBlock> ToBlocks(const std::vector<Range>& ranges)
{
    std::vector<FrameBlock> blocks;
    blocks.reserve(ranges.size());
    for (const Range& r : ranges) {
        // The lengths fit FrameCount_t because the callers pass pieces of existing blocks.
        if (r.end > r.begin)
            blocks.emplace_back(static_cast<FrameNumber>(r.begin), static_cast<FrameCount_t>(r.end - r.begin));
    }
    return blocks;
}

} // namespace

FrameBlockList::FrameBlockList(std::initializer_list<FrameBlock> blocks)
{
    for (const FrameBlock& b : blocks)
        AddBlock(b.start, b.count);
}

void FrameBlockList::AddBlock(FrameNumber start, FrameCount_t count)
{
    // An empty or negative block must not get in, as the searches expect the ends to ascend with
    // the starts.
    if (count <= 0)
        return;
    // In place: the blocks the new one reaches (touching blocks merge) become one.
    const auto end = [](const FrameBlock& b) { return static_cast<std::int64_t>(b.start) + b.count; };
    Range added{start, static_cast<std::int64_t>(start) + count};
    // Finds the first block that ends at or after the new start, so a block that merely touches it
    // counts. With blocks 0-10 and 20-30 (ends exclusive), adding 10-20 starts at the first block,
    // absorbs both in the loop and leaves 0-30.
    const auto first = std::lower_bound(m_blocks.begin(), m_blocks.end(), added.begin,
                                        [&](const FrameBlock& b, std::int64_t value) { return end(b) < value; });
    auto last = first;
    while (last != m_blocks.end() && last->start <= added.end) {
        added.begin = std::min<std::int64_t>(added.begin, last->start);
        added.end = std::max(added.end, end(*last));
        ++last;
    }
    const FrameBlock merged(static_cast<FrameNumber>(added.begin), static_cast<FrameCount_t>(added.end - added.begin));
    // Nothing was reached, and inserting before `first` keeps the order.
    if (first == last) {
        m_blocks.insert(first, merged);
        return;
    }
    *first = merged;
    // The merged block took the first slot, so the other absorbed blocks go; with one absorbed
    // block this range is empty.
    m_blocks.erase(first + 1, last);
}

void FrameBlockList::RemoveBlock(FrameNumber start, FrameCount_t count)
{
    if (count <= 0)
        return;
    FrameBlockList removed;
    removed.AddBlock(start, count);
    *this = Difference(removed);
}

void FrameBlockList::Add(const FrameBlockList& other)
{
    // Adding a list to itself changes nothing, and the loop below would otherwise walk a vector
    // that AddBlock modifies.
    if (&other == this)
        return;
    if (m_blocks.empty()) {
        m_blocks = other.m_blocks;
        return;
    }
    for (const FrameBlock& b : other.m_blocks)
        AddBlock(b.start, b.count);
}

FrameBlockList FrameBlockList::Union(const FrameBlockList& other) const
{
    FrameBlockList result = *this;
    result.Add(other);
    return result;
}

FrameBlockList FrameBlockList::Difference(const FrameBlockList& other) const
{
    const std::vector<Range> mine = Ranges(m_blocks);
    const std::vector<Range> theirs = Ranges(other.m_blocks);
    std::vector<Range> out;
    std::size_t j = 0;
    // Taken by value because `begin` moves forward as pieces are cut off the front.
    for (Range r : mine) {
        while (j < theirs.size() && theirs[j].end <= r.begin)
            ++j;
        // The inner scan has its own index because one removed range can reach several of ours.
        // For 0-10 and 20-30 minus 5-25, the first range leaves 0-5, and the second meets the same
        // removed range again and leaves 25-30.
        std::size_t k = j;
        while (k < theirs.size() && theirs[k].begin < r.end) {
            if (theirs[k].begin > r.begin)
                out.push_back({r.begin, theirs[k].begin});
            r.begin = std::max(r.begin, theirs[k].end);
            if (r.begin >= r.end)
                break;
            ++k;
        }
        if (r.begin < r.end)
            out.push_back(r);
    }
    FrameBlockList result;
    result.m_blocks = ToBlocks(out);
    return result;
}

FrameBlockList FrameBlockList::Intersection(const FrameBlockList& other) const
{
    const std::vector<Range> a = Ranges(m_blocks);
    const std::vector<Range> b = Ranges(other.m_blocks);
    std::vector<Range> out;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const std::int64_t begin = std::max(a[i].begin, b[j].begin);
        const std::int64_t end = std::min(a[i].end, b[j].end);
        if (begin < end)
            out.push_back({begin, end});
        // The range that ends first can't overlap anything further, while the other may still meet
        // the next one. On equal ends `j` moves on and the finished range in `a` yields no more
        // overlap.
        if (a[i].end < b[j].end)
            ++i;
        else
            ++j;
    }
    FrameBlockList result;
    result.m_blocks = ToBlocks(out);
    return result;
}

bool FrameBlockList::Contains(FrameNumber frame) const
{
    // Finds the first block that starts after the frame; the block before it is the one that could
    // hold the frame.
    auto it = std::upper_bound(m_blocks.begin(), m_blocks.end(), frame,
                               [](FrameNumber value, const FrameBlock& b) { return value < b.start; });
    if (it == m_blocks.begin())
        return false;
    --it;
    return static_cast<std::int64_t>(frame) < static_cast<std::int64_t>(it->start) + it->count;
}

bool FrameBlockList::Intersects(const FrameBlockList& other) const { return !Intersection(other).IsEmpty(); }

long long FrameBlockList::FrameCount() const
{
    long long total = 0;
    for (const FrameBlock& b : m_blocks)
        total += b.count;
    return total;
}

} // namespace kesp::ledra
