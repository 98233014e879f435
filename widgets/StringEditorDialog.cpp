/*
 * Builds a dialog with one text field above a footer of Cancel and OK, and ties the buttons to
 * reject and accept. The constructor has SetupUi fill the dialog's content widget, then connects
 * the buttons SetupUi left in Private. Nothing here copies the text: whoever opens the dialog
 * works directly on the field that TextEdit returns.
 */
#include "widgets/StringEditorDialog.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QSpacerItem>
#include <QToolButton>
#include <QVariant>

namespace kesp::ui::common {
namespace {

// The dialog class has no Q_OBJECT, so its inherited tr() would look texts up in a base class's
// context; this helper names the dialog's own.
QString Tr(const char* text) { return QCoreApplication::translate("StringEditorDialog", text); }

// QDialog makes the push buttons inside it candidates for the Return key; a tool button is not
// one.
QToolButton* MakeButton(QWidget* parent, const char* name, const char* text)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setEnabled(true);
    button->setChecked(false);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setArrowType(Qt::LeftArrow);
    button->setProperty("icon-image", QString());
    button->setProperty("special-style", QStringLiteral("bloated"));
    button->setText(Tr(text));
    return button;
}

} // namespace

// Plain pointers that own nothing: the widgets belong to their Qt parents under the content
// widget.
struct StringEditorDialog::Private {
    QWidget* widget = nullptr;
    QPlainTextEdit* plainTextEdit = nullptr;
    QWidget* widgetFooter = nullptr;
    QToolButton* toolButtonCancel = nullptr;
    QToolButton* toolButtonOK = nullptr;

    void SetupUi(QWidget* content)
    {
        if (content->objectName().isEmpty())
            content->setObjectName(QStringLiteral("StringEditorDialog"));
        content->resize(280, 271);
        content->setProperty("fill-background", QStringLiteral("panel"));
        auto* verticalLayout2 = new QVBoxLayout(content);
        verticalLayout2->setObjectName(QStringLiteral("verticalLayout_2"));
        // No margins at this level, so the footer reaches the edges of the content; the field and
        // the footer each set their own 12 pixels.
        verticalLayout2->setSpacing(0);
        verticalLayout2->setContentsMargins(0, 0, 0, 0);

        widget = new QWidget(content);
        widget->setObjectName(QStringLiteral("widget"));
        auto* verticalLayout = new QVBoxLayout(widget);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(6);
        verticalLayout->setContentsMargins(12, 12, 12, 12);
        plainTextEdit = new QPlainTextEdit(widget);
        plainTextEdit->setObjectName(QStringLiteral("plainTextEdit"));
        plainTextEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
        verticalLayout->addWidget(plainTextEdit);
        verticalLayout2->addWidget(widget);

        widgetFooter = new QWidget(content);
        widgetFooter->setObjectName(QStringLiteral("widgetFooter"));
        widgetFooter->setProperty("fill-important", true);
        auto* footer = new QHBoxLayout(widgetFooter);
        footer->setObjectName(QStringLiteral("horizontalLayout"));
        footer->setSpacing(6);
        footer->setContentsMargins(12, 12, 12, 12);
        toolButtonCancel = MakeButton(widgetFooter, "toolButtonCancel", "Cancel");
        footer->addWidget(toolButtonCancel);
        // The spacer takes the free width, which keeps Cancel at the left and OK at the right.
        footer->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        toolButtonOK = MakeButton(widgetFooter, "toolButtonOK", "OK");
        footer->addWidget(toolButtonOK);
        verticalLayout2->addWidget(widgetFooter);
        // Matches slots by object name, so it has to come after the children are named.
        QMetaObject::connectSlotsByName(content);
    }
};

StringEditorDialog::StringEditorDialog(QWidget* parent)
    : KespDialog(Tr("Edit Text"), parent, Resizable)
    , d(std::make_unique<Private>())
{
    // SetupUi comes first: it creates the buttons connected below and makes sure the content
    // widget has a name for the dialog to copy.
    d->SetupUi(ContentWidget());
    setObjectName(ContentWidget()->objectName());
    // No default button: Return belongs to the text field.
    connect(d->toolButtonOK, &QToolButton::clicked, this, &QDialog::accept);
    connect(d->toolButtonCancel, &QToolButton::clicked, this, &QDialog::reject);
}

StringEditorDialog::~StringEditorDialog() = default;

QPlainTextEdit* StringEditorDialog::TextEdit() const { return d->plainTextEdit; }

} // namespace kesp::ui::common
