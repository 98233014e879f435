#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace pugi {
class xml_node;
}

namespace kesp::ledra {

/// Conversions between the tree's UTF-8 text and `QString`.
class XmlText {
public:
    /// Appends the UTF-8 form of `text`. A lone surrogate has no UTF-8 form and is left out.
    static void AppendUtf8(const QString& text, std::string& out);
    static QString ToQString(const char* text) { return QString::fromUtf8(text, static_cast<int>(std::strlen(text))); }
    /// The text an element holds directly: its text and character-data children, joined.
    static QString ElementText(const pugi::xml_node& element);
    /// The text of an element whose whole content is one text (kept in the element itself, or
    /// its only child, text or character data); null for an element with no content or any other.
    static const char* SoleText(const pugi::xml_node& element);
    /// A hash of a name, for the look-up filters of `XmlNode`.
    static std::uint64_t NameHash(const char* name, std::size_t size);
    /// Reads a text of one to nine decimal digits after an optional minus sign, the form the
    /// program writes its numbers in, into `value`; false for any other text (spaces, a plus
    /// sign, more digits), which `QString::toInt` reads to the same result or refuses.
    static bool ReadPlainInt(const char* text, int& value)
    {
        const bool negative = *text == '-';
        const char* digit = text + (negative ? 1 : 0);
        int result = 0;
        int count = 0;
        for (; *digit >= '0' && *digit <= '9'; ++digit, ++count) {
            if (count == 9)
                return false;
            result = result * 10 + (*digit - '0');
        }
        if (count == 0 || *digit != 0)
            return false;
        value = negative ? -result : result;
        return true;
    }
};

/// The UTF-8 form of a short text such as an element or attribute name, kept on the stack
/// when it is short and plain ASCII.
class Utf8Name {
public:
    explicit Utf8Name(const QString& text);
    Utf8Name(const Utf8Name&) = delete;
    Utf8Name& operator=(const Utf8Name&) = delete;

    /// Null-terminated.
    const char* Data() const { return m_data; }
    std::size_t Size() const { return m_size; }

private:
    char m_buffer[96];
    std::string m_heap;
    const char* m_data = m_buffer;
    std::size_t m_size = 0;
};

} // namespace kesp::ledra
