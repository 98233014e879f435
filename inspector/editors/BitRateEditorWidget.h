#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>

namespace kesp::ui::kivo {
class DoubleEditorWidget;
class IntegerEditorWidget;
} // namespace kesp::ui::kivo

namespace kesp::ui::common {

/// The row editor of a bit rate (whole bits per second), shown in megabits per second with
/// three places. `SetRange` and `SetValue` are silent; a user change emits `BitRangeChanged`
/// with the new rate.
class BitRateEditorWidget : public QWidget {
    Q_OBJECT

public:
    /// The units the rate can be shown in; the row always uses megabits.
    enum Unit { BitsPerSecond = 0, Kilobits = 1, Megabits = 2 };

    explicit BitRateEditorWidget(QWidget* parent = nullptr);
    ~BitRateEditorWidget() override;

    /// Bits per second; nothing when both equal the stored ones.
    void SetRange(int minimum, int maximum);
    /// Bits per second; nothing when equal to the stored value.
    void SetValue(int bps);
    /// The shown value in bits per second, truncated toward zero.
    int Value() const;

    kivo::DoubleEditorWidget* DoubleEditor() const;
    kivo::IntegerEditorWidget* IntegerEditor() const;

signals:
    void BitRangeChanged(int32_t bps);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
