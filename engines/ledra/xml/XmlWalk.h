#pragma once

#include "engines/ledra/xml/XmlNode.h"

#include <vector>

namespace kesp::ledra {

/// What a walk over a tree of nodes does after visiting a node.
enum class XmlWalkStep {
    IntoChildren, ///< visit the node's children next
    PastChildren, ///< go on past the node without its children
    Stop, ///< end the walk
};

/// Visits `root` and the nodes under it in document order (each node before its children,
/// siblings in turn) with a list of its own, so the input's nesting never becomes the depth of
/// calls. `visit(node)` returns an `XmlWalkStep`; the walk returns false when a visit stopped it.
template <typename Visit>
bool WalkInDocumentOrder(const XmlNode& root, Visit visit)
{
    std::vector<XmlNode> pending{root};
    std::vector<XmlNode> children;
    while (!pending.empty()) {
        const XmlNode node = pending.back();
        pending.pop_back();
        if (node.IsNull())
            continue;
        const XmlWalkStep step = visit(node);
        if (step == XmlWalkStep::Stop)
            return false;
        if (step == XmlWalkStep::PastChildren)
            continue;
        children.clear();
        for (XmlNode child = node.FirstChildNode(); !child.IsNull(); child = child.NextSiblingNode())
            children.push_back(child);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return true;
}

} // namespace kesp::ledra
