/*
 * Turns the bytes of an FBX file, binary or text, into one flat vector of nodes that refer to each
 * other by index. `Read` looks at the first bytes and hands over to `ReadBinary` or `ReadText`;
 * both keep a stack of open nodes and add to the tree through `AddNode`, with index 0 as the
 * unnamed root. Numeric arrays end up packed in a single value in either form, so a caller can use
 * `Numbers` without knowing which form was read. When a reader fails, the partly built tree is
 * dropped and just an empty root is left.
 */
#include "prerender/fbx/FbxNodeReader.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string_view>

namespace kesp::ui::media::fbx {

namespace {

const char kBinaryMagic[] = "Kaydara FBX Binary  ";
// The 32-bit version stands at offset 23 and takes the last four of these bytes (23 + 4 = 27), so
// the first node starts right here.
constexpr std::size_t kBinaryHeader = 27;
/// Deflate never packs more than about 1032 bytes into one: an array claiming more is refused
/// before anything is inflated.
constexpr std::uint64_t kMostInflation = 1032;
/// No array of a scene needs more than this once inflated; a larger claim is refused.
constexpr std::uint64_t kLargestArray = std::uint64_t(1) << 28;

// The caller must have checked that `sizeof(T)` bytes are left at `at`. The bytes are copied
// rather than read through a cast pointer because values stand at odd offsets in the file, where a
// direct read would be undefined.
template <typename T>
T LittleAt(const char* at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    return qFromLittleEndian(value);
}

/// Reads the values of a binary node from [at, end); false when a value runs past `end`.
bool ReadBinaryValues(const char* at, const char* end, std::uint64_t count, std::vector<FbxValue>& values,
                      QString& error)
{
    // `count` comes from the file, but `ReadBinary` has already held it to the length of the list,
    // as a value takes at least its type byte.
    for (std::uint64_t i = 0; i < count; ++i) {
        if (at >= end) {
            error = QStringLiteral("a value runs past its node");
            return false;
        }
        const char type = *at++;
        // Measured after the type byte, so the checks below compare sizes with what is really left
        // for this value's data.
        const std::uint64_t left = std::uint64_t(end - at);
        FbxValue value;
        const auto need = [&](std::uint64_t bytes) {
            if (bytes > left) {
                error = QStringLiteral("a value runs past its node");
                return false;
            }
            return true;
        };
        switch (type) {
        case 'C':
            if (!need(1))
                return false;
            // Integer kinds leave `kind` as a new `FbxValue` has it; the real, text and array
            // cases are the ones that set it.
            value.integer = *at ? 1 : 0;
            at += 1;
            break;
        case 'Y':
            if (!need(2))
                return false;
            value.integer = LittleAt<std::int16_t>(at);
            at += 2;
            break;
        case 'I':
            if (!need(4))
                return false;
            value.integer = LittleAt<std::int32_t>(at);
            at += 4;
            break;
        case 'L':
            if (!need(8))
                return false;
            value.integer = LittleAt<std::int64_t>(at);
            at += 8;
            break;
        case 'F':
            if (!need(4))
                return false;
            value.kind = FbxValue::Real;
            value.real = LittleAt<float>(at);
            at += 4;
            break;
        case 'D':
            if (!need(8))
                return false;
            value.kind = FbxValue::Real;
            value.real = LittleAt<double>(at);
            at += 8;
            break;
        case 'S':
        case 'R': {
            if (!need(4))
                return false;
            const std::uint32_t length = LittleAt<std::uint32_t>(at);
            at += 4;
            // `need(4)` passed, so `left - 4` can't wrap below zero. With 10 bytes left, a length
            // of 6 fits and 7 is refused.
            if (std::uint64_t(length) > left - 4) {
                error = QStringLiteral("a text runs past its node");
                return false;
            }
            value.kind = FbxValue::Text;
            value.text.assign(at, length);
            at += length;
            break;
        }
        case 'f':
        case 'd':
        case 'l':
        case 'i':
        case 'b': {
            if (!need(12))
                return false;
            // An array starts with three 32-bit fields: element count, encoding and stored byte
            // count. The data follows them, `stored` bytes long whether packed or plain.
            const std::uint64_t elements = LittleAt<std::uint32_t>(at);
            const std::uint32_t encoding = LittleAt<std::uint32_t>(at + 4);
            const std::uint64_t stored = LittleAt<std::uint32_t>(at + 8);
            at += 12;
            if (stored > left - 12) {
                error = QStringLiteral("an array runs past its node");
                return false;
            }
            const std::uint64_t size = (type == 'd' || type == 'l') ? 8 : type == 'b' ? 1 : 4;
            // The size in memory once unpacked: 3 elements of type 'd' make 24 bytes. Both
            // encodings must come to exactly this, since the loop below reads that many bytes
            // without further checks.
            const std::uint64_t bytes = elements * size; // elements < 2^32: no overflow
            QByteArray plain;
            if (encoding == 0) {
                if (bytes != stored) {
                    error = QStringLiteral("an array's size does not match its count");
                    return false;
                }
                // This borrows the file's bytes without copying them. It holds as long as the
                // caller's buffer lives, and the loop below copies the elements out before `plain`
                // goes.
                plain = QByteArray::fromRawData(at, int(stored));
            } else if (encoding == 1) {
                // Tested before `qUncompress`, which takes its output size from the prefix. Ten
                // stored bytes may claim at most 10 * 1032 + 64 = 10384. The second limit also
                // keeps `bytes` within the 32-bit prefix.
                if (bytes > stored * kMostInflation + 64 || bytes > kLargestArray) {
                    error = QStringLiteral("an array claims more elements than its bytes can hold");
                    return false;
                }
                // qUncompress takes the inflated size as a big-endian prefix.
                QByteArray packed(4, '\0');
                qToBigEndian(std::uint32_t(bytes), packed.data());
                packed.append(at, int(stored));
                plain = qUncompress(packed);
                // `qUncompress` gives back an empty array when the data is corrupt, so this
                // comparison also catches a failed inflate of an array that claims elements.
                if (std::uint64_t(plain.size()) != bytes) {
                    error = QStringLiteral("an array does not inflate to its count");
                    return false;
                }
            } else {
                error = QStringLiteral("an array has an unknown encoding");
                return false;
            }
            // Moves by the stored size, not the inflated one: `at` walks the file while `data`
            // walks the unpacked elements.
            at += stored;
            const char* data = plain.constData();
            // Elements are widened to two storage types: floats and doubles become doubles, the
            // rest 64-bit integers, with type 'b' reduced to 0 or 1.
            value.kind = (type == 'f' || type == 'd') ? FbxValue::Reals : FbxValue::Integers;
            if (value.kind == FbxValue::Reals)
                value.reals.reserve(std::size_t(elements));
            else
                value.integers.reserve(std::size_t(elements));
            for (std::uint64_t e = 0; e < elements; ++e, data += size) {
                switch (type) {
                case 'f': value.reals.push_back(LittleAt<float>(data)); break;
                case 'd': value.reals.push_back(LittleAt<double>(data)); break;
                case 'l': value.integers.push_back(LittleAt<std::int64_t>(data)); break;
                case 'i': value.integers.push_back(LittleAt<std::int32_t>(data)); break;
                default: value.integers.push_back(*data ? 1 : 0); break;
                }
            }
            break;
        }
        // An unknown type can't be skipped, because its length is unknown and so is the start of
        // the next value.
        default: error = QStringLiteral("a value has an unknown type"); return false;
        }
        values.push_back(std::move(value));
    }
    return true;
}

/// The characters of a word, by byte: letters, digits and "_|.+-".
constexpr std::array<bool, 256> WordChars()
{
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[std::size_t(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
            || c == '|' || c == '.' || c == '+' || c == '-';
    return table;
}

// Built at compile time, so the text reader's test for a character is a single table lookup.
constexpr std::array<bool, 256> kWordChars = WordChars();

/// The most elements of an array given room before they are read.
constexpr std::size_t kReservedElements = std::size_t(1) << 16;

// `char` may be signed: without the cast a byte such as 0xE9 would index the table at -23 instead
// of 233.
bool IsWordChar(char c) { return kWordChars[static_cast<unsigned char>(c)]; }

/// A word that is a plain decimal number ("12", "-3", "0.25", "-1.5e-07") read at once, without
/// the general conversions below (which read it alike): false for any other word.
bool ReadPlainNumber(std::string_view word, FbxValue& value)
{
    const char* first = word.data();
    const char* last = first + word.size();
    // Demanding a digit first keeps out "inf" and "nan", which `from_chars` would take as reals.
    // Words such as ".5" or "+5" are turned down here too and left to the slower conversions in
    // `WordValue`.
    const char* digits = first != last && *first == '-' ? first + 1 : first;
    if (digits == last || *digits < '0' || *digits > '9')
        return false;
    std::int64_t integer = 0;
    const auto whole = std::from_chars(first, last, integer);
    // The whole word must be used up: "0.25" stops at the point and goes on to the real
    // conversion. So does an integer past 64 bits, which comes out as a rounded double. `value` is
    // not touched unless the word is accepted.
    if (whole.ec == std::errc() && whole.ptr == last) {
        value.integer = integer;
        return true;
    }
    double real = 0.0;
    const auto decimal = std::from_chars(first, last, real);
    if (decimal.ec != std::errc() || decimal.ptr != last)
        return false;
    value.kind = FbxValue::Real;
    value.real = real;
    return true;
}

// Tries the narrowest reading first: integer, then real, then text. Thus "+5" becomes the integer
// 5, and a word that is no number, such as "Y", is kept as text.
FbxValue WordValue(std::string_view text)
{
    FbxValue value;
    if (ReadPlainNumber(text, value))
        return value;
    const QByteArray word(text.data(), int(text.size()));
    bool ok = false;
    const qlonglong integer = word.toLongLong(&ok);
    if (ok) {
        value.integer = integer;
        return value;
    }
    const double real = word.toDouble(&ok); // the C locale
    if (ok) {
        value.kind = FbxValue::Real;
        value.real = real;
        return value;
    }
    value.kind = FbxValue::Text;
    value.text = word.toStdString();
    return value;
}

/// Appends one element to an array read in place: integers while every element is one, then
/// reals (a text counts as 0), as the elements' own values would give them.
void AppendReal(FbxValue& array, double real)
{
    // The first real turns the whole array over: 1, 2 followed by 0.5 becomes 1.0, 2.0, 0.5. There
    // is no way back, and just one of the two vectors holds elements at a time. The reserved room
    // carries over to the new vector.
    if (array.kind == FbxValue::Integers) {
        array.kind = FbxValue::Reals;
        array.reals.reserve(array.integers.capacity());
        for (const std::int64_t integer : array.integers)
            array.reals.push_back(double(integer));
        // Swapping with an empty vector gives the memory back, which `clear` would not do.
        std::vector<std::int64_t>().swap(array.integers);
    }
    array.reals.push_back(real);
}

void AppendInteger(FbxValue& array, std::int64_t integer)
{
    if (array.kind == FbxValue::Integers)
        array.integers.push_back(integer);
    else
        array.reals.push_back(double(integer));
}

// `Number` is 0 for a text, so a text element goes in as a real and turns an integer array into
// reals: 1 followed by a text gives 1.0, 0.0.
void AppendElement(FbxValue& array, const FbxValue& element)
{
    if (element.kind == FbxValue::Integer)
        AppendInteger(array, element.integer);
    else
        AppendReal(array, element.Number());
}

/// Reads a plain decimal number of an array where it stands and appends it, as the word it
/// starts would be read by `ReadPlainNumber` and appended; the end of the number, or null for a
/// word that is not one (nor a number that names a node, followed by a colon).
const char* AppendPlainNumber(const char* p, const char* end, FbxValue& array)
{
    // `p` must be before `end`, as it is read without a check. When null is returned nothing has
    // been appended, so `ReadText` can read the same characters again as an ordinary word.
    const char* digits = *p == '-' ? p + 1 : p;
    if (digits == end || *digits < '0' || *digits > '9')
        return nullptr;
    // Where a number ends its word ends too: every character of a number is a word character.
    const auto endsWord = [end](const char* at) { return at == end || (!IsWordChar(*at) && *at != ':'); };
    // In "12,7" the integer ends at the comma and is taken. In "0.25" it ends at the point, a word
    // character, so the real conversion gets its turn. "12abc" fails both and gives null.
    std::int64_t integer = 0;
    const auto whole = std::from_chars(p, end, integer);
    if (whole.ec == std::errc() && endsWord(whole.ptr)) {
        AppendInteger(array, integer);
        return whole.ptr;
    }
    double real = 0.0;
    const auto decimal = std::from_chars(p, end, real);
    if (decimal.ec == std::errc() && endsWord(decimal.ptr)) {
        AppendReal(array, real);
        return decimal.ptr;
    }
    return nullptr;
}

} // namespace

// Reads the id from the kept word rather than from the number, because an id above the signed
// 64-bit range would have been read as a double and lost its low digits. Reading stops at the
// first character that isn't a digit, so a word without leading digits gives 0.
std::int64_t FbxValue::WordId() const
{
    if (text.empty())
        return Id();
    std::uint64_t id = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        // Unsigned arithmetic wraps on overflow, and dividing back reveals it.
        // "18446744073709551615" still fits and comes out as -1 after the cast below; one more
        // wraps to 0, and 0 / 10 is not the earlier `id`.
        const std::uint64_t next = id * 10 + std::uint64_t(c - '0');
        if (next / 10 != id)
            return 0; // past 64 bits
        id = next;
    }
    return std::int64_t(id);
}

double FbxValue::Number() const
{
    switch (kind) {
    case Integer: return double(integer);
    case Real: return real;
    default: return 0.0;
    }
}

// Returns a copy in every case. A single number gives a vector of one, while a text gives an empty
// vector, not the 0 that `Number` would give.
std::vector<double> FbxValue::Numbers() const
{
    switch (kind) {
    case Reals: return reals;
    case Integers: return std::vector<double>(integers.begin(), integers.end());
    case Text: return {};
    default: return {Number()};
    }
}

// Growing `m_nodes` may move all nodes, so a reference to a node must not be kept across this
// call; indices stay valid. A negative parent is for the root, which is linked to nothing.
int FbxDocument::AddNode(int parent, std::string name)
{
    FbxNode node;
    node.name = std::move(name);
    node.parent = parent;
    m_nodes.push_back(std::move(node));
    const int index = int(m_nodes.size()) - 1;
    if (parent >= 0)
        m_nodes[std::size_t(parent)].children.push_back(index);
    return index;
}

// Gives the first child of that name in file order, or -1 when there is none or `parent` is out of
// range, so lookups can be chained without checking each step.
int FbxDocument::Child(int parent, const char* name) const
{
    if (parent < 0 || parent >= int(m_nodes.size()))
        return -1;
    for (int child : m_nodes[std::size_t(parent)].children)
        if (m_nodes[std::size_t(child)].name == name)
            return child;
    return -1;
}

bool FbxDocument::Read(const QByteArray& bytes, QString* error)
{
    m_nodes.clear();
    AddNode(-1, std::string());
    // The size test comes with the magic because `ReadBinary` reads the version at offset 23
    // without checking again.
    m_binary = bytes.size() >= int(kBinaryHeader) && bytes.startsWith(kBinaryMagic);
    QString reason;
    const bool read = m_binary ? ReadBinary(bytes, reason) : ReadText(bytes, reason);
    if (!read) {
        // A reader may stop halfway through, so its nodes are thrown away. Index 0 stays valid
        // after a failure.
        m_nodes.clear();
        AddNode(-1, std::string());
        if (error)
            *error = reason;
    }
    return read;
}

bool FbxDocument::ReadBinary(const QByteArray& bytes, QString& error)
{
    const char* base = bytes.constData();
    const std::uint64_t size = std::uint64_t(bytes.size());
    const std::uint32_t version = LittleAt<std::uint32_t>(base + 23);
    const bool wide = version >= 7500;
    // Three size fields and one byte for the name's length: 3 * 8 + 1 = 25 in the wide form, 3 * 4
    // + 1 = 13 in the narrow one.
    const std::uint64_t headerSize = wide ? 25 : 13;

    struct Open {
        int node;
        std::uint64_t end;
    };
    // The root spans the whole file. `at` stays at or below the end of the innermost open node,
    // which keeps `limit - at` from wrapping.
    std::vector<Open> open{{0, size}};
    std::uint64_t at = kBinaryHeader;
    while (true) {
        const std::uint64_t limit = open.back().end;
        if (at == limit && open.size() > 1) {
            open.pop_back(); // a list closed without its empty record
            continue;
        }
        if (limit - at < headerSize) {
            if (open.size() == 1)
                return true; // the top level may end without its empty record
            error = QStringLiteral("a node runs past the file");
            return false;
        }
        const char* head = base + at;
        const std::uint64_t end = wide ? LittleAt<std::uint64_t>(head) : LittleAt<std::uint32_t>(head);
        const std::uint64_t count = wide ? LittleAt<std::uint64_t>(head + 8) : LittleAt<std::uint32_t>(head + 4);
        const std::uint64_t listLength = wide ? LittleAt<std::uint64_t>(head + 16) : LittleAt<std::uint32_t>(head + 8);
        const std::uint64_t nameLength = std::uint8_t(head[headerSize - 1]);
        if (end == 0 && count == 0 && listLength == 0 && nameLength == 0) {
            // The empty record that closes a list of nodes.
            at += headerSize;
            if (open.size() == 1)
                return true;
            // The closing record must finish exactly at the end its parent declared; otherwise the
            // next sibling would be read from the wrong place.
            if (at != limit) {
                error = QStringLiteral("a node's children do not end where it does");
                return false;
            }
            open.pop_back();
            continue;
        }
        const std::uint64_t valuesAt = at + headerSize + nameLength;
        // The order matters: `valuesAt > end` is ruled out before `end - valuesAt` is computed.
        // `end <= at` refuses a node that would not move forward. For example, a narrow node at 27
        // with a 7-byte name has its values at 47; with a list of 10 and an end of 100, its
        // children fill 57 to 100.
        if (end > limit || end <= at || valuesAt > end || listLength > end - valuesAt || count > listLength) {
            error = QStringLiteral("a node's sizes do not fit the file");
            return false;
        }
        const int node = AddNode(open.back().node, std::string(head + headerSize, std::size_t(nameLength)));
        // `back()` is the node just added, since `AddNode` appends.
        if (!ReadBinaryValues(base + valuesAt, base + valuesAt + listLength, count, m_nodes.back().values, error))
            return false;
        at = valuesAt + listLength;
        // Bytes left between the values and the node's end are its children. The root takes one
        // place on the stack, so `MaxDepth` nodes may be open below it.
        if (at < end) {
            if (int(open.size()) > MaxDepth) {
                error = QStringLiteral("the nodes nest too deep");
                return false;
            }
            open.push_back({node, end});
        }
    }
}

bool FbxDocument::ReadText(const QByteArray& bytes, QString& error)
{
    const char* p = bytes.constData();
    const char* const end = p + bytes.size();
    std::vector<int> open{0};
    int node = -1; // the node whose values are being read
    bool link = false; // that node is a link, whose values all keep their words
    bool wantValue = false; // after a key or a comma
    int arrayNode = -1; // the last array's "a" node, whose elements go into one array value

    // A node written "Name: *N { a: values }" holds an array of N numbers.
    const auto closeArray = [&](int index) {
        FbxNode& holder = m_nodes[std::size_t(index)];
        if (holder.values.size() != 1 || holder.values[0].kind != FbxValue::Text || holder.values[0].text.empty()
            || holder.values[0].text[0] != '*')
            return true;
        bool ok = false;
        const qlonglong expected = QByteArray::fromStdString(holder.values[0].text.substr(1)).toLongLong(&ok);
        const int items = Child(index, "a");
        // The elements were read into one array value of the "a" node as they came.
        // Without an "a" node the array holds no reals.
        FbxValue array;
        array.kind = FbxValue::Reals;
        if (items >= 0) {
            std::vector<FbxValue>& elements = m_nodes[std::size_t(items)].values;
            // Moved rather than copied, and then cleared, so the elements exist once, in the
            // holder. The "a" node itself stays in the tree, without values.
            if (!elements.empty())
                array = std::move(elements.front());
            elements.clear();
        }
        const std::size_t count = array.kind == FbxValue::Integers ? array.integers.size() : array.reals.size();
        if (!ok || qlonglong(count) != expected) {
            error = QStringLiteral("an array's count does not match its elements");
            return false;
        }
        m_nodes[std::size_t(index)].values = {std::move(array)};
        return true;
    };

    while (p < end) {
        const char c = *p;
        if (c == ';') {
            while (p < end && *p != '\n')
                ++p;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            // Line ends count as plain space, so a list of values may go on over several lines
            // after a comma.
            ++p;
        } else if (c == ',') {
            if (node < 0 || wantValue) {
                error = QStringLiteral("a comma without a value before it");
                return false;
            }
            wantValue = true;
            ++p;
        } else if (c == '{') {
            if (node < 0) {
                error = QStringLiteral("a brace without a node");
                return false;
            }
            if (int(open.size()) > MaxDepth) {
                error = QStringLiteral("the nodes nest too deep");
                return false;
            }
            open.push_back(node);
            // The values of a node end at its brace. From here a value is refused until a new key
            // sets `node` again.
            node = -1;
            wantValue = false;
            ++p;
        } else if (c == '}') {
            if (open.size() == 1) {
                error = QStringLiteral("a closing brace without an opening one");
                return false;
            }
            // Must run before the pop, while the top of the stack is still the node being closed.
            if (!closeArray(open.back()))
                return false;
            open.pop_back();
            node = -1;
            wantValue = false;
            ++p;
        } else if (c == '"') {
            // A text runs to the next quote, with no escapes handled, and may span lines.
            const char* close = static_cast<const char*>(std::memchr(p + 1, '"', std::size_t(end - p - 1)));
            if (!close || node < 0 || !wantValue) {
                error = QStringLiteral("a text out of place or without its closing quote");
                return false;
            }
            FbxValue value;
            value.kind = FbxValue::Text;
            if (node == arrayNode) {
                // `value` still has an empty text here; only its kind counts, and it adds 0.
                AppendElement(m_nodes[std::size_t(node)].values.front(), value);
            } else {
                value.text.assign(p + 1, std::size_t(close - p - 1));
                m_nodes[std::size_t(node)].values.push_back(std::move(value));
            }
            wantValue = false;
            p = close + 1;
        } else if (const char* after = node >= 0 && wantValue && node == arrayNode
                       ? AppendPlainNumber(p, end, m_nodes[std::size_t(node)].values.front())
                       : nullptr) {
            // The arrays are the bulk of a file: their numbers are read where they stand.
            wantValue = false;
            p = after;
        } else if (IsWordChar(c) || c == '*') {
            // The first character is taken unchecked because '*' is not a word character; this way
            // "*12" is read as one word.
            const char* start = p++;
            while (p < end && IsWordChar(*p))
                ++p;
            const std::string_view word(start, std::size_t(p - start));
            if (p < end && *p == ':' && c != '*') {
                ++p;
                node = AddNode(open.back(), std::string(word));
                // A node named "C" keeps the word of every value, where other nodes keep it for
                // their first value alone.
                link = word == "C";
                wantValue = true;
                // An array's elements: room for as many as the holder says, as far as the
                // bytes left can hold them and at most a bounded number up front.
                const FbxNode& holder = m_nodes[std::size_t(open.back())];
                if (word == "a" && holder.values.size() == 1 && holder.values[0].kind == FbxValue::Text
                    && !holder.values[0].text.empty() && holder.values[0].text[0] == '*') {
                    std::size_t count = 0;
                    const std::string& text = holder.values[0].text;
                    FbxValue elements;
                    elements.kind = FbxValue::Integers;
                    // An element takes at least a character and a comma, so 9 bytes left hold at
                    // most 9 / 2 + 1 = 5. A count that can't be read just skips the reservation;
                    // `closeArray` judges it later.
                    if (std::from_chars(text.data() + 1, text.data() + text.size(), count).ec == std::errc())
                        elements.integers.reserve(std::min({count, std::size_t(end - p) / 2 + 1, kReservedElements}));
                    m_nodes[std::size_t(node)].values.push_back(std::move(elements));
                    // From here `node == arrayNode` means that the node's first value is the array
                    // being filled. `closeArray` empties that node later, but the brace also
                    // resets `node`, so the test can't match it again.
                    arrayNode = node;
                }
            } else if (node >= 0 && wantValue && node == arrayNode) {
                FbxValue element;
                if (c == '*')
                    element.kind = FbxValue::Text;
                else if (!ReadPlainNumber(word, element))
                    element = WordValue(word);
                AppendElement(m_nodes[std::size_t(node)].values.front(), element);
                wantValue = false;
            } else if (node >= 0 && wantValue) {
                FbxValue value = c == '*' ? FbxValue() : WordValue(word);
                if (c == '*') {
                    value.kind = FbxValue::Text;
                    // The '*' is kept, as `closeArray` recognises an array's holder by it.
                    value.text = std::string(word);
                } else if (link || m_nodes[std::size_t(node)].values.empty()) {
                    // An object's id and a link's ends keep their word, for `WordId`.
                    value.text = std::string(word);
                }
                m_nodes[std::size_t(node)].values.push_back(std::move(value));
                wantValue = false;
            } else {
                // Also reached by a second value without a comma, as in "A: 1 2", because
                // `wantValue` is off after the 1.
                error = QStringLiteral("a value without a node");
                return false;
            }
        } else {
            error = QStringLiteral("an unexpected character");
            return false;
        }
    }
    // Just the root may still be open at the end; anything more is a brace that was not closed.
    if (open.size() != 1) {
        error = QStringLiteral("the file ends inside a node");
        return false;
    }
    return true;
}

} // namespace kesp::ui::media::fbx
