#pragma once

#include <QObject>

#include <initializer_list>
#include <memory>
#include <vector>

class QUuid;

namespace kesp::ledra {
class AbstractAsset;
class AssetProxy;
class CompositionAsset;
class Project;
} // namespace kesp::ledra

namespace kesp::ui::common {
class AsyncTaskQueue;
class KespDocument;
class KespSignals;
class MediaHandler;
} // namespace kesp::ui::common

namespace kesp::ui::exporter {
class ClientProcessManager;
}

namespace kesp::ui::prerender {

class PreRenderTask;

/// Owns the pre-render tasks: one per composite shot asked for, run one at a time in a render
/// client of its own, each rendering into a folder of its own under the pre-render folder.
/// Keeps the shot's pre-render record (`ledra::AssetProxy`) in step with its task and announces
/// every change of it to all models (kind 1404, fields 2625 state, 2626 progress, 2627 video,
/// 2628 audio).
class PreRenderManager : public QObject {
    Q_OBJECT

public:
    using TaskPtr = std::shared_ptr<PreRenderTask>;
    using Compositions = std::vector<std::shared_ptr<ledra::CompositionAsset>>;

    /// Supplies the render-client link, the queue and the tasks.
    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual std::shared_ptr<exporter::ClientProcessManager> ProcessManager() = 0;
        virtual std::shared_ptr<common::AsyncTaskQueue> TaskQueue() = 0;
        virtual TaskPtr MakeTask(const QUuid& id, const std::shared_ptr<ledra::CompositionAsset>& asset,
                                 const std::shared_ptr<common::MediaHandler>& mediaHandler,
                                 const std::shared_ptr<ledra::Project>& project, const QString& folder) = 0;
    };

    /// No delegate: a render client started from the program's folder and a queue of its own.
    PreRenderManager(const std::shared_ptr<common::KespDocument>& document, std::shared_ptr<Delegate> delegate);
    ~PreRenderManager() override;

    /// The tasks made, in the order of the shots that got one.
    std::vector<TaskPtr> CreateTasks(const Compositions& assets);
    /// Cancels the shot's earlier tasks and queues a new one; null for a shot without a picture
    /// or with no pre-render folder set.
    TaskPtr CreateTask(const std::shared_ptr<ledra::CompositionAsset>& asset);

    /// `RemovePreRender` for every shot; true only when every call was.
    bool RemovePreRenders(const Compositions& assets);
    /// Cancels the shot's tasks, or drops its record and the folder of its media. False for an
    /// empty pointer.
    virtual bool RemovePreRender(const std::shared_ptr<ledra::AbstractAsset>& asset);
    /// For a removal of the shot that can be undone: takes its pre-render record off it and
    /// hands it over with its media files kept (announced as a drop). A shot with unfinished
    /// tasks has them cancelled instead, as `RemovePreRender` does, and hands nothing over; null
    /// as well for an asset without a record.
    std::shared_ptr<ledra::AssetProxy> TakePreRender(const std::shared_ptr<ledra::AbstractAsset>& asset);
    /// Puts a record that `TakePreRender` handed over back on its shot and announces it. A shot
    /// that has gained a record meanwhile keeps it, and the one handed back is discarded.
    void PutBackPreRender(const std::shared_ptr<ledra::AbstractAsset>& asset,
                          std::shared_ptr<ledra::AssetProxy> record);
    /// Deletes the media of a record handed over by `TakePreRender` that will not be put back:
    /// the holders of its video and audio are told first (through `hub`, when given), then
    /// its task folder goes. Needs no manager: the removal may outlive it.
    static void DiscardPreRender(const std::shared_ptr<ledra::AssetProxy>& record, common::KespSignals* hub);
    /// Drops the records not marked to be saved; false without a project.
    bool RemoveUnsavedPreRenders();
    /// Cancels every task and drops the pre-render of every shot; false without a project.
    bool RemoveAllPreRenders();
    /// `RemoveAllPreRenders`, then removes the task folders of the pre-render folder; true when
    /// every removal succeeded.
    bool RemoveAllPreRenderFolders();
    /// Marks the ready pre-renders to be saved with the project; false without a project.
    bool MarkPreRendersSaved();
    /// Re-attaches the media of the records a project file brought; records that cannot be
    /// restored are dropped. False without a project or when one was dropped.
    bool RestorePreRenders();
    bool RestorePreRender(const std::shared_ptr<ledra::CompositionAsset>& asset);

    /// Cancels every task behind a wait box, then shuts the client down; returns at once with
    /// no task. A client that does not answer within `CancelTimeoutMs` is shut down and the
    /// tasks left are cancelled.
    void CancelAll();
    int CancelTimeoutMs() const { return m_cancelTimeoutMs; }
    void SetCancelTimeoutMs(int ms) { m_cancelTimeoutMs = ms; }

    common::AsyncTaskQueue* TaskQueue() const;
    std::shared_ptr<exporter::ClientProcessManager> ProcessManager() const;
    /// The tasks made and not yet handled to their end, oldest first.
    const std::vector<TaskPtr>& Tasks() const { return m_tasks; }

private:
    void OnTaskStateChanged(const TaskPtr& task, int state);
    void OnTaskProgress(const TaskPtr& task);
    void Announce(const std::shared_ptr<ledra::CompositionAsset>& asset, std::initializer_list<int> fields) const;
    std::vector<TaskPtr> TasksOf(const ledra::CompositionAsset* asset, const PreRenderTask* except = nullptr) const;
    void Release(const TaskPtr& task);
    void AttachCallback(const std::shared_ptr<ledra::CompositionAsset>& asset);
    void OnAboutToQuit();

    std::weak_ptr<common::KespDocument> m_document;
    std::shared_ptr<Delegate> m_delegate;
    std::vector<TaskPtr> m_tasks;
    int m_cancelTimeoutMs = 15000;
};

} // namespace kesp::ui::prerender
