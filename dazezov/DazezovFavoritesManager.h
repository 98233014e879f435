#pragma once

#include <QObject>

#include <memory>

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

private:
    std::weak_ptr<common::KespSignals> m_signals;
};

} // namespace kesp::ui::effects
