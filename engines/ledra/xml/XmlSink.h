#pragma once

#include "engines/ledra/xml/XmlNode.h"

#include <pugixml.hpp>

#include <functional>
#include <vector>

namespace kesp::ledra {

/// Where a model object writes its elements, one after the other in document order: into a
/// tree (`XmlTreeSink`) or straight as text (`XmlTextWriter`). Both give the same document: the
/// text written straight is byte for byte the text `XmlWriter` writes of the tree.
///
/// An element is `Start`, its attributes, then its content (texts, elements, trees), then
/// `End`. Attributes come right after `Start`, before any content. Names and texts are UTF-8
/// and end at their first null byte, as the tree keeps them.
class XmlSink {
public:
    virtual ~XmlSink() = default;

    virtual void Start(const char* name) = 0;
    virtual void Attribute(const char* name, const char* value) = 0;
    /// A text child; an empty one too, which still makes "<a></a>" of an element that holds
    /// nothing else.
    virtual void Text(const char* text) = 0;
    virtual void End() = 0;
    /// Elements that `write` appends to the open element (or, with none open, to the sink's
    /// parent), for writers that build a tree.
    virtual void Tree(const std::function<void(XmlNode& parent)>& write) = 0;

    /// An element holding `text`; no text child for an empty text ("<a/>").
    void TextElement(const char* name, const char* text)
    {
        Start(name);
        if (*text)
            Text(text);
        End();
    }
};

/// Appends the elements to a parent element of a document.
class XmlTreeSink final : public XmlSink {
public:
    explicit XmlTreeSink(XmlNode& parent);

    void Start(const char* name) override;
    void Attribute(const char* name, const char* value) override;
    void Text(const char* text) override;
    void End() override;
    void Tree(const std::function<void(XmlNode& parent)>& write) override;

    /// The first element started on the parent (a null node before that, or on a null parent).
    XmlNode First() const;

private:
    pugi::xml_node Open() const { return m_open.empty() ? m_parent.PugiNode() : m_open.back(); }

    XmlNode& m_parent;
    pugi::xml_node m_first;
    std::vector<pugi::xml_node> m_open;
};

/// The tree form of an object that writes its elements to a sink: builds them under `parent`
/// and returns the first.
template <class Writer>
XmlNode WriteTree(const Writer& object, XmlNode& parent)
{
    XmlTreeSink sink(parent);
    object.Write(sink);
    return sink.First();
}

} // namespace kesp::ledra
