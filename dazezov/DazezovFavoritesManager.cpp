/*
 * Keeps two ordered identifier lists in memory, mirrors them to the user settings and announces
 * each change by signal. A change goes through the same steps: edit the list, write the settings,
 * then emit, so a listener that reads the lists back finds them final. Recents are fed by the
 * signal hub, which is held weakly, while favourites change only through calls from outside.
 */
#include "dazezov/DazezovFavoritesManager.h"

#include "app/KespUserPref.h"
#include "common/KespSignals.h"
#include "engines/ledra/plugin/AbstractPlugin.h"

#include <QStringList>

#include <algorithm>
#include <stdexcept>

namespace kesp::ui::effects {

namespace {

const char kGroup[] = "Dazezov";
const char kFavoritesKey[] = "Favorites";
const char kRecentsKey[] = "Recents";

// Reads a stored list in order and drops null identifiers and repeats, keeping the first
// occurrence of each, so both lists start out free of duplicates.
std::vector<qvtl::QvID> ReadList(const char* key, std::size_t limit)
{
    std::vector<qvtl::QvID> ids;
    const QStringList texts = common::KespUserPref::Value(kGroup, key).toStringList();
    for (const QString& text : texts) {
        try {
            const qvtl::QvID id(text.toStdString().c_str());
            if (!id.IsNull() && std::find(ids.begin(), ids.end(), id) == ids.end())
                ids.push_back(id);
        } catch (const std::runtime_error&) {
            // Not an identifier: skipped.
        }
    }
    // The newest entries are at the end, so the surplus is cut from the front: seven stored
    // entries with a limit of 5 lose the first two. The favourites pass the largest size_t value,
    // which means no limit.
    if (ids.size() > limit)
        ids.erase(ids.begin(), ids.end() - static_cast<std::ptrdiff_t>(limit));
    return ids;
}

QStringList Texts(const std::vector<qvtl::QvID>& ids)
{
    QStringList texts;
    for (const qvtl::QvID& id : ids)
        texts << QString::fromStdString(id.ToStdString());
    return texts;
}

qvtl::QvList<qvtl::QvID> ToList(const std::vector<qvtl::QvID>& ids)
{
    qvtl::QvList<qvtl::QvID> list;
    for (const qvtl::QvID& id : ids)
        list.PushBack(id);
    return list;
}

} // namespace

DazezovFavoritesManager::DazezovFavoritesManager(const std::shared_ptr<common::KespSignals>& hub)
    : QObject(nullptr)
    , m_signals(hub)
    , m_favorites(ReadList(kFavoritesKey, static_cast<std::size_t>(-1)))
    , m_recents(ReadList(kRecentsKey, kMaxRecents))
{
    // The names match the types as the signals spell them; Qt looks argument types up by name when
    // a connection is queued.
    qRegisterMetaType<qvtl::QvID>("qvtl::QvID");
    qRegisterMetaType<qvtl::QvList<qvtl::QvID>>("qvtl::QvList<qvtl::QvID>");
    qRegisterMetaType<FavoriteChangeType>("kesp::ui::effects::DazezovFavoritesManager::FavoriteChangeType");
    qRegisterMetaType<RecentChangeType>("kesp::ui::effects::DazezovFavoritesManager::RecentChangeType");
    // Every effect the user inserts, from whichever menu, panel or popup, counts as used.
    if (hub) {
        // With this object as the connection's context, the lambda is disconnected when the
        // manager is destroyed.
        connect(hub.get(), &common::KespSignals::InsertEffectOnTimeline, this,
                [this](const ledra::PluginPtr& plugin, const qvtl::QvID&) {
                    if (plugin)
                        AddRecent(plugin->ID());
                });
    }
}

DazezovFavoritesManager::~DazezovFavoritesManager() = default;

qvtl::QvList<qvtl::QvID> DazezovFavoritesManager::Favorites() const { return ToList(m_favorites); }

qvtl::QvList<qvtl::QvID> DazezovFavoritesManager::Recents() const { return ToList(m_recents); }

void DazezovFavoritesManager::AddFavorites(const qvtl::QvList<qvtl::QvID>& ids)
{
    qvtl::QvList<qvtl::QvID> added;
    for (const qvtl::QvID& id : ids) {
        // The check runs against the list as it grows, so an identifier given twice in one call is
        // added and announced once.
        if (id.IsNull() || std::find(m_favorites.begin(), m_favorites.end(), id) != m_favorites.end())
            continue;
        m_favorites.push_back(id);
        added.PushBack(id);
    }
    if (added.IsEmpty())
        return;
    // Settings are written and listeners told only when something really changed.
    Store();
    emit FavoritesChanged(added, FavoriteAdded);
}

void DazezovFavoritesManager::RemoveFavorites(const qvtl::QvList<qvtl::QvID>& ids)
{
    qvtl::QvList<qvtl::QvID> removed;
    for (const qvtl::QvID& id : ids) {
        const auto found = std::find(m_favorites.begin(), m_favorites.end(), id);
        if (found == m_favorites.end())
            continue;
        m_favorites.erase(found);
        removed.PushBack(id);
    }
    if (removed.IsEmpty())
        return;
    Store();
    emit FavoritesChanged(removed, FavoriteRemoved);
}

void DazezovFavoritesManager::AddRecent(const qvtl::QvID& id)
{
    if (id.IsNull() || (!m_recents.empty() && m_recents.back() == id))
        return;
    const auto found = std::find(m_recents.begin(), m_recents.end(), id);
    // A known identifier changes only its place: using A in [A, B, C] gives [B, C, A], with one
    // move signal instead of a removal and an addition.
    if (found != m_recents.end()) {
        m_recents.erase(found);
        m_recents.push_back(id);
        Store();
        emit RecentChanged(id, RecentMovedToMostRecent);
        return;
    }
    std::vector<qvtl::QvID> dropped;
    // With five entries [A, B, C, D, E], adding F drops A and leaves [B, C, D, E, F]. Listeners
    // then hear of A's removal before F's addition, so a menu that follows the signals does not
    // exceed the limit.
    while (m_recents.size() >= static_cast<std::size_t>(kMaxRecents)) {
        dropped.push_back(m_recents.front());
        m_recents.erase(m_recents.begin());
    }
    m_recents.push_back(id);
    Store();
    for (const qvtl::QvID& old : dropped)
        emit RecentChanged(old, RecentRemoved);
    emit RecentChanged(id, RecentAdded);
}

void DazezovFavoritesManager::ClearRecents()
{
    // The entries are moved to a local list first, so the member is already empty when the signals
    // go out and a listener may add to it without disturbing the loop.
    const std::vector<qvtl::QvID> cleared = std::move(m_recents);
    m_recents.clear();
    Store();
    for (const qvtl::QvID& id : cleared)
        emit RecentChanged(id, RecentRemoved);
}

// Writes both lists whichever one changed.
void DazezovFavoritesManager::Store() const
{
    common::KespUserPref::SetValue(kGroup, kFavoritesKey, Texts(m_favorites));
    common::KespUserPref::SetValue(kGroup, kRecentsKey, Texts(m_recents));
}

} // namespace kesp::ui::effects
