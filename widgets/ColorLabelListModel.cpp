/*
 * Serves a "None" row followed by a snapshot of the manager's labels, taken by Reload. The labels
 * and the manager are held weakly, so the model keeps neither alive.
 */
#include "widgets/ColorLabelListModel.h"

#include "common/ColorLabelManager.h"
#include "widgets/ColorLabelMetaTypes.h"

#include <QCoreApplication>

namespace kesp::ui::common {

ColorLabelListModel::ColorLabelListModel(QObject* parent)
    : QAbstractListModel(parent)
{
    RegisterColorLabelMetaTypes();
}

ColorLabelListModel::~ColorLabelListModel() = default;

// Only stores the manager; Reload has to follow, or the rows still belong to the previous one.
void ColorLabelListModel::SetManager(const std::weak_ptr<ColorLabelManager>& manager) { m_manager = manager; }

std::shared_ptr<ColorLabelManager> ColorLabelListModel::Manager() const { return m_manager.lock(); }

void ColorLabelListModel::Reload()
{
    beginResetModel();
    m_labels.clear();
    m_swatches.clear();
    if (const auto manager = m_manager.lock()) {
        for (const ColorLabelPtr& label : manager->Labels()) {
            // Null entries take no row: for labels A, null, B, the label B is at row 2.
            if (!label)
                continue;
            m_labels.push_back(label);
            // The swatch keeps the colour from this moment until the next Reload, whereas data()
            // asks the label for its name each time.
            QPixmap swatch(12, 12);
            swatch.fill(label->Color());
            m_swatches.emplace(label, swatch);
        }
    }
    endResetModel();
}

int ColorLabelListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent has no children. Three labels give four rows.
    if (parent.isValid() || m_manager.expired())
        return 0;
    return int(m_labels.size()) + 1;
}

QVariant ColorLabelListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    if (index.row() == 0) {
        if (role == Qt::DisplayRole)
            return QCoreApplication::translate("ColorLabelComboBox", "None");
        return {};
    }
    const ColorLabelWeakPtr& weak = m_labels[std::size_t(index.row() - 1)];
    switch (role) {
    case Qt::DisplayRole: {
        const ColorLabelPtr label = weak.lock();
        return label ? label->Name() : QString();
    }
    case Qt::DecorationRole: {
        const auto it = m_swatches.find(weak);
        return it != m_swatches.end() ? QVariant(it->second) : QVariant();
    }
    case Qt::UserRole: return QVariant::fromValue(weak.lock());
    default: return {};
    }
}

} // namespace kesp::ui::common
