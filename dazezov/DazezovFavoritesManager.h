#pragma once

#include "qvtl/QvID.h"

#include <QObject>

#include <memory>
#include <vector>

namespace kesp::ui::common {
class KespSignals;
} // namespace kesp::ui::common

namespace kesp::ui::effects {

/// The user's favourite and recently used effects. So far it only keeps its link to the signal
/// hub; the lists are not available yet.
class DazezovFavoritesManager : public QObject {
    Q_OBJECT

public:
    explicit DazezovFavoritesManager(const std::shared_ptr<common::KespSignals>& hub);
    ~DazezovFavoritesManager() override;

    std::shared_ptr<common::KespSignals> Signals() const { return m_signals.lock(); }

    /// Records a plug-in as the most recently used effect: appended to the recents (oldest
    /// first, at most five; the oldest is dropped first when full, change 1), announced with
    /// change 0; one already last changes nothing; one elsewhere moves to the end (change 2).
    void AddRecent(const qvtl::QvID& pluginId);
    const std::vector<qvtl::QvID>& Recent() const { return m_recent; }

signals:
    void RecentChanged(const qvtl::QvID& pluginId, int change);

private:
    std::weak_ptr<common::KespSignals> m_signals;
    std::vector<qvtl::QvID> m_recent;
};

} // namespace kesp::ui::effects
