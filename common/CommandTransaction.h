#pragma once

#include <QString>

namespace kesp::ui::common {

class CommandProcessor;

/// Opens a transaction on construction and closes it on destruction, also when an exception
/// passes, so that every command pushed in between becomes one undo step named `text`.
class CommandTransaction {
public:
    CommandTransaction(CommandProcessor* processor, const QString& text);
    CommandTransaction(const CommandTransaction&) = delete;
    CommandTransaction& operator=(const CommandTransaction&) = delete;
    ~CommandTransaction();

private:
    CommandProcessor* m_processor;
};

} // namespace kesp::ui::common
