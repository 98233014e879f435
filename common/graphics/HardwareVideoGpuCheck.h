#pragma once

#include <QString>

namespace kesp::ui::common {

/// Decides whether the GPU of the current OpenGL context may use hardware video decoding and
/// encoding. Some AMD drivers and Intel Xe GPUs are refused.
class HardwareVideoGpuCheck {
public:
    /// Whether the GPU of the OpenGL context current on this thread is suitable. The AMD
    /// decision is taken once per process; on AMD the adapter's driver version is read on
    /// every call.
    static bool CurrentGpuIsSuitable();

    /// `vendor` and `renderer` in lower case.
    static bool IsAmdGpu(const QString& vendor, const QString& renderer);
    /// The decision for given lower-case vendor and renderer strings and a driver version text.
    static bool IsSuitable(bool amd, const QString& vendor, const QString& renderer, const QString& driverVersion);
};

} // namespace kesp::ui::common
