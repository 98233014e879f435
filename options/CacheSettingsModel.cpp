/*
 * Holds the cache page's values as rows and fills two of them with folder sizes measured on worker
 * threads. Storing a folder through setData leads to Compute, which runs UsageText on the thread
 * pool; a QFutureWatcher per folder brings the text back to the usage row. StopSizeTasks raises a
 * flag shared by the whole process, waits for both workers and deletes the watchers, after which
 * Compute starts nothing more.
 */
#include "options/CacheSettingsModel.h"

#include "common/ScopedCall.h"
#include "common/settings/KespUserPref.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QtConcurrent>

#include <atomic>

namespace kesp::ui::common {

namespace {

// Raised while the measurements are being stopped; each one looks at it before every file.
std::atomic<bool> g_stopSizeTasks{false};

QString Calculating() { return QCoreApplication::translate("QAbstractListModel", "Calculating..."); }

// The entries follow the order of CacheRow, with the usage texts at positions 3 and 7; a new row
// needs its place in both.
QVector<QVariant> Defaults()
{
    return {KespUserPref::DefaultMediaCacheDB(),
            KespUserPref::DefaultMediaCacheFiles(),
            30,
            Calculating(),
            KespUserPref::DefaultTimelineCacheDB(),
            KespUserPref::DefaultTimelineCacheFiles(),
            30,
            Calculating(),
            true,
            5};
}

} // namespace

CacheSettingsModel::CacheSettingsModel(QObject* parent)
    : OptionsRowModel(Defaults(), Roles::Any, Parents::Any, parent)
    , m_mediaWatcher(new QFutureWatcher<QString>(this))
    , m_timelineWatcher(new QFutureWatcher<QString>(this))
{
    for (const auto& [watcher, row] :
         {std::pair(m_mediaWatcher.data(), MediaUsage), std::pair(m_timelineWatcher.data(), TimelineUsage)}) {
        const CacheRow usage = row;
        QFutureWatcher<QString>* const watched = watcher;
        connect(watched, &QFutureWatcherBase::finished, this, [this, usage, watched] {
            // A cancelled measurement also reports that it has finished but may hold no result,
            // and asking such a future for one is not allowed.
            if (watched->future().resultCount() > 0)
                SetRow(usage, watched->future().result());
        });
    }
    // Comes after the watchers are connected, since it starts the first measurements.
    SetDefaults();
    connect(qApp, &QCoreApplication::aboutToQuit, this, &CacheSettingsModel::StopSizeTasks);
}

// After aboutToQuit has already stopped the tasks, both pointers are null and this call does
// nothing.
CacheSettingsModel::~CacheSettingsModel() { StopSizeTasks(); }

bool CacheSettingsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() == MediaUsage || index.row() == TimelineUsage)
        return false;
    if (!OptionsRowModel::setData(index, value, role))
        return false;
    // Measured only after the base class has stored the value, because Compute reads the path back
    // from the row.
    if (index.row() == MediaFolder)
        ComputeMediaUsage();
    else if (index.row() == TimelineFolder)
        ComputeTimelineUsage();
    return true;
}

void CacheSettingsModel::ComputeMediaUsage() { Compute(MediaUsage, MediaFolder, m_mediaWatcher, MediaFilters()); }

void CacheSettingsModel::ComputeTimelineUsage()
{
    Compute(TimelineUsage, TimelineFolder, m_timelineWatcher, TimelineFilters());
}

void CacheSettingsModel::ComputeLoadedUsage()
{
    // Most often the loaded folders are the defaults the model is measuring since it was made:
    // walking a large cache twice would only keep a thread busy.
    Compute(MediaUsage, MediaFolder, m_mediaWatcher, MediaFilters(), false);
    Compute(TimelineUsage, TimelineFolder, m_timelineWatcher, TimelineFilters(), false);
}

void CacheSettingsModel::Compute(CacheRow usage, CacheRow folder, QFutureWatcher<QString>* watcher,
                                 const QStringList& filters, bool again)
{
    SetRow(usage, Calculating());
    // The watcher is null once StopSizeTasks has deleted it.
    if (!watcher)
        return;
    const QString path = Row(folder).toString();
    QString& measured = usage == MediaUsage ? m_mediaMeasured : m_timelineMeasured;
    // A measurement is kept only while it runs uncancelled on the same folder; its end will
    // replace the text set above. If the row now names another folder, it is replaced.
    if (!again && watcher->isRunning() && !watcher->isCanceled() && measured == path)
        return;
    // Cancelling does not interrupt a walk begun by QtConcurrent::run; it drops the result, and
    // setFuture turns the watcher to the new task.
    watcher->future().cancel();
    measured = path;
    watcher->setFuture(QtConcurrent::run(&CacheSettingsModel::UsageText, path, filters));
}

void CacheSettingsModel::SetDefaults()
{
    RestoreDefaults();
    ComputeMediaUsage();
    ComputeTimelineUsage();
}

void CacheSettingsModel::StopSizeTasks()
{
    // The flag has to stay raised until both waits are over, otherwise a worker could walk its
    // whole folder while this thread blocks.
    const ScopedCall stopping([] { g_stopSizeTasks = true; }, [] { g_stopSizeTasks = false; });
    for (QPointer<QFutureWatcher<QString>>* watcher : {&m_mediaWatcher, &m_timelineWatcher}) {
        if (!*watcher)
            continue;
        (*watcher)->disconnect();
        QFuture<QString> future = (*watcher)->future();
        future.waitForFinished();
        // Deleting the watcher clears the QPointer, which is what the null tests here and in
        // Compute rely on.
        delete watcher->data();
    }
}

QString CacheSettingsModel::UsageText(const QString& folder, const QStringList& filters)
{
    // Lets a task that was still queued when stopping began return without opening the folder.
    if (g_stopSizeTasks)
        return QString();
    std::int64_t sum = 0;
    QDirIterator files(folder, filters, QDir::Files | QDir::NoSymLinks);
    while (files.hasNext()) {
        if (g_stopSizeTasks)
            return QString();
        files.next();
        sum += files.fileInfo().size();
    }
    return SizeText(sum);
}

// Division drops the remainder: 1025 bytes give 1 KB, 1048576 give 1024 KB and 2097151 give 1 MB.
// The L in the pattern formats the number for the default locale.
QString CacheSettingsModel::SizeText(std::int64_t bytes)
{
    if (bytes <= 1024)
        return QCoreApplication::translate("QAbstractListModel", "%L1 bytes").arg(bytes);
    if (bytes <= 1048576)
        return QCoreApplication::translate("QAbstractListModel", "%L1 KB").arg(bytes / 1024);
    return QCoreApplication::translate("QAbstractListModel", "%L1 MB").arg(bytes / 1048576);
}

QStringList CacheSettingsModel::MediaFilters()
{
    return {QStringLiteral("*.cvmc"), QStringLiteral("*.cvpk"), QStringLiteral("*.cvvfr"), QStringLiteral("*.")};
}

QStringList CacheSettingsModel::TimelineFilters() { return {QStringLiteral("*.cvfr")}; }

} // namespace kesp::ui::common
