/*
 * Runs an external sandbox program again and again until one run exits cleanly, using a journal
 * file to learn which bundle was being loaded when a run broke off. Each pass of the loop in Run
 * clears the journal, starts a process and waits for it, then either returns or records the named
 * bundle as failed and goes round again. The failure record goes to the cache's pending file,
 * while the result carries the same names back to the caller.
 */
#include "engines/zelk/ofx/OfxSandboxRunner.h"

#include "engines/zelk/ofx/OfxDescriptionCache.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace kesp::zelk::ofx {

QString OfxSandboxRunner::Program()
{
    const QString given = qEnvironmentVariable("ZD_OFX_SANDBOX");
    if (!given.isEmpty())
        return given;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/ZavoraDazezovOFXSandbox");
}

void OfxSandboxRunner::MarkFailed(const QString& cacheFolder, const QString& bundleFolder)
{
    OfxCachedBundle entry;
    entry.file = OfxBundle::FileOf(bundleFolder);
    entry.failed = true;
    OfxDescriptionCache::AppendPending(OfxDescriptionCache::PendingPath(cacheFolder), entry);
}

OfxSandboxRunner::Result OfxSandboxRunner::Run(const QString& program, int hostEdition, const QString& cacheFolder,
                                               int hangLimitMs, const std::function<void(const std::string&)>& log,
                                               const std::function<bool()>& cancelled)
{
    // An empty std::function throws when called, so emptiness is tested first and counts as not
    // cancelled.
    const auto isCancelled = [&] { return cancelled && cancelled(); };
    Result result;
    const QString journal = OfxDescriptionCache::JournalPath(cacheFolder);
    while (!isCancelled()) {
        // Removed before each start, so that an entry found open afterwards belongs to this run
        // and not to the one before.
        QFile::remove(journal);
        QProcess sandbox;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZD_OFX_CACHE_DIR"), cacheFolder);
        sandbox.setProcessEnvironment(env);
        sandbox.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sandbox.setStandardOutputFile(QProcess::nullDevice());
        sandbox.start(program, {QStringLiteral("-HostEdition"), QString::number(hostEdition)});
        if (!sandbox.waitForStarted(10000)) {
            log("The OpenFX sandbox could not be started: " + sandbox.errorString().toStdString());
            return result;
        }
        ++result.starts;
        // Waited for in short slices, so that a cancel is seen soon.
        QElapsedTimer running;
        running.start();
        bool finished = false;
        // waitForFinished also answers false for a process that has already ended, hence the look
        // at the state; without it such a run would be taken for a hung one.
        while (!finished && running.elapsed() < hangLimitMs && !isCancelled())
            finished = sandbox.waitForFinished(100) || sandbox.state() == QProcess::NotRunning;
        if (!finished) {
            log(isCancelled() ? "The OpenFX sandbox is ended: loading was cancelled"
                              : "The OpenFX sandbox did not finish in time and is ended");
            sandbox.write("quit\n");
            if (!sandbox.waitForFinished(1000)) {
                sandbox.kill();
                sandbox.waitForFinished(5000);
            }
        } else if (sandbox.exitStatus() == QProcess::NormalExit && sandbox.exitCode() == 0) {
            result.completed = true;
            return result;
        }
        // A cancelled run returns before the journal is read, so the bundle that happened to be
        // loading is not blamed for it.
        if (isCancelled())
            return result;
        const QString open = OfxDescriptionCache::OpenJournalEntry(journal);
        // Going on needs a name not yet in the list, so each further pass adds one bundle and the
        // same one cannot restart the sandbox for ever. If A and then B crash it and the third run
        // exits with 0, starts is 3, failedBundles is A, B and completed is true.
        if (open.isEmpty() || result.failedBundles.contains(open)) {
            log("The OpenFX sandbox ended without finishing");
            return result;
        }
        log("The OpenFX bundle " + open.toStdString() + " ended the sandbox and is skipped");
        result.failedBundles.append(open);
        MarkFailed(cacheFolder, open);
    }
    return result;
}

} // namespace kesp::zelk::ofx
