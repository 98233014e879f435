#include "engines/ledra/xml/XmlNode.h"

#include "engines/ledra/xml/XmlWriter.h"

namespace kesp::ledra {

XmlNode::XmlNode(const QDomElement& element)
    : m_element(element)
{
}

QString XmlNode::Name() const { return m_element.tagName(); }

QString XmlNode::Text() const
{
    QString text;
    for (QDomNode child = m_element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isText() || child.isCDATASection())
            text += child.toCharacterData().data();
    }
    return text;
}

void XmlNode::SetText(const QString& text)
{
    if (m_element.isNull())
        return;
    while (m_element.hasChildNodes())
        m_element.removeChild(m_element.firstChild());
    if (!text.isEmpty())
        m_element.appendChild(m_element.ownerDocument().createTextNode(text));
}

bool XmlNode::HasAttribute(const QString& name) const { return m_element.hasAttribute(name); }

QString XmlNode::Attribute(const QString& name) const { return m_element.attribute(name); }

void XmlNode::SetAttribute(const QString& name, const QString& value) { m_element.setAttribute(name, value); }

XmlNode XmlNode::ChildNode(const QString& name) const { return XmlNode(m_element.firstChildElement(name)); }

XmlNode XmlNode::FirstChildNode() const { return XmlNode(m_element.firstChildElement()); }

XmlNode XmlNode::NextSiblingNode() const { return XmlNode(m_element.nextSiblingElement()); }

XmlNode XmlNode::NextSiblingNode(const QString& name) const { return XmlNode(m_element.nextSiblingElement(name)); }

int XmlNode::ChildNodeCount() const
{
    int count = 0;
    for (QDomElement e = m_element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        ++count;
    return count;
}

XmlNode XmlNode::AppendElementNode(const QString& name)
{
    if (m_element.isNull())
        return XmlNode();
    QDomElement child = m_element.ownerDocument().createElement(name);
    m_element.appendChild(child);
    return XmlNode(child);
}

XmlNode XmlNode::AppendTextElementNode(const QString& name, const QString& text)
{
    XmlNode child = AppendElementNode(name);
    if (!child.IsNull() && !text.isEmpty())
        child.m_element.appendChild(m_element.ownerDocument().createTextNode(text));
    return child;
}

XmlNode XmlNode::AppendChildNode(const XmlNode& node)
{
    if (m_element.isNull() || node.IsNull())
        return XmlNode();
    QDomDocument document = m_element.ownerDocument();
    QDomNode appended;
    if (node.m_element.ownerDocument() == document)
        appended = m_element.appendChild(node.m_element);
    else
        appended = m_element.appendChild(document.importNode(node.m_element, true));
    return XmlNode(appended.toElement());
}

void XmlNode::RemoveChildNode(const XmlNode& child)
{
    if (m_element.isNull() || child.IsNull() || child.m_element.parentNode() != m_element)
        return;
    m_element.removeChild(child.m_element);
}

QString XmlNode::ToXmlString() const
{
    if (m_element.isNull())
        return QString();
    return QString::fromUtf8(XmlWriter::Write(m_element, false, true));
}

} // namespace kesp::ledra
