/*
 * Keeps two ordered lists of effect identifiers in memory and mirrors them to the user settings.
 * The constructor loads each list from its byte array or, failing that, from the earlier text
 * list, and saves once if an earlier list was used. The methods that change a list also save both
 * lists and emit signals. The order of editing, saving and emitting differs between them, which
 * matters to a slot that reads the lists back.
 */
#include "common/settings/DazezovFavoritesManager.h"

#include "common/KespSignals.h"
#include "common/settings/KespUserPref.h"

#include <QDataStream>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace kesp::ui::effects {

namespace {

const char kGroup[] = "Plugins";
const char kEarlierGroup[] = "Dazezov";
const char kFavoritesKey[] = "Favorites";
const char kRecentsKey[] = "Recents";

// Turns both failures, a std::runtime_error from the constructor and a null identifier, into
// nullopt, so one damaged text costs its own entry and not the whole list.
std::optional<qvtl::QvID> ParseID(const QString& text)
{
    try {
        const qvtl::QvID id(text.toStdString().c_str());
        if (!id.IsNull())
            return id;
    } catch (const std::runtime_error&) {
        // Not an identifier.
    }
    return std::nullopt;
}

void AppendUnique(std::vector<qvtl::QvID>& ids, const qvtl::QvID& id)
{
    if (std::find(ids.begin(), ids.end(), id) == ids.end())
        ids.push_back(id);
}

/// Reads one list: the stored byte array of "Plugins", else the text list an earlier build kept
/// under "Dazezov". Nothing when neither holds one.
std::optional<std::vector<qvtl::QvID>> ReadList(const char* key, bool& fromEarlier)
{
    if (common::KespUserPref::Contains(kGroup, key)) {
        const QVariant value = common::KespUserPref::Value(kGroup, key, QByteArray());
        const QByteArray bytes = value.canConvert<QByteArray>() ? value.toByteArray() : QByteArray();
        // An empty array counts as no list, and the search goes on in the earlier group. A saved
        // list without entries still has its 8 header bytes, so a list the user emptied does not
        // bring the earlier one back.
        if (!bytes.isEmpty())
            return DecodeEffectIDList(bytes);
    }
    if (!common::KespUserPref::Contains(kEarlierGroup, key))
        return std::nullopt;
    std::vector<qvtl::QvID> ids;
    for (const QString& text : common::KespUserPref::Value(kEarlierGroup, key).toStringList()) {
        if (const auto id = ParseID(text))
            AppendUnique(ids, *id);
    }
    // Set even when no text could be parsed, and never reset here: the constructor's two loads
    // share this flag, and the second must not undo the first.
    fromEarlier = true;
    return ids;
}

qvtl::QvList<qvtl::QvID> ToList(const std::vector<qvtl::QvID>& ids)
{
    qvtl::QvList<qvtl::QvID> list;
    for (const qvtl::QvID& id : ids)
        list.PushBack(id);
    return list;
}

} // namespace

QByteArray EncodeEffectIDList(const std::vector<qvtl::QvID>& ids)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // A fixed stream version keeps the stored bytes the same whichever Qt version writes them.
    out.setVersion(17);
    // Two big-endian 32-bit numbers: for three identifiers 00 00 00 00, then 00 00 00 03. Each
    // text follows as four length bytes and two bytes per character.
    out << qint32(0) << qint32(ids.size());
    for (const qvtl::QvID& id : ids)
        out << QString::fromStdString(id.ToStdString());
    return bytes;
}

std::vector<qvtl::QvID> DecodeEffectIDList(const QByteArray& bytes)
{
    QDataStream in(bytes);
    qint32 reserved = 0;
    qint32 count = 0;
    in >> reserved >> count;
    // A count of zero or less skips the loop and gives an empty list.
    std::vector<qvtl::QvID> ids;
    // Every entry takes at least its four length bytes, so the count never outgrows the bytes.
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok && !in.atEnd(); ++i) {
        QString text;
        in >> text;
        // A text cut off by the end of the bytes is dropped; the entries read before it are kept.
        if (in.status() != QDataStream::Ok)
            break;
        if (const auto id = ParseID(text))
            ids.push_back(*id);
    }
    return ids;
}

DazezovFavoritesManager::DazezovFavoritesManager(const std::shared_ptr<common::KespSignals>& hub)
    : QObject(nullptr)
    , m_signals(hub)
{
    // Queued connections look argument types up by name, so these names must match the spelling in
    // the signal declarations.
    qRegisterMetaType<qvtl::QvID>("qvtl::QvID");
    qRegisterMetaType<qvtl::QvList<qvtl::QvID>>("qvtl::QvList<qvtl::QvID>");
    qRegisterMetaType<FavoriteChangeType>("kesp::ui::effects::DazezovFavoritesManager::FavoriteChangeType");
    qRegisterMetaType<RecentChangeType>("kesp::ui::effects::DazezovFavoritesManager::RecentChangeType");
    LoadFavorites();
    LoadRecents();
    // The earlier lists are taken over once: from now on "Plugins" holds them.
    if (m_tookOverEarlierLists)
        Save();
}

DazezovFavoritesManager::~DazezovFavoritesManager() { Save(); }

bool DazezovFavoritesManager::LoadFavorites()
{
    auto ids = ReadList(kFavoritesKey, m_tookOverEarlierLists);
    if (!ids)
        return false;
    m_favorites = std::move(*ids);
    return true;
}

bool DazezovFavoritesManager::LoadRecents()
{
    auto ids = ReadList(kRecentsKey, m_tookOverEarlierLists);
    if (!ids)
        return false;
    m_recents = std::move(*ids);
    // The newest entries are at the back, so the surplus goes from the front: of seven stored
    // entries the first two are dropped.
    if (m_recents.size() > static_cast<std::size_t>(kMaxRecents))
        m_recents.erase(m_recents.begin(), m_recents.end() - kMaxRecents);
    return true;
}

bool DazezovFavoritesManager::Save()
{
    // Both writes run before the results are combined, so a failed first write does not skip the
    // second.
    const bool favorites = common::KespUserPref::SetValue(kGroup, kFavoritesKey, EncodeEffectIDList(m_favorites));
    const bool recents = common::KespUserPref::SetValue(kGroup, kRecentsKey, EncodeEffectIDList(m_recents));
    return favorites && recents;
}

qvtl::QvList<qvtl::QvID> DazezovFavoritesManager::Favorites() const { return ToList(m_favorites); }

qvtl::QvList<qvtl::QvID> DazezovFavoritesManager::Recents() const { return ToList(m_recents); }

void DazezovFavoritesManager::AddFavorites(const qvtl::QvList<qvtl::QvID>& ids)
{
    qvtl::QvList<qvtl::QvID> added;
    for (const qvtl::QvID& id : ids) {
        // The check sees what this loop has already appended, so an identifier given twice is
        // added and announced once.
        if (id.IsNull() || std::find(m_favorites.begin(), m_favorites.end(), id) != m_favorites.end())
            continue;
        m_favorites.push_back(id);
        added.PushBack(id);
    }
    if (!added.IsEmpty())
        Save();
    emit FavoritesChanged(added, FavoriteChangeType::Added);
}

void DazezovFavoritesManager::RemoveFavorites(const qvtl::QvList<qvtl::QvID>& ids)
{
    qvtl::QvList<qvtl::QvID> removed;
    for (const qvtl::QvID& id : ids) {
        // A repeated identifier finds nothing the second time and is therefore reported once.
        const auto end = std::remove(m_favorites.begin(), m_favorites.end(), id);
        if (end == m_favorites.end())
            continue;
        m_favorites.erase(end, m_favorites.end());
        removed.PushBack(id);
    }
    if (!removed.IsEmpty())
        Save();
    emit FavoritesChanged(removed, FavoriteChangeType::Removed);
}

void DazezovFavoritesManager::AddRecent(const qvtl::QvID& id)
{
    if (id.IsNull() || (!m_recents.empty() && m_recents.back() == id))
        return;
    const auto end = std::remove(m_recents.begin(), m_recents.end(), id);
    if (end != m_recents.end()) {
        m_recents.erase(end, m_recents.end());
        m_recents.push_back(id);
        Save();
        emit RecentChanged(id, RecentChangeType::Moved);
        return;
    }
    if (m_recents.size() >= static_cast<std::size_t>(kMaxRecents)) {
        // Copied because the erase below destroys the element. With A to E stored and F new, slots
        // first get Removed(A) while the list is B to E, then Added(F) once F is in the list and
        // saved.
        const qvtl::QvID oldest = m_recents.front();
        m_recents.erase(m_recents.begin());
        emit RecentChanged(oldest, RecentChangeType::Removed);
    }
    m_recents.push_back(id);
    Save();
    emit RecentChanged(id, RecentChangeType::Added);
}

void DazezovFavoritesManager::ClearRecents()
{
    if (m_recents.empty())
        return;
    // Loops over a copy, so a slot that changes the recents cannot invalidate the iteration.
    // During these signals Recents() still returns the entries being announced.
    for (const qvtl::QvID& id : std::vector<qvtl::QvID>(m_recents))
        emit RecentChanged(id, RecentChangeType::Removed);
    m_recents.clear();
    Save();
}

} // namespace kesp::ui::effects
