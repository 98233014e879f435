#pragma once

#include "widgets/SettingMetaTypes.h"

#include <QAbstractListModel>
#include <QComboBox>

#include <vector>

namespace kesp::ui::common {

/// The nine audio sample rates, "%1 Hz"; user role: the `ledra::AudioSamplingRate` code.
class SampleRateListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit SampleRateListModel(QObject* parent);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<int> m_hertz;
};

/// An audio sample rate choice; `sampleRate` is its user property (writing it emits nothing).
class SampleRateComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(kesp::ledra::AudioSamplingRate sampleRate READ SampleRate WRITE SetSampleRate USER true)

public:
    explicit SampleRateComboBox(QWidget* parent);
    ledra::AudioSamplingRate SampleRate() const;
    void SetSampleRate(ledra::AudioSamplingRate rate);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kesp::ui::common
