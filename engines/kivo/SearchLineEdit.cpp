#include "engines/kivo/SearchLineEdit.h"

namespace kesp::ui::kivo {

SearchLineEdit::SearchLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setClearButtonEnabled(true);
}

SearchLineEdit::~SearchLineEdit() = default;

} // namespace kesp::ui::kivo
