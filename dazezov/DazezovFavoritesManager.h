#pragma once

#include "common/QvIDMetaType.h"
#include "qvtl/QvList.h"

#include <QObject>

#include <memory>

namespace kesp::ui::common {
class KespSignals;
} // namespace kesp::ui::common

namespace kesp::ui::effects {

/// The user's favourite effects and the five effects used last, by plug-in identifier. Both lists
/// are kept in the user settings (group "Dazezov", keys "Favorites" and "Recents", identifier
/// texts) and read back at construction; a text that is not an identifier is skipped. Every change
/// is announced, so menus follow the lists live. An effect counts as used when the signal hub asks
/// for its insertion (`InsertEffectOnTimeline`). GUI thread only.
class DazezovFavoritesManager : public QObject {
    Q_OBJECT

public:
    enum FavoriteChangeType : int { FavoriteAdded = 0, FavoriteRemoved = 1 };
    enum RecentChangeType : int { RecentAdded = 0, RecentRemoved = 1, RecentMovedToMostRecent = 2 };
    Q_ENUM(FavoriteChangeType)
    Q_ENUM(RecentChangeType)

    static constexpr int kMaxRecents = 5;

    explicit DazezovFavoritesManager(const std::shared_ptr<common::KespSignals>& hub);
    ~DazezovFavoritesManager() override;

    std::shared_ptr<common::KespSignals> Signals() const { return m_signals.lock(); }

    /// The favourites in their stored order.
    qvtl::QvList<qvtl::QvID> Favorites() const;
    /// The recently used effects, oldest first, at most five.
    qvtl::QvList<qvtl::QvID> Recents() const;

    /// Adds the identifiers that are not favourites yet and announces only those.
    void AddFavorites(const qvtl::QvList<qvtl::QvID>& ids);
    /// Removes the identifiers that are favourites and announces only those.
    void RemoveFavorites(const qvtl::QvList<qvtl::QvID>& ids);
    /// Records that an effect was used: a new one is appended (the oldest of five removed first),
    /// one elsewhere in the list moves to the end, the most recent one changes nothing.
    void AddRecent(const qvtl::QvID& id);
    /// Empties the recents, announcing each identifier as removed.
    void ClearRecents();

signals:
    void FavoritesChanged(qvtl::QvList<qvtl::QvID> ids,
                          kesp::ui::effects::DazezovFavoritesManager::FavoriteChangeType changeType);
    void RecentChanged(qvtl::QvID id, kesp::ui::effects::DazezovFavoritesManager::RecentChangeType changeType);

private:
    void Store() const;

    std::weak_ptr<common::KespSignals> m_signals;
    std::vector<qvtl::QvID> m_favorites;
    std::vector<qvtl::QvID> m_recents;
};

using FavoriteChangeType = DazezovFavoritesManager::FavoriteChangeType;
using RecentChangeType = DazezovFavoritesManager::RecentChangeType;

} // namespace kesp::ui::effects

Q_DECLARE_METATYPE(qvtl::QvList<qvtl::QvID>)
