/*
 * Turns key presses into the first key of a command and shows it in a label. While a field
 * records, the page installs it as an event filter on its tree, so the presses arrive in
 * `eventFilter`, which shows the key and emits `SignalShortcutEdited`. The page checks the key for
 * a conflict and calls `EndRecording`, which stores what is shown. `displayed` is thus the pending
 * value between these steps, and Clear and Reset bring it up to date before they emit. The page
 * sets the recording and conflict flags, and `paintEvent` turns them into colours.
 */
#include "options/ShortcutInputWidget.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QToolButton>

namespace kesp::ui::common {

namespace {

const QColor kRecordingFill(36, 36, 36);
const QColor kKeyText(146, 146, 146);
const QColor kConflictText(Qt::red);

bool IsModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta || key == Qt::Key_Alt;
}

// Shift stays only where it does not make the key type another printable symbol ("<" for ",").
Qt::KeyboardModifiers RecordedModifiers(const QKeyEvent& event)
{
    Qt::KeyboardModifiers modifiers = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (event.modifiers() & Qt::ShiftModifier) {
        const QString text = event.text();
        const QChar first = text.isEmpty() ? QChar() : text.at(0);
        // Shift+F5 has no text and Ctrl+Shift+A usually carries an unprintable control character,
        // so both keep Shift. Shift+1 typing "!" loses it, since the key code already stands for
        // "!". A space counts as printable and so needs its own test.
        if (text.isEmpty() || first.isLetterOrNumber() || first == QLatin1Char(' ') || !first.isPrint())
            modifiers |= Qt::ShiftModifier;
    }
    return modifiers;
}

} // namespace

struct ShortcutInputWidget::Private {
    QPointer<QLabel> label;
    QPointer<QToolButton> resetButton;
    std::shared_ptr<ShortcutCommand> command;
    // What `EndRecording` stores. Held modifiers change the label alone and leave this as it was.
    QKeySequence displayed;
    bool recording = false;
    // Set when the page rejects the shown key; `EndRecording` then returns to the stored one.
    bool conflict = false;
    QPointer<QAction> resetAction;
    QPointer<QAction> clearAction;
};

ShortcutInputWidget::ShortcutInputWidget(const std::shared_ptr<ShortcutCommand>& command, QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    // `FirstKey` reads the command, so this assignment has to come first.
    d->command = command;
    d->displayed = FirstKey();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 2, 0);
    d->label = new QLabel(d->displayed.toString(QKeySequence::NativeText), this);
    d->label->setProperty("special-style", QStringLiteral("mac-default-font"));
    layout->addWidget(d->label);
    d->resetButton = new QToolButton(this);
    d->resetButton->setArrowType(Qt::LeftArrow);
    d->resetButton->setProperty("no-background", true);
    d->resetButton->setProperty("icon-only", true);
    const QList<ShortcutEntry>& current = command->CurrentShortcuts();
    // Reads as (empty or editable) ? reset : lock, so `first()` is not called on an empty list.
    // The icon is chosen once, here.
    d->resetButton->setProperty(
        "icon-image", current.isEmpty() || current.first().editable ? QStringLiteral("reset") : QStringLiteral("lock"));
    layout->addWidget(d->resetButton);
    connect(d->resetButton, &QToolButton::clicked, this, &ShortcutInputWidget::ResetShortcut);

    d->clearAction = new QAction(tr("Clear"), this);
    d->clearAction->setStatusTip(tr("Clear the command removing the shortcut"));
    connect(d->clearAction, &QAction::triggered, this, &ShortcutInputWidget::ClearShortcut);
    d->resetAction = new QAction(tr("Reset"), this);
    d->resetAction->setStatusTip(tr("Reset the command to its default value"));
    connect(d->resetAction, &QAction::triggered, this, &ShortcutInputWidget::ResetShortcut);

    // Key presses sent to the field itself take the same path as those filtered from the tree.
    installEventFilter(this);
    UpdateResetButton();
}

ShortcutInputWidget::~ShortcutInputWidget() = default;

const std::shared_ptr<ShortcutCommand>& ShortcutInputWidget::Command() const { return d->command; }

QKeySequence ShortcutInputWidget::DisplayedSequence() const { return d->displayed; }

bool ShortcutInputWidget::IsLocked() const
{
    const QList<ShortcutEntry>& current = d->command->CurrentShortcuts();
    return !current.isEmpty() && !current.first().editable;
}

bool ShortcutInputWidget::IsRecording() const { return d->recording; }

void ShortcutInputWidget::SetRecording(bool recording) { d->recording = recording; }

bool ShortcutInputWidget::HasConflict() const { return d->conflict; }

// Does not repaint: the caller follows with `update()` so that `paintEvent` picks up the new
// colour.
void ShortcutInputWidget::SetConflict(bool conflict) { d->conflict = conflict; }

QKeySequence ShortcutInputWidget::FirstKey() const
{
    const QList<ShortcutEntry>& current = d->command->CurrentShortcuts();
    return current.isEmpty() ? QKeySequence() : current.first().sequence;
}

void ShortcutInputWidget::Show(const QKeySequence& sequence)
{
    d->displayed = sequence;
    d->label->setText(sequence.toString(QKeySequence::NativeText));
}

void ShortcutInputWidget::UpdateResetButton() { d->resetButton->setEnabled(!IsLocked() && !d->command->IsDefault()); }

void ShortcutInputWidget::EndRecording()
{
    d->recording = false;
    if (d->conflict) {
        Show(FirstKey());
        d->conflict = false;
    } else if (!d->displayed.isEmpty()) {
        // Only the first entry is replaced: {Ctrl+S, F2} with Ctrl+K shown becomes {Ctrl+K, F2}.
        // If no key was pressed, the old first key is written back unchanged.
        QList<ShortcutEntry> current = d->command->CurrentShortcuts();
        if (current.isEmpty())
            current.append({d->displayed, true});
        else
            current.first().sequence = d->displayed;
        d->command->SetCurrentShortcuts(current);
    } else {
        // There is no key to store, yet the label may still hold the text of held modifiers, such
        // as "Ctrl+".
        d->label->clear();
    }
    update();
    UpdateResetButton();
}

void ShortcutInputWidget::ClearShortcut()
{
    QList<ShortcutEntry> current = d->command->CurrentShortcuts();
    if (IsLocked() || current.isEmpty())
        return;
    // The entry stays, with an empty sequence, so it keeps its `editable` flag and the entries
    // after it keep their places.
    current.first().sequence = QKeySequence();
    d->command->SetCurrentShortcuts(current);
    // Has to precede the signal: the page answers with `EndRecording`, which would store the old
    // key again if this field is recording and `displayed` still held it.
    Show(QKeySequence());
    UpdateResetButton();
    emit SignalShortcutCleared(this);
}

void ShortcutInputWidget::ResetShortcut()
{
    if (IsLocked())
        return;
    if (d->command->CurrentShortcuts() != d->command->DefaultShortcuts())
        d->command->SetCurrentShortcuts(d->command->DefaultShortcuts());
    // Also before the signal, or `EndRecording` could write the old shown key over the defaults
    // just set.
    Show(FirstKey());
    UpdateResetButton();
    emit SignalShortcutReset(this);
}

bool ShortcutInputWidget::eventFilter(QObject* watched, QEvent* event)
{
    // While recording, a key that is some action's shortcut comes here as a key press too.
    if (event->type() == QEvent::ShortcutOverride && d->recording) {
        // An accepted override makes Qt deliver the key as an ordinary key press instead of
        // triggering the shortcut.
        event->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_unknown)
        return true;
    if (IsModifierKey(key->key())) {
        // The key-sequence library's text of the held modifiers: that of a key with them, less the key.
        const int held =
            int(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        // With Ctrl and Shift held this is "Ctrl+Shift+A", cut to "Ctrl+Shift+". No signal is
        // sent, so recording goes on until a real key arrives.
        QString text = QKeySequence(held | Qt::Key_A).toString(QKeySequence::NativeText);
        text.chop(1);
        d->label->setText(text);
        return true;
    }
    const QKeySequence sequence(key->key() | int(RecordedModifiers(*key)));
    // The page may call `EndRecording` from within the signal, and that stores `displayed`, so the
    // new key must be in place by then.
    Show(sequence);
    emit SignalShortcutEdited(this, sequence);
    return true;
}

void ShortcutInputWidget::paintEvent(QPaintEvent* event)
{
    if (d->recording) {
        QPainter painter(this);
        painter.fillRect(rect(), kRecordingFill);
    }
    QPalette palette = d->label->palette();
    const QColor text = d->conflict ? kConflictText : kKeyText;
    if (palette.color(QPalette::WindowText) != text) {
        palette.setColor(QPalette::WindowText, text);
        d->label->setPalette(palette);
    }
    QWidget::paintEvent(event);
}

void ShortcutInputWidget::contextMenuEvent(QContextMenuEvent* event)
{
    const QList<ShortcutEntry>& current = d->command->CurrentShortcuts();
    d->clearAction->setEnabled(!current.isEmpty() && !current.first().sequence.isEmpty() && !IsLocked());
    d->resetAction->setEnabled(!d->command->IsDefault());
    // The menu lives only for this call. The actions belong to the field, so they and their
    // connections outlast it.
    QMenu menu(this);
    menu.addAction(d->clearAction);
    menu.addAction(d->resetAction);
    menu.exec(event->globalPos());
}

} // namespace kesp::ui::common
