/*
 * Formats the failure text once in the constructor and keeps it, so what() can return a pointer
 * without allocating.
 */
#include "shell/docking/ScreenXmlException.h"

namespace kesp::ui::common {

ScreenXmlException::ScreenXmlException(std::int64_t lineNumber, const QString& failure, const QString& detail)
    : m_message(QStringLiteral("Line number: %1 - %2 - %3").arg(lineNumber).arg(failure, detail).toStdString())
{
}

const char* ScreenXmlException::what() const noexcept { return m_message.c_str(); }

} // namespace kesp::ui::common
