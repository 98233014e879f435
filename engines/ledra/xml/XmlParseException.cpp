/*
 * Builds a parse error that carries its message both as wide and as narrow text.
 */
#include "engines/ledra/xml/XmlParseException.h"

#include <QString>

namespace kesp::ledra {

XmlParseException::XmlParseException(int code, std::string text)
    : XmlException(ParseError, QString::fromStdString(text).toStdWString())
    , m_code(code)
    , m_narrowText(std::move(text))
{
    // Uses the member because `text` has been moved from.
    SetWhat(m_narrowText);
}

} // namespace kesp::ledra
