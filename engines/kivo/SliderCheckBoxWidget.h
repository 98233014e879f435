#pragma once

#include <QAbstractButton>

namespace kesp::ui::kivo {

/// A check box drawn as a small slider switch followed by its text. Checkable from the start;
/// `toggled` reports every change.
class SliderCheckBoxWidget : public QAbstractButton {
    Q_OBJECT

public:
    explicit SliderCheckBoxWidget(QWidget* parent = nullptr);
    ~SliderCheckBoxWidget() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kesp::ui::kivo
