/*
 * Asks for the name of a new workspace or for the workspace to delete, depending on the mode given
 * at construction. SetupUi builds the widgets for both modes and the constructor hides the pair
 * that is not needed. OnOk checks the input and asks for confirmation where needed, then ends in
 * accept or reject, and done emits SignalFinished after an accept. Deletion is carried out here
 * through Workspaces, while a new workspace is not stored here: its name just goes out with the
 * signal.
 */
#include "shell/WorkspaceDialog.h"

#include "common/QvIDMetaType.h"
#include "shell/Workspaces.h"
#include "widgets/DialogFooter.h"
#include "widgets/KespDialogTitleBar.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegExpValidator>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace kesp::ui::common {

namespace {

// Two translation contexts are in use: this one for the texts of the form, ClassTr for titles and
// message boxes. A text moved from one helper to the other is looked up under a different context.
QString FormTr(const char* text) { return QCoreApplication::translate("WorkspaceDialog", text); }

QString ClassTr(const char* text) { return QCoreApplication::translate("kesp::ui::common::WorkspaceDialog", text); }

} // namespace

struct WorkspaceDialog::Private {
    // 0 creates a workspace; every other value deletes one.
    int mode = 0;
    QLabel* labelName = nullptr;
    QLineEdit* lineEditName = nullptr;
    QLabel* labelWorkspaces = nullptr;
    QComboBox* comboBoxWorkspaces = nullptr;
    DialogFooter footer;

    void SetupUi(QWidget* content)
    {
        if (content->objectName().isEmpty())
            content->setObjectName(QStringLiteral("WorkspaceDialog"));
        content->resize(387, 143);
        content->setMinimumSize(350, 143);
        // Equal to the minimum height, so the content stays 143 high whichever row is hidden.
        content->setMaximumHeight(143);
        content->setProperty("fill-background", QStringLiteral("panel"));
        auto* verticalLayout = new QVBoxLayout(content);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setContentsMargins(0, 0, 0, 0);

        auto* main = new QWidget(content);
        main->setObjectName(QStringLiteral("widgetMain"));
        auto* grid = new QGridLayout(main);
        grid->setObjectName(QStringLiteral("gridLayout"));
        grid->setHorizontalSpacing(6);
        grid->setContentsMargins(12, 12, 12, 12);
        labelName = new QLabel(FormTr("Name:"), main);
        labelName->setObjectName(QStringLiteral("labelName"));
        grid->addWidget(labelName, 0, 0);
        lineEditName = new QLineEdit(FormTr("My Workspace"), main);
        lineEditName->setObjectName(QStringLiteral("lineEditName"));
        grid->addWidget(lineEditName, 0, 1);
        labelWorkspaces = new QLabel(FormTr("Workspaces:"), main);
        labelWorkspaces->setObjectName(QStringLiteral("labelWorkspaces"));
        grid->addWidget(labelWorkspaces, 1, 0);
        comboBoxWorkspaces = new QComboBox(main);
        comboBoxWorkspaces->setObjectName(QStringLiteral("comboBoxWorkspaces"));
        comboBoxWorkspaces->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        grid->addWidget(comboBoxWorkspaces, 1, 1);
        verticalLayout->addWidget(main);

        footer = DialogFooter::Build(content, "WorkspaceDialog");
        for (QToolButton* button : {footer.cancel, footer.ok}) {
            button->setMinimumSize(80, 30);
            // Clicking a button leaves the keyboard focus where it was, for example in the name
            // field.
            button->setFocusPolicy(Qt::NoFocus);
        }
        verticalLayout->addWidget(footer.widget);
    }
};

WorkspaceDialog::WorkspaceDialog(int mode, QWidget* parent)
    : KespDialog(ClassTr("New Workspace"), parent, NoFramelessFlags)
    , d(std::make_unique<Private>())
{
    qRegisterMetaType<int32_t>("int32_t");
    d->mode = mode;
    d->SetupUi(ContentWidget());
    // Has to follow SetupUi, which names the content widget if it has no name yet.
    setObjectName(ContentWidget()->objectName());

    // The base class was given the "New Workspace" title in both modes, so both the window title
    // and the title bar's label, where there is one, are set again here.
    const QString title = mode != 0 ? ClassTr("Delete Workspace") : ClassTr("New Workspace");
    setWindowTitle(title);
    if (TitleBar() && TitleBar()->TitleLabel())
        TitleBar()->TitleLabel()->setText(title);

    if (mode != 0) {
        d->labelName->hide();
        d->lineEditName->hide();
        QList<WorkspaceInfo> workspaces = Workspaces::List();
        // Default workspaces are left out, so they cannot be picked for deletion.
        workspaces.erase(std::remove_if(workspaces.begin(), workspaces.end(),
                                        [](const WorkspaceInfo& info) { return info.isDefault; }),
                         workspaces.end());
        // Ignores case, so "beta" comes after "Alpha"; names that differ just in case keep the
        // order List gave them.
        std::stable_sort(workspaces.begin(), workspaces.end(), [](const WorkspaceInfo& a, const WorkspaceInfo& b) {
            return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
        });
        // The id travels with the item as its user data, and OnOk removes by that id, not by the
        // name shown.
        for (const WorkspaceInfo& info : workspaces)
            d->comboBoxWorkspaces->addItem(info.name, QVariant::fromValue(info.id));
    } else {
        d->labelWorkspaces->hide();
        d->comboBoxWorkspaces->hide();
        // Besides the nine characters, none that a workspace file cannot hold: control
        // characters, U+FFFE, U+FFFF and halves of surrogate pairs standing alone.
        d->lineEditName->setValidator(new QRegExpValidator(
            QRegExp(QStringLiteral("(?:[^\"/:*?<>\\\\|\\x0000-\\x001f\\xfffe\\xffff\\xd800-\\xdfff]"
                                   "|[\\xd800-\\xdbff][\\xdc00-\\xdfff])*"),
                    Qt::CaseSensitive, QRegExp::RegExp),
            this));
        d->lineEditName->selectAll();
        // Connected after the initial text is in place, so OnNameChanged first runs, and "valid"
        // is first set, when the user edits the name.
        connect(d->lineEditName, &QLineEdit::textChanged, this, &WorkspaceDialog::OnNameChanged);
    }
    setFixedWidth(387);
    SetDefaultButton(d->footer.ok);
    connect(d->footer.ok, &QToolButton::clicked, this, &WorkspaceDialog::OnOk);
    connect(d->footer.cancel, &QToolButton::clicked, this, &WorkspaceDialog::reject);
}

WorkspaceDialog::~WorkspaceDialog() = default;

QLineEdit* WorkspaceDialog::NameEdit() const { return d->lineEditName; }

QComboBox* WorkspaceDialog::WorkspaceList() const { return d->comboBoxWorkspaces; }

void WorkspaceDialog::OnNameChanged(const QString& text)
{
    // A name ending in the first half of a surrogate pair is not yet acceptable.
    const bool valid = !text.isEmpty() && d->lineEditName->hasAcceptableInput();
    d->lineEditName->setProperty("valid", valid);
    // A style sheet rule that depends on a dynamic property is not re-evaluated when the property
    // changes; removing and reapplying the style makes the new "valid" value show.
    d->lineEditName->style()->unpolish(d->lineEditName);
    d->lineEditName->style()->polish(d->lineEditName);
    d->footer.ok->setEnabled(valid);
}

void WorkspaceDialog::OnOk()
{
    if (d->mode == 0) {
        // Return reaches here too, also while the button is disabled.
        if (d->lineEditName->text().isEmpty() || !d->lineEditName->hasAcceptableInput())
            return;
        // Read afresh on each press, so the check uses the list as it is now and not as it was
        // when the dialog opened.
        const QList<WorkspaceInfo> workspaces = Workspaces::List();
        bool matched = false;
        bool matchesDefault = false;
        // Runs through the whole list without stopping at the first match, because a default
        // workspace may follow a user's one of the same name: "Edit" and then a default "edit"
        // must still count as matching a default.
        for (const WorkspaceInfo& info : workspaces) {
            if (QString::compare(d->lineEditName->text(), info.name, Qt::CaseInsensitive) == 0) {
                matched = true;
                matchesDefault = matchesDefault || info.isDefault;
            }
        }
        if (!matched) {
            accept();
        } else if (matchesDefault) {
            // Neither accept nor reject follows, so the dialog stays open for another name.
            QMessageBox::information(window(), QString(),
                                     ClassTr("You cannot replace the default workspaces. Please choose another name."),
                                     QMessageBox::Ok);
        } else if (QMessageBox::question(
                       window(), QString(),
                       ClassTr("Another workspace already has that name.\n\nDo you want to replace it?"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
                   == QMessageBox::Yes) {
            accept();
        } else {
            // Declining the replacement closes the dialog as cancelled; it does not return to the
            // name field.
            reject();
        }
        return;
    }
    if (QMessageBox::question(
            window(), QString(),
            ClassTr("Are you sure you want to permanently remove this workspace?\n\nThis cannot be undone."),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
        != QMessageBox::Yes) {
        reject();
        return;
    }
    // With an empty list there is no current item, so the variant is invalid and the id becomes
    // null.
    const QVariant data = d->comboBoxWorkspaces->currentData(Qt::UserRole);
    WorkspaceInfo info;
    info.id = data.canConvert<qvtl::QvID>() ? data.value<qvtl::QvID>() : qvtl::QvID::Null();
    // No workspace chosen: nothing to remove.
    if (!info.id.IsNull())
        Workspaces::Remove(info);
    // Also reached when nothing was chosen, so SignalFinished is emitted in that case too.
    accept();
}

void WorkspaceDialog::done(int result)
{
    // Accept and reject both arrive here. The name is copied before QDialog::done hides the dialog
    // and emits its own signals, so SignalFinished comes after accepted. In delete mode the name
    // is the hidden field's initial text, not that of the removed workspace.
    const QString name = d->lineEditName->text();
    QDialog::done(result);
    if (result == QDialog::Accepted)
        emit SignalFinished(d->mode, name);
}

} // namespace kesp::ui::common
