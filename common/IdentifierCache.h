#pragma once

#include "qvtl/QvID.h"

#include <boost/any.hpp>

#include <memory>
#include <stdexcept>
#include <unordered_map>

namespace kesp::ui::common {

/// A model's cache of objects of one kind by identifier.
template <typename T>
using ObjectCache = std::unordered_map<qvtl::QvID, std::shared_ptr<T>>;

/// The text of a look-up of an identifier that a cache does not hold.
inline constexpr const char* UncachedKeyText = "invalid unordered_map<K, T> key";

/// The cached object; std::out_of_range UncachedKeyText when the cache does not hold it.
template <typename T>
const std::shared_ptr<T>& CachedAt(const ObjectCache<T>& cache, const qvtl::QvID& id)
{
    const auto it = cache.find(id);
    if (it == cache.end())
        throw std::out_of_range(UncachedKeyText);
    return it->second;
}

/// The object a message carries, as a shared pointer of the type its kind names;
/// boost::bad_any_cast when it holds another type.
template <typename T>
std::shared_ptr<T> Held(const boost::any& object)
{
    return boost::any_cast<std::shared_ptr<T>>(object);
}

} // namespace kesp::ui::common
