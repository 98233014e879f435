#pragma once

#include "engines/ledra/xml/XmlHelper.h"
#include "engines/ledra/xml/XmlNode.h"
#include "engines/ledra/xml/XmlText.h"

#include <QString>

#include <memory>
#include <tuple>
#include <vector>

namespace kesp::ledra {

/// Reads a tree whose elements keep their children in a list element of their own
/// (`<Item>... <Children> <Item/>... </Children> </Item>`) with a list of its own, not by
/// recursion, so the nesting of the input never reaches the stack. `readOne` builds one node
/// from its element without its children; `attach(parent, child)` adds a child after the ones
/// before it. A child nested more than `maxDepth` levels below `element` is refused
/// (`XmlParseException` code 7) when it is met, before anything below it is read.
template <typename Node, typename ReadOne, typename Attach>
std::shared_ptr<Node> ReadNestedElements(const XmlNode& element, const QString& listName, const QString& childName,
                                         int maxDepth, ReadOne readOne, Attach attach)
{
    const Utf8Name child(childName); // converted once for every look-up of the children
    std::shared_ptr<Node> top = readOne(element);
    std::vector<std::tuple<XmlNode, Node*, int>> pending{{element, top.get(), 0}};
    while (!pending.empty()) {
        const auto [node, parent, depth] = pending.back();
        pending.pop_back();
        const XmlNode list = XmlHelper::RequiredChild(node, listName);
        for (XmlNode item = list.ChildNode(child.Data()); !item.IsNull(); item = item.NextSiblingNode(child.Data())) {
            if (depth + 1 > maxDepth)
                XmlHelper::ThrowInvalidValue(item);
            std::shared_ptr<Node> read = readOne(item);
            attach(*parent, read);
            pending.emplace_back(item, read.get(), depth + 1);
        }
    }
    return top;
}

} // namespace kesp::ledra
