#pragma once

#include "widgets/KespDialog.h"

#include <memory>

class QPlainTextEdit;

namespace kesp::ui::common {

/// The resizable "Edit Text" dialog: a longer text in a multi-line field without line
/// wrapping. Return adds a line; only OK accepts. The owner sets and reads the text field.
class StringEditorDialog : public KespDialog {
public:
    explicit StringEditorDialog(QWidget* parent);
    ~StringEditorDialog() override;

    QPlainTextEdit* TextEdit() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
