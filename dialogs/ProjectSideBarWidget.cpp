#include "dialogs/ProjectSideBarWidget.h"

#include "app/KespDocument.h"
#include "app/KespUserPref.h"
#include "widgets/RecentProjectsListView.h"

#include <QGuiApplication>
#include <QPointer>
#include <QVBoxLayout>

namespace kesp::ui::common {

struct ProjectSideBarWidget::Private {
    QPointer<RecentProjectsListView> recentProjects;
};

ProjectSideBarWidget::ProjectSideBarWidget(const std::shared_ptr<KespDocument>& document, QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ProjectSideBarWidget"));
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    RecentProjectsListView* view = new RecentProjectsListView(this);
    d->recentProjects = view;
    view->setObjectName(QStringLiteral("listViewRecentProjects"));
    view->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setResizeMode(QListView::Adjust);
    view->setUniformItemSizes(true);
    layout->addWidget(view);
    layout->addStretch();
    QMetaObject::connectSlotsByName(this);

    view->SetDocument(document);
    connect(view, &QAbstractItemView::clicked, view, &RecentProjectsListView::OpenProjectAt, Qt::UniqueConnection);
    if (document)
        connect(&document->UserPref(), &KespUserPref::RecentProjectsListWasChanged, view,
                &RecentProjectsListView::Refresh, Qt::UniqueConnection);
    connect(qApp, &QGuiApplication::applicationStateChanged, view, [view](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            view->Refresh();
    });
}

ProjectSideBarWidget::~ProjectSideBarWidget() = default;

RecentProjectsListView* ProjectSideBarWidget::RecentProjectsList() const { return d->recentProjects; }

} // namespace kesp::ui::common
