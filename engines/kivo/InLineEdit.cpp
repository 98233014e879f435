#include "engines/kivo/InLineEdit.h"

#include <QKeyEvent>

namespace kesp::ui::kivo {

InLineEdit::InLineEdit(const QString& text, QWidget* parent)
    : QLineEdit(text, parent)
{
    setReadOnly(true);
    setFrame(false);
    setFocusPolicy(Qt::NoFocus);
}

InLineEdit::~InLineEdit() = default;

void InLineEdit::SetState(int state)
{
    if (state == StateEditing) {
        if (m_state == StateEditing)
            return;
        m_state = StateEditing;
        m_before = text();
        setReadOnly(false);
        setFrame(true);
        setFocusPolicy(Qt::StrongFocus);
        setFocus(Qt::OtherFocusReason);
        selectAll();
        return;
    }
    if (m_state != StateEditing)
        return;
    m_state = state;
    setReadOnly(true);
    setFrame(false);
    setFocusPolicy(Qt::NoFocus);
    deselect();
    if (text() != m_before)
        emit TextAccepted(text());
}

void InLineEdit::Revert()
{
    if (m_state != StateEditing)
        return;
    setText(m_before);
    SetState(StateShowing);
}

void InLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (m_state == StateEditing) {
        if (event->key() == Qt::Key_Escape) {
            Revert();
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            SetState(StateShowing);
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void InLineEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (m_state == StateEditing && event->reason() != Qt::PopupFocusReason)
        SetState(StateShowing);
}

} // namespace kesp::ui::kivo
