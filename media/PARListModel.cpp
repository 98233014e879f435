/*
 * Lists eight fixed pixel-aspect labels for a combo box, plus a ninth made from the custom value
 * while that is above 0.
 */
#include "media/PARListModel.h"

namespace kesp::ui::media {

namespace {

// Has to agree with the fixed cases 0 to 7 in data(), since the custom row follows directly as 8.
constexpr int kStandardRows = 8;

} // namespace

PARListModel::PARListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

PARListModel::~PARListModel() = default;

int PARListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return m_custom > 0.0 ? kStandardRows + 1 : kStandardRows;
}

QVariant PARListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() < 0)
        return {};
    switch (index.row()) {
    case 0: return tr("Square Pixels (1.0)");
    case 1: return tr("DV NTSC (0.91)");
    case 2: return tr("DV NTSC Wide (1.21)");
    case 3: return tr("DV PAL (1.09)");
    case 4: return tr("DV PAL Wide (1.46)");
    case 5: return tr("HD Anamorphic 1080 (1.33)");
    case 6: return tr("DVCPro HD (1.5)");
    case 7: return tr("Anamorphic 2:1 (2.0)");
    // A held value of 1.7 reads "Custom (1.7)".
    case 8: return tr("Custom") + QStringLiteral(" (%1)").arg(m_custom);
    default: return tr("Custom");
    }
}

void PARListModel::SetCustomValue(double value)
{
    // A full reset, because the new value can add or remove the ninth row.
    beginResetModel();
    m_custom = value;
    endResetModel();
}

} // namespace kesp::ui::media
