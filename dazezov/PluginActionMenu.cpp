/*
 * Builds a menu of insertable effects in three parts: recents, favourites and the effect tree.
 * Populate discards the previous build, walks the plug-in manager's node tree into a detached menu
 * whose actions this menu shares, puts the two list submenus in front, and then follows the
 * favourites manager's signals. The update methods reach those submenus by their position, so the
 * order of the first four actions is fixed. Each effect entry carries its plug-in's identifier in
 * its data, from which a chosen entry is turned into InsertInstance and a listed one is found for
 * removal.
 */
#include "dazezov/PluginActionMenu.h"

#include "common/EffectMenuTree.h"
#include "widgets/MenuUtilities.h"
#include "widgets/WidgetResources.h"

#include "engines/ledra/plugin/AbstractPluginManager.h"

#include <QPointer>

namespace kesp::ui::common {

namespace {

// Qt reads a single ampersand in an action text as a mnemonic marker, so each one is doubled:
// "Blur & Glow" becomes "Blur && Glow".
QString MenuText(const std::wstring& name)
{
    return QString::fromStdWString(name).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString IdText(const qvtl::QvID& id) { return QString::fromStdString(id.ToStdString()); }

// Separators and submenu entries carry no ActionData; they yield the null identifier instead of a
// default-constructed record.
qvtl::QvID EntryID(const QAction* action)
{
    const QVariant data = action->data();
    if (!data.canConvert<MenuUtilities::ActionData>())
        return qvtl::QvID::Null();
    return data.value<MenuUtilities::ActionData>().pluginID;
}

void RemoveEntry(QMenu* menu, const qvtl::QvID& id)
{
    // The loop runs over the list that actions() returned by value and leaves right after the
    // first match. removeAction only detaches the action; without the delete it would live on as a
    // child of its menu.
    for (QAction* action : menu->actions()) {
        if (EntryID(action) == id) {
            menu->removeAction(action);
            delete action;
            return;
        }
    }
}

} // namespace

struct PluginActionMenu::Private {
    /// Without a parent widget: an entry of the tree must reach this menu's `triggered` once, as
    /// an entry of this menu, not a second time through the tree menu's parent chain.
    std::unique_ptr<QMenu> effectTreeMenu;
    /// The submenus of the last build (folders, recents, favourites); the next build deletes them.
    std::vector<QPointer<QMenu>> builtMenus;
    // Kept from one build to the next, because the update handlers look plug-ins up in it and
    // EffectLabel asks it for the host edition.
    std::shared_ptr<ledra::AbstractPluginManager> manager;
    std::weak_ptr<effects::DazezovFavoritesManager> favourites;
};

// The bits are not simply 1 << type: type 3 gives 8, but type 4 gives 32. With the mask 115 (64 +
// 32 + 16 + 2 + 1), type 4 passes since 115 & 32 is 32, while type 2 fails since 115 & 4 is 0. An
// unknown type gives 0 and is rejected by every mask.
std::uint32_t PluginActionMenu::KindBit(int pluginType)
{
    switch (pluginType) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 4;
    case 3: return 8;
    case 4: return 32;
    case 5: return 64;
    default: return 0;
    }
}

PluginActionMenu::PluginActionMenu(QWidget* parent)
    : QMenu(parent)
    , d(std::make_unique<Private>())
{
    MenuUtilities::RegisterActionData();
    InitWidgetResources();
    setTitle(tr("New Effect"));
    connect(this, &QMenu::triggered, this, [this](QAction* action) { emit InsertInstance(EntryID(action)); });
}

PluginActionMenu::~PluginActionMenu() = default;

// Relies on Populate putting this submenu at position 0. Null before the first build, so callers
// have to check.
QMenu* PluginActionMenu::RecentsMenu() const
{
    const QList<QAction*> entries = actions();
    return entries.isEmpty() ? nullptr : entries[0]->menu();
}

QMenu* PluginActionMenu::FavoritesMenu() const
{
    // Position 2, because a separator follows the recents at position 1.
    const QList<QAction*> entries = actions();
    return entries.size() < 3 ? nullptr : entries[2]->menu();
}

void PluginActionMenu::Populate(const std::shared_ptr<ledra::AbstractPluginManager>& manager,
                                const std::shared_ptr<effects::DazezovFavoritesManager>& favourites,
                                std::uint32_t kindMask)
{
    clear();
    // Folders deleted during the build because they stayed empty have left null pointers here, and
    // deleting null does nothing.
    for (const QPointer<QMenu>& menu : d->builtMenus)
        delete menu.data();
    d->builtMenus.clear();
    // Has to be set before the tree is built: the labels made on the way depend on this manager's
    // edition.
    d->manager = manager;

    auto tree = std::make_unique<QMenu>(QObject::tr("New Effect"));
    const std::shared_ptr<EffectMenuNode> root = EffectMenuRootOf(manager);
    if (!manager || manager->Plugins().empty() || !root) {
        tree->addAction(QStringLiteral("<None>"))->setEnabled(false);
    } else {
        AddEffectTree(tree.get(), *root, kindMask);
    }
    // The actions are shared, not moved: the top-level effect entries remain children of the tree
    // menu and would vanish with it. It is therefore kept in the private data, and the assignment
    // destroys the previous tree, whose entries clear() has already taken out.
    addActions(tree->actions());
    d->effectTreeMenu = std::move(tree);

    auto* recents = new QMenu(tr("Recents"), this);
    d->builtMenus.emplace_back(recents);
    // Each insertion shifts the tree's entries, giving recents at 0, a separator at 1, favourites
    // at 2 and a separator at 3. If the mask left the tree empty, value() returns null and Qt
    // appends instead, which leads to the same positions.
    insertMenu(actions().value(0), recents);
    insertSeparator(actions().value(1));
    recents->setEnabled(false);

    auto* favouritesMenu = new QMenu(tr("Favorites"), this);
    d->builtMenus.emplace_back(favouritesMenu);
    insertMenu(actions().value(2), favouritesMenu);
    insertSeparator(actions().value(3));
    favouritesMenu->setEnabled(false);

    if (favourites) {
        // The data of the effect entries lives in the manager's lists from here on.
        disconnect(favourites.get(), nullptr, this, nullptr);
        // A different manager from an earlier build may still be alive; its changes must no longer
        // reach this menu.
        if (const auto previous = d->favourites.lock(); previous && previous != favourites)
            disconnect(previous.get(), nullptr, this, nullptr);
        d->favourites = favourites;
        UpdateFavorites(favourites->Favorites(), effects::DazezovFavoritesManager::FavoriteAdded);
        // Each identifier goes to the top, so the last one of the list ends up first: A, B, C is
        // shown as C, B, A.
        for (const qvtl::QvID& id : favourites->Recents())
            UpdateRecents(id, effects::DazezovFavoritesManager::RecentAdded);
        connect(favourites.get(), &effects::DazezovFavoritesManager::FavoritesChanged, this,
                &PluginActionMenu::UpdateFavorites);
        connect(favourites.get(), &effects::DazezovFavoritesManager::RecentChanged, this,
                &PluginActionMenu::UpdateRecents);
    }
}

// Works depth first. A group adds its children straight to the given menu, while a folder opens a
// submenu for them. A folder without a name is dropped together with everything below it.
void PluginActionMenu::AddEffectTree(QMenu* menu, const EffectMenuNode& node, std::uint32_t kindMask)
{
    switch (node.kind) {
    case EffectMenuNode::Group:
        for (const auto& child : node.children) {
            if (child)
                AddEffectTree(menu, *child, kindMask);
        }
        break;
    case EffectMenuNode::Folder: {
        const QString title = MenuText(node.name);
        if (title.isEmpty())
            break;
        // Nested folders are also children of this menu and not of each other, so the next build
        // can delete them in any order.
        auto* folder = new QMenu(title, this);
        d->builtMenus.emplace_back(folder);
        for (const auto& child : node.children) {
            if (child)
                AddEffectTree(folder, *child, kindMask);
        }
        // Checked after the children are in, so a folder whose effects the mask rejected does not
        // appear. Inner folders are settled first; one that held nothing but empty folders goes as
        // well.
        if (folder->actions().isEmpty())
            delete folder;
        else
            menu->addMenu(folder);
        break;
    }
    case EffectMenuNode::Effect:
        // The node refers to its plug-in weakly; an effect whose plug-in is gone gets no entry.
        if (const auto plugin = node.plugin.lock())
            AddEffectAction(menu, plugin, MenuText(node.name), kindMask);
        break;
    default: break;
    }
}

// Expects a name already passed through MenuText. The menu becomes the action's parent, but the
// caller still has to insert the action.
QAction* PluginActionMenu::MakeEffectAction(QMenu* menu, const std::shared_ptr<ledra::AbstractPlugin>& plugin,
                                            const QString& name)
{
    auto* action = new QAction(EffectIcon(*plugin), EffectLabel(name, *plugin), menu);
    action->setProperty("slot", QStringLiteral("insertEffect()"));
    action->setProperty("id", IdText(plugin->ID()));
    action->setData(QVariant::fromValue(MenuUtilities::ActionData{PluginTypeCode(*plugin), plugin->ID()}));
    return action;
}

QAction* PluginActionMenu::AddEffectAction(QMenu* menu, const std::shared_ptr<ledra::AbstractPlugin>& plugin,
                                           const QString& name, std::uint32_t kindMask)
{
    if (!(kindMask & KindBit(PluginTypeCode(*plugin))))
        return nullptr;
    QAction* action = MakeEffectAction(menu, plugin, name);
    menu->addAction(action);
    return action;
}

void PluginActionMenu::InsertEffectActionAtTop(QMenu* menu, const std::shared_ptr<ledra::AbstractPlugin>& plugin,
                                               const QString& name, std::uint32_t kindMask)
{
    // first() needs a non-empty list, so the first entry is appended instead.
    if (menu->actions().isEmpty()) {
        AddEffectAction(menu, plugin, name, kindMask);
        return;
    }
    // MakeEffectAction does not look at the mask, so this path tests it itself.
    if (!(kindMask & KindBit(PluginTypeCode(*plugin))))
        return;
    menu->insertAction(menu->actions().first(), MakeEffectAction(menu, plugin, name));
}

QString PluginActionMenu::EffectLabel(const QString& name, const ledra::AbstractPlugin& plugin) const
{
    // An effect that is both layer-only and text-only gets " [Text Layer only]", or " [Text only]"
    // on edition 2500, where the layer restriction is not shown. A layer-only effect gets no
    // restriction suffix there. The deprecation suffix comes last, as in "Glow [Layer only]
    // [Deprecated]"; a plug-in without menu traits keeps its plain name.
    QString label = name;
    const EffectMenuPlugin* traits = MenuTraitsOf(plugin);
    const std::uint32_t flags = traits ? traits->Flags() : 0;
    const bool layerOnly = flags & (EffectMenuPlugin::LayerOnly | EffectMenuPlugin::LayerOnlyAlternative);
    const bool textOnly = flags & EffectMenuPlugin::TextOnly;
    if (HostEditionOf(d->manager) != 2500 && layerOnly)
        label += textOnly ? QObject::tr(" [Text Layer only]") : QObject::tr(" [Layer only]");
    else if (textOnly)
        label += QObject::tr(" [Text only]");
    if (flags & EffectMenuPlugin::Deprecated)
        label += QObject::tr(" [Deprecated]");
    return label;
}

QIcon PluginActionMenu::EffectIcon(const ledra::AbstractPlugin& plugin)
{
    // Repeated from the constructor, since this static method can be called before any menu
    // exists. The icons below are created once, on the first call.
    InitWidgetResources();
    static const QIcon ae(QStringLiteral(":/images/images/effect-ae-plugin.png"));
    static const QIcon ofx(QStringLiteral(":/images/images/effect-ofx-plugin.png"));
    static const QIcon audio(QStringLiteral(":/images/images/effect-audio.png"));
    static const QIcon geometry(QStringLiteral(":/images/images/effect-geometry-plugin.png"));
    static const QIcon behaviour(QStringLiteral(":/images/images/effect-behavior-plugin.png"));
    static const QIcon visual(QStringLiteral(":/images/images/effect-2d-plugin.png"));

    // The plug-in's own icon wins, then the Ae and OpenFX icons, and only then the type code;
    // types without a case of their own get the visual icon.
    if (const EffectMenuPlugin* traits = MenuTraitsOf(plugin)) {
        if (const QIcon* own = traits->Icon())
            return *own;
        if (traits->IsAePlugin())
            return ae;
        if (traits->IsOfxPlugin())
            return ofx;
    }
    switch (PluginTypeCode(plugin)) {
    case 1: return audio;
    case 4: return geometry;
    case 5: return behaviour;
    default: return visual;
    }
}

// The lists are filtered by kEffectsMask and not by the mask given to Populate, so an effect
// hidden from the tree can still appear here.
void PluginActionMenu::UpdateRecents(qvtl::QvID id, effects::DazezovFavoritesManager::RecentChangeType changeType)
{
    const auto plugin = d->manager ? d->manager->FindPlugin(id) : nullptr;
    QMenu* recents = RecentsMenu();
    if (!plugin || !recents)
        return;
    const QString name = MenuText(plugin->Name());
    switch (changeType) {
    case effects::DazezovFavoritesManager::RecentAdded:
        InsertEffectActionAtTop(recents, plugin, name, kEffectsMask);
        break;
    case effects::DazezovFavoritesManager::RecentRemoved: RemoveEntry(recents, id); break;
    case effects::DazezovFavoritesManager::RecentMovedToMostRecent:
        // The entry is made anew instead of being moved, so the old one has to go first or the
        // effect would be listed twice.
        RemoveEntry(recents, id);
        InsertEffectActionAtTop(recents, plugin, name, kEffectsMask);
        break;
    }
    recents->setProperty("hasChangedContents", true);
    recents->setEnabled(!recents->actions().isEmpty());
}

void PluginActionMenu::UpdateFavorites(qvtl::QvList<qvtl::QvID> ids,
                                       effects::DazezovFavoritesManager::FavoriteChangeType changeType)
{
    QMenu* favourites = FavoritesMenu();
    if (!favourites)
        return;
    for (const qvtl::QvID& id : ids) {
        const auto plugin = d->manager ? d->manager->FindPlugin(id) : nullptr;
        if (!plugin)
            continue;
        // Favourites are appended in the order of the identifiers, unlike recents, which go to the
        // top. Every change type other than FavoriteAdded removes.
        if (changeType == effects::DazezovFavoritesManager::FavoriteAdded)
            AddEffectAction(favourites, plugin, MenuText(plugin->Name()), kEffectsMask);
        else
            RemoveEntry(favourites, id);
    }
    favourites->setEnabled(!favourites->actions().isEmpty());
}

} // namespace kesp::ui::common
