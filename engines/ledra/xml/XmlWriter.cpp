#include "engines/ledra/xml/XmlWriter.h"

#include "engines/ledra/xml/XmlDocument.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <utility>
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
        // A reader turns a raw carriage return into a line feed, in text as in attributes: it is
        // written as a reference everywhere, so a text comes back as it was.
        kind[static_cast<unsigned char>('\r')] = 1;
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

/// The text being written: bytes are copied into room that grows by doubling, and the
/// array is cut to what was written at the end, so small pieces cost a copy, not an append.
class Buffer {
public:
    /// Writes over `out` from its start, taking the room it already has (at least 4 KiB).
    explicit Buffer(QByteArray& out)
        : m_out(out)
    {
        m_out.resize(std::max(4096, m_out.capacity()));
        m_data = m_out.data();
        m_room = m_out.size();
    }

    void Put(const char* bytes, int count)
    {
        if (count > m_room - m_size)
            Grow(count);
        std::memcpy(m_data + m_size, bytes, static_cast<std::size_t>(count));
        m_size += count;
    }

    void Put(const char* text) { Put(text, static_cast<int>(std::strlen(text))); }

    /// The bytes copied as they are scanned, a chunk of room made at a time: names and values
    /// are short, and a measure first and a copy after cost two calls for a few bytes.
    static constexpr int kChunk = 64;

    /// Copies the bytes of `*text` up to the first that `kinds` does not leave as it is (or
    /// the null byte), moving `*text` to it.
    void PutPlain(const unsigned char*& text, const unsigned char (&kinds)[256])
    {
        for (;;) {
            if (kChunk > m_room - m_size)
                Grow(kChunk);
            char* to = m_data + m_size;
            const unsigned char* p = text;
            int n = 0;
            while (n < kChunk && p[n] != 0 && kinds[p[n]] == 0) {
                to[n] = static_cast<char>(p[n]);
                ++n;
            }
            m_size += n;
            text += n;
            if (n < kChunk)
                return;
        }
    }

    /// Copies `text` up to its null byte; how many bytes it had.
    int PutUntilNull(const char* text)
    {
        static constexpr unsigned char kEveryByte[256] = {};
        const auto* from = reinterpret_cast<const unsigned char*>(text);
        const unsigned char* end = from;
        PutPlain(end, kEveryByte);
        return static_cast<int>(end - from);
    }

    /// Writes again `count` bytes written from `offset` on.
    void PutWritten(int offset, int count)
    {
        if (count > m_room - m_size)
            Grow(count);
        std::memcpy(m_data + m_size, m_data + offset, static_cast<std::size_t>(count));
        m_size += count;
    }

    void Put(char c)
    {
        if (m_size == m_room)
            Grow(1);
        m_data[m_size++] = c;
    }

    /// The most spaces `PutShortIndent` writes.
    static constexpr int kShortIndent = 32;

    /// A line break when asked and up to `kShortIndent` spaces: a fixed run of spaces is stored
    /// in one go (the room is made first) and the text goes on after the ones asked for.
    void PutShortIndent(bool lineBreak, int spaces)
    {
        static const char kRun[kShortIndent + 1] = "                                ";
        if (1 + kShortIndent > m_room - m_size)
            Grow(1 + kShortIndent);
        char* at = m_data + m_size;
        *at = '\n';
        std::memcpy(at + (lineBreak ? 1 : 0), kRun, kShortIndent);
        m_size += (lineBreak ? 1 : 0) + spaces;
    }

    int Size() const { return m_size; }

    /// The written bytes from `offset` on.
    const char* At(int offset) const { return m_data + offset; }

    /// Takes back what was written after the first `size` bytes.
    void Truncate(int size) { m_size = size; }

    /// Cuts the array to the written bytes.
    void Finish() { m_out.resize(m_size); }

private:
    void Grow(int count)
    {
        // Doubling stops short of what an array can hold; past that the text is too big.
        constexpr std::int64_t kMost = std::numeric_limits<int>::max() - 64;
        const std::int64_t needed = std::int64_t(m_size) + count;
        if (needed > kMost)
            throw std::bad_alloc();
        const std::int64_t room = std::min(std::max(needed, 2 * std::int64_t(m_room)), kMost);
        m_out.resize(static_cast<int>(room));
        m_data = m_out.data();
        m_room = static_cast<int>(room);
    }

    QByteArray& m_out;
    char* m_data = nullptr;
    int m_size = 0;
    int m_room = 0;
};

/// Appends `text`, escaping the markup characters and carriage returns (and, in attributes, line
/// feeds and tabs) and leaving out what XML cannot hold.
void AppendEscaped(Buffer& out, const char* text, const ByteKinds& kinds)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    for (;;) {
        out.PutPlain(p, kinds.kind);
        const unsigned char c = *p;
        if (c == 0)
            return;
        ++p;
        switch (c) {
        case '&': out.Put("&amp;", 5); break;
        case '<': out.Put("&lt;", 4); break;
        case '>': out.Put("&gt;", 4); break;
        case '"': out.Put("&quot;", 6); break;
        case '\t': out.Put("&#9;", 4); break;
        case '\n': out.Put("&#10;", 5); break;
        case '\r': out.Put("&#13;", 5); break;
        case 0xEF:
            if (p[0] == 0xBF && (p[1] == 0xBE || p[1] == 0xBF))
                p += 2; // U+FFFE, U+FFFF
            else
                out.Put(static_cast<char>(c));
            break;
        default: break; // a control character
        }
    }
}

/// Lays out the elements the way the project files have always been laid out: a start tag
/// begins a new line unless text came right before it, an end tag begins a new line when
/// the element held elements or comments but no text after them. Elements come one piece at a
/// time (start, attributes, content, end), from a tree or from a writer of model objects.
class Writer {
public:
    Writer(QByteArray& out, bool indent)
        : m_out(out)
        , m_indent(indent)
    {
    }

    void Finish() { m_out.Finish(); }

    /// Whether nothing was written yet.
    bool Empty() const { return m_out.Size() == 0; }

    void Put(char c) { m_out.Put(c); }

    void Declaration()
    {
        m_out.Put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        m_wroteSomething = false;
        m_breakFirstLine = true;
    }

    /// Begins the element named `name`, measured as it is copied: where the name stands in the
    /// text and, in `nameLength`, how long it is.
    int Start(const char* name, int* nameLength)
    {
        if (!FinishStartTag(false) && m_indent)
            Indent(m_level);
        ++m_level;
        m_out.Put('<');
        const int at = m_out.Size();
        *nameLength = m_out.PutUntilNull(name);
        StartTagBegun();
        return at;
    }

    /// An attribute of the start tag just begun. Attributes are written sorted by name: they
    /// mostly come sorted and are written as they come; when one comes out of order, the
    /// written ones are put in order when the start tag closes.
    void Attribute(const char* name, const char* value)
    {
        if (!m_inStartTag)
            return;
        const int start = m_out.Size();
        m_out.Put(' ');
        const int nameLength = m_out.PutUntilNull(name);
        if (!m_attributes.empty() && !m_attributesUnsorted) {
            const Written& previous = m_attributes.back();
            if (CompareNames(m_out.At(previous.start + 1), previous.nameLength, name, nameLength) > 0)
                m_attributesUnsorted = true;
        }
        m_attributes.push_back({start, nameLength});
        m_out.Put("=\"", 2);
        AppendEscaped(m_out, value, kAttributeKinds);
        m_out.Put('"');
    }

    void Text(const char* text)
    {
        FinishStartTag(true);
        AppendEscaped(m_out, text, kTextKinds);
    }

    void Comment(const char* text)
    {
        if (!FinishStartTag(false) && m_indent)
            Indent(m_level);
        m_out.Put("<!--");
        AppendEscaped(m_out, text, kRawKinds);
        m_out.Put("-->");
        m_inStartTag = m_lastWasStartTag = false;
    }

    void CharacterData(const char* text)
    {
        FinishStartTag(true);
        m_out.Put("<![CDATA[");
        // A "]]>" inside would end the section: it is split over two sections.
        for (const char* end = std::strstr(text, "]]>"); end; end = std::strstr(text, "]]>")) {
            AppendEscaped(m_out, std::string(text, end).c_str(), kRawKinds);
            m_out.Put("]]]]><![CDATA[>");
            text = end + 3;
        }
        AppendEscaped(m_out, text, kRawKinds);
        m_out.Put("]]>");
    }

    /// Ends the element whose name `Start` put at `at`.
    void EndWritten(int at, int nameLength)
    {
        if (!EndTag())
            return;
        m_out.PutWritten(at, nameLength);
        m_out.Put('>');
    }

    void Element(const pugi::xml_node& element)
    {
        // The name is measured as it is written, and the end tag copies it from there.
        int nameLength = 0;
        const int at = Start(element.name(), &nameLength);
        for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute())
            Attribute(a.name(), a.value());
        // A read element keeps its first text in itself, before its children.
        if (const char* own = element.value(); *own)
            Text(own);
        for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
            switch (child.type()) {
            case pugi::node_element: Element(child); break;
            case pugi::node_pcdata: Text(child.value()); break;
            case pugi::node_cdata: CharacterData(child.value()); break;
            case pugi::node_comment: Comment(child.value()); break;
            default: break;
            }
        }
        EndWritten(at, nameLength);
    }

private:
    void StartTagBegun()
    {
        m_inStartTag = m_lastWasStartTag = true;
        m_attributes.clear();
        m_attributesUnsorted = false;
    }

    /// An attribute as written: where its leading space stands and how long its name is.
    struct Written {
        int start;
        int nameLength;
    };

    /// The order of `strcmp` on two names without null bytes.
    static int CompareNames(const char* a, int aLength, const char* b, int bLength)
    {
        // Names mostly differ in their first byte.
        if (aLength > 0 && bLength > 0 && *a != *b)
            return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
        const int common = std::min(aLength, bLength);
        if (const int order = std::memcmp(a, b, static_cast<std::size_t>(common)); order != 0)
            return order;
        return aLength - bLength;
    }

    /// Closes an element that holds nothing with "/>" (false), or begins its end tag (true).
    bool EndTag()
    {
        if (m_inStartTag) {
            SortAttributes();
            m_out.Put("/>");
            m_inStartTag = m_lastWasStartTag = false;
            --m_level;
            return false;
        }
        if (!FinishStartTag(false) && !m_lastWasStartTag && m_indent)
            Indent(m_level - 1);
        m_lastWasStartTag = false;
        --m_level;
        m_out.Put("</", 2);
        return true;
    }

    bool FinishStartTag(bool contents)
    {
        const bool hadSomethingWritten = m_wroteSomething;
        m_wroteSomething = contents;
        if (m_inStartTag) {
            SortAttributes();
            m_out.Put('>');
            m_inStartTag = false;
        }
        return hadSomethingWritten;
    }

    /// Puts the written attributes of the start tag in name order, when one came out of order.
    void SortAttributes()
    {
        if (!m_attributesUnsorted)
            return;
        m_attributesUnsorted = false;
        const int first = m_attributes.front().start;
        const int end = m_out.Size();
        m_written.assign(m_out.At(first), static_cast<std::size_t>(end - first));
        m_order.resize(m_attributes.size());
        for (std::size_t i = 0; i < m_order.size(); ++i)
            m_order[i] = i;
        const auto nameOf = [this, first](std::size_t i) {
            return m_written.data() + (m_attributes[i].start - first) + 1;
        };
        std::sort(m_order.begin(), m_order.end(), [&](std::size_t l, std::size_t r) {
            return CompareNames(nameOf(l), m_attributes[l].nameLength, nameOf(r), m_attributes[r].nameLength) < 0;
        });
        m_out.Truncate(first);
        for (const std::size_t i : m_order) {
            const int from = m_attributes[i].start - first;
            const int to = i + 1 < m_attributes.size() ? m_attributes[i + 1].start - first : end - first;
            m_out.Put(m_written.data() + from, to - from);
        }
    }

    void Indent(int level)
    {
        // A line break and the spaces of the level, from one run of them.
        static const char kSpaces[] = "\n                                                                ";
        constexpr int kMost = static_cast<int>(sizeof kSpaces) - 2;
        int spaces = 2 * level;
        if (spaces <= Buffer::kShortIndent) {
            m_out.PutShortIndent(m_breakFirstLine, spaces);
            m_breakFirstLine = true;
            return;
        }
        const int first = spaces < kMost ? spaces : kMost;
        // Without a declaration the text starts with the first start tag, not a line break.
        if (m_breakFirstLine)
            m_out.Put(kSpaces, first + 1);
        else
            m_out.Put(kSpaces + 1, first);
        m_breakFirstLine = true;
        for (spaces -= first; spaces > 0; spaces -= kMost)
            m_out.Put(kSpaces + 1, spaces < kMost ? spaces : kMost);
    }

    Buffer m_out;
    const bool m_indent;
    int m_level = 0;
    bool m_wroteSomething = false;
    bool m_inStartTag = false;
    bool m_lastWasStartTag = false;
    bool m_breakFirstLine = false;
    std::vector<Written> m_attributes;
    bool m_attributesUnsorted = false;
    std::string m_written;
    std::vector<std::size_t> m_order;
};

} // namespace

QByteArray XmlWriter::Write(const pugi::xml_node& root, bool declaration, bool indent)
{
    QByteArray bytes;
    Write(root, declaration, indent, bytes);
    return bytes;
}

void XmlWriter::Write(const pugi::xml_node& root, bool declaration, bool indent, QByteArray& out)
{
    Writer writer(out, indent);
    if (declaration)
        writer.Declaration();
    if (root)
        writer.Element(root);
    // Every text ends its last line, the one of a declaration alone too.
    if (declaration || indent)
        writer.Put('\n');
    writer.Finish();
}

struct XmlTextWriter::State {
    State(QByteArray& out, bool indent)
        : writer(out, indent)
    {
    }

    Writer writer;
    /// Where the name of each open element stands in the text, and its length.
    std::vector<std::pair<int, int>> open;
};

XmlTextWriter::XmlTextWriter(QByteArray& out, bool indent)
    : m_state(std::make_unique<State>(out, indent))
    , m_indent(indent)
{
}

XmlTextWriter::~XmlTextWriter() = default;

void XmlTextWriter::Declaration()
{
    if (m_state->writer.Empty())
        m_state->writer.Declaration();
}

void XmlTextWriter::Start(const char* name)
{
    int length = 0;
    const int at = m_state->writer.Start(name, &length);
    m_state->open.emplace_back(at, length);
}

void XmlTextWriter::Attribute(const char* name, const char* value) { m_state->writer.Attribute(name, value); }

void XmlTextWriter::Text(const char* text) { m_state->writer.Text(text); }

void XmlTextWriter::End()
{
    if (m_state->open.empty())
        return;
    const auto [at, length] = m_state->open.back();
    m_state->open.pop_back();
    m_state->writer.EndWritten(at, length);
}

void XmlTextWriter::Tree(const std::function<void(XmlNode& parent)>& write)
{
    XmlDocument scratch;
    XmlNode parent = scratch.AppendRootElementNode(QStringLiteral("Tree"));
    write(parent);
    for (pugi::xml_node child = parent.PugiNode().first_child(); child; child = child.next_sibling()) {
        switch (child.type()) {
        case pugi::node_element: m_state->writer.Element(child); break;
        case pugi::node_pcdata: m_state->writer.Text(child.value()); break;
        case pugi::node_cdata: m_state->writer.CharacterData(child.value()); break;
        case pugi::node_comment: m_state->writer.Comment(child.value()); break;
        default: break;
        }
    }
}

void XmlTextWriter::Finish()
{
    while (!m_state->open.empty())
        End();
    // Every text ends its last line.
    if (m_indent)
        m_state->writer.Put('\n');
    m_state->writer.Finish();
}

} // namespace kesp::ledra
