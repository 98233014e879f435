#pragma once

#include <QColor>
#include <QToolButton>

namespace kesp::ui::kivo {

/// The screen colour picker: a click on the button grabs the mouse; while grabbed, every move
/// reports the colour of the screen pixel under the pointer (`ColorChanged`), a left press
/// chooses it (`ColorChosen`) and Escape or another button gives up (`PickCancelled`).
class ColorPickerToolButton : public QToolButton {
    Q_OBJECT

public:
    explicit ColorPickerToolButton(QWidget* parent = nullptr);
    ~ColorPickerToolButton() override;

    bool IsPicking() const;

signals:
    void ColorChanged(QColor color);
    void ColorChosen(QColor color);
    void PickCancelled();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void StartPicking();
    void StopPicking();
    static QColor ScreenColorAt(const QPoint& globalPos);

    bool m_picking = false;
};

} // namespace kesp::ui::kivo
