/*
 * Keeps a page's preference values in a flat list and announces their changes to the views. Single
 * edits pass from setData through SetRow, which emits dataChanged, while Load swaps the values in
 * bulk inside a model reset. Both paths go through Converted, which takes a row's type from the
 * untouched defaults.
 */
#include "options/OptionsRowModel.h"

namespace kesp::ui::common {

// m_defaults is declared before m_rows, so the argument has already been moved into it when m_rows
// copies it. Swapping the two declarations would break this.
OptionsRowModel::OptionsRowModel(QVector<QVariant> defaults, Roles roles, Parents parents, QObject* parent)
    : QAbstractListModel(parent)
    , m_defaults(std::move(defaults))
    , m_rows(m_defaults)
    , m_roles(roles)
    , m_parents(parents)
{
}

OptionsRowModel::~OptionsRowModel() = default;

int OptionsRowModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() && m_parents == Parents::Root ? 0 : m_rows.size();
}

QVariant OptionsRowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() != 0)
        return QVariant();
    if (m_roles == Roles::DisplayAndEdit && role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    return Row(index.row());
}

bool OptionsRowModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != 0 || index.row() >= m_rows.size())
        return false;
    if (m_roles == Roles::DisplayAndEdit && role != Qt::EditRole)
        return false;
    SetRow(index.row(), value);
    return true;
}

void OptionsRowModel::SetRow(int row, const QVariant& value)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row] = Converted(row, value);
    const QModelIndex at = index(row, 0);
    emit dataChanged(at, at);
}

QVariant OptionsRowModel::Row(int row) const { return row >= 0 && row < m_rows.size() ? m_rows[row] : QVariant(); }

void OptionsRowModel::Load(const QVector<QVariant>& values)
{
    beginResetModel();
    // A shorter list leaves the remaining rows as they were, and surplus values are ignored.
    for (int row = 0; row < m_rows.size() && row < values.size(); ++row)
        m_rows[row] = Converted(row, values[row]);
    endResetModel();
}

void OptionsRowModel::RestoreDefaults() { Load(m_defaults); }

QVariant OptionsRowModel::Converted(int row, const QVariant& value) const
{
    const int type = m_defaults[row].userType();
    if (value.userType() == type)
        return value;
    QVariant converted = value;
    if (converted.convert(type))
        return converted;
    // A null copy pointer makes QVariant default-construct the type, so an int row given "abc"
    // becomes 0.
    return QVariant(type, nullptr);
}

} // namespace kesp::ui::common
