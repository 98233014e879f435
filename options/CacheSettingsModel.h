#pragma once

#include "options/OptionsRowModel.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QStringList>

#include <cstdint>

namespace kesp::ui::common {

/// The rows of the cache page: the media and timeline cache databases, folders and days to
/// keep, the disk usage of both folders (measured on the global thread pool, read-only) and
/// the timeline's background caching switch and delay. A changed folder is measured again;
/// only the newest measurement of a folder reaches its usage row.
class CacheSettingsModel : public OptionsRowModel {
    Q_OBJECT

public:
    enum CacheRow {
        MediaDatabase,
        MediaFolder,
        MediaDays,
        MediaUsage,
        TimelineDatabase,
        TimelineFolder,
        TimelineDays,
        TimelineUsage,
        BackgroundCaching,
        BackgroundDelay,
        Rows
    };

    explicit CacheSettingsModel(QObject* parent);
    ~CacheSettingsModel() override;

    /// Refuses the usage rows; a folder row is measured again once stored.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    /// Shows "Calculating..." and measures the folder again in the background.
    void ComputeMediaUsage();
    void ComputeTimelineUsage();
    /// After a `Load`: shows "Calculating..." and measures each folder, unless a measurement of
    /// that same folder is still running (nothing can have changed the files since it started).
    void ComputeLoadedUsage();
    /// Every row to its built-in default, then both folders measured.
    void SetDefaults();
    /// Stops the running measurements at their next file and waits for them; none is started
    /// afterwards. Called when the application quits and when the model goes.
    void StopSizeTasks();

    /// The usage text of the files of `folder` (not its sub-folders, no links) whose names
    /// match `filters`: "%L1 bytes" up to 1024 bytes, "%L1 KB" up to 1048576, "%L1 MB" above;
    /// "0 bytes" for a missing or unreadable folder; empty when stopped. Any thread.
    static QString UsageText(const QString& folder, const QStringList& filters);
    /// The size text of `bytes` as `UsageText` writes it.
    static QString SizeText(std::int64_t bytes);
    static QStringList MediaFilters();
    static QStringList TimelineFilters();

private:
    /// `again` false: a running measurement of the same folder is kept.
    void Compute(CacheRow usage, CacheRow folder, QFutureWatcher<QString>* watcher, const QStringList& filters,
                 bool again = true);

    QPointer<QFutureWatcher<QString>> m_mediaWatcher;
    QPointer<QFutureWatcher<QString>> m_timelineWatcher;
    // The folders the watchers' measurements walk.
    QString m_mediaMeasured;
    QString m_timelineMeasured;
};

} // namespace kesp::ui::common
