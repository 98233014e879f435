#pragma once

#include "common/settings/DazezovFavoritesManager.h"

#include <QMenu>

#include <cstdint>
#include <memory>

namespace kesp::ledra {
class AbstractPlugin;
class AbstractPluginManager;
struct EffectMenuNode;
} // namespace kesp::ledra

namespace kesp::ui::common {

using EffectMenuNode = ledra::EffectMenuNode;

/// The menu from which the user inserts an effect: "Recents" (the five effects used last, newest
/// first), "Favorites" and then the effect runtime's menu tree, one entry per plug-in whose type
/// the kind mask selects. Every effect entry carries the slot "insertEffect()" and the plug-in's
/// identifier as "id" for the menu event filter, and an `ActionData` as its data; choosing one
/// emits `InsertInstance`. The recents and favourites follow the favourites manager live.
class PluginActionMenu : public QMenu {
    Q_OBJECT

public:
    /// Kind-mask bits by plug-in type code 0..5; the mask value 16 selects no type.
    static std::uint32_t KindBit(int pluginType);
    /// Visual, audio, geometry and behaviour effects; no transitions.
    static constexpr std::uint32_t kEffectsMask = 115;

    explicit PluginActionMenu(QWidget* parent = nullptr);
    ~PluginActionMenu() override;

    /// Rebuilds the whole menu. Each run leaves exactly one connection of each favourites-manager
    /// signal to this menu; a null favourites manager gives empty recents and favourites.
    void Populate(const std::shared_ptr<ledra::AbstractPluginManager>& manager,
                  const std::shared_ptr<effects::DazezovFavoritesManager>& favourites, std::uint32_t kindMask);

    void UpdateRecents(qvtl::QvID id, kesp::ui::effects::DazezovFavoritesManager::RecentChangeType changeType);
    void UpdateFavorites(qvtl::QvList<qvtl::QvID> ids,
                         kesp::ui::effects::DazezovFavoritesManager::FavoriteChangeType changeType);

    /// The entry text: the name with the suffixes of restricted and deprecated effects.
    QString EffectLabel(const QString& name, const ledra::AbstractPlugin& plugin) const;
    static QIcon EffectIcon(const ledra::AbstractPlugin& plugin);

    QMenu* RecentsMenu() const;
    QMenu* FavoritesMenu() const;

signals:
    void InsertInstance(qvtl::QvID pluginID);

private:
    void AddEffectTree(QMenu* menu, const EffectMenuNode& node, std::uint32_t kindMask);
    QAction* AddEffectAction(QMenu* menu, const std::shared_ptr<ledra::AbstractPlugin>& plugin, const QString& name,
                             std::uint32_t kindMask);
    void InsertEffectActionAtTop(QMenu* menu, const std::shared_ptr<ledra::AbstractPlugin>& plugin, const QString& name,
                                 std::uint32_t kindMask);
    QAction* MakeEffectAction(QMenu* menu, const std::shared_ptr<ledra::AbstractPlugin>& plugin, const QString& name);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
