#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <string>

class QUrl;

namespace kesp::ui::common {

class KespRenderContext;
struct GpuDriverInfo;

/// The graphics checks of start-up, run once with the shared render context just created:
/// the context must be usable and sufficient (else the invalid-context message), the
/// diagnostics lines are printed, the driver's debug output is switched on when asked, and a
/// GPU below the minimum or an outdated driver is warned about. False when start-up must end
/// (no usable context, or Exit chosen in a warning).
bool RunStartupGraphicsChecks(const std::shared_ptr<KespRenderContext>& context, const QUrl& supportPage,
                              bool enableGLDebug, bool consoleOk);

/// The smallest driver build a GPU class accepts; none for classes without a driver check.
std::optional<long long> MinimumDriverBuild(int gpuClass);
/// The build value of a driver version for a GPU class: the last dot-separated piece, or for
/// classes 5 to 7 that plus 10000 times the piece before it. None when a piece needed is not
/// a decimal number that fits 32 bits (the check is then skipped).
std::optional<long long> DriverBuildValue(int gpuClass, const std::wstring& driverVersion);
/// Whether the driver warning is due for that class and version.
bool IsDriverOutdated(int gpuClass, const std::wstring& driverVersion);

/// The rich text of the driver warning; the empty parts of the record are left out.
QString DriverWarningText(const GpuDriverInfo& driver, const QString& downloadPage);
/// The GPU maker's driver download page for classes 2 to 7, else empty.
QString DriverDownloadPage(int gpuClass);

} // namespace kesp::ui::common
