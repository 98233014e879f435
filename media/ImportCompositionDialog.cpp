#include "media/ImportCompositionDialog.h"

#include "media/CompositionListModel.h"
#include "widgets/DialogFooter.h"
#include "widgets/SettingsFormParts.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QToolButton>

namespace kesp::ui::media {

namespace {

constexpr const char* kContext = "ImportCompositionDialog";

QString Tr(const char* text) { return QCoreApplication::translate(kContext, text); }

} // namespace

struct ImportCompositionDialog::Private {
    QLineEdit* lineEditProjectName = nullptr;
    QListView* listViewCompositeShots = nullptr;
    QToolButton* toolButtonCancel = nullptr;
    QToolButton* toolButtonImport = nullptr;
    CompositionListModel model;
};

ImportCompositionDialog::ImportCompositionDialog(const QString& fileName,
                                                 std::vector<common::CompositeShotData> compositions, QWidget* parent)
    : KespDialog(Tr("Import Composite Shot"), parent, common::NoFramelessFlags)
    , d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("ImportCompositionDialog"));
    resize(400, 307);
    setMinimumSize(400, 300);
    QWidget* content = ContentWidget();
    content->setProperty("fill-background", QStringLiteral("panel"));
    auto* layout = new QVBoxLayout(content);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* main = form::Named<QWidget>(content, "widgetMain");
    auto* grid = new QGridLayout(main);
    grid->setSpacing(6);
    grid->setContentsMargins(12, 12, 12, 12);
    QLabel* label = form::Caption(main, kContext, "labelProjectName", "Project Name:");
    grid->addWidget(label, 0, 0);
    d->lineEditProjectName = form::Named<QLineEdit>(main, "lineEditProjectName");
    d->lineEditProjectName->setReadOnly(true);
    grid->addWidget(d->lineEditProjectName, 0, 1);
    label->setBuddy(d->lineEditProjectName);
    QWidget* inner = form::Group(main, grid, 1, kContext, "groupBoxSelectCompositeShots", "labelSelectCompositeShots",
                                 "Select Composite Shots", "widgetSelectCompositeShots");
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    d->listViewCompositeShots = form::Named<QListView>(inner, "listViewCompositeShots");
    d->listViewCompositeShots->setSelectionMode(QAbstractItemView::NoSelection);
    d->listViewCompositeShots->setTextElideMode(Qt::ElideMiddle);
    d->listViewCompositeShots->setProperty("special-style", QStringLiteral("no-border"));
    innerLayout->addWidget(d->listViewCompositeShots);
    layout->addWidget(main);

    common::DialogFooter footer = common::DialogFooter::Build(content, kContext);
    d->toolButtonCancel = footer.cancel;
    // The footer's right-hand button is this dialog's "Import".
    d->toolButtonImport = footer.ok;
    d->toolButtonImport->setObjectName(QStringLiteral("toolButtonImport"));
    d->toolButtonImport->setText(Tr("Import"));
    layout->addWidget(footer.widget);
    QWidget::setTabOrder(d->lineEditProjectName, d->listViewCompositeShots);
    QWidget::setTabOrder(d->listViewCompositeShots, d->toolButtonCancel);
    QWidget::setTabOrder(d->toolButtonCancel, d->toolButtonImport);

    d->listViewCompositeShots->setModel(&d->model);
    connect(d->toolButtonCancel, &QToolButton::clicked, this, &QDialog::reject);
    connect(d->toolButtonImport, &QToolButton::clicked, this, &QDialog::accept);
    d->lineEditProjectName->setText(fileName);
    d->lineEditProjectName->setCursorPosition(0);
    d->model.SetCompositions(std::move(compositions));
}

ImportCompositionDialog::~ImportCompositionDialog()
{
    // The list view outlives the private record.
    d->listViewCompositeShots->setModel(nullptr);
}

QListView* ImportCompositionDialog::List() const { return d->listViewCompositeShots; }

CompositionListModel* ImportCompositionDialog::Model() const { return &d->model; }

void ImportCompositionDialog::done(int result)
{
    KespDialog::done(result);
    if (result != QDialog::Accepted)
        return;
    std::vector<common::CompositeShotData> chosen;
    for (const common::CompositeShotData& shot : d->model.Compositions())
        if (shot.selected)
            chosen.push_back(shot);
    emit ImportCompositions(chosen);
}

} // namespace kesp::ui::media
