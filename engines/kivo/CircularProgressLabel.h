#pragma once

#include <QLabel>
#include <QTimer>

#include <cstdint>

namespace kesp::ui::kivo {

/// A label that draws a progress ring while it shows neither text nor a picture: an arc from
/// twelve o'clock, clockwise, over the percentage of the circle, or a turning quarter arc
/// while the progress is indeterminate. Text and pictures set on it are drawn as by `QLabel`.
class CircularProgressLabel : public QLabel {
    Q_OBJECT

public:
    explicit CircularProgressLabel(QWidget* parent = nullptr);
    ~CircularProgressLabel() override;

    /// 0 to 100 (larger values count as 100); ends the indeterminate state.
    void SetPercentage(std::uint8_t percent);
    std::uint8_t Percentage() const { return m_percent; }
    void SetIndeterminate(bool indeterminate);
    bool IsIndeterminate() const { return m_indeterminate; }
    /// The angle, in degrees clockwise from twelve o'clock, where the turning arc starts.
    int SpinAngle() const { return m_spin; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool ShowsContent() const;

    std::uint8_t m_percent = 0;
    bool m_indeterminate = false;
    int m_spin = 0;
    QTimer m_spinTimer;
};

} // namespace kesp::ui::kivo
