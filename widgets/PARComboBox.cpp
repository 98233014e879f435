/*
 * Offers pixel aspect ratios through a small list model whose last row comes and goes with a
 * custom value. Writing a ratio resets the model with or without that row, then selects the row
 * whose user data equals the ratio; reading takes the user data of the current row.
 */
#include "widgets/PARComboBox.h"

#include "engines/ledra/core/AudioVideoSettings.h"
#include "widgets/SettingComboBoxPainter.h"

#include <QSignalBlocker>

namespace kesp::ui::common {

namespace {

constexpr int kStandardRows = 8;

// The order must follow the values of `ledra::PAR`: `data` casts the row number to that enum to
// get the ratio. The names are only marked here and translated when read.
const char* const kNames[kStandardRows] = {
    QT_TRANSLATE_NOOP("QObject", "Square Pixels (1.0)"), QT_TRANSLATE_NOOP("QObject", "DV NTSC (0.91)"),
    QT_TRANSLATE_NOOP("QObject", "DV NTSC Wide (1.21)"), QT_TRANSLATE_NOOP("QObject", "DV PAL (1.09)"),
    QT_TRANSLATE_NOOP("QObject", "DV PAL Wide (1.46)"),  QT_TRANSLATE_NOOP("QObject", "HD Anamorphic 1080 (1.33)"),
    QT_TRANSLATE_NOOP("QObject", "DVCPro HD (1.5)"),     QT_TRANSLATE_NOOP("QObject", "Anamorphic 2:1 (2.0)"),
};

} // namespace

PARComboBoxListModel::PARComboBoxListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int PARComboBoxListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // With `m_custom` at 1.2 there are nine rows, and row 8 reads "Custom (1.2)"; at -1.0 there
    // are eight.
    return m_custom > -1.0 ? kStandardRows + 1 : kStandardRows;
}

QVariant PARComboBoxListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() < 0 || index.row() >= rowCount())
        return QVariant();
    const int row = index.row();
    if (role == Qt::DisplayRole) {
        if (row < kStandardRows)
            return QObject::tr(kNames[row]);
        return QObject::tr("Custom") + QStringLiteral(" (%1)").arg(m_custom, 0, 'g', -1);
    }
    if (role == Qt::UserRole)
        return row < kStandardRows ? ledra::AudioVideoSettings::PARValue(static_cast<ledra::PAR>(row)) : m_custom;
    return QVariant();
}

PARComboBox::PARComboBox(QWidget* parent)
    : QComboBox(parent)
    , m_model(new PARComboBoxListModel(this))
{
    setModel(m_model);
}

double PARComboBox::ParValue() const { return currentIndex() < 0 ? 0.0 : currentData(Qt::UserRole).toDouble(); }

void PARComboBox::SetParValue(double value)
{
    // Blocks the combo box's own signals only; the model's reset signals still reach it.
    const QSignalBlocker blocker(this);
    const int row = currentIndex();
    m_model->BeginReset();
    m_model->SetCustomValue(ledra::AudioVideoSettings::PARFromValue(value) == ledra::PAR_Custom ? value : -1.0);
    m_model->EndReset();
    // Row 8 may just have gone with the custom value: a row of 8 against a count of 8 becomes -1.
    setCurrentIndex(row < count() ? row : -1);
    setCurrentIndex(findData(value, Qt::UserRole));
}

void PARComboBox::paintEvent(QPaintEvent*) { PaintSettingComboBox(this); }

} // namespace kesp::ui::common
