/*
 * Ties a spin box to a timeline model's playhead, with the frame rate, length and time format
 * taken from the same model. What the user enters is written to the model under an observer block,
 * and what the model reports is shown with the box's signals blocked where the value could change.
 * Together the two blocks keep one change from bouncing between box and model.
 */
#include "timeline/TimelineDurationSpinBox.h"

#include "common/FieldChangeMsg.h"
#include "common/Message.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "timeline/TimelineModelFollower.h"

#include <QCoreApplication>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>

namespace kesp::ui::common {

TimelineDurationSpinBox::TimelineDurationSpinBox(QWidget* parent)
    : DurationSpinBox(parent)
{
    connect(this, &DurationSpinBox::TimeFormatChanged, this, [this](ledra::TimeFormat format) {
        const CommonModel::Observer::BlockGuard block(this);
        if (const auto model = Model())
            model->SetTimeDisplayFormat(format);
    });
    connect(this, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int value) {
        const CommonModel::Observer::BlockGuard block(this);
        if (const auto model = Model())
            model->SetPlayheadFrame(value, false);
    });
    connect(this, &DurationSpinBox::ValidStateChanged, this, [this](bool valid) {
        // Style sheet rules that test a property are not re-evaluated when it changes, so the
        // style is removed and applied again.
        setProperty("valid", valid);
        style()->unpolish(this);
        style()->polish(this);
    });
}

TimelineDurationSpinBox::~TimelineDurationSpinBox() = default;

// The prefix and suffix follow the base class's change of format; for formats other than 1000 and
// 1001 they stay as they were.
void TimelineDurationSpinBox::SetTimeFormat(int32_t format)
{
    DurationSpinBox::SetTimeFormat(format);
    if (format == 1000) {
        setSuffix(QString());
        setPrefix(QString());
    } else if (format == 1001) {
        setSuffix(QString());
        setPrefix(QCoreApplication::translate("TimelineDurationSpinBox", "Frame "));
    }
}

void TimelineDurationSpinBox::ApplyFrameRate(const TimelineModel& model)
{
    const double rate = model.Settings().FrameRate();
    // A rate of zero or less is ignored, and the box keeps its former one.
    if (rate > 0.0) {
        const QSignalBlocker blocker(this);
        SetFrameRate(rate);
    }
}

void TimelineDurationSpinBox::ApplyMaximum(const TimelineModel& model)
{
    // Lowering the maximum can clamp the value and emit valueChanged, which would move the model's
    // playhead.
    const QSignalBlocker blocker(this);
    // Frames count from 0, so 100 frames give a maximum of 99; an empty timeline gives 0, not -1.
    setMaximum(std::max(0, static_cast<int>(model.Settings().FrameCount()) - 1));
}

void TimelineDurationSpinBox::ShowPlayhead(const TimelineModel& model)
{
    // Without this, showing the playhead would run the valueChanged handler and write it back to
    // the model.
    const QSignalBlocker blocker(this);
    setValue(model.PlayheadFrame());
}

void TimelineDurationSpinBox::OnMessage(const Message& message)
{
    const CommonModel::Observer::BlockGuard block(this);
    if (message.Type() != MsgFieldChange)
        return;
    const auto model = Model();
    if (!model)
        return;
    switch (TimelineFieldOf(static_cast<const FieldChangeMsg&>(message).field)) {
    case TimelineField::Playhead: ShowPlayhead(*model); break;
    case TimelineField::Rate:
        ApplyFrameRate(*model);
        // The maximum is counted in frames, so it is read again after a change of rate.
        ApplyMaximum(*model);
        break;
    case TimelineField::Length: ApplyMaximum(*model); break;
    case TimelineField::TimeFormat: SetTimeFormat(model->TimeDisplayFormat()); break;
    default: break;
    }
}

void TimelineDurationSpinBox::ModelChanged(const std::shared_ptr<TimelineModel>&,
                                           const std::shared_ptr<TimelineModel>& newModel)
{
    if (!newModel)
        return;
    ApplyFrameRate(*newModel);
    // The maximum must be set before the playhead, because setValue clamps to the current range:
    // with an old maximum of 49, a playhead at 80 would show as 49.
    ApplyMaximum(*newModel);
    ShowPlayhead(*newModel);
    SetTimeFormat(newModel->TimeDisplayFormat());
}

} // namespace kesp::ui::common
