#pragma once

#include "engines/ledra/xml/XmlException.h"

namespace kesp::ledra {

/// A file whose content cannot be read (kind 0). The code says what went wrong;
/// the text is for diagnostics, never shown to the user as it is.
class XmlParseException : public XmlException {
public:
    enum Code {
        UnreadableDocument = 3, ///< bad root element or text that is not XML
        UnexpectedElement = 4,
        MissingElement = 5,
        MissingAttribute = 6,
        InvalidValue = 7, ///< an element or attribute whose text is not a value of its type
    };

    XmlParseException(int code, std::string text);

    int Code() const { return m_code; }
    const std::string& NarrowText() const { return m_narrowText; }

private:
    int m_code;
    std::string m_narrowText;
};

} // namespace kesp::ledra
