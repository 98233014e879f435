#pragma once

#include <QLineEdit>

namespace kesp::ui::kivo {

/// The text field of a search: typing filters a list, Up and Down move through it. The
/// application's shortcut filter lets every key but Up and Down reach the application's
/// shortcuts while a search field has the focus.
class SearchLineEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit SearchLineEdit(QWidget* parent = nullptr);
    ~SearchLineEdit() override;
};

} // namespace kesp::ui::kivo
