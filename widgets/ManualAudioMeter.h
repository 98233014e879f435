#pragma once

#include <QColor>
#include <QWidget>

#include <memory>

namespace kesp::ui::common {

/// A column of five dots showing an input level given from outside: four level dots lit from
/// the bottom and a peak dot on top that stays lit for 2000 ms after a level of 0.95 or more.
/// GUI thread only.
class ManualAudioMeter : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor meterColor READ MeterColor WRITE SetMeterColor)
    Q_PROPERTY(QColor meterBGColor READ MeterBGColor WRITE SetMeterBGColor)
    Q_PROPERTY(QColor meterPeakColor READ MeterPeakColor WRITE SetMeterPeakColor)
    Q_PROPERTY(QColor meterBGPeakColor READ MeterBGPeakColor WRITE SetMeterBGPeakColor)
    Q_PROPERTY(int meterCircleSize READ MeterCircleSize WRITE SetMeterCircleSize)

public:
    explicit ManualAudioMeter(QWidget* parent = nullptr);
    ~ManualAudioMeter() override;

    /// 0 to 1.
    void SetLevel(float level);
    float Level() const;
    bool IsPeakHeld() const;
    /// How long a peak stays lit, 2000 ms.
    int PeakHoldInterval() const;

    QColor MeterColor() const;
    void SetMeterColor(const QColor& color);
    QColor MeterBGColor() const;
    void SetMeterBGColor(const QColor& color);
    QColor MeterPeakColor() const;
    void SetMeterPeakColor(const QColor& color);
    QColor MeterBGPeakColor() const;
    void SetMeterBGPeakColor(const QColor& color);
    int MeterCircleSize() const;
    void SetMeterCircleSize(int size);

    /// The five dots' colours from top to bottom, as they are painted now.
    QList<QColor> DotColors() const;
    /// The five dots' rectangles from top to bottom.
    QList<QRect> DotRects() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
