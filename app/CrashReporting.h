#pragma once

#include <QString>

#include <string>
#include <vector>

class QTemporaryFile;

namespace kesp::ui::common {

/// Installs the crash handler before anything else runs, when the machine has at least one
/// supported graphics adapter; otherwise the editor runs without one. Reports are written
/// into a private folder of the user's data and are never sent anywhere.
void SetUpCrashReporting();
/// The same for a given list of adapter names; true when the handler was installed.
bool SetUpCrashReporting(const std::vector<std::string>& adapterNames);

/// The folder the crash reports go to.
QString CrashReportFolder();

/// Writes the machine description (adapter, system, kernel, display adapters) into the
/// temporary file, creating it under a unique name; false when it cannot be created.
bool WriteSystemInfo(const QString& gpuName, QTemporaryFile& file);

/// Ends the process through a crash report (failed allocations, fatal run-time errors).
[[noreturn]] void FatalErrorHandler();

} // namespace kesp::ui::common
