#pragma once

#include <QWidget>

class QSlider;
class QToolButton;

namespace kesp::ui::common {

/// The zoom control of a timeline: a slider (0 to 99, the zoom power in hundredths) between a
/// decrement and an increment button, each a step of 5.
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
    QToolButton* m_decrement = nullptr;
    QToolButton* m_increment = nullptr;
};

} // namespace kesp::ui::common
