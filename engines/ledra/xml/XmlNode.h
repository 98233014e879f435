#pragma once

#include <QDomElement>
#include <QString>

#include <pugixml.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace kesp::ledra {

struct XmlTree;

/// An element of an `XmlDocument`. A value type that shares the element with its
/// document: copies name the same element, and the node keeps the document's tree alive
/// while any copy lives. A null node stands for "no such element".
///
/// Fields read in the order they are stored cost one step each: `ChildNode` goes on from
/// the child it found last (a filter of the names it passed tells whether an earlier child
/// could hold the name), so reading every field of an element never rescans its children.
class XmlNode {
public:
    XmlNode() = default;
    XmlNode(std::shared_ptr<XmlTree> tree, pugi::xml_node node);
    /// A copy of a DOM element, in a tree of its own.
    explicit XmlNode(const QDomElement& element);

    bool IsNull() const { return !m_node; }
    QString Name() const;

    /// The text held directly by the element (its text and character-data children).
    QString Text() const;
    /// Replaces every child of the element by one text child.
    void SetText(const QString& text);

    bool HasAttribute(const QString& name) const;
    /// The attribute's text, or an empty text when the attribute is missing.
    QString Attribute(const QString& name) const;
    void SetAttribute(const QString& name, const QString& value);

    /// The first child element named `name`, or a null node.
    XmlNode ChildNode(const QString& name) const;
    /// The same for a name given in UTF-8.
    XmlNode ChildNode(const char* name) const;
    /// The first child element of each name, found in one pass over the children; a null node
    /// for a name no child has.
    template <std::size_t N>
    std::array<XmlNode, N> ChildNodes(const char* const (&names)[N]) const;
    XmlNode FirstChildNode() const;
    XmlNode NextSiblingNode() const;
    /// The next sibling element named `name`, or a null node.
    XmlNode NextSiblingNode(const QString& name) const;
    /// The same for a name given in UTF-8.
    XmlNode NextSiblingNode(const char* name) const;
    int ChildNodeCount() const;

    /// Appends a new, empty child element and returns it.
    XmlNode AppendElementNode(const QString& name);
    /// Appends a new child element holding `text`.
    XmlNode AppendTextElementNode(const QString& name, const QString& text);
    /// Appends `node` as the last child: moved when it belongs to this document,
    /// otherwise a deep copy of it is appended. Returns the appended element.
    XmlNode AppendChildNode(const XmlNode& node);
    /// Removes a child element; nothing happens when `child` is not a child of this node.
    void RemoveChildNode(const XmlNode& child);

    /// The element and everything below it as XML text (indented, no declaration).
    QString ToXmlString() const;

    /// A DOM copy of the element and everything below it; changing the copy leaves this
    /// node as it is.
    QDomElement DomElement() const;

    pugi::xml_node PugiNode() const { return m_node; }

    bool operator==(const XmlNode& other) const { return m_node == other.m_node; }
    bool operator!=(const XmlNode& other) const { return !(*this == other); }

private:
    friend class XmlTreeSink;
    friend class XmlFields; // gives the children it found among an element's as nodes of its document

    XmlNode Wrap(pugi::xml_node node) const { return XmlNode(m_tree, node); }
    XmlNode ChildNode(const char* name, std::uint64_t hash) const;
    void Changed() const;

    std::shared_ptr<XmlTree> m_tree;
    pugi::xml_node m_node;

    // The look-up cursor of ChildNode: the child found last, the tree generation it was
    // found in and a two-bit filter of the names of the children up to it; once a look-up
    // found nothing, a filter of the names of every child, kept for the same generation and
    // last child (appending leaves the generation alone).
    mutable pugi::xml_node m_cursor;
    mutable std::uint64_t m_cursorGeneration = 0;
    mutable std::uint64_t m_passedNames[2] = {0, 0};
    mutable std::uint64_t m_allNames[2] = {0, 0};
    mutable pugi::xml_node m_allNamesLast;
    mutable bool m_allNamesKept = false;
};

template <std::size_t N>
std::array<XmlNode, N> XmlNode::ChildNodes(const char* const (&names)[N]) const
{
    std::array<XmlNode, N> found;
    std::size_t missing = N;
    for (pugi::xml_node child = m_node.first_child(); child && missing > 0; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        for (std::size_t i = 0; i < N; ++i) {
            if (found[i].IsNull() && std::strcmp(child.name(), names[i]) == 0) {
                found[i] = Wrap(child);
                --missing;
                break;
            }
        }
    }
    return found;
}

} // namespace kesp::ledra
