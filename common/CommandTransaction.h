#pragma once

#include <QString>

#include <memory>

namespace kesp::ui::common {

class CommandProcessor;
class CommonModel;

/// Opens a transaction on construction and closes it on destruction, also when an exception
/// passes, so that every command pushed in between becomes one undo step named `text`.
class CommandTransaction {
public:
    CommandTransaction(CommandProcessor* processor, const QString& text);
    /// On the command processor of the model's document, which must be alive
    /// (std::bad_weak_ptr otherwise).
    CommandTransaction(const std::shared_ptr<CommonModel>& model, const QString& text);
    CommandTransaction(const CommandTransaction&) = delete;
    CommandTransaction& operator=(const CommandTransaction&) = delete;
    ~CommandTransaction();

private:
    CommandProcessor* m_processor;
};

} // namespace kesp::ui::common
