#pragma once

#include <QString>

#include <functional>

namespace kesp::ui::common {

/// Decides whether the GPU of the current OpenGL context may use hardware video decoding and
/// encoding. Some AMD drivers and Intel Xe GPUs are refused.
class HardwareVideoGpuCheck {
public:
    /// Reads the driver version text of the display adapter that matches a renderer string;
    /// "0" when none matches.
    using DriverVersionReader = std::function<QString(const QString& renderer)>;

    /// Whether the GPU of the OpenGL context current on this thread is suitable. The AMD
    /// decision is taken once per process; the driver version is read on every call.
    static bool CurrentGpuIsSuitable();

    /// `vendor` and `renderer` in lower case.
    static bool IsAmdGpu(const QString& vendor, const QString& renderer);
    /// The decision for given lower-case vendor and renderer strings and a driver version text.
    static bool IsSuitable(bool amd, const QString& vendor, const QString& renderer, const QString& driverVersion);

    /// Installs the reader of adapter driver versions (start-up installs the display-adapter
    /// query); without one every version reads "0".
    static void SetDriverVersionReader(DriverVersionReader reader);
};

} // namespace kesp::ui::common
