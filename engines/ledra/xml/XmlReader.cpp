#include "engines/ledra/xml/XmlReader.h"

#include "engines/ledra/xml/XmlName.h"
#include "engines/ledra/xml/XmlTree.h"

#include <QTextCodec>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace kesp::ledra {

namespace {

struct Failure {
    const char* reason = nullptr;
    std::ptrdiff_t offset = 0;
    QString detail;
};

bool IsXmlChar(std::uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

/// Bytes the character check must look at: control characters and every non-ASCII byte.
struct ScanTable {
    bool special[256] = {};
    ScanTable()
    {
        for (int c = 0; c < 0x20; ++c)
            special[c] = c != '\t' && c != '\n' && c != '\r';
        for (int c = 0x80; c < 0x100; ++c)
            special[c] = true;
    }
};

const ScanTable kScan;

/// Length of the valid UTF-8 sequence at `p` (0 when it is not one), its code point in `c`.
int Utf8Sequence(const unsigned char* p, const unsigned char* end, std::uint32_t& c)
{
    const unsigned char lead = p[0];
    int length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
    } else {
        return 0;
    }
    if (end - p < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (p[i] & 0x3F);
    }
    if ((length == 3 && c < 0x800) || (length == 4 && (c < 0x10000 || c > 0x10FFFF)))
        return 0;
    return length;
}

/// True when one of the eight bytes needs the byte-wise look: a byte that is not ASCII, or a
/// control character other than tab, line feed and carriage return.
bool MayHoldSpecial(std::uint64_t word)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    if (word & kHigh)
        return true;
    // An ASCII byte is below 0x20 when adding 0x60 leaves it below 0x80 (no carries: every
    // byte is below 0x80 here).
    const std::uint64_t below = ~(word + 0x60 * kOnes) & kHigh;
    if (!below)
        return false;
    // The high bit of each byte of `x` that is zero, exactly.
    const auto zero = [](std::uint64_t x) { return ~(((x & ~kHigh) + ~kHigh) | x) & kHigh; };
    const std::uint64_t allowed =
        zero(word ^ (0x09 * kOnes)) | zero(word ^ (0x0A * kOnes)) | zero(word ^ (0x0D * kOnes));
    return (below & ~allowed) != 0;
}

#if defined(__SSE2__)
/// A byte of 0xFF for each of the sixteen bytes that needs the byte-wise look, the same bytes
/// as `MayHoldSpecial` tells of: a byte that is not ASCII (negative as a signed byte, so below
/// 0x20 too), or a control character other than tab, line feed and carriage return.
__m128i SpecialMask(__m128i bytes)
{
    const __m128i below = _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20));
    const __m128i allowed = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x09)), _mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x0A))),
        _mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x0D)));
    return _mm_andnot_si128(allowed, below);
}

__m128i Load16(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

/// One bit for each of the sixteen bytes at `p` that needs the byte-wise look.
int SpecialBytes(const unsigned char* p) { return _mm_movemask_epi8(SpecialMask(Load16(p))); }

/// The length of the run of whole sixty-four-byte blocks from `p` (before `stop`) in which no
/// byte needs the byte-wise look.
std::size_t PlainBlocksSse2(const unsigned char* p, const unsigned char* stop)
{
    const unsigned char* q = p;
    while (stop - q >= 64) {
        const __m128i any = _mm_or_si128(_mm_or_si128(SpecialMask(Load16(q)), SpecialMask(Load16(q + 16))),
                                         _mm_or_si128(SpecialMask(Load16(q + 32)), SpecialMask(Load16(q + 48))));
        if (_mm_movemask_epi8(any) != 0)
            break;
        q += 64;
    }
    return static_cast<std::size_t>(q - p);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define ZD_XML_SCAN_AVX2 1
/// `SpecialMask` for thirty-two bytes.
__attribute__((target("avx2"))) inline __m256i SpecialMask32(const unsigned char* at)
{
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i below = _mm256_cmpgt_epi8(_mm256_set1_epi8(0x20), bytes);
    const __m256i allowed = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(0x09)),
                                                            _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(0x0A))),
                                            _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(0x0D)));
    return _mm256_andnot_si256(allowed, below);
}

/// `PlainBlocksSse2` thirty-two bytes a step, for processors that have the wider registers.
__attribute__((target("avx2"))) std::size_t PlainBlocksAvx2(const unsigned char* p, const unsigned char* stop)
{
    const unsigned char* q = p;
    while (stop - q >= 64) {
        const __m256i any = _mm256_or_si256(SpecialMask32(q), SpecialMask32(q + 32));
        if (!_mm256_testz_si256(any, any))
            break;
        q += 64;
    }
    return static_cast<std::size_t>(q - p);
}
#endif

using PlainBlocksFunction = std::size_t (*)(const unsigned char*, const unsigned char*);

/// The widest block scan the processor runs.
const PlainBlocksFunction kPlainBlocks = [] {
#if defined(ZD_XML_SCAN_AVX2)
    // This may run before the compiler's own start-up code has read what the processor has.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return &PlainBlocksAvx2;
#endif
    return &PlainBlocksSse2;
}();
#endif

/// Checks every character of the text, wherever it stands (markup, text, comments, character
/// data): each is one XML can hold, in valid UTF-8.
bool CheckCharacters(const char* begin, const char* end, Failure& failure)
{
    const auto* p = reinterpret_cast<const unsigned char*>(begin);
    const auto* stop = reinterpret_cast<const unsigned char*>(end);
    while (p < stop) {
#if defined(__SSE2__)
        // Sixty-four bytes at a time while they are plain; then sixteen, the first byte that
        // needs the byte-wise look being jumped to.
        if (stop - p >= 64) {
            const std::size_t plain = kPlainBlocks(p, stop);
            if (plain != 0) {
                p += plain;
                continue;
            }
        }
        if (stop - p >= 16) {
            const int special = SpecialBytes(p);
            if (special == 0) {
                p += 16;
                continue;
            }
            p += __builtin_ctz(static_cast<unsigned>(special));
        }
#endif
        if (stop - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            if (!MayHoldSpecial(word)) {
                p += 8;
                continue;
            }
        }
        if (!kScan.special[*p]) {
            ++p;
            continue;
        }
        failure.offset = reinterpret_cast<const char*>(p) - begin;
        if (*p < 0x80) {
            failure.reason = "Invalid XML character";
            return false;
        }
        std::uint32_t c = 0;
        const int length = Utf8Sequence(p, stop, c);
        if (length == 0) {
            failure.reason = "Encountered incorrectly encoded content";
            return false;
        }
        if (!IsXmlChar(c)) {
            failure.reason = "Invalid XML character";
            return false;
        }
        p += length;
    }
    return true;
}

/// The reference at `p` (just after '&'): its length up to and with ';' and its character in
/// `c`, or 0 when it is not a predefined entity or a character reference to a character XML
/// can hold.
std::ptrdiff_t ReferenceLength(const char* p, const char* end, std::uint32_t& c)
{
    const std::size_t room = static_cast<std::size_t>(std::min<std::ptrdiff_t>(end - p, 12));
    const char* semicolon = static_cast<const char*>(std::memchr(p, ';', room));
    if (!semicolon)
        return 0;
    const std::ptrdiff_t length = semicolon - p + 1;
    if (*p == '#') {
        const bool hex = length > 2 && p[1] == 'x';
        c = 0;
        const char* digit = p + (hex ? 2 : 1);
        if (digit == semicolon)
            return 0;
        for (; digit < semicolon; ++digit) {
            const char d = *digit;
            int value = -1;
            if (d >= '0' && d <= '9')
                value = d - '0';
            else if (hex && d >= 'a' && d <= 'f')
                value = d - 'a' + 10;
            else if (hex && d >= 'A' && d <= 'F')
                value = d - 'A' + 10;
            if (value < 0 || c > 0x10FFFF)
                return 0;
            c = c * (hex ? 16 : 10) + static_cast<std::uint32_t>(value);
        }
        return IsXmlChar(c) ? length : 0;
    }
    static const struct {
        const char* name;
        char character;
    } predefined[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
    for (const auto& entity : predefined) {
        if (static_cast<std::size_t>(length - 1) == std::strlen(entity.name)
            && std::memcmp(p, entity.name, static_cast<std::size_t>(length - 1)) == 0) {
            c = static_cast<unsigned char>(entity.character);
            return length;
        }
    }
    return 0;
}

void AppendUtf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

/// Replaces the references in a text or attribute value (read with them left as written) by
/// their characters; false, with the reference named in `failure`, when one is neither a
/// predefined entity nor a character reference. Values without '&' are left alone.
template <typename Holder>
bool ResolveReferences(Holder holder, const char* value, Failure& failure)
{
    const char* amp = std::strchr(value, '&');
    if (!amp)
        return true;
    const char* end = value + std::strlen(value);
    std::string resolved(value, amp);
    resolved.reserve(static_cast<std::size_t>(end - value));
    const char* p = amp;
    while (p < end) {
        if (*p != '&') {
            resolved += *p++;
            continue;
        }
        std::uint32_t c = 0;
        const std::ptrdiff_t length = ReferenceLength(p + 1, end, c);
        if (length == 0) {
            failure.reason = "Undeclared entity or bad character reference";
            const char* stop = p + 1;
            while (stop < end && stop - p < 40 && *stop != ';')
                ++stop;
            failure.detail = QString::fromUtf8(p + 1, static_cast<int>(stop - p - 1));
            return false;
        }
        AppendUtf8(resolved, c);
        p += 1 + length;
    }
    holder.set_value(resolved.c_str());
    return true;
}

/// Sets the text kept in an element itself, as `ResolveReferences` sets a node's value.
struct ElementText {
    pugi::xml_text text;
    bool set_value(const char* value) { return text.set(value); }
};

/// True when two of the attributes, `first`, `second` and those after them, share a name. Two,
/// the most common case, are compared at once; a few are compared pair by pair (the first bytes
/// before the rest); many are sorted by name.
bool AttributeGivenTwice(pugi::xml_attribute first, pugi::xml_attribute second, std::vector<const char*>& names)
{
    if (!second.next_attribute())
        return SameXmlName(first.name(), second.name());
    names.clear();
    for (pugi::xml_attribute a = first; a; a = a.next_attribute())
        names.push_back(a.name());
    if (names.size() <= 16) {
        for (std::size_t i = 0; i + 1 < names.size(); ++i)
            for (std::size_t k = i + 1; k < names.size(); ++k)
                if (SameXmlName(names[i], names[k]))
                    return true;
        return false;
    }
    std::sort(names.begin(), names.end(), [](const char* l, const char* r) { return std::strcmp(l, r) < 0; });
    for (std::size_t i = 1; i < names.size(); ++i)
        if (std::strcmp(names[i - 1], names[i]) == 0)
            return true;
    return false;
}

/// The checks of each node below the document, made as pugixml's own loop visits them (it
/// keeps the depth and never recurses); the walk stops at the first node refused, so nothing
/// deeper than the limit is ever visited.
class TreeCheck : public pugi::xml_tree_walker {
public:
    TreeCheck(bool references, bool attributesOnce, Failure& failure)
        : m_references(references)
        , m_attributesOnce(attributesOnce)
        , m_failure(failure)
    {
    }

    // Most nodes are elements without attributes or texts without references: their path does
    // no more than look, and the rest is done out of line. Each look is a call into the parser's
    // library, so a text without references only asks an element for its second attribute (the
    // next of a missing attribute is missing too): one alone cannot be given twice.
    bool for_each(pugi::xml_node& node) override
    {
        const pugi::xml_node_type type = node.type();
        if (type == pugi::node_element) {
            // The document's own children are at depth 0: the root element is level 1.
            if (depth() >= XmlReader::kMaxDepth)
                return Refuse(node, "Elements are nested too deeply");
            if (!m_references) {
                if (!m_attributesOnce)
                    return true;
                const pugi::xml_attribute second = node.first_attribute().next_attribute();
                return !second || CheckAttributesOnce(node, second);
            }
            const pugi::xml_attribute first = node.first_attribute();
            if (first && !CheckAttributes(node, first))
                return false;
            return !*node.value() || CheckElementText(node);
        }
        return !m_references || type != pugi::node_pcdata || CheckText(node);
    }

private:
    /// No two of the element's attributes (`second` the second of them) share a name.
    [[gnu::noinline]] bool CheckAttributesOnce(const pugi::xml_node& node, const pugi::xml_attribute& second)
    {
        return !AttributeGivenTwice(node.first_attribute(), second, m_names) || Refuse(node, "Attribute redefined");
    }

    [[gnu::noinline]] bool CheckAttributes(const pugi::xml_node& node, const pugi::xml_attribute& first)
    {
        for (pugi::xml_attribute a = first; m_references && a; a = a.next_attribute())
            if (!ResolveReferences(a, a.value(), m_failure))
                return Refuse(node, nullptr);
        if (m_attributesOnce) {
            const pugi::xml_attribute second = first.next_attribute();
            if (second && AttributeGivenTwice(first, second, m_names))
                return Refuse(node, "Attribute redefined");
        }
        return true;
    }

    [[gnu::noinline]] bool CheckText(const pugi::xml_node& node)
    {
        return ResolveReferences(node, node.value(), m_failure) || Refuse(node, nullptr);
    }

    /// The text kept in the element itself: refused at the place it starts.
    [[gnu::noinline]] bool CheckElementText(const pugi::xml_node& node)
    {
        if (ResolveReferences(ElementText{node.text()}, node.value(), m_failure))
            return true;
        // The name and the text lie in the same buffer, the text after the name.
        m_failure.offset = node.offset_debug() + (node.value() - node.name());
        return false;
    }

    /// Records where the walk stopped (and why, unless the reference check said so).
    [[gnu::noinline]] bool Refuse(const pugi::xml_node& node, const char* reason)
    {
        if (reason)
            m_failure.reason = reason;
        m_failure.offset = node.offset_debug();
        return false;
    }

    const bool m_references;
    const bool m_attributesOnce;
    Failure& m_failure;
    std::vector<const char*> m_names;
};

/// Checks the tree the parser built, in one walk: no document type, one root element, no text
/// beside it, no attribute given twice (when `attributesOnce`), no nesting deeper than the limit; and resolves the
/// references of texts and attribute values, refusing any other than the predefined ones and
/// character references. Text without any '&' has no references, and its values are left alone.
bool CheckTree(pugi::xml_document& document, bool references, bool attributesOnce, Failure& failure)
{
    int roots = 0;
    for (const pugi::xml_node& node : document.children()) {
        if (node.type() == pugi::node_doctype) {
            failure.reason = "Document types and entity declarations are not read";
            failure.offset = node.offset_debug();
            return false;
        }
        if (node.type() == pugi::node_element)
            ++roots;
        else if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            roots = 2;
        if (roots > 1) {
            failure.reason = "Extra content at end of document";
            failure.offset = node.offset_debug();
            return false;
        }
    }
    if (roots == 0) {
        failure.reason = "The document has no root element";
        return false;
    }
    TreeCheck check(references, attributesOnce, failure);
    return document.traverse(check);
}

const char* ParseStatusText(pugi::xml_parse_status status)
{
    switch (status) {
    case pugi::status_no_document_element: return "The document has no root element";
    default: return nullptr;
    }
}

/// The text as UTF-8: text in UTF-16 or UTF-32 (by its byte order mark) or in an encoding
/// its declaration names is converted. False when the encoding is unknown.
bool ToUtf8(const QByteArray& bytes, QByteArray& utf8)
{
    const auto* u = reinterpret_cast<const unsigned char*>(bytes.constData());
    const int size = bytes.size();
    if (size >= 3 && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF) {
        utf8 = bytes.mid(3);
        return true;
    }
    if (size >= 2 && ((u[0] == 0xFE && u[1] == 0xFF) || (u[0] == 0xFF && u[1] == 0xFE) || u[0] == 0 || u[1] == 0)) {
        QTextCodec* codec = QTextCodec::codecForUtfText(bytes, nullptr);
        if (!codec)
            return false;
        utf8 = codec->toUnicode(bytes).toUtf8();
        if (utf8.startsWith("\xEF\xBB\xBF"))
            utf8.remove(0, 3);
        return true;
    }
    if (bytes.startsWith("<?xml")) {
        const int close = bytes.indexOf("?>");
        const int at = bytes.indexOf("encoding", 5);
        if (at > 0 && (close < 0 || at < close)) {
            int quote = at + 8;
            while (quote < size && bytes[quote] != '"' && bytes[quote] != '\'')
                ++quote;
            const int endQuote = quote < size ? bytes.indexOf(bytes[quote], quote + 1) : -1;
            if (endQuote > quote) {
                const QByteArray name = bytes.mid(quote + 1, endQuote - quote - 1).toLower();
                if (name != "utf-8" && name != "utf8") {
                    QTextCodec* codec = QTextCodec::codecForName(name);
                    if (!codec)
                        return false;
                    utf8 = codec->toUnicode(bytes).toUtf8();
                    return true;
                }
            }
        }
    }
    utf8 = bytes;
    return true;
}

QString Position(const QByteArray& bytes, std::ptrdiff_t offset)
{
    offset = std::clamp<std::ptrdiff_t>(offset, 0, bytes.size());
    const char* data = bytes.constData();
    int line = 1;
    std::ptrdiff_t lineStart = 0;
    for (std::ptrdiff_t i = 0; i < offset; ++i) {
        if (data[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return QStringLiteral("line %1, column %2").arg(line).arg(offset - lineStart + 1);
}

} // namespace

namespace {

constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_wconv_attribute | pugi::parse_eol
    | pugi::parse_comments | pugi::parse_ws_pcdata_single | pugi::parse_doctype
    | pugi::parse_fragment // text beside the root element becomes a node and is refused
    | pugi::parse_embed_pcdata; // an element's first text is kept in the element itself

} // namespace

bool XmlReader::ParseInPlace(char* buffer, std::size_t size, XmlTree& tree, bool exact)
{
    tree.document.reset();
    ++tree.generation;
    // Plain UTF-8 only: text that needs converting goes through the copy.
    const QByteArray bytes = QByteArray::fromRawData(buffer, static_cast<int>(size));
    QByteArray utf8;
    Failure failure;
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max()) || !ToUtf8(bytes, utf8)
        || utf8.constData() != buffer || (exact && !CheckCharacters(buffer, buffer + size, failure))) {
        pugi::get_memory_deallocation_function()(buffer);
        return false;
    }
    const bool references = std::memchr(buffer, '&', size) != nullptr;
    // From here on the document owns the buffer.
    if (!tree.document.load_buffer_inplace_own(buffer, size, kParseOptions, pugi::encoding_utf8)
        || !CheckTree(tree.document, references, exact, failure)) {
        tree.document.reset();
        return false;
    }
    return true;
}

bool XmlReader::Parse(const QByteArray& bytes, XmlTree& tree, QString& error)
{
    tree.document.reset();
    ++tree.generation;
    QByteArray utf8;
    if (!ToUtf8(bytes, utf8)) {
        error = QStringLiteral("The text is in an unknown encoding (line 1, column 1)");
        return false;
    }
    Failure failure;
    if (CheckCharacters(utf8.constData(), utf8.constData() + utf8.size(), failure)) {
        // References are left as written and resolved by the walk over the tree, which refuses
        // the ones the parser would keep as literal text; the document type becomes a node so
        // that the walk refuses it too.
        const pugi::xml_parse_result result = tree.document.load_buffer(
            utf8.constData(), static_cast<std::size_t>(utf8.size()), kParseOptions, pugi::encoding_utf8);
        if (!result) {
            failure.reason = ParseStatusText(result.status);
            if (!failure.reason)
                failure.reason = result.description();
            failure.offset = result.offset;
        } else {
            const bool references = std::memchr(utf8.constData(), '&', static_cast<std::size_t>(utf8.size()));
            CheckTree(tree.document, references, true, failure);
        }
    }
    if (!failure.reason)
        return true;
    tree.document.reset();
    error = QString::fromLatin1(failure.reason);
    if (!failure.detail.isEmpty())
        error += QStringLiteral(": ") + failure.detail;
    error += QStringLiteral(" (") + Position(utf8, failure.offset) + QLatin1Char(')');
    return false;
}

} // namespace kesp::ledra
