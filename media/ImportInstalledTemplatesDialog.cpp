#include "media/ImportInstalledTemplatesDialog.h"

#include "widgets/SettingsFormParts.h"

#include "media/InstalledTemplatesListModel.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace kesp::ui::media {

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("ImportInstalledTemplatesDialog", text); }

} // namespace

struct ImportInstalledTemplatesDialog::Private {
    InstalledTemplatesListModel* model = nullptr;
    QListView* list = nullptr;
    QToolButton* cancel = nullptr;
    QToolButton* edit = nullptr;
    QToolButton* import = nullptr;

    void SetupUi(QWidget* content)
    {
        QVBoxLayout* layout = form::Root(content);

        auto* main = new QWidget(content);
        main->setObjectName(QStringLiteral("widgetMain"));
        auto* grid = new QGridLayout(main);
        grid->setObjectName(QStringLiteral("gridLayout_2"));
        grid->setSpacing(6);
        grid->setContentsMargins(12, 12, 12, 12);
        auto* group = new QGroupBox(main);
        group->setObjectName(QStringLiteral("groupBoxSelectCompositeShots"));
        auto* groupLayout = new QVBoxLayout(group);
        groupLayout->setObjectName(QStringLiteral("verticalLayout_3"));
        groupLayout->setSpacing(0);
        groupLayout->setContentsMargins(0, 0, 0, 0);
        auto* heading = new QLabel(Tr("Select Templates to Import"), group);
        heading->setObjectName(QStringLiteral("labelSelectTemplates"));
        heading->setProperty("heading", true);
        groupLayout->addWidget(heading);
        auto* listHolder = new QWidget(group);
        listHolder->setObjectName(QStringLiteral("widgetSelectCompositeShots"));
        auto* listLayout = new QVBoxLayout(listHolder);
        listLayout->setObjectName(QStringLiteral("verticalLayout_2"));
        listLayout->setSpacing(0);
        listLayout->setContentsMargins(0, 0, 0, 0);
        list = new QListView(listHolder);
        list->setObjectName(QStringLiteral("listViewInstalledTemplates"));
        list->setSelectionMode(QAbstractItemView::MultiSelection);
        list->setTextElideMode(Qt::ElideMiddle);
        list->setProperty("special-style", QStringLiteral("no-border"));
        listLayout->addWidget(list);
        groupLayout->addWidget(listHolder);
        grid->addWidget(group, 0, 0);
        layout->addWidget(main);

        QHBoxLayout* buttons = form::Footer(content, layout);
        QWidget* footer = buttons->parentWidget();
        cancel = form::TextButton(footer, "toolButtonCancel", Tr("Cancel"), false);
        edit = form::TextButton(footer, "toolButtonEdit", Tr("Edit"), false);
        import = form::TextButton(footer, "toolButtonImport", Tr("Import"), false);
        buttons->addWidget(cancel);
        buttons->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        buttons->addWidget(edit);
        buttons->addWidget(import);

        QWidget::setTabOrder(list, import);
        QWidget::setTabOrder(import, edit);
        QWidget::setTabOrder(edit, cancel);
    }
};

ImportInstalledTemplatesDialog::ImportInstalledTemplatesDialog(QWidget* parent,
                                                               std::vector<InstalledTemplateData> templates)
    : KespDialog(Tr("Installed Templates"), parent, common::Resizable)
    , d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("ImportInstalledTemplatesDialog"));
    d->model = new InstalledTemplatesListModel(this, this);
    d->SetupUi(ContentWidget());
    resize(529, 379);
    setMinimumSize(350, 200);
    d->list->setModel(d->model);

    d->import->setEnabled(false);
    d->edit->setEnabled(false);
    d->list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(d->list, &QWidget::customContextMenuRequested, this, &ImportInstalledTemplatesDialog::ShowContextMenu);
    connect(d->cancel, &QToolButton::clicked, this, &QDialog::reject);
    connect(d->import, &QToolButton::clicked, this, &QDialog::accept);
    connect(d->edit, &QToolButton::clicked, this, [this] { done(EditResult); });
    // The clicks of a double click toggle the row twice in a multi-selection list: the row
    // double-clicked is picked for sure before the import.
    connect(d->list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            d->list->selectionModel()->select(index, QItemSelectionModel::Select);
        accept();
    });
    const auto followSelection = [this] {
        const bool any = d->list->selectionModel()->hasSelection();
        d->import->setEnabled(any);
        d->edit->setEnabled(any);
    };
    connect(d->list->selectionModel(), &QItemSelectionModel::selectionChanged, this, followSelection);
    // An uninstall resets the model, which drops the selection without a selection change.
    connect(d->model, &QAbstractItemModel::modelReset, this, followSelection);
    d->model->SetTemplates(std::move(templates));
}

ImportInstalledTemplatesDialog::~ImportInstalledTemplatesDialog() = default;

QListView* ImportInstalledTemplatesDialog::List() const { return d->list; }

InstalledTemplatesListModel* ImportInstalledTemplatesDialog::Model() const { return d->model; }

void ImportInstalledTemplatesDialog::ShowContextMenu(const QPoint& point)
{
    const QModelIndex index = d->list->currentIndex();
    d->list->selectionModel()->clearSelection();
    if (index.isValid())
        d->list->selectionModel()->select(index, QItemSelectionModel::Select);
    QMenu menu(ContentWidget());
    menu.addAction(Tr("Import"), this, [this] { accept(); });
    menu.addAction(Tr("Edit"), this, [this] { done(EditResult); });
    menu.addSeparator();
    const int row = index.row();
    menu.addAction(Tr("Uninstall"), this, [this, row] { d->model->Uninstall(row); });
    menu.exec(d->list->viewport()->mapToGlobal(point));
}

void ImportInstalledTemplatesDialog::done(int result)
{
    QDialog::done(result);
    if (result != QDialog::Accepted && result != EditResult)
        return;
    std::vector<InstalledTemplateData> picked;
    const auto& templates = d->model->Templates();
    for (const QModelIndex& index : d->list->selectionModel()->selectedIndexes())
        if (index.row() >= 0 && std::size_t(index.row()) < templates.size())
            picked.push_back(templates[std::size_t(index.row())]);
    if (!picked.empty())
        emit ImportTemplates(picked, result == EditResult);
}

} // namespace kesp::ui::media
