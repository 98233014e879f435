#include "engines/ledra/xml/XmlWriter.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kesp::ledra {

namespace {

/// What a byte of a text turns into: 0 itself, 1 an escape or nothing, 2 the lead byte
/// of U+FFFE or U+FFFF.
struct ByteKinds {
    unsigned char kind[256] = {};
    ByteKinds(bool attribute)
    {
        for (int c = 0; c < 0x20; ++c)
            kind[c] = 1;
        kind[static_cast<unsigned char>('\n')] = attribute ? 1 : 0;
        kind[static_cast<unsigned char>('\r')] = attribute ? 1 : 0;
        kind[static_cast<unsigned char>('\t')] = attribute ? 1 : 0;
        for (const char c : {'&', '<', '>', '"'})
            kind[static_cast<unsigned char>(c)] = 1;
        kind[0xEF] = 2;
    }
};

const ByteKinds kTextKinds(false);
const ByteKinds kAttributeKinds(true);
const ByteKinds kRawKinds = [] {
    ByteKinds kinds(false);
    for (const char c : {'&', '<', '>', '"'})
        kinds.kind[static_cast<unsigned char>(c)] = 0;
    return kinds;
}();

/// Appends `text`, escaping the markup characters (and, in attributes, line breaks and
/// tabs) and leaving out what XML cannot hold.
void AppendEscaped(QByteArray& out, const char* text, const ByteKinds& kinds)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    for (;;) {
        const unsigned char* run = p;
        while (*p && kinds.kind[*p] == 0)
            ++p;
        if (p != run)
            out.append(reinterpret_cast<const char*>(run), static_cast<int>(p - run));
        const unsigned char c = *p;
        if (c == 0)
            return;
        ++p;
        switch (c) {
        case '&': out.append("&amp;", 5); break;
        case '<': out.append("&lt;", 4); break;
        case '>': out.append("&gt;", 4); break;
        case '"': out.append("&quot;", 6); break;
        case '\t': out.append("&#9;", 4); break;
        case '\n': out.append("&#10;", 5); break;
        case '\r': out.append("&#13;", 5); break;
        case 0xEF:
            if (p[0] == 0xBF && (p[1] == 0xBE || p[1] == 0xBF))
                p += 2; // U+FFFE, U+FFFF
            else
                out.append(static_cast<char>(c));
            break;
        default: break; // a control character
        }
    }
}

/// Lays out the elements the way the project files have always been laid out: a start tag
/// begins a new line unless text came right before it, an end tag begins a new line when
/// the element held elements or comments but no text after them.
class Writer {
public:
    Writer(QByteArray& out, bool indent)
        : m_out(out)
        , m_indent(indent)
    {
    }

    void Declaration()
    {
        m_out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        m_wroteSomething = false;
    }

    void Element(const pugi::xml_node& element)
    {
        if (!FinishStartTag(false) && m_indent)
            Indent(m_level);
        ++m_level;
        m_out.append('<');
        m_out.append(element.name());
        WriteAttributes(element);
        m_inStartTag = m_lastWasStartTag = true;

        for (const pugi::xml_node& child : element.children()) {
            switch (child.type()) {
            case pugi::node_element: Element(child); break;
            case pugi::node_pcdata:
                FinishStartTag(true);
                AppendEscaped(m_out, child.value(), kTextKinds);
                break;
            case pugi::node_cdata: CharacterData(child.value()); break;
            case pugi::node_comment:
                if (!FinishStartTag(false) && m_indent)
                    Indent(m_level);
                m_out.append("<!--");
                AppendEscaped(m_out, child.value(), kRawKinds);
                m_out.append("-->");
                m_inStartTag = m_lastWasStartTag = false;
                break;
            default: break;
            }
        }

        if (m_inStartTag) {
            m_out.append("/>");
            m_inStartTag = m_lastWasStartTag = false;
            --m_level;
            return;
        }
        if (!FinishStartTag(false) && !m_lastWasStartTag && m_indent)
            Indent(m_level - 1);
        m_lastWasStartTag = false;
        --m_level;
        m_out.append("</");
        m_out.append(element.name());
        m_out.append('>');
    }

private:
    bool FinishStartTag(bool contents)
    {
        const bool hadSomethingWritten = m_wroteSomething;
        m_wroteSomething = contents;
        if (m_inStartTag) {
            m_out.append('>');
            m_inStartTag = false;
        }
        return hadSomethingWritten;
    }

    void Indent(int level)
    {
        // A line break and the spaces of the level, from one run of them.
        static const char kSpaces[] = "\n                                                                ";
        constexpr int kMost = static_cast<int>(sizeof kSpaces) - 2;
        int spaces = 2 * level;
        const int first = spaces < kMost ? spaces : kMost;
        m_out.append(kSpaces, first + 1);
        for (spaces -= first; spaces > 0; spaces -= kMost)
            m_out.append(kSpaces + 1, spaces < kMost ? spaces : kMost);
    }

    void WriteAttributes(const pugi::xml_node& element)
    {
        pugi::xml_attribute first = element.first_attribute();
        if (!first)
            return;
        m_attributes.clear();
        bool sorted = true;
        for (pugi::xml_attribute a = first; a; a = a.next_attribute()) {
            if (!m_attributes.empty() && std::strcmp(m_attributes.back().name(), a.name()) > 0)
                sorted = false;
            m_attributes.push_back(a);
        }
        if (!sorted) {
            std::sort(m_attributes.begin(), m_attributes.end(),
                      [](const pugi::xml_attribute& l, const pugi::xml_attribute& r) {
                          return std::strcmp(l.name(), r.name()) < 0;
                      });
        }
        for (const pugi::xml_attribute& a : m_attributes) {
            m_out.append(' ');
            m_out.append(a.name());
            m_out.append("=\"", 2);
            AppendEscaped(m_out, a.value(), kAttributeKinds);
            m_out.append('"');
        }
    }

    void CharacterData(const char* text)
    {
        FinishStartTag(true);
        m_out.append("<![CDATA[");
        // A "]]>" inside would end the section: it is split over two sections.
        for (const char* end = std::strstr(text, "]]>"); end; end = std::strstr(text, "]]>")) {
            AppendEscaped(m_out, std::string(text, end).c_str(), kRawKinds);
            m_out.append("]]]]><![CDATA[>");
            text = end + 3;
        }
        AppendEscaped(m_out, text, kRawKinds);
        m_out.append("]]>");
    }

    QByteArray& m_out;
    const bool m_indent;
    int m_level = 0;
    bool m_wroteSomething = false;
    bool m_inStartTag = false;
    bool m_lastWasStartTag = false;
    std::vector<pugi::xml_attribute> m_attributes;
};

} // namespace

QByteArray XmlWriter::Write(const pugi::xml_node& root, bool declaration, bool indent)
{
    QByteArray bytes;
    Writer writer(bytes, indent);
    if (declaration)
        writer.Declaration();
    if (root)
        writer.Element(root);
    if (declaration) {
        bytes.append('\n');
    } else {
        // Without a declaration the first start tag still opens a line.
        if (bytes.startsWith('\n'))
            bytes.remove(0, 1);
        if (indent && !bytes.endsWith('\n'))
            bytes.append('\n');
    }
    return bytes;
}

} // namespace kesp::ledra
