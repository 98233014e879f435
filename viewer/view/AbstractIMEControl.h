#pragma once

#include <QString>

namespace kesp::ui::viewer {

/// A control whose text box is edited in place: the input method's commit and pre-edit strings
/// are forwarded to it while it edits.
class AbstractIMEControl {
public:
    virtual ~AbstractIMEControl() = default;

    /// Inserts the text into the edited text box, replacing the given range relative to the caret.
    virtual void CommitText(const QString& text, int replacementStart, int replacementLength) = 0;
    /// Shows the composition text as the text box's pre-edit; an empty text clears it.
    virtual void SetPreEdit(const QString& text) = 0;
    /// While editing with a pre-edit text, inserts it (`CommitText` with 0, 0) and clears it.
    virtual void CommitPreEdit() = 0;
};

} // namespace kesp::ui::viewer
