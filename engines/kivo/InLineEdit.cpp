/*
 * Switches a line edit between a frameless read-only display and in-place editing, and paints tags
 * around the text. Edits go through SetState, which remembers the text at the start and compares
 * it at the end, so that TextAccepted reports a real change. Return, Escape and loss of focus all
 * end there. The prefix takes its room from the left text margin, while the suffix is painted into
 * whatever space the text leaves.
 */
#include "engines/kivo/InLineEdit.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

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
    // The state changes before the signal, so a nested call, for example from focus lost in a
    // receiver of TextAccepted, returns above and the text is announced once.
    m_state = state;
    setReadOnly(true);
    setFrame(false);
    setFocusPolicy(Qt::NoFocus);
    deselect();
    if (text() != m_before)
        emit TextAccepted(text());
}

void InLineEdit::SetEditableText(const QString& text)
{
    if (m_state == StateEditing) {
        m_before = text;
        return;
    }
    if (text != this->text())
        setText(text);
}

void InLineEdit::Revert()
{
    if (m_state != StateEditing)
        return;
    // Restored before the state changes, so that SetState finds the text equal to m_before and
    // emits no TextAccepted.
    setText(m_before);
    SetState(StateShowing);
}

void InLineEdit::SetSuffix(const QString& suffix)
{
    if (suffix == m_suffix)
        return;
    m_suffix = suffix;
    update();
}

void InLineEdit::SetPrefix(const QString& prefix)
{
    if (prefix == m_prefix)
        return;
    m_prefix = prefix;
    // The text moves right by the prefix and one space; the prefix is painted in that margin.
    const int width = prefix.isEmpty()
        ? 0
        : fontMetrics().horizontalAdvance(prefix) + fontMetrics().horizontalAdvance(QLatin1Char(' '));
    const QMargins margins = textMargins();
    setTextMargins(width, margins.top(), margins.right(), margins.bottom());
    update();
}

void InLineEdit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    if (!m_prefix.isEmpty()) {
        QStyleOptionFrame option;
        initStyleOption(&option);
        const QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
        // This painter ends with its block: a widget allows one active painter at a time, and the
        // suffix opens another below.
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(QRect(area.left() + 2, area.top(), textMargins().left(), area.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, m_prefix);
    }
    if (m_suffix.isEmpty() || m_state == StateEditing)
        return;
    // The text's own rectangle as the line edit lays it out (it keeps 2 pixels of margin on
    // each side), then the tag one space after the text.
    QStyleOptionFrame option;
    initStyleOption(&option);
    QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    area = area.marginsRemoved(textMargins());
    const QFontMetrics metrics = fontMetrics();
    // With an area from 0 to 99, a 50 pixel text and a 4 pixel space, the text ends at 52 and the
    // tag starts at 56, elided to 43 pixels.
    const int textEnd = area.left() + 2 + metrics.horizontalAdvance(text());
    const int left = textEnd + metrics.horizontalAdvance(QLatin1Char(' '));
    if (left >= area.right())
        return;
    QPainter painter(this);
    QColor muted = palette().color(QPalette::Text);
    muted.setAlphaF(0.5);
    painter.setPen(muted);
    const QRect tagRect(left, area.top(), area.right() - left, area.height());
    painter.drawText(tagRect, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(m_suffix, Qt::ElideRight, tagRect.width()));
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
            // TextAccepted goes out from here, ahead of editingFinished, and the state has already
            // left StateEditing for both.
            SetState(StateShowing);
            event->accept();
            // As a plain line edit does on Return: the rows commit a new name on this signal
            // (and tell an unchanged one apart themselves).
            emit editingFinished();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void InLineEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A popup such as the context menu takes the focus only for a while, so editing goes on; any
    // other reason ends it and keeps the typed text.
    if (m_state == StateEditing && event->reason() != Qt::PopupFocusReason)
        SetState(StateShowing);
}

} // namespace kesp::ui::kivo
