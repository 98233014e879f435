#pragma once

#include "engines/zelk/EffectProfiler.h"
#include "widgets/KespDialog.h"

#include <QColor>
#include <QRectF>

#include <memory>
#include <vector>

namespace kesp::ledra {
class EffectInstance;
}
namespace kesp::zelk {
class PluginManager;
}

namespace kesp::ui::common {

class KespSignals;

/// "<effect> Profiler": how long one effect instance takes to render, frame by frame, as the
/// effect runtime's profiler measured it. Above, one bar per frame scaled to the slowest (CPU
/// red, GL blue, kernels green inside each bar); hovering a bar picks the frame shown below as a
/// timeline of its passes in a CPU, a GL and a CL lane. "CPU", "GL" and "CL" switch the
/// measurements. At most one exists; it is not modal and deletes itself when closed, which stops
/// the profiling.
class EffectProfilerDialog : public KespDialog {
    Q_OBJECT

public:
    /// One piece of the frame view: lane 1 CPU, 2 GL, 3 CL.
    struct Segment {
        QRectF rect;
        int lane = 0;
        QColor color;
        QString toolTip;
    };

    /// Shows the one dialog (made when none is alive) for `effect`.
    static void Show(KespSignals* hub, const std::shared_ptr<zelk::PluginManager>& pluginManager,
                     const std::shared_ptr<ledra::EffectInstance>& effect);
    /// The live dialog; null when none is open.
    static EffectProfilerDialog* Current();

    /// Shows itself; `hub` may be null (then nothing refreshes it after renders).
    explicit EffectProfilerDialog(KespSignals* hub);
    ~EffectProfilerDialog() override;

    void SetProfiledEffect(const std::shared_ptr<zelk::PluginManager>& pluginManager,
                           const std::shared_ptr<ledra::EffectInstance>& effect);

    /// The segments of one frame across `width` x `height` pixels; none for a total of 0.
    static std::vector<Segment> FrameSegments(const zelk::EffectProfiler::FramePerformance& frame, double width,
                                              double height);
    /// A time as the labels show it: 3 significant digits and "ms".
    static QString TimeText(double milliseconds);

private:
    void UpdateScale(double maximum);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
