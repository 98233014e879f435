#include "inspector/StringEditorWidget.h"

#include "app/KespUserPref.h"
#include "widgets/StringEditorDialog.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QToolButton>

namespace kesp::ui::common {
namespace {

const QString kGeometryKey = QStringLiteral("Geometry");

} // namespace

StringEditorWidget::StringEditorWidget(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_editButton = new QToolButton(this);
    m_editButton->setObjectName(QStringLiteral("toolButtonEdit"));
    m_editButton->setText(QStringLiteral("..."));
    layout->addWidget(m_editButton);
    connect(m_editButton, &QToolButton::clicked, this, &StringEditorWidget::EditText);

    m_dialog = new StringEditorDialog(this);
    m_dialog->setAttribute(Qt::WA_DeleteOnClose, false);
}

StringEditorWidget::~StringEditorWidget() = default;

StringEditorDialog* StringEditorWidget::Dialog() const { return m_dialog; }

bool StringEditorWidget::EditText()
{
    if (!m_dialog)
        return false;
    QPlainTextEdit* edit = m_dialog->TextEdit();
    edit->setPlainText(m_value);
    edit->moveCursor(QTextCursor::End);
    const QString group = m_dialog->objectName();
    m_dialog->restoreGeometry(KespUserPref::Value(group, kGeometryKey).toByteArray());

    const bool accepted = m_dialog->exec() == QDialog::Accepted;
    if (!m_dialog)
        return false;
    if (accepted) {
        m_value = edit->toPlainText();
        emit ValueEdited(m_value);
    }
    KespUserPref::SetValue(group, kGeometryKey, m_dialog->saveGeometry());
    return accepted;
}

} // namespace kesp::ui::common
