#include "shell/WorkspacesMenu.h"

#include "shell/Workspaces.h"

#include <QAction>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace kesp::ui::common {

namespace {
constexpr int kEffectsScreen = 2;
}

struct WorkspacesMenu::Private {
    // Made without a parent and kept for the menu's life: `QMenu::clear` must not delete them.
    std::unique_ptr<QAction> save;
    std::unique_ptr<QAction> remove;
    std::unique_ptr<QAction> reset;
};

WorkspacesMenu::WorkspacesMenu(QWidget* parent)
    : QMenu(parent)
    , d(std::make_unique<Private>())
{
    qRegisterMetaType<WorkspaceInfo>("kesp::ui::common::WorkspaceInfo");
    const auto command = [](const QString& text, const QString& tip) {
        auto action = std::make_unique<QAction>(text);
        action->setToolTip(tip);
        return action;
    };
    d->save = command(tr("Save Workspace..."), tr("Save Workspace"));
    d->remove = command(tr("Delete Workspace..."), tr("Delete Workspace"));
    d->reset = command(tr("Reset Workspace"), tr("Reset Workspace"));
    // The action itself is the connections' context: `QMenu::clear` drops every connection from a
    // removed action to the menu, and these must outlive every rebuild.
    QAction* save = d->save.get();
    QAction* remove = d->remove.get();
    QAction* reset = d->reset.get();
    connect(save, &QAction::triggered, save, [this] { emit SaveWorkspace(); });
    connect(remove, &QAction::triggered, remove, [this] { emit DeleteWorkspace(); });
    connect(reset, &QAction::triggered, reset, [this] { emit ResetWorkspace(); });
}

WorkspacesMenu::~WorkspacesMenu()
{
    // The command actions go before the menu's widget part, which forgets them as they go.
    d.reset();
}

QAction* WorkspacesMenu::SaveAction() const { return d->save.get(); }
QAction* WorkspacesMenu::DeleteAction() const { return d->remove.get(); }
QAction* WorkspacesMenu::ResetAction() const { return d->reset.get(); }

void WorkspacesMenu::Populate(int screenType)
{
    clear();
    QList<WorkspaceInfo> presets;
    QList<WorkspaceInfo> own;
    QList<Workspaces::UnreadableFile> unreadable;
    for (const WorkspaceInfo& workspace : Workspaces::List(&unreadable))
        (workspace.isDefault ? presets : own).append(workspace);
    const auto byName = [](const WorkspaceInfo& a, const WorkspaceInfo& b) {
        return QString::localeAwareCompare(a.name, b.name) < 0;
    };
    std::sort(presets.begin(), presets.end(), byName);
    std::sort(own.begin(), own.end(), byName);

    const auto addEntries = [this](const QList<WorkspaceInfo>& workspaces) {
        for (const WorkspaceInfo& workspace : workspaces) {
            // A name is shown as it is written: "&" makes no mnemonic.
            QString text = workspace.name;
            QAction* entry = addAction(text.replace(QLatin1Char('&'), QStringLiteral("&&")));
            connect(entry, &QAction::triggered, this, [this, workspace] { emit OpenWorkspace(workspace); });
        }
    };
    addEntries(presets);
    addSeparator();
    addEntries(own);
    // A file that does not read is shown, not opened, so that it does not vanish unexplained.
    for (const Workspaces::UnreadableFile& file : unreadable) {
        QString text = tr("%1 cannot be read: %2").arg(QFileInfo(file.path).fileName(), file.reason);
        addAction(text.replace(QLatin1Char('&'), QStringLiteral("&&")))->setEnabled(false);
    }
    addSeparator();

    const bool effectsScreen = screenType == kEffectsScreen;
    d->save->setEnabled(effectsScreen);
    d->remove->setEnabled(effectsScreen && !own.isEmpty());
    d->reset->setEnabled(effectsScreen);
    addAction(d->save.get());
    addAction(d->remove.get());
    addAction(d->reset.get());
}

} // namespace kesp::ui::common
