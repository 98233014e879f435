#pragma once

#include <QAbstractListModel>
#include <QStringList>

#include <map>
#include <set>
#include <string>

namespace kesp::ledra {
class FontCache;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// The installed font families for the text panel's family box; each row's tool tip shows the
/// family's sample text in the family's own font.
class FontFamilyListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit FontFamilyListModel(QObject* parent = nullptr);
    ~FontFamilyListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void Reload(const ledra::FontCache& cache);
    /// Families in set order; a family without a sample shows "- Sample -".
    void Reload(const std::set<std::wstring>& families, const std::map<std::wstring, std::string>& samples);

    const QStringList& Families() const { return m_families; }
    /// The family at a row; empty outside the list.
    QString FamilyAt(int row) const { return row >= 0 && row < m_families.size() ? m_families.at(row) : QString(); }

private:
    QStringList m_families;
    QStringList m_samples;
};

} // namespace kesp::ui::common
