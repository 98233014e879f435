/*
 * Serves font family names to Qt views from two parallel lists, names and samples, which data()
 * reads by the same row. Both Reload overloads end in one rebuild inside a model reset, so indexes
 * a view held before it are no longer valid. Until the first Reload the model has no rows.
 */
#include "text/FontFamilyListModel.h"

#include "engines/ledra/text/FontCache.h"

namespace kesp::ui::common {

FontFamilyListModel::FontFamilyListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

FontFamilyListModel::~FontFamilyListModel() = default;

int FontFamilyListModel::rowCount(const QModelIndex&) const { return m_families.size(); }

QVariant FontFamilyListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || index.row() >= m_families.size())
        return {};
    const QString& family = m_families.at(index.row());
    if (role == Qt::DisplayRole)
        return family;
    if (role == Qt::ToolTipRole)
        return QStringLiteral("<span style = \" font-family:") + family + QStringLiteral(";\">")
            + m_samples.at(index.row()) + QStringLiteral("</span>");
    return {};
}

void FontFamilyListModel::Reload(const ledra::FontCache& cache)
{
    Reload(cache.FontFamilies(), cache.FontFamilySamples());
}

void FontFamilyListModel::Reload(const std::set<std::wstring>& families,
                                 const std::map<std::wstring, std::string>& samples)
{
    beginResetModel();
    m_families.clear();
    m_samples.clear();
    for (const std::wstring& family : families) {
        m_families.append(QString::fromStdWString(family));
        const auto sample = samples.find(family);
        // Appends on every pass, whether or not a sample was found, so both lists keep equal
        // length; data() checks the row against m_families alone before indexing m_samples.
        m_samples.append(sample != samples.end() ? QString::fromStdString(sample->second)
                                                 : QStringLiteral("- Sample -"));
    }
    endResetModel();
}

} // namespace kesp::ui::common
