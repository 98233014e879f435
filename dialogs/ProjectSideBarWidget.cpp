/*
 * Lays out two command buttons above a block of recent projects and shows that block only while
 * its list has rows. The constructor builds the widgets, then wires them up: the buttons take over
 * actions found by the shortcuts controller, and the list follows the preference's change signal
 * and the application's activation. The list starts empty and is read when the side bar is shown,
 * after which visibility is worked out from its row count. A null document leaves the layout
 * intact, without actions or preference signals.
 */
#include "dialogs/ProjectSideBarWidget.h"

#include "common/ShortcutsController.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "dialogs/RecentProjectsListView.h"

#include <QAction>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace kesp::ui::common {

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("ProjectSideBarWidget", text); }

QToolButton* MakeButton(QWidget* parent, const char* name, const QString& text, const QString& tip, const char* style)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setText(text);
    button->setToolTip(tip);
    button->setProperty("no-background", true);
    button->setProperty("special-style", QLatin1String(style));
    return button;
}

} // namespace

struct ProjectSideBarWidget::Private {
    // Both widgets belong to the Qt parent chain; a QPointer turns null when its widget is
    // destroyed, which the later null checks rely on.
    QPointer<RecentProjectsListView> recentProjects;
    QPointer<QWidget> widgetProjects;
};

ProjectSideBarWidget::ProjectSideBarWidget(const std::shared_ptr<KespDocument>& document, QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("ProjectSideBarWidget"));
    resize(285, 322);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setVerticalSpacing(20);
    grid->setContentsMargins(20, 20, 20, 20);
    QToolButton* newButton =
        MakeButton(this, "toolButtonNew", Tr("Create New"), Tr("Create a new project"), "new-button");
    QToolButton* openButton =
        MakeButton(this, "toolButtonOpen", Tr("Open"), Tr("Open an existing project"), "open-button");
    grid->addWidget(newButton, 0, 0);
    grid->addItem(new QSpacerItem(121, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    grid->addWidget(openButton, 0, 2);

    auto* projects = new QWidget(this);
    projects->setObjectName(QStringLiteral("widgetProjects"));
    d->widgetProjects = projects;
    auto* layout = new QVBoxLayout(projects);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(20);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(Tr("Jump back in"), projects);
    label->setObjectName(QStringLiteral("label"));
    layout->addWidget(label);
    auto* view = new RecentProjectsListView(projects);
    d->recentProjects = view;
    view->setObjectName(QStringLiteral("listViewRecentProjects"));
    // A fixed vertical policy makes the layout take the view's own size hint, which is the height
    // of all rows, so neither scroll bar is needed.
    view->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setResizeMode(QListView::Adjust);
    view->setUniformItemSizes(true);
    layout->addWidget(view);
    grid->addWidget(projects, 1, 0, 1, 3);
    // Takes the height left over, so the buttons and the list stay at the top.
    grid->addItem(new QSpacerItem(20, 46, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);

    view->SetDocument(document);
    connect(view, &QAbstractItemView::clicked, view, &RecentProjectsListView::OpenProjectAt, Qt::UniqueConnection);
    if (document)
        connect(&document->UserPref(), &KespUserPref::RecentProjectsListWasChanged, view,
                &RecentProjectsListView::Refresh, Qt::UniqueConnection);
    // The view is the context object, so the connection ends with it and the captured pointer is
    // not used after its destruction.
    connect(qApp, &QGuiApplication::applicationStateChanged, view, [view](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            view->Refresh();
    });

    // The buttons do what the menu entries and their keys do.
    const auto& shortcuts = document ? document->ShortcutsController() : nullptr;
    if (QAction* create = shortcuts ? shortcuts->FindAction(3, qvtl::QvID::Null()) : nullptr) {
        // setDefaultAction overwrites the button's text and tool tip with the action's, so the
        // text is saved first and put back. With an untranslated text and a shortcut of Ctrl+N the
        // tip reads "Create New (Ctrl+N)".
        const QString text = newButton->text();
        newButton->setDefaultAction(create);
        newButton->setText(text);
        newButton->setToolTip(
            QStringLiteral("%1 (%2)").arg(text, create->shortcut().toString(QKeySequence::PortableText)));
    }
    // This button keeps whatever text and tool tip the action brings.
    if (QAction* open = shortcuts ? shortcuts->FindAction(4, qvtl::QvID::Null()) : nullptr)
        openButton->setDefaultAction(open);
    // Connected after the view's Refresh on the same signal: Qt calls slots in connection order,
    // so the row count is current when the visibility is worked out.
    if (document)
        connect(&document->UserPref(), &KespUserPref::RecentProjectsListWasChanged, this,
                &ProjectSideBarWidget::UpdateVisibility);
    // Hides the block at first, as the list has not been read yet.
    UpdateVisibility();
}

ProjectSideBarWidget::~ProjectSideBarWidget() = default;

RecentProjectsListView* ProjectSideBarWidget::RecentProjectsList() const { return d->recentProjects; }

void ProjectSideBarWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The list reloads when it shows, which it cannot while its block is hidden: read it now.
    if (d->recentProjects && !d->recentProjects->isVisible())
        d->recentProjects->Refresh();
    // Has to follow the refresh, since it reads the row count.
    UpdateVisibility();
}

void ProjectSideBarWidget::UpdateVisibility()
{
    if (d->widgetProjects && d->recentProjects)
        d->widgetProjects->setVisible(d->recentProjects->model() && d->recentProjects->model()->rowCount() > 0);
}

} // namespace kesp::ui::common
