#include "exporter/ExportTaskManager.h"

#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlNode.h"
#include "exporter/ExportPresetManager.h"
#include "platform/KnownFolders.h"
#include "projectio/ProjectIO.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>

#include <set>

namespace kesp::ui::exporter {

namespace {

using State = common::AsyncTask::State;

bool InFilter(State state, int filter)
{
    if (state == common::AsyncTask::State_Inactive)
        return filter & ExportTaskManager::NotStarted;
    if (state == common::AsyncTask::State_Cancelled || state == common::AsyncTask::State_Finished
        || state == common::AsyncTask::State_Error)
        return filter & ExportTaskManager::Ended;
    return filter & ExportTaskManager::InProgress;
}

} // namespace

ExportTaskManager::ExportTaskManager(int edition, Delegate* delegate)
    : QObject(nullptr)
    , m_edition(edition)
    , m_delegate(delegate)
{
    connect(this, &ExportTaskManager::Error, this, [this](const QString& text) { m_lastError = text; });
    // One export at a time, and none before `Start`.
    m_queue.SetMaximumActiveTasks(1);
    m_queue.Suspend();
}

ExportTaskManager::~ExportTaskManager() = default;

std::vector<ExportTaskPtr> ExportTaskManager::Tasks(int filter) const
{
    std::vector<ExportTaskPtr> result;
    for (const ExportTaskPtr& task : m_tasks) {
        if (InFilter(task->CurrentState(), filter))
            result.push_back(task);
    }
    return result;
}

void ExportTaskManager::AppendTask(const ExportTaskPtr& task)
{
    if (!task)
        return;
    m_tasks.push_back(task);
    m_queue.Add(task);
    emit Success();
    emit TaskWasInserted(task, int32_t(m_tasks.size() - 1), true);
}

QString ExportTaskManager::StandardQueueFilePath()
{
    return QStringLiteral("%1/ExportQueue.cveq").arg(platform::KnownFolders::Path(platform::KnownFolder::AppLocalData));
}

bool ExportTaskManager::QueueFilePath()
{
    if (m_queueFile.isEmpty())
        m_queueFile = StandardQueueFilePath();
    if (!QFileInfo(m_queueFile).isFile())
        return false;
    try {
        return RestoreQueue(m_queueFile);
    } catch (const std::exception&) {
        // A file of another program or of a newer version is not a queue this one can run.
        emit Error(tr("The queue could not be restored because the tasks file cannot be read or is invalid."));
        return false;
    }
}

bool ExportTaskManager::RestoreQueue(const QString& path)
{
    m_tasks.clear();
    ledra::XmlDocument document;
    const int read = document.ReadFile(path);
    if (read == ledra::XmlDocument::FileMissing)
        return false;
    if (read != ledra::XmlDocument::ReadOk) {
        emit Error(tr("The queue could not be restored because the tasks file cannot be read or is invalid."));
        return false;
    }
    const ledra::XmlNode root = document.RootElementNode();
    common::ProjectIO::ExpectNodeName(root, QStringLiteral("ExportTasks"));
    common::ProjectIO::ReadVersion(root, 0, QStringLiteral("Version"));
    bool complete = true;
    for (ledra::XmlNode element = root.ChildNode(QStringLiteral("ExportTask")); !element.IsNull();
         element = element.NextSiblingNode(QStringLiteral("ExportTask")))
        complete = false; // no export task can be rebuilt from its element yet
    if (!complete) {
        emit Error(tr("One or more export tasks could not be restored."));
        return false;
    }
    emit Success();
    return true;
}

bool ExportTaskManager::SaveQueue()
{
    if (m_queueFile.isEmpty())
        m_queueFile = StandardQueueFilePath();
    ledra::XmlDocument document;
    document.AppendXmlDeclaration();
    ledra::XmlNode root = document.AppendRootElementNode(QStringLiteral("ExportTasks"));
    root.SetAttribute(QStringLiteral("Version"), QStringLiteral("0"));
    // No task can describe itself in the file yet; each is left out and reported.
    const bool complete = m_tasks.empty();
    QDir().mkpath(QFileInfo(m_queueFile).absolutePath());
    if (document.WriteFile(m_queueFile, ledra::XmlDocument::ScratchFile) != ledra::XmlDocument::WriteOk)
        return false;
    if (!complete) {
        emit Error(tr("Some export tasks could not be saved."));
        return false;
    }
    emit Success();
    return true;
}

bool ExportTaskManager::Start()
{
    if (Tasks(NotStarted | InProgress).empty())
        return false;
    m_queue.Resume();
    emit ExportStarted(false);
    return true;
}

void ExportTaskManager::SuspendRunning()
{
    if (m_queue.CurrentState() != common::AsyncTaskQueue::State_Ready || Tasks(InProgress).empty())
        return;
    QMessageBox box(QMessageBox::Information, QString(), tr("Suspending the export queue."), QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setInformativeText(tr("Please wait...."));
    box.setStandardButtons(QMessageBox::NoButton);
    connect(&m_queue, &common::AsyncTaskQueue::AllTasksHaveSuspended, &box, &QDialog::accept, Qt::QueuedConnection);
    m_queue.Suspend();
    box.exec();
}

} // namespace kesp::ui::exporter
