/*
 * Fills a menu with the recent projects and a closing entry that empties the list. `Rebuild` makes
 * all entries anew, at first and whenever the preferences object signals a change.
 */
#include "widgets/RecentProjectsMenu.h"

#include "common/settings/KespUserPref.h"

#include <QPointer>
#include <QSettings>

namespace kesp::ui::common {

namespace {
// In pixels, as measured with the menu's font.
constexpr int kElideWidth = 500;
}

struct RecentProjectsMenu::Private {
    QPointer<KespUserPref> preferences;
    QPointer<QAction> clearAction;
};

RecentProjectsMenu::RecentProjectsMenu(QWidget* parent)
    : QMenu(parent)
    , d(std::make_unique<Private>())
{
}

RecentProjectsMenu::~RecentProjectsMenu() = default;

void RecentProjectsMenu::SetPreferences(KespUserPref* preferences)
{
    d->preferences = preferences;
    Rebuild();
    if (preferences) {
        // Unique, so setting the same object again does not rebuild the menu twice per change.
        connect(preferences, &KespUserPref::RecentProjectsListWasChanged, this, &RecentProjectsMenu::Rebuild,
                Qt::UniqueConnection);
    }
}

// Replaced by every rebuild, so callers should not keep the pointer.
QAction* RecentProjectsMenu::ClearAction() const { return d->clearAction; }

void RecentProjectsMenu::Rebuild()
{
    clear();
    const ProjectFileInfoList list = KespUserPref::RecentProjects();
    for (int i = 0; i < list.size(); ++i) {
        const QString path = list[i].path;
        const QString shown = fontMetrics().elidedText(path, Qt::ElideMiddle, kElideWidth);
        // The first entry starts with "&1", making 1 its key. The path is filled in last, so a
        // "%1" within it stays as it is.
        QAction* action = addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
        action->setToolTip(path);
        connect(action, &QAction::triggered, this, [this, path] { emit OpenProject(path); });
    }
    addSeparator();
    d->clearAction = addAction(tr("Clear Menu"));
    connect(d->clearAction, &QAction::triggered, this, &RecentProjectsMenu::ClearRecentProjects);
    d->clearAction->setEnabled(!list.isEmpty());
}

void RecentProjectsMenu::ClearRecentProjects()
{
    {
        // Removed and synced before the signal below, because the rebuild it sets off fetches the
        // list again.
        QSettings settings;
        settings.beginGroup(QStringLiteral("Options"));
        settings.remove(QStringLiteral("RecentProjects"));
        settings.endGroup();
        settings.sync();
    }
    if (d->preferences)
        emit d->preferences->RecentProjectsListWasChanged({});
}

} // namespace kesp::ui::common
