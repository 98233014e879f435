/*
 * Holds a flat list of shots with a tick each and serves it to a view. SetCompositions replaces
 * the whole list, setData changes single ticks, and Compositions hands back the result in sorted
 * order.
 */
#include "media/CompositionListModel.h"

#include <algorithm>

namespace kesp::ui::media {

CompositionListModel::CompositionListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

CompositionListModel::~CompositionListModel() = default;

int CompositionListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent has no children, which keeps the list flat.
    return parent.isValid() ? 0 : int(m_compositions.size());
}

QVariant CompositionListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const common::CompositeShotData& shot = m_compositions[std::size_t(index.row())];
    if (role == Qt::DisplayRole)
        return shot.name;
    if (role == Qt::CheckStateRole)
        return shot.selected ? Qt::Checked : Qt::Unchecked;
    return {};
}

bool CompositionListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return false;
    // Only a full Checked ticks the shot; PartiallyChecked counts as unticked.
    m_compositions[std::size_t(index.row())].selected = value.toInt() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags CompositionListModel::flags(const QModelIndex& /*index*/) const
{
    return Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
}

void CompositionListModel::SetCompositions(std::vector<common::CompositeShotData> compositions)
{
    beginResetModel();
    m_compositions = std::move(compositions);
    std::sort(m_compositions.begin(), m_compositions.end(),
              [](const common::CompositeShotData& a, const common::CompositeShotData& b) {
                  // Comparing lower-case names puts "alpha" before "Beta". std::sort is not
                  // stable, so names that differ only in case may come in either order.
                  return a.name.toLower() < b.name.toLower();
              });
    endResetModel();
}

} // namespace kesp::ui::media
