/*
 * Builds a small fixed-size dialog around one name field and hands the name out by signal. The
 * constructor lets Private create the widgets, then adds the validator and the button connections.
 * OK leads to accept() and Cancel to reject(); QDialog sends both through done(), where the result
 * decides whether the name is emitted.
 */
#include "widgets/TemplateDialog.h"

#include "widgets/DialogFooter.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegExpValidator>
#include <QToolButton>

namespace kesp::ui::common {

namespace {

// Looks the form's texts up under "CreateTemplateDialog", whereas tr() in the constructor uses the
// class's own context.
QString FormTr(const char* text) { return QCoreApplication::translate("CreateTemplateDialog", text); }

} // namespace

// Holds plain pointers; the label, field and layouts belong to their Qt parents and are not
// deleted here.
struct TemplateDialog::Private {
    QLineEdit* lineEditName = nullptr;
    DialogFooter footer;

    void SetupUi(QWidget* content)
    {
        if (content->objectName().isEmpty())
            content->setObjectName(QStringLiteral("CreateTemplateDialog"));
        content->setMinimumSize(360, 102);
        content->setMaximumSize(360, 102);
        content->setProperty("fill-background", QStringLiteral("panel"));
        auto* verticalLayout = new QVBoxLayout(content);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);

        auto* widgetMain = new QWidget(content);
        widgetMain->setObjectName(QStringLiteral("widgetMain"));
        auto* grid = new QGridLayout(widgetMain);
        grid->setObjectName(QStringLiteral("gridLayout_2"));
        grid->setSpacing(6);
        grid->setContentsMargins(12, 12, 12, 12);
        auto* labelName = new QLabel(FormTr("Name:"), widgetMain);
        labelName->setObjectName(QStringLiteral("labelName"));
        labelName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        labelName->setIndent(-1);
        labelName->setProperty("special-style", QStringLiteral("property-label"));
        grid->addWidget(labelName, 0, 0);
        lineEditName = new QLineEdit(widgetMain);
        lineEditName->setObjectName(QStringLiteral("lineEditName"));
        lineEditName->setMaxLength(100);
        lineEditName->setText(FormTr("My Template"));
        grid->addWidget(lineEditName, 0, 1);
        labelName->setBuddy(lineEditName);
        verticalLayout->addWidget(widgetMain);

        footer = DialogFooter::Build(content, "CreateTemplateDialog");
        footer.ok->setMinimumSize(80, 30);
        verticalLayout->addWidget(footer.widget);
        QWidget::setTabOrder(lineEditName, footer.ok);
    }
};

TemplateDialog::TemplateDialog(QWidget* parent)
    : KespDialog(tr("New Template"), parent, NoFramelessFlags)
    , d(std::make_unique<Private>())
{
    d->SetupUi(ContentWidget());
    setObjectName(ContentWidget()->objectName());
    // Refuses a character as it is typed: "a/b" cannot be entered. The pattern ends in `*`, so
    // empty text passes and blank names need the checks below.
    d->lineEditName->setValidator(
        new QRegExpValidator(QRegExp(QStringLiteral("[^/:*?\"<>\\\\|]*"), Qt::CaseSensitive, QRegExp::RegExp), this));
    // The suggested name is selected, so the first key typed replaces it.
    d->lineEditName->selectAll();
    SetDefaultButton(d->footer.ok);
    connect(d->footer.cancel, &QToolButton::clicked, this, &TemplateDialog::reject);
    connect(d->footer.ok, &QToolButton::clicked, this, [this] {
        // A template needs a name to be told apart in the list.
        if (!d->lineEditName->text().trimmed().isEmpty())
            accept();
    });
    auto updateOk = [this] { d->footer.ok->setEnabled(!d->lineEditName->text().trimmed().isEmpty()); };
    // Runs on later edits, not now; the suggested name is set before this connection.
    connect(d->lineEditName, &QLineEdit::textChanged, this, updateOk);
}

// Defined here because unique_ptr needs the complete Private to delete it.
TemplateDialog::~TemplateDialog() = default;

QLineEdit* TemplateDialog::NameEdit() const { return d->lineEditName; }

// The dialog is already hidden when the signal goes out, so a message box opened by a slot does
// not compete with it. The name is sent as typed: trimming serves the blank check alone, and " A "
// keeps its spaces.
void TemplateDialog::done(int result)
{
    const QString name = d->lineEditName->text();
    QDialog::done(result);
    if (result == QDialog::Accepted)
        emit SignalFinished(name);
}

} // namespace kesp::ui::common
