/*
 * Lists missing files and relinks the one that is double-clicked. The constructor builds the form,
 * gathers the offline files into the list model and finishes at once if there are none. A
 * double-click passes the row's entry to RelinkUtilities, which asks for the new place and also
 * relinks other files that fit the same move; the list is then gathered afresh, since one answer
 * can clear several rows. The dialog accepts itself when the list is empty, so Cancel is the only
 * button in the form.
 */
#include "dialogs/RelinkFilesDialog.h"

#include "common/CommonModel.h"
#include "dialogs/RelinkFilesListModel.h"
#include "dialogs/RelinkUtilities.h"
#include "engines/ledra/project/Project.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace kesp::ui::common {
namespace {

QString Tr(const char* text) { return QCoreApplication::translate("RelinkFilesDialog", text); }

} // namespace

struct RelinkFilesDialog::Private {
    // Plain pointers without ownership: the list model is a child of the dialog, the two widgets
    // are children of the form.
    QListView* listView = nullptr;
    QToolButton* cancel = nullptr;
    RelinkFilesListModel* listModel = nullptr;
};

namespace {

// Fills the content widget with the form and hands back, through the two reference parameters, the
// widgets the dialog has to connect; it connects nothing itself.
void BuildForm(QWidget* content, QListView*& listView, QToolButton*& cancel)
{
    if (content->objectName().isEmpty())
        content->setObjectName(QStringLiteral("RelinkFilesDialog"));
    content->resize(524, 400);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    content->setMinimumSize(500, 400);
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
    auto* message = new QLabel(Tr("The following files could not be found at their previously saved locations.  \n\n"
                                  "Missing files will be relinked automatically where possible."),
                               widgetMain);
    message->setObjectName(QStringLiteral("labelValueMessage"));
    message->setMinimumWidth(500);
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(message, 0, 0, 1, 2);
    auto* group = new QGroupBox(widgetMain);
    group->setObjectName(QStringLiteral("groupBoxRelink"));
    grid->addWidget(group, 1, 0, 1, 2);

    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setObjectName(QStringLiteral("verticalLayout_3"));
    groupLayout->setSpacing(0);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(Tr("Double-click a file to relink"), group);
    heading->setObjectName(QStringLiteral("labelRelink"));
    heading->setProperty("heading", true);
    groupLayout->addWidget(heading);
    auto* widgetRelink = new QWidget(group);
    widgetRelink->setObjectName(QStringLiteral("widgetRelink"));
    auto* relinkLayout = new QHBoxLayout(widgetRelink);
    relinkLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
    relinkLayout->setSpacing(0);
    relinkLayout->setContentsMargins(0, 0, 0, 0);
    listView = new QListView(widgetRelink);
    listView->setObjectName(QStringLiteral("listViewRelink"));
    listView->setSelectionMode(QAbstractItemView::NoSelection);
    // Long paths lose their middle, so the beginning and the file name stay readable.
    listView->setTextElideMode(Qt::ElideMiddle);
    listView->setProperty("special-style", QStringLiteral("no-border"));
    relinkLayout->addWidget(listView);
    groupLayout->addWidget(widgetRelink);
    verticalLayout->addWidget(widgetMain);

    auto* footer = new QWidget(content);
    footer->setObjectName(QStringLiteral("widgetFooter"));
    footer->setProperty("fill-important", true);
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->setObjectName(QStringLiteral("horizontalLayout"));
    footerLayout->setSpacing(6);
    footerLayout->setContentsMargins(12, 12, 12, 12);
    // The expanding spacer takes the free width and pushes the button to the end of the footer.
    footerLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    cancel = new QToolButton(footer);
    cancel->setObjectName(QStringLiteral("toolButtonCancel"));
    cancel->setText(Tr("Cancel"));
    cancel->setEnabled(true);
    cancel->setToolButtonStyle(Qt::ToolButtonTextOnly);
    cancel->setProperty("special-style", QStringLiteral("bloated"));
    footerLayout->addWidget(cancel);
    verticalLayout->addWidget(footer);
}

} // namespace

RelinkFilesDialog::RelinkFilesDialog(const std::shared_ptr<CommonModel>& model, QWidget* parent)
    : KespDialog(Tr("Relink Files"), parent, Resizable)
    , d(std::make_unique<Private>())
{
    d->listModel = new RelinkFilesListModel(this);
    BuildForm(ContentWidget(), d->listView, d->cancel);
    connect(d->cancel, &QToolButton::clicked, this, &RelinkFilesDialog::reject);
    // The model is filled before the view gets it, so the view starts with the rows in place and
    // the first one can be made current.
    Gather(model);
    d->listView->setModel(d->listModel);
    d->listView->setCurrentIndex(d->listModel->index(0, 0));
    if (d->listModel->rowCount() == 0)
        done(QDialog::Accepted);
    // The lambda holds a shared pointer to the model, which therefore lives at least as long as
    // this connection.
    connect(d->listView, &QListView::doubleClicked, this,
            [this, model](const QModelIndex& index) { Relink(model, index); });
}

RelinkFilesDialog::~RelinkFilesDialog() = default;

int RelinkFilesDialog::FileCount() const { return d->listModel->rowCount(); }

QListView* RelinkFilesDialog::ListView() const { return d->listView; }

RelinkFilesListModel* RelinkFilesDialog::ListModel() const { return d->listModel; }

void RelinkFilesDialog::Gather(const std::shared_ptr<CommonModel>& model)
{
    // Without a document or a project the list ends up empty, which the callers treat as nothing
    // missing.
    std::vector<RelinkFile> files;
    const auto document = model->Document();
    if (document && model->Project())
        RelinkUtilities::CollectAllOfflineFiles(model->Project()->Assets(), files);
    d->listModel->Reset(std::move(files));
}

void RelinkFilesDialog::Relink(const std::shared_ptr<CommonModel>& model, const QModelIndex& index)
{
    // The entry is copied out of the model before the file dialog opens. A row that yields none
    // gives an empty entry, which AskRelinkFile turns down.
    const QVariant data = index.data(Qt::UserRole);
    const RelinkFile file = data.canConvert<RelinkFile>() ? data.value<RelinkFile>() : RelinkFile();
    // Scope 2 lets other files of the whole project follow the move; the last argument limits the
    // choice to a single file, also for image sequences.
    RelinkUtilities::AskRelinkFile(file, 2, *model, this, true);
    // Gathers also after a cancelled choice: the result of the call is not looked at, the list
    // alone decides whether the dialog ends.
    Gather(model);
    if (d->listModel->rowCount() == 0)
        done(QDialog::Accepted);
}

} // namespace kesp::ui::common
