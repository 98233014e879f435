#pragma once

#include <QLineEdit>

namespace kesp::ui::kivo {

/// A line edit that shows its text read-only, framed like a label, until in-place editing is
/// asked for. Return keeps the edited text, Escape (or `Revert`) restores the text from before
/// the edit; either ends editing. Return also reports `editingFinished`, as a plain line edit
/// does.
class InLineEdit : public QLineEdit {
    Q_OBJECT

public:
    /// The states of `SetState`: showing the text, or editing it in place.
    enum State : int { StateShowing = 0, StateEditing = 3 };

    explicit InLineEdit(const QString& text = QString(), QWidget* parent = nullptr);
    ~InLineEdit() override;

    /// `StateEditing` starts editing in place (the whole text selected, focus taken); any other
    /// state ends editing and keeps the text.
    void SetState(int state);
    int State() const { return m_state; }
    bool IsEditing() const { return m_state == StateEditing; }
    /// Shows `text` as the editable text, leaving the prefix and suffix. While editing, the
    /// typed text stays and `text` becomes what Escape brings back.
    void SetEditableText(const QString& text);
    /// Ends editing with the text from before it; nothing when not editing.
    void Revert();
    /// A tag shown after the text in a muted colour (not part of the text, not editable); an
    /// empty tag removes it. Hidden while editing.
    void SetSuffix(const QString& suffix);
    const QString& Suffix() const { return m_suffix; }
    /// A tag shown before the text in the text's colour (not part of the text, not editable); an
    /// empty tag removes it.
    void SetPrefix(const QString& prefix);
    const QString& Prefix() const { return m_prefix; }

signals:
    /// Editing ended with a changed text kept.
    void TextAccepted(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_state = StateShowing;
    QString m_before;
    QString m_suffix;
    QString m_prefix;
};

} // namespace kesp::ui::kivo
