#pragma once

#include "qvtl/QvID.h"

#include <QWidget>

#include <memory>
#include <vector>

class QLineEdit;
class QListView;
class QSortFilterProxyModel;
class QStandardItemModel;

namespace kesp::ledra {
class AbstractPluginManager;
}

namespace kesp::ui::effects {
class DazezovFavoritesManager;
}

namespace kesp::ui::common {

class AnalyticsReportQueue;
class KespSignals;
class ShortcutsController;

/// The editor's one searchable pop-up list of effects: the effect plug-ins the runtime has
/// loaded, by name, filtered as the user types. The document rebuilds it whenever the runtime's
/// plug-in list changes; a panel prepares it for a target and shows it.
class EffectTreeMenu : public QWidget {
    Q_OBJECT

public:
    EffectTreeMenu();
    ~EffectTreeMenu() override;

    /// Lists the plug-in manager's effects, sorted by name; empty without a manager. The other
    /// services are kept for the menu's use.
    void Rebuild(const std::shared_ptr<AnalyticsReportQueue>& usageReporter,
                 const std::shared_ptr<ledra::AbstractPluginManager>& pluginManager,
                 const std::shared_ptr<KespSignals>& signalHub,
                 const std::shared_ptr<ShortcutsController>& shortcutsController,
                 const std::shared_ptr<effects::DazezovFavoritesManager>& favourites);
    /// Remembers what the next choice applies to and clears the search text.
    void Prepare(const std::vector<int>& categories, const qvtl::QvID& targetId, bool compositeOnly, bool textOnly);

    /// The listed effect names, in order, after the search filter.
    QStringList ShownEffects() const;
    const qvtl::QvID& TargetID() const { return m_target; }
    const std::vector<int>& Categories() const { return m_categories; }
    QLineEdit* SearchField() const { return m_search; }

private:
    QLineEdit* m_search = nullptr;
    QListView* m_list = nullptr;
    QStandardItemModel* m_model = nullptr;
    QSortFilterProxyModel* m_filter = nullptr;
    std::weak_ptr<ledra::AbstractPluginManager> m_pluginManager;
    std::weak_ptr<AnalyticsReportQueue> m_usageReporter;
    std::weak_ptr<KespSignals> m_signals;
    std::weak_ptr<ShortcutsController> m_shortcuts;
    std::weak_ptr<effects::DazezovFavoritesManager> m_favourites;
    std::vector<int> m_categories;
    qvtl::QvID m_target = qvtl::QvID::Null();
    bool m_compositeOnly = false;
    bool m_textOnly = false;
};

} // namespace kesp::ui::common
