/*
 * Converts between UTF-16 `QString` text and the UTF-8 of pugixml nodes. Reading has to look in
 * two places, the element's own value and its text children; writing encodes by hand into a
 * string, which `Utf8Name` avoids for short ASCII names.
 */
#include "engines/ledra/xml/XmlText.h"

#include <pugixml.hpp>

namespace kesp::ledra {

namespace {

bool IsText(const pugi::xml_node& node)
{
    const pugi::xml_node_type type = node.type();
    return type == pugi::node_pcdata || type == pugi::node_cdata;
}

} // namespace

QString XmlText::ElementText(const pugi::xml_node& element)
{
    // A read element keeps its first text in itself, before any children.
    const char* own = element.value();
    pugi::xml_node child = element.first_child();
    if (!child)
        return *own ? ToQString(own) : QString();
    // A single child needs no joining; if it is an element or a comment, the result is a null
    // string.
    if (!*own && !child.next_sibling())
        return IsText(child) ? ToQString(child.value()) : QString();
    // Other children are skipped but do not end the text: "a<b/>c" gives "ac".
    std::string text(own);
    for (; child; child = child.next_sibling()) {
        if (IsText(child))
            text += child.value();
    }
    return QString::fromStdString(text);
}

const char* XmlText::SoleText(const pugi::xml_node& element)
{
    const pugi::xml_node child = element.first_child();
    // Own text counts as the first piece, so a child of whatever type beside it rules out a sole
    // text. The pointer returned is into the tree, not a copy.
    if (const char* own = element.value(); *own)
        return child ? nullptr : own;
    return child && !child.next_sibling() && IsText(child) ? child.value() : nullptr;
}

void XmlText::AppendUtf8(const QString& text, std::string& out)
{
    const QChar* chars = text.constData();
    const int size = text.size();
    out.reserve(out.size() + static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) {
        uint c = chars[i].unicode();
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        // A low surrogate reached here has no high one before it, since a valid pair is consumed
        // whole below.
        if (c >= 0xD800 && c <= 0xDFFF) {
            if (c >= 0xDC00 || i + 1 >= size || !chars[i + 1].isLowSurrogate())
                continue;
            c = QChar::surrogateToUcs4(chars[i].unicode(), chars[i + 1].unicode());
            ++i;
        }
        // U+20AC takes the middle branch: E2, then 82, and the shared last line adds AC.
        if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        }
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::uint64_t XmlText::NameHash(const char* name, std::size_t size)
{
    // The length and three of the bytes: the names an element holds seldom agree on all four,
    // and a filter that is told "maybe" only looks further.
    std::uint64_t hash = size;
    // Four bytes are read at 0, 2 and 3; a single byte is read three times, and an empty name
    // hashes to 0.
    if (size > 0) {
        hash = hash * 131u + static_cast<unsigned char>(name[0]);
        hash = hash * 131u + static_cast<unsigned char>(name[size / 2]);
        hash = hash * 131u + static_cast<unsigned char>(name[size - 1]);
    }
    return (hash * 0x9E3779B97F4A7C15ull) >> 32;
}

Utf8Name::Utf8Name(const QString& text)
{
    const int size = text.size();
    // Strictly less, so the null byte fits: at most 95 characters.
    if (static_cast<std::size_t>(size) < sizeof(m_buffer)) {
        const QChar* chars = text.constData();
        int i = 0;
        for (; i < size && chars[i].unicode() < 0x80; ++i)
            m_buffer[i] = static_cast<char>(chars[i].unicode());
        if (i == size) {
            m_buffer[size] = '\0';
            m_size = static_cast<std::size_t>(size);
            return;
        }
    }
    // After a non-ASCII character the whole text is converted again, and the part already in the
    // buffer is left unused.
    XmlText::AppendUtf8(text, m_heap);
    m_data = m_heap.c_str();
    m_size = m_heap.size();
}

} // namespace kesp::ledra
