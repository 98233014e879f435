#pragma once

#include <QException>

#include <string>

namespace kesp::ui::common {

/// The failure of a background job, carried by its future to the thread that reads the result.
class ConcurrentException : public QException {
public:
    explicit ConcurrentException(std::string message)
        : m_message(std::move(message))
    {
    }
    ~ConcurrentException() override = default;
    const char* what() const noexcept override { return m_message.c_str(); }
    void raise() const override { throw *this; }
    ConcurrentException* clone() const override { return new ConcurrentException(*this); }

private:
    std::string m_message;
};

} // namespace kesp::ui::common
