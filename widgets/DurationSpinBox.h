#pragma once

#include "engines/kivo/IntegerScrubberSpinBox.h"
#include "engines/ledra/core/Enumerations.h"
#include "widgets/SettingMetaTypes.h"

#include <memory>

namespace kesp::ledra {
class TimeCode;
}

namespace kesp::ui::common {

/// A length or a time position as a whole number of frames, shown as a time code
/// ("00:00:30:00") or as a frame count with " Frames"; the context menu switches between them.
/// The maximum is always ten hours of frames at the widget's rate. Typed time codes are
/// completed forgivingly on leaving the field: "1:15", "1.15", "1;15" and "1,15" are one second
/// and 15 frames, "90" is 90 frames.
class DurationSpinBox : public kivo::IntegerScrubberSpinBox {
    Q_OBJECT

public:
    explicit DurationSpinBox(QWidget* parent);
    ~DurationSpinBox() override;

    /// 1000 time code, 1001 frames; another value only renders the text again.
    virtual void SetTimeFormat(int32_t format);
    int32_t TimeFormat() const;
    /// Keeps the frame count; the maximum becomes ten hours at the new rate.
    void SetFrameRate(double rate);
    /// The value becomes `time`'s hours, minutes, seconds and frames at the new rate.
    void SetFrameRateAndTime(double rate, const ledra::TimeCode& time);
    void SetFrameRate(double rate, const ledra::TimeCode& time) { SetFrameRateAndTime(rate, time); }
    double FrameRate() const;

    /// Ten hours of frames at a rate.
    static int MaximumFrames(double rate);

    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;
    int valueFromText(const QString& text) const override;
    QString textFromValue(int value) const override;

signals:
    /// Only for a choice made in the context menu.
    void TimeFormatChanged(ledra::TimeFormat format);
    /// At every validation: whether the text is a valid value.
    void ValidStateChanged(bool isValid) const;

protected:
    /// Lets the parent see the key as well (Return reaches a dialog's default button).
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
