#pragma once

#include <QString>

#include <cstdint>
#include <exception>
#include <string>

namespace kesp::ui::common {

/// The failure of a screen-layout, open-composite-shots or workspace text. `what()` is the
/// UTF-8 text "Line number: <line> - <failure> - <detail>". Attribute failures carry the
/// reader's line (counted from 1) and the attribute's name; structural failures line 0 and
/// no detail.
class ScreenXmlException : public std::exception {
public:
    ScreenXmlException(std::int64_t lineNumber, const QString& failure, const QString& detail);

    const char* what() const noexcept override;

private:
    std::string m_message;
};

} // namespace kesp::ui::common
