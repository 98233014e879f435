#pragma once

#include "common/HighResolutionTimer.h"
#include "engines/tovel/AudioMetrics.h"

#include <QBrush>
#include <QColor>
#include <QPointer>
#include <QString>
#include <QVector>
#include <QWidget>

#include <memory>

class QAction;
class QTimer;

namespace kesp::tovel {
class PlaybackEngine;
}

Q_DECLARE_METATYPE(kesp::tovel::AudioMetrics)

namespace kesp::ui::common {

class KespDocument;

/// A two-channel peak meter with a decibel scale, held peaks and latched clip boxes. During
/// playback it polls the playback library's current levels at three quarters of the period the
/// library announces; a single played frame hands it its levels once. It shows the master mix
/// or one track's record; without labels (the transport bar's small meter) it draws bars and
/// clip boxes only.
class AudioMetersWidget : public QWidget, public tovel::AbstractAudioMeterObserver {
    Q_OBJECT
    Q_PROPERTY(QColor meterBackgroundColor MEMBER m_backgroundColor)
    Q_PROPERTY(QColor clippedColor MEMBER m_clippedColor)
    Q_PROPERTY(QColor warningColor MEMBER m_warningColor)
    Q_PROPERTY(QColor safeGreenColor MEMBER m_safeGreenColor)
    Q_PROPERTY(QColor darkGreenColor MEMBER m_darkGreenColor)
    Q_PROPERTY(QColor holdPeakLineColor MEMBER m_holdPeakLineColor)
    Q_PROPERTY(QColor textColor MEMBER m_textColor)
    Q_PROPERTY(QColor axisLineColor MEMBER m_axisLineColor)

public:
    /// One mark of the scale: its offset from the loud end, its text and how much larger the
    /// text is drawn.
    struct ScaleLabel {
        int position = 0;
        QString text;
        int fontSizeDelta = 0;
    };

    explicit AudioMetersWidget(QWidget* parent);
    ~AudioMetersWidget() override;

    void SetDocument(std::weak_ptr<KespDocument> document);
    std::shared_ptr<KespDocument> Document() const { return m_document.lock(); }
    void RegisterMeterObserver();
    void UnregisterMeterObserver();

    void SetUseMaster(bool useMaster);
    bool UseMaster() const { return m_useMaster; }
    void SetTrackIndex(int index);
    int TrackIndex() const { return m_trackIndex; }
    void SetShowLabels(bool show);
    bool ShowLabels() const { return m_showLabels; }
    QPointer<QAction> HoldPeaksAction() const { return m_holdPeaksAction; }
    QPointer<QAction> ResetAction() const { return m_resetAction; }

    /// What the last layout pass chose.
    int Length() const { return m_length; }
    float Minimum() const { return m_minimum; }
    const QVector<ScaleLabel>& ScaleLabels() const { return m_labels; }
    /// The record on display.
    const tovel::AudioLevelRecord& CurrentRecord() const { return m_current; }
    /// The held peak of channel 0 (left) or 1 (right).
    float HoldLevel(int channel) const { return channel == 0 ? m_holdLeft : m_holdRight; }
    /// The offset from the loud end of a level in dB (see the scale's mapping).
    int PositionOfDecibels(float decibels) const;
    int PositionOfAmplitude(float amplitude) const;

    // Called by the playback library, possibly on its thread: each emits its signal only.
    void MeterPlaybackStarted(std::int32_t refreshRateMs) override;
    void MeterPlaybackStopped() override;
    void MeterRenderOneShotMetrics(const tovel::AudioMetrics& metrics) override;

signals:
    void SignalMeterPlaybackStarted(int32_t refreshRateMs);
    void SignalMeterPlaybackStopped();
    void SignalMeterRenderOneShotMetrics(kesp::tovel::AudioMetrics metrics);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void SlotMeterPlaybackStarted(int32_t refreshRateMs);
    void SlotMeterPlaybackStopped();
    void SlotMeterRenderOneShotMetrics(kesp::tovel::AudioMetrics metrics);
    void SlotUpdateMeters();

private:
    void Layout();
    void ResetHolds();
    void UpdateHolds();
    QString HoldText(float hold) const;
    const tovel::AudioLevelRecord& ChooseRecord(const tovel::AudioMetrics& metrics) const;

    std::weak_ptr<KespDocument> m_document;
    std::weak_ptr<tovel::PlaybackEngine> m_engine;
    HighResolutionTimer m_sinceStop;
    HighResolutionTimer m_sinceChange;
    QTimer* m_refreshTimer = nullptr;
    QPointer<QAction> m_resetAction;
    QPointer<QAction> m_holdPeaksAction;
    QBrush m_levelBrush;
    tovel::AudioLevelRecord m_current;
    bool m_horizontal = false;
    int m_length = 0;
    int m_margin = 0;
    QVector<ScaleLabel> m_labels;
    float m_maximum = 6.0f;
    float m_minimum = -60.0f;
    float m_floor = 0.0f;
    bool m_holdPeaks = false;
    int m_holdAccumulator = 0;
    int m_refreshInterval = 40;
    float m_holdLeft = 0.0f;
    float m_holdRight = 0.0f;
    QString m_holdTextLeft;
    QString m_holdTextRight;
    bool m_clipLeft = false;
    bool m_clipRight = false;
    bool m_useMaster = true;
    int m_trackIndex = -1;
    bool m_showLabels = true;
    bool m_registered = false;
    QColor m_backgroundColor = Qt::white;
    QColor m_clippedColor = Qt::darkRed;
    QColor m_warningColor = Qt::red;
    QColor m_safeGreenColor = Qt::green;
    QColor m_darkGreenColor = Qt::darkGreen;
    QColor m_holdPeakLineColor = Qt::magenta;
    QColor m_textColor = Qt::darkGray;
    QColor m_axisLineColor = Qt::lightGray;
};

} // namespace kesp::ui::common
