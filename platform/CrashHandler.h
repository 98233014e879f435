#pragma once

#include <string>

namespace kesp::platform {

/// What a crash report carries besides the signal and the stack.
struct CrashReportSettings {
    std::string folder; ///< created with mode 0700 when missing
    std::string applicationName;
    std::string versionText;
    std::string identifier; ///< e.g. the graphics adapter in use
    std::string userName;
    std::string attachmentPath; ///< a machine-description file named in the report
};

/// The process-wide fatal-error handler: signal handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE
/// and SIGABRT on an alternate stack, and a std::terminate handler. A fatal error writes a
/// plain-text report (signal, version, stack) into a file opened at installation, using only
/// async-signal-safe calls, then ends the process with the signal's default action. Reports
/// stay on this machine: nothing is ever sent anywhere.
class CrashHandler {
public:
    /// Installs the handlers once, on the main thread before other threads exist. Returns
    /// false with `error` set when the folder or the report file cannot be made; nothing is
    /// installed then.
    static bool Install(const CrashReportSettings& settings, std::string* error = nullptr);
    static bool Installed();
    /// The report file of this process (empty before installation). It is removed at a
    /// normal exit when nothing was written into it.
    static std::string ReportPath();
    /// Writes a report with `reason` and ends the process with SIGABRT. Without installed
    /// handlers it just aborts.
    [[noreturn]] static void Fatal(const char* reason);
};

} // namespace kesp::platform
