/*
 * Builds elements directly in a pugixml tree, with a stack of the open ones: starting an element
 * pushes it, ending pops it, and whatever is written between goes to the top one, or to the parent
 * node when none is open.
 */
#include "engines/ledra/xml/XmlSink.h"

namespace kesp::ledra {

XmlTreeSink::XmlTreeSink(XmlNode& parent)
    : m_parent(parent)
{
}

void XmlTreeSink::Start(const char* name)
{
    pugi::xml_node element = Open().append_child(pugi::node_element);
    element.set_name(name);
    if (m_open.empty() && !m_first)
        m_first = element;
    m_open.push_back(element);
}

void XmlTreeSink::Attribute(const char* name, const char* value) { Open().append_attribute(name).set_value(value); }

void XmlTreeSink::Text(const char* text) { Open().append_child(pugi::node_pcdata).set_value(text); }

void XmlTreeSink::End()
{
    // An end without an open element is ignored, as popping an empty vector is undefined.
    if (!m_open.empty())
        m_open.pop_back();
}

void XmlTreeSink::Tree(const std::function<void(XmlNode& parent)>& write)
{
    if (m_open.empty()) {
        write(m_parent);
        return;
    }
    XmlNode open = m_parent.Wrap(m_open.back());
    write(open);
}

XmlNode XmlTreeSink::First() const { return m_parent.Wrap(m_first); }

} // namespace kesp::ledra
