#pragma once

#include "engines/ledra/observe/NotificationData.h"

#include <type_traits>
#include <utility>

namespace kesp::ledra {

namespace detail {

template <typename T, typename = void>
struct HasFrameRange : std::false_type {
};
template <typename T>
struct HasFrameRange<
    T, std::void_t<decltype(std::declval<const T&>()->StartFrame()), decltype(std::declval<const T&>()->EndFrame())>>
    : std::true_type {
};

} // namespace detail

/// How an observed list describes a change of its items to its observers.
struct ResponseDelegate {
    /// Every change sets the three change flags and names no frames.
    struct None {
        template <typename T>
        static NotificationData Describe(const T&)
        {
            return NotificationData::AllChanged();
        }
    };

    /// Every change also marks the frames the item covers (start to end, end exclusive) dirty,
    /// for items that have frames; for lists whose changes invalidate rendered frames.
    struct RecordChanges {
        template <typename T>
        static NotificationData Describe(const T& item)
        {
            NotificationData data = NotificationData::AllChanged();
            if constexpr (detail::HasFrameRange<T>::value) {
                if (item) {
                    const auto start = item->StartFrame();
                    const auto end = item->EndFrame();
                    if (end > start)
                        data.dirtyFrames.AddBlock(start, end - start);
                }
            }
            return data;
        }
    };
};

} // namespace kesp::ledra
