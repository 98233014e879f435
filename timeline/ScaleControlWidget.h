#pragma once

#include <QWidget>

class QSlider;
class QToolButton;

namespace kesp::ui::common {

/// The zoom control under a timeline: a slider (0 to 99, the zoom in hundredths) between a
/// zoom-out and a zoom-in button, each a step of 5.
class ScaleControlWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr int Step = 5;

    explicit ScaleControlWidget(QWidget* parent = nullptr);
    ~ScaleControlWidget() override;

    QSlider* Slider() const { return m_slider; }

public slots:
    /// Slider +5 / -5, only while the widget is enabled.
    void IncrementScale();
    void DecrementScale();

signals:
    /// The slider's value divided by 100, at every change of it.
    void ScaleWasChanged(double scale);

private:
    QSlider* m_slider = nullptr;
    QToolButton* m_out = nullptr;
    QToolButton* m_in = nullptr;
};

} // namespace kesp::ui::common
