/*
 * Wraps pugixml elements as nodes that share one tree, and copies them to and from Qt's DOM. Names
 * and texts become UTF-8 on the way in and `QString` on the way out. Look-ups of a child by name
 * end in the private `ChildNode`, which goes on from the child found last and keeps two small name
 * filters that tell when it must start over or can give up at once. Both rest on the tree's
 * `generation`: a method that removes or moves nodes raises it through `Changed`, while one that
 * only appends does not.
 */
#include "engines/ledra/xml/XmlNode.h"

#include "engines/ledra/xml/XmlName.h"
#include "engines/ledra/xml/XmlText.h"
#include "engines/ledra/xml/XmlTree.h"
#include "engines/ledra/xml/XmlWriter.h"

#include <QDomDocument>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kesp::ledra {

namespace {

// A set of names in 128 bits, two bits a name, that errs one way only: false from `MayHold` proves
// that a name was not added, while true may come from bits that other names set.
struct NameFilter {
    std::uint64_t bits[2] = {0, 0};

    // Two numbers from 0 to 127 out of the hash's low 14 bits: a hash of 200 gives 72 and 1, so
    // `Add` sets bit 8 of `bits[1]` and bit 1 of `bits[0]`.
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

/// The UTF-8 form of a look-up name and its filter hash. A name given as a string literal
/// (data of the program's own that never changes nor goes away) is converted once per thread
/// and taken from then on from a table; any other name is converted for the look-up.
class LookupName {
public:
    explicit LookupName(const QString& name)
    {
        // The accessor is non-const but does not detach, so this is the address of the shared
        // data. It serves as the key, which holds only for static data: a freed block's address
        // could come back with another name.
        QString::DataPtr data = const_cast<QString&>(name).data_ptr();
        if (!data->ref.isStatic()) {
            Convert(name);
            return;
        }
        // As many entries as the program has literals it looks names up with, at most; the
        // entries stay where they are while the table grows. A small direct-mapped cache in
        // front of it answers the names a reader asks for again and again without hashing.
        thread_local std::unordered_map<const void*, Kept> table;
        thread_local Recent recent[kRecentSlots];
        // Data 16384 bytes apart shares a slot (16384 >> 4 is 1024). The later name then
        // overwrites the earlier one here, and `table` still has both.
        Recent& slot = recent[(reinterpret_cast<std::uintptr_t>(data) >> 4) % kRecentSlots];
        if (slot.key != data) {
            const auto [at, added] = table.try_emplace(data);
            Kept& kept = at->second;
            if (added) {
                XmlText::AppendUtf8(name, kept.utf8);
                kept.hash = XmlText::NameHash(kept.utf8.data(), kept.utf8.size());
            }
            // The pointer stays good because a kept string is not changed once it is filled.
            slot = Recent{data, kept.utf8.c_str(), kept.hash};
        }
        m_data = slot.utf8;
        m_hash = slot.hash;
    }
    const char* Data() const { return m_data; }
    std::uint64_t Hash() const { return m_hash; }

private:
    struct Kept {
        std::string utf8;
        std::uint64_t hash = 0;
    };
    struct Recent {
        const void* key = nullptr;
        const char* utf8 = nullptr;
        std::uint64_t hash = 0;
    };
    static constexpr std::size_t kRecentSlots = 1024;
    void Convert(const QString& name)
    {
        m_own.emplace(name);
        m_data = m_own->Data();
        m_hash = XmlText::NameHash(m_own->Data(), m_own->Size());
    }

    // Filled only for a name converted for this look-up; for a literal, `m_data` points into the
    // thread's table instead.
    std::optional<Utf8Name> m_own;
    const char* m_data = nullptr;
    std::uint64_t m_hash = 0;
};

/// The first element from `from` on named `name`, or a null node.
pugi::xml_node FindElement(pugi::xml_node from, const char* name)
{
    for (; from; from = from.next_sibling()) {
        if (from.type() == pugi::node_element && SameXmlName(from.name(), name))
            return from;
    }
    return from;
}

/// Adds the names of the elements in [from, to) to the filter.
void AddNames(NameFilter& filter, pugi::xml_node from, const pugi::xml_node& to)
{
    // `to` has to be reachable from `from`, or null for the end of the list: the loop has no other
    // stop.
    for (; from != to; from = from.next_sibling()) {
        if (from.type() == pugi::node_element)
            filter.Add(from.name());
    }
}

// The node has to be of a kind that holds a value, such as text, character data or a comment;
// pugixml refuses to set one on an element.
void SetUtf8Value(pugi::xml_node node, const QString& text)
{
    std::string utf8;
    XmlText::AppendUtf8(text, utf8);
    node.set_value(utf8.c_str(), utf8.size());
}

// Fills an element that is already in its tree, calling itself for child elements. Kinds without a
// branch here, such as processing instructions, are left out.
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
        // Character data is asked for before text because Qt counts it as text too; the other way
        // round it would lose its CDATA form.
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

// `document` makes the nodes, but the element returned is not attached to it yet: the caller
// places it.
QDomElement CopyToDom(const pugi::xml_node& from, QDomDocument& document)
{
    QDomElement element = document.createElement(XmlText::ToQString(from.name()));
    for (const pugi::xml_attribute& attribute : from.attributes())
        element.setAttribute(XmlText::ToQString(attribute.name()), XmlText::ToQString(attribute.value()));
    // A read element keeps its first text in itself.
    if (const char* own = from.value(); *own)
        element.appendChild(document.createTextNode(XmlText::ToQString(own)));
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

// The test reads the parameter because `m_node` is initialised after `m_tree`. A null node drops
// the tree, so it keeps no document alive.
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

QString XmlNode::Text() const { return XmlText::ElementText(m_node); }

void XmlNode::SetText(const QString& text)
{
    if (!m_node)
        return;
    // Removal frees nodes that a cursor may still point at, so the generation has to move on;
    // without children there is nothing to free.
    if (m_node.first_child()) {
        m_node.remove_children();
        Changed();
    }
    // A read element may keep its text in itself.
    if (*m_node.value())
        m_node.text().set("");
    // An empty text leaves the element with no text child at all.
    if (!text.isEmpty())
        SetUtf8Value(m_node.append_child(pugi::node_pcdata), text);
}

bool XmlNode::HasAttribute(const QString& name) const { return m_node && m_node.attribute(Utf8Name(name).Data()); }

QString XmlNode::Attribute(const QString& name) const
{
    if (!m_node)
        return QString();
    // pugixml answers a missing attribute with a null one whose value is "", so no check is
    // needed.
    return XmlText::ToQString(m_node.attribute(Utf8Name(name).Data()).value());
}

void XmlNode::SetAttribute(const QString& name, const QString& value)
{
    if (!m_node)
        return;
    const Utf8Name key(name);
    // An attribute already there is reused, which keeps its place and avoids giving the name
    // twice.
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
    const LookupName key(name);
    return ChildNode(key.Data(), key.Hash());
}

XmlNode XmlNode::ChildNode(const char* name) const
{
    if (!m_node)
        return XmlNode();
    return ChildNode(name, XmlText::NameHash(name, std::strlen(name)));
}

// `hash` has to be the `NameHash` of `name`, or the filters could deny a child that exists, and
// the node must not be null. With children a, b, c, looking up "a" scans from the start; "c" then
// goes on from a and adds b and c to the filter; "b" is now in the filter, so the scan starts over
// and the cursor moves back to b.
XmlNode XmlNode::ChildNode(const char* name, std::uint64_t hash) const
{
    NameFilter passed;
    passed.bits[0] = m_passedNames[0];
    passed.bits[1] = m_passedNames[1];
    const bool cursorValid = m_cursor && m_cursorGeneration == m_tree->generation;
    // The last child is compared because appending does not raise the generation: after a failed
    // look-up of "d", an appended "d" becomes the last child and puts this filter out of use.
    if (cursorValid && m_allNamesKept && m_node.last_child() == m_allNamesLast) {
        NameFilter all;
        all.bits[0] = m_allNames[0];
        all.bits[1] = m_allNames[1];
        if (!all.MayHold(hash))
            return XmlNode();
    }
    if (cursorValid && !passed.MayHold(hash)) {
        // No child up to the cursor has the name: the first one, if any, follows it. The names
        // passed on the way only join the filter when the cursor moves there.
        const pugi::xml_node found = FindElement(m_cursor.next_sibling(), name);
        if (!found) {
            // `passed` already covers the children up to the cursor, so adding the rest covers
            // them all. The cursor stays put, and so does `m_passedNames`. A filter that is still
            // current only gave a false hit and is not built again.
            if (!m_allNamesKept || m_node.last_child() != m_allNamesLast) {
                AddNames(passed, m_cursor.next_sibling(), pugi::xml_node());
                m_allNames[0] = passed.bits[0];
                m_allNames[1] = passed.bits[1];
                m_allNamesLast = m_node.last_child();
                m_allNamesKept = true;
            }
            return XmlNode();
        }
        AddNames(passed, m_cursor.next_sibling(), found);
        passed.Add(hash);
        m_cursor = found;
        m_passedNames[0] = passed.bits[0];
        m_passedNames[1] = passed.bits[1];
        return Wrap(found);
    }
    // Reached without a valid cursor or when an earlier child may have the name, the cursor's own
    // included. A miss here leaves the cursor and filters as they were.
    const pugi::xml_node found = FindElement(m_node.first_child(), name);
    if (!found)
        return XmlNode();
    NameFilter scanned;
    AddNames(scanned, m_node.first_child(), found);
    scanned.Add(hash);
    // Has to come before `m_cursorGeneration` is set below, or a filter from an older generation
    // would pass for a current one.
    if (m_cursorGeneration != m_tree->generation)
        m_allNamesKept = false;
    m_cursor = found;
    m_cursorGeneration = m_tree->generation;
    m_passedNames[0] = scanned.bits[0];
    m_passedNames[1] = scanned.bits[1];
    return Wrap(found);
}

// Also works on a null node: pugixml gives a null child, and `Wrap` makes a null node of it.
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
    return NextSiblingNode(key.Data());
}

XmlNode XmlNode::NextSiblingNode(const char* name) const
{
    if (!m_node)
        return XmlNode();
    return Wrap(FindElement(m_node.next_sibling(), name));
}

// Walks all the children at each call, so a loop should not ask for it at every step.
int XmlNode::ChildNodeCount() const
{
    int count = 0;
    for (pugi::xml_node child = m_node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element)
            ++count;
    }
    return count;
}

// No `Changed` here: the new child comes after any cursor, and the all-names filter notices the
// new last child.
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
    // Within one tree the element itself moves, and `node` goes on naming it; from another tree,
    // `node` still names the original. pugixml refuses to move an element into itself or below
    // itself, which gives a null node and leaves the generation alone.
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
    // The child's memory is given back, so `child`, its copies and nodes below it must not be used
    // afterwards.
    m_node.remove_child(child.m_node);
    Changed();
}

QString XmlNode::ToXmlString() const
{
    if (!m_node)
        return QString();
    // The written bytes hold no null (the tree's texts end at one), so their size is taken as it is.
    const QByteArray bytes = XmlWriter::Write(m_node, false, true);
    return QString::fromUtf8(bytes.constData(), bytes.size());
}

QDomElement XmlNode::DomElement() const
{
    if (!m_node)
        return QDomElement();
    QDomDocument document;
    QDomElement element = CopyToDom(m_node, document);
    document.appendChild(element);
    // Qt's DOM nodes share their data by reference, so the element outlives the local `document`.
    return element;
}

// Counts on the shared tree, so the cursors of all nodes of the document go stale together, and
// each rescans at its next look-up.
void XmlNode::Changed() const { ++m_tree->generation; }

} // namespace kesp::ledra
