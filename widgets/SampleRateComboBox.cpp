/*
 * Offers a fixed list of sample rates in which each row shows its hertz and carries the matching
 * enumeration code. The combo box reads and writes its choice through that code, not through the
 * text or the row number.
 */
#include "widgets/SampleRateComboBox.h"

#include "engines/ledra/core/AudioVideoSettings.h"
#include "widgets/SettingComboBoxPainter.h"

#include <QSignalBlocker>

namespace kesp::ui::common {

SampleRateListModel::SampleRateListModel(QObject* parent)
    : QAbstractListModel(parent)
    , m_hertz{8000, 12000, 16000, 24000, 32000, 44100, 48000, 88200, 96000}
{
    RegisterSettingMetaTypes();
}

// The list is flat: a valid parent is itself a row, and rows have no children.
int SampleRateListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_hertz.size());
}

QVariant SampleRateListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() < 0 || index.row() >= rowCount())
        return QVariant();
    const int hertz = m_hertz[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole)
        return QStringLiteral("%1 Hz").arg(hertz);
    // Row 5 holds 44100, for example: it shows "44100 Hz" and answers this role with the code for
    // 44100.
    if (role == Qt::UserRole)
        return QVariant::fromValue(ledra::AudioVideoSettings::AudioSampleRateFromValue(hertz));
    return QVariant();
}

SampleRateComboBox::SampleRateComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setModel(new SampleRateListModel(this));
}

ledra::AudioSamplingRate SampleRateComboBox::SampleRate() const
{
    if (currentIndex() < 0)
        return static_cast<ledra::AudioSamplingRate>(0);
    return currentData(Qt::UserRole).value<ledra::AudioSamplingRate>();
}

void SampleRateComboBox::SetSampleRate(ledra::AudioSamplingRate rate)
{
    const QSignalBlocker blocker(this);
    // The row whose value is this one, by number (as findData would find it).
    int found = -1;
    for (int row = 0; row < count() && found < 0; ++row)
        if (static_cast<int>(itemData(row, Qt::UserRole).value<ledra::AudioSamplingRate>()) == static_cast<int>(rate))
            found = row;
    // A rate that no row carries leaves -1, which clears the choice; SampleRate then returns the
    // code 0 and the box paints "<INVALID>".
    setCurrentIndex(found);
}

void SampleRateComboBox::paintEvent(QPaintEvent*) { PaintSettingComboBox(this); }

} // namespace kesp::ui::common
