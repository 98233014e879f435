#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <string>

namespace kesp::zelk::ofx {

/// Runs the sandbox program until it has described every bundle that needs it. A sandbox that
/// crashes, or hangs beyond the limit (then it is sent "quit" and, a second later, killed), is
/// started again for the rest once its journal names the bundle it was loading; that bundle is
/// marked failed in the cache and is not tried again until it changes. A second failure on the
/// same bundle, or one the journal does not explain, ends the runs.
class OfxSandboxRunner {
public:
    struct Result {
        /// How often the sandbox was started.
        int starts = 0;
        /// The bundle folders marked failed, in order.
        QStringList failedBundles;
        /// Whether the last run ended normally with 0.
        bool completed = false;
    };

    /// `program` is started with "-HostEdition <hostEdition>" and "ZD_OFX_CACHE_DIR" set to
    /// `cacheFolder`; `log` receives what went wrong. While `cancelled` (may be empty) answers
    /// true, the running sandbox is ended as a hung one is and no other is started.
    static Result Run(const QString& program, int hostEdition, const QString& cacheFolder, int hangLimitMs,
                      const std::function<void(const std::string&)>& log, const std::function<bool()>& cancelled = {});
    /// The sandbox program: "ZD_OFX_SANDBOX" when set, else "ZavoraDazezovOFXSandbox" beside
    /// the running program.
    static QString Program();
    /// Records `bundleFolder` as failed in the cache of `cacheFolder`.
    static void MarkFailed(const QString& cacheFolder, const QString& bundleFolder);
};

} // namespace kesp::zelk::ofx
