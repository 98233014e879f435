#pragma once

#include <QWidget>

class QDial;
class QSpinBox;

namespace kesp::ui::kivo {

class DoubleScrubberSpinBox;

/// An angle in degrees, edited as whole turns and the degrees beyond them ("2x +45.0°" is 765),
/// with a dial for the degrees in the extended form. Without the turns field the degrees field
/// takes the whole angle. The angle stays within the range. Values set by the owner are shown
/// silently; every user change emits `AngleChanged` once.
class AngleEditorWidget : public QWidget {
    Q_OBJECT

public:
    explicit AngleEditorWidget(QWidget* parent = nullptr);
    ~AngleEditorWidget() override;

    /// Degrees; an inverted range is swapped.
    void SetRange(double minimum, double maximum);
    void SetTurnsVisible(bool visible);
    bool TurnsVisible() const { return m_turnsVisible; }
    /// The extended form shows the dial.
    void SetExtended(bool extended);
    bool IsExtended() const { return m_extended; }

    /// Clamped to the range; silent.
    void SetAngle(double degrees);
    double Angle() const { return m_angle; }

    QSpinBox* TurnsSpinBox() const { return m_turns; }
    DoubleScrubberSpinBox* DegreesSpinBox() const { return m_degrees; }
    QDial* Dial() const { return m_dial; }

signals:
    void AngleChanged(double degrees);

private:
    void ShowAngle();
    void UserChanged(double degrees);

    QSpinBox* m_turns = nullptr;
    DoubleScrubberSpinBox* m_degrees = nullptr;
    QDial* m_dial = nullptr;
    double m_angle = 0.0;
    double m_minimum = -36000.0;
    double m_maximum = 36000.0;
    bool m_turnsVisible = true;
    bool m_extended = false;
};

} // namespace kesp::ui::kivo
