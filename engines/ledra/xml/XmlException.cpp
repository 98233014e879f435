/*
 * Keeps the failure's text in wide form, with a UTF-8 copy for `what()`.
 */
#include "engines/ledra/xml/XmlException.h"

#include <QString>

namespace kesp::ledra {

// `m_what` is built from `m_text`, since `text` has been moved from.
XmlException::XmlException(int kind, std::wstring text)
    : m_kind(kind)
    , m_text(std::move(text))
    , m_what(QString::fromStdWString(m_text).toStdString())
{
}

const char* XmlException::what() const noexcept { return m_what.c_str(); }

} // namespace kesp::ledra
