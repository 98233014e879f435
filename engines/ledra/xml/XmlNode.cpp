#include "engines/ledra/xml/XmlNode.h"

#include "engines/ledra/xml/XmlText.h"
#include "engines/ledra/xml/XmlTree.h"
#include "engines/ledra/xml/XmlWriter.h"

#include <QDomDocument>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace kesp::ledra {

namespace {

bool IsText(const pugi::xml_node& node)
{
    const pugi::xml_node_type type = node.type();
    return type == pugi::node_pcdata || type == pugi::node_cdata;
}

bool IsNamed(const pugi::xml_node& node, const Utf8Name& name)
{
    return node.type() == pugi::node_element && std::strcmp(node.name(), name.Data()) == 0;
}

struct NameFilter {
    std::uint64_t bits[2] = {0, 0};

    static std::pair<unsigned, unsigned> Bits(std::uint64_t hash) { return {hash & 127u, (hash >> 7) & 127u}; }
    void Add(std::uint64_t hash)
    {
        const auto [a, b] = Bits(hash);
        bits[a >> 6] |= std::uint64_t(1) << (a & 63);
        bits[b >> 6] |= std::uint64_t(1) << (b & 63);
    }
    void Add(const char* name) { Add(XmlText::NameHash(name, std::strlen(name))); }
    bool MayHold(std::uint64_t hash) const
    {
        const auto [a, b] = Bits(hash);
        return (bits[a >> 6] >> (a & 63) & 1) && (bits[b >> 6] >> (b & 63) & 1);
    }
};

void SetUtf8Value(pugi::xml_node node, const QString& text)
{
    std::string utf8;
    XmlText::AppendUtf8(text, utf8);
    node.set_value(utf8.c_str(), utf8.size());
}

void CopyDom(const QDomElement& from, pugi::xml_node to)
{
    to.set_name(Utf8Name(from.tagName()).Data());
    const QDomNamedNodeMap attributes = from.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        std::string value;
        XmlText::AppendUtf8(attribute.value(), value);
        to.append_attribute(Utf8Name(attribute.name()).Data()).set_value(value.c_str(), value.size());
    }
    for (QDomNode child = from.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElement())
            CopyDom(child.toElement(), to.append_child(pugi::node_element));
        else if (child.isCDATASection())
            SetUtf8Value(to.append_child(pugi::node_cdata), child.toCDATASection().data());
        else if (child.isText())
            SetUtf8Value(to.append_child(pugi::node_pcdata), child.toText().data());
        else if (child.isComment())
            SetUtf8Value(to.append_child(pugi::node_comment), child.toComment().data());
    }
}

QDomElement CopyToDom(const pugi::xml_node& from, QDomDocument& document)
{
    QDomElement element = document.createElement(XmlText::ToQString(from.name()));
    for (const pugi::xml_attribute& attribute : from.attributes())
        element.setAttribute(XmlText::ToQString(attribute.name()), XmlText::ToQString(attribute.value()));
    for (const pugi::xml_node& child : from.children()) {
        switch (child.type()) {
        case pugi::node_element: element.appendChild(CopyToDom(child, document)); break;
        case pugi::node_pcdata: element.appendChild(document.createTextNode(XmlText::ToQString(child.value()))); break;
        case pugi::node_cdata:
            element.appendChild(document.createCDATASection(XmlText::ToQString(child.value())));
            break;
        case pugi::node_comment: element.appendChild(document.createComment(XmlText::ToQString(child.value()))); break;
        default: break;
        }
    }
    return element;
}

} // namespace

XmlNode::XmlNode(std::shared_ptr<XmlTree> tree, pugi::xml_node node)
    : m_tree(node ? std::move(tree) : nullptr)
    , m_node(node)
{
}

XmlNode::XmlNode(const QDomElement& element)
{
    if (element.isNull())
        return;
    m_tree = std::make_shared<XmlTree>();
    m_node = m_tree->document.append_child(pugi::node_element);
    CopyDom(element, m_node);
}

QString XmlNode::Name() const { return m_node ? XmlText::ToQString(m_node.name()) : QString(); }

QString XmlNode::Text() const
{
    pugi::xml_node child = m_node.first_child();
    if (!child)
        return QString();
    if (!child.next_sibling())
        return IsText(child) ? XmlText::ToQString(child.value()) : QString();
    std::string text;
    for (; child; child = child.next_sibling()) {
        if (IsText(child))
            text += child.value();
    }
    return QString::fromStdString(text);
}

void XmlNode::SetText(const QString& text)
{
    if (!m_node)
        return;
    if (m_node.first_child()) {
        m_node.remove_children();
        Changed();
    }
    if (!text.isEmpty())
        SetUtf8Value(m_node.append_child(pugi::node_pcdata), text);
}

bool XmlNode::HasAttribute(const QString& name) const { return m_node && m_node.attribute(Utf8Name(name).Data()); }

QString XmlNode::Attribute(const QString& name) const
{
    if (!m_node)
        return QString();
    return XmlText::ToQString(m_node.attribute(Utf8Name(name).Data()).value());
}

void XmlNode::SetAttribute(const QString& name, const QString& value)
{
    if (!m_node)
        return;
    const Utf8Name key(name);
    pugi::xml_attribute attribute = m_node.attribute(key.Data());
    if (!attribute)
        attribute = m_node.append_attribute(key.Data());
    std::string utf8;
    XmlText::AppendUtf8(value, utf8);
    attribute.set_value(utf8.c_str(), utf8.size());
}

XmlNode XmlNode::ChildNode(const QString& name) const
{
    if (!m_node)
        return XmlNode();
    const Utf8Name key(name);
    const std::uint64_t hash = XmlText::NameHash(key.Data(), key.Size());
    NameFilter passed;
    passed.bits[0] = m_passedNames[0];
    passed.bits[1] = m_passedNames[1];
    const bool cursorValid = m_cursor && m_cursorGeneration == m_tree->generation;
    if (cursorValid && !passed.MayHold(hash)) {
        // No child up to the cursor has the name: the first one, if any, follows it.
        NameFilter ahead = passed;
        for (pugi::xml_node child = m_cursor.next_sibling(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element)
                continue;
            if (std::strcmp(child.name(), key.Data()) == 0) {
                ahead.Add(hash);
                m_cursor = child;
                m_passedNames[0] = ahead.bits[0];
                m_passedNames[1] = ahead.bits[1];
                return Wrap(child);
            }
            ahead.Add(child.name());
        }
        return XmlNode();
    }
    NameFilter scanned;
    for (pugi::xml_node child = m_node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        if (std::strcmp(child.name(), key.Data()) == 0) {
            scanned.Add(hash);
            m_cursor = child;
            m_cursorGeneration = m_tree->generation;
            m_passedNames[0] = scanned.bits[0];
            m_passedNames[1] = scanned.bits[1];
            return Wrap(child);
        }
        scanned.Add(child.name());
    }
    return XmlNode();
}

XmlNode XmlNode::FirstChildNode() const
{
    pugi::xml_node child = m_node.first_child();
    while (child && child.type() != pugi::node_element)
        child = child.next_sibling();
    return Wrap(child);
}

XmlNode XmlNode::NextSiblingNode() const
{
    pugi::xml_node sibling = m_node.next_sibling();
    while (sibling && sibling.type() != pugi::node_element)
        sibling = sibling.next_sibling();
    return Wrap(sibling);
}

XmlNode XmlNode::NextSiblingNode(const QString& name) const
{
    if (!m_node)
        return XmlNode();
    const Utf8Name key(name);
    pugi::xml_node sibling = m_node.next_sibling();
    while (sibling && !IsNamed(sibling, key))
        sibling = sibling.next_sibling();
    return Wrap(sibling);
}

int XmlNode::ChildNodeCount() const
{
    int count = 0;
    for (pugi::xml_node child = m_node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element)
            ++count;
    }
    return count;
}

XmlNode XmlNode::AppendElementNode(const QString& name)
{
    if (!m_node)
        return XmlNode();
    pugi::xml_node child = m_node.append_child(pugi::node_element);
    child.set_name(Utf8Name(name).Data());
    return Wrap(child);
}

XmlNode XmlNode::AppendTextElementNode(const QString& name, const QString& text)
{
    XmlNode child = AppendElementNode(name);
    if (!child.IsNull() && !text.isEmpty())
        SetUtf8Value(child.m_node.append_child(pugi::node_pcdata), text);
    return child;
}

XmlNode XmlNode::AppendChildNode(const XmlNode& node)
{
    if (!m_node || !node.m_node)
        return XmlNode();
    if (node.m_tree == m_tree) {
        const pugi::xml_node moved = m_node.append_move(node.m_node);
        if (moved)
            Changed();
        return Wrap(moved);
    }
    return Wrap(m_node.append_copy(node.m_node));
}

void XmlNode::RemoveChildNode(const XmlNode& child)
{
    if (!m_node || !child.m_node || child.m_node.parent() != m_node)
        return;
    m_node.remove_child(child.m_node);
    Changed();
}

QString XmlNode::ToXmlString() const
{
    if (!m_node)
        return QString();
    return QString::fromUtf8(XmlWriter::Write(m_node, false, true));
}

QDomElement XmlNode::DomElement() const
{
    if (!m_node)
        return QDomElement();
    QDomDocument document;
    QDomElement element = CopyToDom(m_node, document);
    document.appendChild(element);
    return element;
}

void XmlNode::Changed() const { ++m_tree->generation; }

} // namespace kesp::ledra
