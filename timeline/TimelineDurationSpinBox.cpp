#include "timeline/TimelineDurationSpinBox.h"

#include "common/DataField.h"
#include "common/FieldChangeMsg.h"
#include "common/Message.h"
#include "engines/ledra/core/AudioVideoSettings.h"

#include <QSignalBlocker>

namespace kesp::ui::common {

TimelineDurationSpinBox::TimelineDurationSpinBox(QWidget* parent)
    : DurationSpinBox(parent)
{
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] {
        const auto model = Model();
        if (model && value() != model->PlayheadFrame())
            model->SetPlayheadFrame(value(), false);
    });
}

TimelineDurationSpinBox::~TimelineDurationSpinBox() = default;

void TimelineDurationSpinBox::OnMessage(const Message& message)
{
    if (message.Type() != MsgFieldChange)
        return;
    const auto& change = static_cast<const FieldChangeMsg&>(message);
    const auto model = Model();
    if (model && change.id == model->ID()
        && (change.field == FieldCompositeShotCTI || change.field == FieldCompositeShotDuration))
        Refresh();
}

void TimelineDurationSpinBox::ModelChanged(const std::shared_ptr<TimelineModel>&, const std::shared_ptr<TimelineModel>&)
{
    Refresh();
}

void TimelineDurationSpinBox::Refresh()
{
    const auto model = Model();
    if (!model)
        return;
    const QSignalBlocker blocker(this);
    const double rate = model->Settings().FrameRate();
    if (rate > 0.0 && rate != FrameRate())
        SetFrameRate(rate);
    setValue(model->PlayheadFrame());
}

} // namespace kesp::ui::common
