#pragma once

#include <QPointer>
#include <QWidget>

class QToolButton;

namespace kesp::ui::common {

class StringEditorDialog;

/// The value editor of a text row: holds the row's text and edits it in the "Edit Text"
/// dialog, which it creates once and keeps. The dialog's geometry is remembered in the
/// settings group "StringEditorDialog", key "Geometry".
class StringEditorWidget : public QWidget {
    Q_OBJECT

public:
    explicit StringEditorWidget(QWidget* parent = nullptr);
    ~StringEditorWidget() override;

    QString Value() const { return m_value; }
    void SetValue(const QString& value) { m_value = value; }
    /// The kept dialog.
    StringEditorDialog* Dialog() const;

public slots:
    /// Runs the dialog on the current text; true (and `ValueEdited`) when the user pressed OK.
    bool EditText();

signals:
    void ValueEdited(const QString& value);

private:
    QString m_value;
    QPointer<StringEditorDialog> m_dialog;
    QToolButton* m_editButton = nullptr;
};

} // namespace kesp::ui::common
