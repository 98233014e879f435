/*
 * Sets up the crash handler with a report folder, version, adapter name, user name and a text file
 * describing the machine. The description is written first, because the handler's settings carry
 * its path. Without a supported adapter nothing is created or installed. Once the handler is in
 * place, failed allocations are led to it as well.
 */
#include "app/CrashReporting.h"

#include "common/application/KespApplication.h"
#include "common/graphics/GpuChecks.h"
#include "common/settings/EditionConstants.h"
#include "common/settings/ProductConstants.h"
#include "platform/CrashHandler.h"
#include "platform/DisplayAdapters.h"
#include "platform/KnownFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryFile>
#include <QTextStream>

#include <cstdio>

#include <new>

namespace kesp::ui::common {
namespace {

QTemporaryFile& SystemInfoFile()
{
    // Lives until the process ends, as QTemporaryFile removes its file on destruction and the
    // installed handler has been given its path. The X's become a unique part; ".txt" stays.
    static QTemporaryFile file(QDir::tempPath() + QStringLiteral("/SystemInfo.XXXXXX.txt"));
    return file;
}

} // namespace

QString CrashReportFolder()
{
    // The organization and application names must be set before this is called, because they form
    // two levels of the path.
    return platform::KnownFolders::Path(platform::KnownFolder::LocalAppData) + QLatin1Char('/')
        + QCoreApplication::organizationName() + QLatin1Char('/') + QCoreApplication::applicationName()
        + QStringLiteral("/CrashReports");
}

bool WriteSystemInfo(const QString& gpuName, QTemporaryFile& file)
{
    // Opening creates the file and settles its unique name; until then fileName does not give a
    // usable path.
    if (!file.open())
        return false;
    // Closing does not delete the file, so it can be opened again by name, this time in text mode.
    file.close();
    QFile out(file.fileName());
    if (out.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate)) {
        QTextStream stream(&out);
        stream << gpuName << '\n' << QSysInfo::prettyProductName() << '\n';
        // In place of the system diagnostics report: what this system can tell at once.
        stream << "Kernel: " << QSysInfo::kernelType() << ' ' << QSysInfo::kernelVersion() << '\n';
        stream << "Architecture: " << QSysInfo::currentCpuArchitecture() << '\n';
        for (const platform::DisplayAdapter& adapter : platform::DisplayAdapters())
            stream << "Display adapter: " << QString::fromStdString(adapter.description) << '\n';
    }
    return true;
}

bool SetUpCrashReporting(const std::vector<std::string>& adapterNames)
{
    const std::string gpu = PreferredSupportedGpu(adapterNames);
    if (gpu.empty())
        return false;
    QTemporaryFile& infoFile = SystemInfoFile();
    WriteSystemInfo(QString::fromStdString(gpu), infoFile);

    platform::CrashReportSettings settings;
    settings.folder = QFile::encodeName(CrashReportFolder()).toStdString();
    settings.applicationName = kCrashReporterApplicationName;
    settings.versionText = KespApplication::VersionString(kCorvelEdition).toStdString();
    settings.identifier = gpu;
    // Gives an empty name when the setting is missing.
    settings.userName = QSettings().value(QStringLiteral("BugSplat/UserID")).toString().toStdString();
    settings.attachmentPath = QFile::encodeName(QFileInfo(infoFile.fileName()).absoluteFilePath()).toStdString();
    std::string error;
    if (!platform::CrashHandler::Install(settings, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    // Set only after a successful install, because FatalErrorHandler reports through the crash
    // handler.
    std::set_new_handler(FatalErrorHandler);
    return true;
}

void SetUpCrashReporting() { SetUpCrashReporting(AvailableGpuNames()); }

// operator new calls its handler again and again for as long as that returns, so this one must end
// the process.
void FatalErrorHandler() { platform::CrashHandler::Fatal("fatal run-time error"); }

} // namespace kesp::ui::common
