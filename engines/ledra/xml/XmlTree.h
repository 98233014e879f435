#pragma once

#include <pugixml.hpp>

#include <cstdint>

namespace kesp::ledra {

/// The tree that an `XmlDocument` and all its `XmlNode`s share.
struct XmlTree {
    pugi::xml_document document;
    /// Counts the times an element left its place (removed, moved or replaced). A node's
    /// look-up cursor is only trusted while the count is the one it was taken at.
    std::uint64_t generation = 0;
};

} // namespace kesp::ledra
