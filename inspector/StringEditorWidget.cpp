/*
 * Keeps the full text in d->text and shows a shortened copy of it in a label, which this code
 * never reads back. EditText copies the stored text into the modal dialog, runs it and takes the
 * result back on acceptance. Resizes of the widget or of its label only recompute the shortened
 * copy, so they change no data and emit nothing.
 */
#include "inspector/StringEditorWidget.h"

#include "common/settings/KespUserPref.h"
#include "widgets/StringEditorDialog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QToolButton>

namespace kesp::ui::common {
namespace {

const QString kGeometryKey = QStringLiteral("Geometry");

QString Tr(const char* text) { return QCoreApplication::translate("StringEditorWidget", text); }

} // namespace

struct StringEditorWidget::Private {
    QHBoxLayout* layout = nullptr;
    QLabel* label = nullptr;
    QToolButton* editButton = nullptr;
    QToolButton* clearButton = nullptr;
    // A QPointer turns null when the dialog is destroyed, which EditText relies on both before and
    // after running it.
    QPointer<StringEditorDialog> dialog;
    QString text;
};

StringEditorWidget::StringEditorWidget(const QString& text, QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("StringEditorWidget"));
    resize(185, 22);
    setMinimumSize(0, 20);
    setMaximumSize(16777215, 22);
    d->layout = new QHBoxLayout(this);
    d->layout->setObjectName(QStringLiteral("horizontalLayout"));
    d->layout->setSpacing(3);
    d->layout->setContentsMargins(0, 0, 0, 0);

    d->label = new QLabel(this);
    d->label->setObjectName(QStringLiteral("label"));
    d->label->setTextInteractionFlags(Qt::NoTextInteraction);
    d->label->setProperty("special-style", QStringLiteral("property-edit"));
    // The label shows what fits; it must not ask the row for the full text's width.
    d->label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    d->layout->addWidget(d->label, 1);
    d->label->installEventFilter(this);

    d->editButton = new QToolButton(this);
    d->editButton->setObjectName(QStringLiteral("getStringButton"));
    d->editButton->setFocusPolicy(Qt::NoFocus);
    d->editButton->setArrowType(Qt::LeftArrow);
    d->editButton->setProperty("icon-image", QStringLiteral("font"));
    d->editButton->setProperty("special-style", QStringLiteral("property-icon-button"));
    d->editButton->setToolTip(Tr("Edit Text"));
    d->layout->addWidget(d->editButton);

    d->clearButton = new QToolButton(this);
    d->clearButton->setObjectName(QStringLiteral("clearButton"));
    d->clearButton->setFocusPolicy(Qt::NoFocus);
    d->clearButton->setArrowType(Qt::LeftArrow);
    d->clearButton->setProperty("icon-image", QStringLiteral("close"));
    d->clearButton->setProperty("special-style", QStringLiteral("property-icon-button"));
    d->clearButton->setToolTip(Tr("Clear Text"));
    d->clearButton->setText(QString());
    d->layout->addWidget(d->clearButton);

    d->dialog = new StringEditorDialog(this);
    // Closing must only hide the dialog, because it is created nowhere else: once it is gone,
    // EditText just returns false.
    d->dialog->setAttribute(Qt::WA_DeleteOnClose, false);

    connect(d->editButton, &QToolButton::clicked, this, &StringEditorWidget::EditText);
    connect(d->clearButton, &QToolButton::clicked, this, &StringEditorWidget::Clear);
    // Comes last because UpdateLabel needs the label. An empty text equals the initial d->text, so
    // the call returns early and the label stays empty.
    SetText(text);
}

StringEditorWidget::~StringEditorWidget() = default;

QString StringEditorWidget::Text() const { return d->text; }

void StringEditorWidget::SetText(const QString& text)
{
    if (text == d->text)
        return;
    d->text = text;
    UpdateLabel();
}

StringEditorDialog* StringEditorWidget::Dialog() const { return d->dialog; }

QLabel* StringEditorWidget::Label() const { return d->label; }

void StringEditorWidget::UpdateLabel()
{
    const int width = d->label->contentsRect().width();
    // simplified() trims the ends and turns each run of whitespace into one space, so "a", a line
    // break and "  b" show as "a b". It works on a copy, and d->text keeps its line breaks.
    d->label->setText(d->label->fontMetrics().elidedText(d->text.simplified(), Qt::ElideMiddle, width));
}

void StringEditorWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateLabel();
}

bool StringEditorWidget::eventFilter(QObject* watched, QEvent* event)
{
    // The layout gives the label its width after this widget's own resize (and at the first
    // show); the shortened text follows it.
    if (watched == d->label && event->type() == QEvent::Resize)
        UpdateLabel();
    return QWidget::eventFilter(watched, event);
}

bool StringEditorWidget::EditText()
{
    if (!d->dialog)
        return false;
    QPlainTextEdit* edit = d->dialog->TextEdit();
    edit->setPlainText(d->text);
    // setPlainText leaves the cursor at the start; moving it lets the user type on after the
    // existing text.
    edit->moveCursor(QTextCursor::End);
    const QString group = d->dialog->objectName();
    const QVariant stored = KespUserPref::Value(group, kGeometryKey, QByteArray());
    // A stored value of another type becomes an empty array, which restoreGeometry rejects,
    // leaving the dialog's geometry as it is.
    d->dialog->restoreGeometry(stored.canConvert<QByteArray>() ? stored.toByteArray() : QByteArray());

    const bool accepted = d->dialog->exec() == QDialog::Accepted;
    // exec() runs a nested event loop in which the dialog can be deleted. Reading the result and
    // saving the geometry both need it, so the edit is dropped in that case.
    if (!d->dialog)
        return false;
    // The new text is not compared with the old one, so accepting an unchanged text emits
    // StringEdited too.
    if (accepted) {
        d->text = edit->toPlainText();
        UpdateLabel();
        emit StringEdited();
    }
    KespUserPref::SetValue(group, kGeometryKey, d->dialog->saveGeometry());
    return accepted;
}

void StringEditorWidget::Clear()
{
    // Text and label are both emptied before the signal, so a connected slot that calls Text()
    // already gets the empty text. Clearing an empty text still emits.
    d->text.clear();
    d->label->clear();
    emit StringEdited();
}

} // namespace kesp::ui::common
