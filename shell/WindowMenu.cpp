/*
 * Rebuilds the whole menu from a fixed table on each Update, so the check marks start from the
 * state the caller passes in. Update puts the workspaces submenu first, makes one action per table
 * row, then adds the actions in text order. Choosing an entry just emits PanelWasChecked with its
 * panel type; nothing here opens a panel or remembers that it is open.
 */
#include "shell/WindowMenu.h"

#include "shell/WorkspacesMenu.h"

#include <QAction>
#include <QPointer>

#include <algorithm>

namespace kesp::ui::common {

namespace {
constexpr int kEffectsScreen = 2;
}

struct WindowMenu::Private {
    QPointer<WorkspacesMenu> workspaces;
};

const std::vector<std::pair<PanelType, const char*>>& WindowMenu::PanelEntries()
{
    // Holds source texts, not translated ones: Update passes them through tr() on each rebuild. A
    // new row also needs its code in the map given to Update.
    static const std::vector<std::pair<PanelType, const char*>> entries = {
        {PanelTypeHistory, QT_TRANSLATE_NOOP("WindowMenu", "History")},
        {PanelTypeTrack, QT_TRANSLATE_NOOP("WindowMenu", "Track")},
        {PanelTypeLifetime, QT_TRANSLATE_NOOP("WindowMenu", "Lifetime")},
        {PanelTypeControls, QT_TRANSLATE_NOOP("WindowMenu", "Controls")},
        {PanelTypeDazezov, QT_TRANSLATE_NOOP("WindowMenu", "Dazezov")},
        {PanelTypeTrimmer, QT_TRANSLATE_NOOP("WindowMenu", "Trimmer")},
        {PanelTypeAudioMeters, QT_TRANSLATE_NOOP("WindowMenu", "Meters")},
        {PanelTypeAudioMixer, QT_TRANSLATE_NOOP("WindowMenu", "Audio Mixer")},
        {PanelTypeScopes, QT_TRANSLATE_NOOP("WindowMenu", "Scopes")},
        {PanelTypePreview360, QT_TRANSLATE_NOOP("WindowMenu", "360 Viewer")},
        {PanelTypeLayout, QT_TRANSLATE_NOOP("WindowMenu", "Layout")},
        {PanelTypeLayer, QT_TRANSLATE_NOOP("WindowMenu", "Layer")},
        {PanelTypeExport, QT_TRANSLATE_NOOP("WindowMenu", "Export")},
        {PanelTypeLibrary, QT_TRANSLATE_NOOP("WindowMenu", "Library")},
    };
    return entries;
}

WindowMenu::WindowMenu(QWidget* parent)
    : QMenu(parent)
    , d(std::make_unique<Private>())
{
    d->workspaces = new WorkspacesMenu(this);
    d->workspaces->setProperty("track-menu", true);
    d->workspaces->setProperty("tracked-menu-name", QStringLiteral("workspaces"));
    d->workspaces->setProperty("tracked-menu-parent-name", QStringLiteral("window"));
    d->workspaces->setTitle(tr("Workspaces"));
}

WindowMenu::~WindowMenu() = default;

WorkspacesMenu* WindowMenu::WorkspacesSubmenu() const { return d->workspaces; }

void WindowMenu::Update(int screenType, const std::map<int, bool>& openState)
{
    // Deletes the actions of the previous rebuild, which this menu owns. The submenu survives,
    // since its menu action belongs to the submenu itself, and can be added again below.
    clear();
    const bool effectsScreen = screenType == kEffectsScreen;
    addMenu(d->workspaces);
    d->workspaces->Populate(screenType);
    d->workspaces->setEnabled(effectsScreen);
    addSeparator();

    std::vector<QAction*> entries;
    for (const auto& [code, text] : PanelEntries()) {
        auto* action = new QAction(tr(text), this);
        action->setCheckable(true);
        action->setChecked(openState.at(code));
        // A plain copy, because a lambda in C++17 cannot capture a structured binding.
        const PanelType type = code;
        // triggered, unlike toggled, is not emitted by setChecked, so filling in the state does
        // not report a panel change.
        connect(action, &QAction::triggered, this, [this, type](bool checked) { emit PanelWasChecked(type, checked); });
        entries.push_back(action);
    }
    // Sorts by the displayed text, not the panel type: in English PanelTypeAudioMeters reads
    // "Meters" and lands after "Lifetime", away from "Audio Mixer".
    std::sort(entries.begin(), entries.end(),
              [](QAction* a, QAction* b) { return QString::localeAwareCompare(a->text(), b->text()) < 0; });
    for (QAction* action : entries) {
        addAction(action);
        action->setEnabled(effectsScreen);
    }
}

} // namespace kesp::ui::common
