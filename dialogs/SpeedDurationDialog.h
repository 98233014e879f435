#pragma once

#include "engines/ledra/core/LedraTypes.h"
#include "widgets/KespDialog.h"

#include <memory>

namespace kesp::ui::common {

class KespDocument;

/// "Edit Speed/Duration": the playback speed (percent) and the duration (frames) of the
/// selected layers or clips. With the link on, a change of one recomputes the other so that the
/// same source frames play (100 frames at 100 % become 50 frames at 200 %). A speed or a
/// duration of 0 stands for a selection whose values differ. The last state of the link is the
/// preference "Options"/"SpeedDurationDialogLinked" (on while it was never stored). The dialog
/// only reports the result; the caller applies it.
class SpeedDurationDialog : public KespDialog {
    Q_OBJECT

public:
    /// `speed` is a factor (1.0 plays at 100 %); with `useSourceFrames` the linked arithmetic
    /// counts `sourceFrames` instead of duration x speed.
    SpeedDurationDialog(std::weak_ptr<KespDocument> document, bool singleSelection, bool durationOnly,
                        bool useSourceFrames, double speed, int duration, int sourceFrames, double frameRate,
                        QWidget* parent);
    ~SpeedDurationDialog() override;

    /// The linked duration for a new speed: the source frames at that speed, to the nearest frame
    /// (halves away from zero); `current` for a speed of 0.
    static ledra::FrameCount_t LinkedDuration(double sourceFrames, double speedPercent, ledra::FrameCount_t current);
    /// The linked speed in percent for a new duration; `current` for a duration of 0.
    static double LinkedSpeedPercent(double sourceFrames, ledra::FrameCount_t duration, double current);

signals:
    /// `newSpeed` a factor (the box's percent / 100), `newFrameCount` the duration in frames.
    void SignalFinished(kesp::ledra::PlaybackSpeed newSpeed, kesp::ledra::FrameCount_t newFrameCount);

private:
    void SpeedChanged(double percent);
    void DurationChanged(int frames);
    double SourceFrames() const;
    void Accepted();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
