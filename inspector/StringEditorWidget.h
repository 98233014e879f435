#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QToolButton;

namespace kesp::ui::common {

class StringEditorDialog;

/// The value editor of a text row: shows the text on one line (line breaks as spaces, the
/// middle left out when it does not fit) and edits the whole text in the "Edit Text" dialog,
/// which it creates once and keeps; a second button clears it. The dialog's geometry is
/// remembered in the settings group "StringEditorDialog", key "Geometry". `SetText` is silent;
/// `StringEdited` follows an accepted dialog and every clear.
class StringEditorWidget : public QWidget {
    Q_OBJECT

public:
    explicit StringEditorWidget(const QString& text = QString(), QWidget* parent = nullptr);
    ~StringEditorWidget() override;

    /// The full text, line breaks included.
    QString Text() const;
    /// Stores and shows the text; nothing when it is already stored.
    void SetText(const QString& text);
    /// The kept dialog.
    StringEditorDialog* Dialog() const;
    /// The one-line form as shown.
    QLabel* Label() const;

public slots:
    /// Runs the dialog on the current text; true (and `StringEdited`) when the user pressed OK.
    /// The dialog's geometry is stored whichever way it closed.
    bool EditText();
    void Clear();

signals:
    void StringEdited();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateLabel();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
