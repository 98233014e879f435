#pragma once

#include <QDomElement>
#include <QString>

namespace kesp::ledra {

/// An element of an `XmlDocument`. A value type that shares the element with its
/// document: copies name the same element, and the node stays valid while any copy
/// or the document lives. A null node stands for "no such element".
class XmlNode {
public:
    XmlNode() = default;
    explicit XmlNode(const QDomElement& element);

    bool IsNull() const { return m_element.isNull(); }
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
    XmlNode FirstChildNode() const;
    XmlNode NextSiblingNode() const;
    /// The next sibling element named `name`, or a null node.
    XmlNode NextSiblingNode(const QString& name) const;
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

    const QDomElement& DomElement() const { return m_element; }

    bool operator==(const XmlNode& other) const { return m_element == other.m_element; }
    bool operator!=(const XmlNode& other) const { return !(*this == other); }

private:
    QDomElement m_element;
};

} // namespace kesp::ledra
