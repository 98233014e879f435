#pragma once

#include "common/AsyncTask.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>

class QXmlStreamReader;
class QXmlStreamWriter;

namespace kesp::ui::exporter {

/// One export of the queue, as far as the queue file and the batch report know it: its name,
/// project name, output path, progress, state, warnings and run time. The run itself belongs
/// to whoever the queue's delegate hands it to; that side reports through `ReportStarted`,
/// `ReportFinished` and `ReportFailure`.
class ExportTask : public common::AsyncTask {
    Q_OBJECT

public:
    ExportTask(const QString& name, const QString& projectName, const QString& exportPath);
    ~ExportTask() override;

    /// Reads an "ExportTask" element (the reader stands on its start); null when the element
    /// lacks a field it needs or has a version above 2. A task stored as Finished is restored
    /// finished at 100 %, every other one ready to run.
    static std::shared_ptr<ExportTask> ReadXml(QXmlStreamReader& reader);
    /// Writes the task's "ExportTask" element (version 2), as `ReadXml` reads it.
    void WriteXml(QXmlStreamWriter& writer) const;

    const QUuid& ID() const override { return m_id; }
    const QString& Name() const override { return m_name; }
    const QStringList& Warnings() const override { return m_warnings; }
    const QString& ProjectName() const { return m_projectName; }
    const QString& ExportPath() const { return m_exportPath; }
    /// The run time: the stored time of earlier runs, plus the time since the start while the
    /// task runs.
    qint64 ElapsedTimeMS() const;

    /// Called when the task starts; the queue's delegate sets it.
    void SetRunner(std::function<void(ExportTask&)> runner) { m_runner = std::move(runner); }

    // Reports of the side that runs the export.
    void ReportStarted();
    void ReportFinished();
    void ReportFailure(const QString& warning);

protected:
    void OnStarting() override;
    void OnFinishing() override;
    void OnSuspending() override;
    void OnResuming() override;
    void OnCanceling() override;

private:
    QUuid m_id;
    QString m_name;
    QString m_projectName;
    QString m_exportPath;
    QStringList m_warnings;
    qint64 m_storedElapsedMs = 0;
    QElapsedTimer m_runTimer;
    std::function<void(ExportTask&)> m_runner;
};

} // namespace kesp::ui::exporter
