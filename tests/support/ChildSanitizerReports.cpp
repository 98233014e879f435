/*
 * Collects the sanitizer reports of child processes in a folder named by this process's id, and
 * turns any fault in them into a failing result. RouteChildSanitizerReports makes the folder and
 * changes the environment that later children inherit; ChildSanitizerVerdict reads the files back,
 * so it belongs after the children have ended. The two share only the folder's path, and an empty
 * path means nothing was routed.
 */
#include "support/ChildSanitizerReports.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace zdtest {

namespace {

QString& ReportFolder()
{
    static QString folder;
    return folder;
}

/// `options` (a sanitizer's colon-separated settings) writing its reports under `path`.
QByteArray WithLogPath(const QByteArray& options, const QByteArray& path)
{
    // Other settings keep their order, while empty pieces and an earlier log_path go:
    // "a=1::log_path=x" becomes "a=1:log_path=" plus the new path.
    QList<QByteArray> kept;
    for (const QByteArray& option : options.split(':'))
        if (!option.isEmpty() && !option.startsWith("log_path="))
            kept.push_back(option);
    kept.push_back("log_path=" + path);
    return kept.join(':');
}

} // namespace

// A fatal signal is left to the test, which sees the crash, and which causes some crashes on
// purpose.
bool SanitizerReportHoldsAFault(const QByteArray& report)
{
    // These texts count as a fault even when the same report also names a fatal signal.
    if (report.contains("ERROR: LeakSanitizer: detected memory leaks") || report.contains("runtime error:")
        || report.contains("AddressSanitizer CHECK failed"))
        return true;
    static const char* const kSignals[] = {"SEGV on", "ABRT on", "BUS on", "FPE on", "ILL on", "TRAP on"};
    // Looks at each AddressSanitizer error in turn, since one that is not a signal may follow one
    // that is.
    for (int at = report.indexOf("ERROR: AddressSanitizer: "); at >= 0;
         at = report.indexOf("ERROR: AddressSanitizer: ", at + 1)) {
        // Eight characters cover the longest entry of kSignals: "SEGV on " matches, while
        // "heap-buf" from a heap-buffer-overflow does not and so is a fault.
        const QByteArray kind = report.mid(at + int(qstrlen("ERROR: AddressSanitizer: ")), 8);
        bool fatalSignal = false;
        for (const char* signal : kSignals)
            fatalSignal = fatalSignal || kind.startsWith(signal);
        if (!fatalSignal)
            return true;
    }
    return false;
}

void RouteChildSanitizerReports()
{
    const QString root = qEnvironmentVariable("ZD_SANITIZER_REPORTS");
    if (root.isEmpty())
        return;
    const QString folder = QDir(root).filePath(QString::number(QCoreApplication::applicationPid()));
    if (!QDir().mkpath(folder))
        return;
    // Remembered only once the folder exists; until then the verdict hands back its result
    // unchanged.
    ReportFolder() = folder;
    // This program read its own settings as it started; only the programs it starts see these.
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QStringLiteral("report")));
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
        qputenv(name, WithLogPath(qgetenv(name), path));
}

int ChildSanitizerVerdict(int result)
{
    const QString folder = ReportFolder();
    if (folder.isEmpty())
        return result;
    QDir dir(folder);
    bool faulted = false;
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray report = file.readAll();
        if (!SanitizerReportHoldsAFault(report))
            continue;
        faulted = true;
        std::fprintf(stderr, "A child program's sanitizer report (%s):\n%s\n", qPrintable(file.fileName()),
                     report.constData());
    }
    std::fflush(stderr);
    dir.rmdir(folder); // only when no child wrote anything
    // A fault replaces even a result that already failed, so 3 becomes 1.
    return faulted ? 1 : result;
}

} // namespace zdtest
