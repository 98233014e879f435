#pragma once

#include "engines/ledra/core/FrameBlock.h"

#include <initializer_list>
#include <vector>

namespace kesp::ledra {

/// A set of frames kept as sorted, disjoint, non-touching blocks.
class FrameBlockList {
public:
    using const_iterator = std::vector<FrameBlock>::const_iterator;

    FrameBlockList() = default;
    /// Blocks in any order, overlapping or not; blocks of no frames are ignored.
    FrameBlockList(std::initializer_list<FrameBlock> blocks);

    /// Adds the frames of a block (count 0 or less adds nothing).
    void AddBlock(FrameNumber start, FrameCount_t count);
    void AddFrame(FrameNumber frame) { AddBlock(frame, 1); }
    void RemoveBlock(FrameNumber start, FrameCount_t count);
    void RemoveFrame(FrameNumber frame) { RemoveBlock(frame, 1); }
    void Clear() { m_blocks.clear(); }
    /// Adds the frames of `other` in place: the union without a copy of this list.
    void Add(const FrameBlockList& other);

    FrameBlockList Union(const FrameBlockList& other) const;
    FrameBlockList Difference(const FrameBlockList& other) const;
    FrameBlockList Intersection(const FrameBlockList& other) const;

    bool IsEmpty() const { return m_blocks.empty(); }
    bool Contains(FrameNumber frame) const;
    bool Intersects(const FrameBlockList& other) const;
    /// Number of blocks.
    int Count() const { return static_cast<int>(m_blocks.size()); }
    /// Number of frames in all blocks.
    long long FrameCount() const;
    const std::vector<FrameBlock>& Blocks() const { return m_blocks; }
    const_iterator begin() const { return m_blocks.begin(); }
    const_iterator end() const { return m_blocks.end(); }

    bool operator==(const FrameBlockList& other) const { return m_blocks == other.m_blocks; }
    bool operator!=(const FrameBlockList& other) const { return !(*this == other); }

private:
    std::vector<FrameBlock> m_blocks;
};

} // namespace kesp::ledra
