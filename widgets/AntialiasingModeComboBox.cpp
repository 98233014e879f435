#include "widgets/AntialiasingModeComboBox.h"

#include "common/graphics/GpuChecks.h"
#include "widgets/SettingComboBoxPainter.h"

#include <QSignalBlocker>

namespace kesp::ui::common {

AntialiasingModeListModel::AntialiasingModeListModel(QObject* parent)
    : QAbstractListModel(parent)
{
    RegisterSettingMetaTypes();
}

int AntialiasingModeListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_modes.size());
}

QVariant AntialiasingModeListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() < 0 || index.row() >= rowCount())
        return QVariant();
    const qvtl::gl::QvAntialiasingMode mode = m_modes[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole)
        return AntialiasingModeName(static_cast<int>(mode));
    if (role == Qt::UserRole)
        return QVariant::fromValue(mode);
    return QVariant();
}

void AntialiasingModeListModel::SetModes(const std::vector<qvtl::gl::QvAntialiasingMode>& modes)
{
    beginResetModel();
    m_modes = modes;
    endResetModel();
}

AntialiasingModeComboBox::AntialiasingModeComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setModel(new AntialiasingModeListModel(this));
}

AntialiasingModeListModel* AntialiasingModeComboBox::ListModel() const
{
    return static_cast<AntialiasingModeListModel*>(model());
}

qvtl::gl::QvAntialiasingMode AntialiasingModeComboBox::Mode() const
{
    if (currentIndex() < 0)
        return qvtl::gl::QvAntialiasingMode::None;
    return currentData(Qt::UserRole).value<qvtl::gl::QvAntialiasingMode>();
}

void AntialiasingModeComboBox::SetMode(qvtl::gl::QvAntialiasingMode mode)
{
    const QSignalBlocker blocker(this);
    // The row whose value is this one, by number (as findData would find it).
    int found = -1;
    for (int row = 0; row < count() && found < 0; ++row)
        if (static_cast<int>(itemData(row, Qt::UserRole).value<qvtl::gl::QvAntialiasingMode>())
            == static_cast<int>(mode))
            found = row;
    setCurrentIndex(found);
}

void AntialiasingModeComboBox::paintEvent(QPaintEvent*) { PaintSettingComboBox(this); }

} // namespace kesp::ui::common
