#include "dialogs/EffectTreeMenu.h"

#include "engines/ledra/plugin/AbstractPlugin.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "qvtl/NaturalOrder.h"

#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>

namespace kesp::ui::common {

EffectTreeMenu::EffectTreeMenu()
    : QWidget(nullptr, Qt::Popup)
    , m_search(new QLineEdit(this))
    , m_list(new QListView(this))
    , m_model(new QStandardItemModel(this))
    , m_filter(new QSortFilterProxyModel(this))
{
    setObjectName(QStringLiteral("EffectTreeMenu"));
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(tr("Search"));
    m_filter->setSourceModel(m_model);
    m_filter->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_list->setModel(m_filter);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_search);
    layout->addWidget(m_list);
    connect(m_search, &QLineEdit::textChanged, m_filter, &QSortFilterProxyModel::setFilterFixedString);
}

EffectTreeMenu::~EffectTreeMenu() = default;

void EffectTreeMenu::Rebuild(const std::shared_ptr<AnalyticsReportQueue>& usageReporter,
                             const std::shared_ptr<ledra::AbstractPluginManager>& pluginManager,
                             const std::shared_ptr<KespSignals>& signalHub,
                             const std::shared_ptr<ShortcutsController>& shortcutsController,
                             const std::shared_ptr<effects::DazezovFavoritesManager>& favourites)
{
    m_usageReporter = usageReporter;
    m_pluginManager = pluginManager;
    m_signals = signalHub;
    m_shortcuts = shortcutsController;
    m_favourites = favourites;
    m_model->clear();
    if (!pluginManager)
        return;
    std::vector<std::shared_ptr<ledra::AbstractPlugin>> plugins = pluginManager->Plugins();
    plugins.erase(std::remove(plugins.begin(), plugins.end(), nullptr), plugins.end());
    std::sort(plugins.begin(), plugins.end(), [](const auto& a, const auto& b) {
        return qvtl::NaturalLess(QString::fromStdWString(a->Name()), QString::fromStdWString(b->Name()));
    });
    for (const auto& plugin : plugins) {
        auto* item = new QStandardItem(QString::fromStdWString(plugin->Name()));
        item->setData(QString::fromStdWString(plugin->ID().ToWString()), Qt::UserRole);
        m_model->appendRow(item);
    }
}

void EffectTreeMenu::Prepare(const std::vector<int>& categories, const qvtl::QvID& targetId, bool compositeOnly,
                             bool textOnly)
{
    m_categories = categories;
    m_target = targetId;
    m_compositeOnly = compositeOnly;
    m_textOnly = textOnly;
    m_search->clear();
}

QStringList EffectTreeMenu::ShownEffects() const
{
    QStringList names;
    for (int row = 0; row < m_filter->rowCount(); ++row)
        names << m_filter->index(row, 0).data().toString();
    return names;
}

} // namespace kesp::ui::common
