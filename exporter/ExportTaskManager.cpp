#include "exporter/ExportTaskManager.h"

#include "common/AsyncTaskQueue.h"
#include "exporter/ExportPresetManager.h"
#include "exporter/ExportTask.h"

#include <QFile>
#include <QTimer>
#include <QXmlStreamReader>

namespace kesp::ui::exporter {

ExportTaskManager::ExportTaskManager(int edition, Delegate* delegate)
    : QObject(nullptr)
    , m_edition(edition)
    , m_delegate(delegate)
{
}

ExportTaskManager::~ExportTaskManager() = default;

void ExportTaskManager::Delegate::RunTask(ExportTask& task)
{
    QTimer::singleShot(0, &task, [&task] { task.ReportFailure(tr("The render client is not available.")); });
}

common::AsyncTaskQueue& ExportTaskManager::EnsureQueue() const
{
    if (!m_queue) {
        m_queue = std::make_unique<common::AsyncTaskQueue>();
        m_queue->SetMaximumActiveTasks(1);
    }
    return *m_queue;
}

common::AsyncTaskQueue& ExportTaskManager::Queue() const { return EnsureQueue(); }

const std::vector<std::shared_ptr<ExportTask>>& ExportTaskManager::Tasks() const { return m_tasks; }

bool ExportTaskManager::RestoreQueue(const QString& path)
{
    m_tasks.clear();
    const QString unreadable =
        tr("The queue could not be restored because the tasks file cannot be read or is invalid.");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        emit Error(unreadable);
        return false;
    }
    QXmlStreamReader reader(&file);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("ExportTasks")
        || !reader.attributes().hasAttribute(QLatin1String("Version"))) {
        emit Error(unreadable);
        return false;
    }
    std::vector<std::shared_ptr<ExportTask>> restored;
    bool allRebuilt = true;
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("ExportTask")) {
            reader.skipCurrentElement();
            continue;
        }
        if (std::shared_ptr<ExportTask> task = ExportTask::ReadXml(reader))
            restored.push_back(task);
        else
            allRebuilt = false;
    }
    if (reader.hasError()) {
        emit Error(unreadable);
        return false;
    }
    for (const std::shared_ptr<ExportTask>& task : restored)
        AppendRestoredTask(task);
    if (!allRebuilt) {
        emit Error(tr("One or more export tasks could not be restored."));
        return false;
    }
    emit Success();
    return true;
}

void ExportTaskManager::AppendRestoredTask(const std::shared_ptr<ExportTask>& task)
{
    Delegate* delegate = m_delegate;
    task->SetRunner([delegate](ExportTask& running) {
        if (delegate)
            delegate->RunTask(running);
        else
            Delegate().RunTask(running);
    });
    m_tasks.push_back(task);
    emit TaskWasInserted(task, int(m_tasks.size()) - 1, false);
}

bool ExportTaskManager::Start(bool showProgress)
{
    (void)showProgress; // no taskbar progress on this system
    bool any = false;
    for (const std::shared_ptr<ExportTask>& task : m_tasks) {
        if (task->CurrentState() == common::AsyncTask::State_Inactive && !task->IsRunning()) {
            EnsureQueue().Add(task);
            any = true;
        }
    }
    if (!any)
        QTimer::singleShot(0, &EnsureQueue(), [queue = &EnsureQueue()] { emit queue->AllTasksHaveFinished(); });
    return any;
}

} // namespace kesp::ui::exporter
