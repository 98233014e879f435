#pragma once

#include "common/QvIDMetaType.h"
#include "qvtl/QvList.h"

#include <QObject>

#include <memory>

namespace kesp::ui::common {
class KespSignals;
} // namespace kesp::ui::common

namespace kesp::ui::effects {

/// The user's favourite effects and the five effects used last, by row identifier (plug-in,
/// built-in 3D effect or preset). Both lists live in the user settings, group "Plugins", keys
/// "Favorites" and "Recents": each a byte array of a data stream holding a reserved 0, a count
/// and the identifier texts. Lists kept by earlier builds (group "Dazezov", text lists) are read
/// when "Plugins" has none and written in the new form at once. Every change is written at once
/// (so a crash loses nothing) and announced, so the browser and the menus follow the lists live.
/// The effect-insertion commands feed the recents. GUI thread only.
class DazezovFavoritesManager : public QObject {
    Q_OBJECT

public:
    enum class FavoriteChangeType : int { Added = 0, Removed = 1 };
    enum class RecentChangeType : int { Added = 0, Removed = 1, Moved = 2 };
    Q_ENUM(FavoriteChangeType)
    Q_ENUM(RecentChangeType)

    // The names earlier callers use.
    static constexpr FavoriteChangeType FavoriteAdded = FavoriteChangeType::Added;
    static constexpr FavoriteChangeType FavoriteRemoved = FavoriteChangeType::Removed;
    static constexpr RecentChangeType RecentAdded = RecentChangeType::Added;
    static constexpr RecentChangeType RecentRemoved = RecentChangeType::Removed;
    static constexpr RecentChangeType RecentMovedToMostRecent = RecentChangeType::Moved;

    static constexpr int kMaxRecents = 5;

    explicit DazezovFavoritesManager(const std::shared_ptr<common::KespSignals>& hub);
    /// Saves both lists.
    ~DazezovFavoritesManager() override;

    std::shared_ptr<common::KespSignals> Signals() const { return m_signals.lock(); }

    /// The favourites in the order they were added.
    qvtl::QvList<qvtl::QvID> Favorites() const;
    /// The recently used effects, oldest first, at most five.
    qvtl::QvList<qvtl::QvID> Recents() const;

    /// Appends the identifiers that are not favourites yet and announces those once, also when
    /// none was new (then with an empty list).
    void AddFavorites(const qvtl::QvList<qvtl::QvID>& ids);
    /// Removes every occurrence of the given favourites and announces the removed ones once, also
    /// when none was a favourite.
    void RemoveFavorites(const qvtl::QvList<qvtl::QvID>& ids);
    /// Records that an effect was used: a new one is appended (the oldest of five removed and
    /// announced first), one elsewhere in the list becomes the newest (`Moved`), the newest one
    /// changes nothing.
    void AddRecent(const qvtl::QvID& id);
    /// Announces each recent as removed, oldest first, then empties the list.
    void ClearRecents();

    /// Writes the favourites, then the recents; true when both writes succeeded.
    bool Save();

signals:
    void FavoritesChanged(qvtl::QvList<qvtl::QvID> ids,
                          kesp::ui::effects::DazezovFavoritesManager::FavoriteChangeType changeType);
    void RecentChanged(qvtl::QvID id, kesp::ui::effects::DazezovFavoritesManager::RecentChangeType changeType);

private:
    bool LoadFavorites();
    bool LoadRecents();

    std::weak_ptr<common::KespSignals> m_signals;
    std::vector<qvtl::QvID> m_favorites;
    std::vector<qvtl::QvID> m_recents;
    bool m_tookOverEarlierLists = false;
};

using FavoriteChangeType = DazezovFavoritesManager::FavoriteChangeType;
using RecentChangeType = DazezovFavoritesManager::RecentChangeType;

/// The stored form of one list: a data stream (version 17) of a reserved 0, the count and the
/// identifier texts.
QByteArray EncodeEffectIDList(const std::vector<qvtl::QvID>& ids);
/// The identifiers of a stored list; texts that are not identifiers are skipped, and a count the
/// bytes do not hold ends the list where the bytes end.
std::vector<qvtl::QvID> DecodeEffectIDList(const QByteArray& bytes);

} // namespace kesp::ui::effects

Q_DECLARE_METATYPE(qvtl::QvList<qvtl::QvID>)
