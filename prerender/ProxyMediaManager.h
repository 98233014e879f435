#pragma once

#include <QObject>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace kesp::ledra {
class AbstractAsset;
class AssetProxy;
class MediaAsset;
} // namespace kesp::ledra

namespace kesp::ui::common {
class AsyncTaskQueue;
class KespDocument;
class KespSignals;
} // namespace kesp::ui::common

namespace kesp::ui::proxy {

class ProxyMediaTask;

/// Owns the proxy media tasks: one task per asset and quality asked for, run one at a time,
/// each transcoding the asset's file into a folder of its own under the proxy folder. Keeps
/// the asset's proxy record (`ledra::AssetProxy`) in step with its task and announces every
/// change of it to all models (kind 1401, fields 2814 state, 2815 progress, 2816 proxy media).
class ProxyMediaManager : public QObject {
    Q_OBJECT

public:
    /// The media library's codec options, copied over every task's.
    using MediaSwitches = std::array<uint8_t, 11>;
    using TaskPtr = std::shared_ptr<ProxyMediaTask>;
    using MediaAssets = std::vector<std::shared_ptr<ledra::MediaAsset>>;

    ProxyMediaManager(const std::shared_ptr<common::KespDocument>& document, const MediaSwitches& switches);
    ~ProxyMediaManager() override;

    /// Quality 0 does nothing; otherwise `CreateProxy` for each asset in order. The tasks made.
    std::vector<TaskPtr> CreateProxies(const MediaAssets& assets, int quality);
    /// Cancels the asset's earlier tasks, then (unless the asset's record already has this
    /// quality, or the proxy folder preference is empty) queues a new task. The task or null.
    TaskPtr CreateProxy(const std::shared_ptr<ledra::MediaAsset>& asset, int quality);
    /// Clears the modified flag, then `DestroyProxy` for every asset; true when every call was.
    bool DestroyProxies(const MediaAssets& assets);
    /// Cancels the asset's tasks, or drops its record and the folder of its proxy media. False
    /// for an empty pointer.
    virtual bool DestroyProxy(const std::shared_ptr<ledra::AbstractAsset>& asset);
    /// For a removal of the asset that can be undone: takes its proxy record off it and hands it
    /// over with its media files kept (announced as a drop). A media asset with unfinished tasks
    /// has them cancelled instead, as `DestroyProxy` does, and hands nothing over; null as well
    /// for an asset without a record.
    std::shared_ptr<ledra::AssetProxy> TakeProxy(const std::shared_ptr<ledra::AbstractAsset>& asset);
    /// Puts a record that `TakeProxy` handed over back on its asset and announces it. An asset
    /// that has gained a record meanwhile keeps it, and the one handed back is discarded.
    void PutBackProxy(const std::shared_ptr<ledra::AbstractAsset>& asset, std::shared_ptr<ledra::AssetProxy> record);
    /// Deletes the media of a record handed over by `TakeProxy` that will not be put back: the
    /// holders of its video are told first (through `hub`, when given), then its task folder
    /// goes. Needs no manager: the removal may outlive it.
    static void DiscardProxy(const std::shared_ptr<ledra::AssetProxy>& record, common::KespSignals* hub);

    /// Drops the records of the project's media that are not marked to be saved; false without
    /// a project.
    bool RemoveUnsavedProxies();
    /// Cancels every task and drops the proxy of every media asset of the project; false
    /// without a project.
    bool RemoveAllProxies();
    /// `RemoveAllProxies`, then removes the task folders of the proxy folder; true when every
    /// removal succeeded.
    bool RemoveAllProxyFolders();
    /// Marks the ready proxies of the project to be saved with it; false without a project.
    bool MarkProxiesSaved();
    /// Re-creates the proxy media of the records a project file brought and loads them; records
    /// that cannot be restored are dropped. False without a project or when one was dropped.
    bool RestoreProxies();
    bool RestoreProxy(const std::shared_ptr<ledra::MediaAsset>& asset);

    /// Cancels every task behind a wait box; returns at once with no task.
    void CancelAll();
    /// Cancels the tasks that wait or failed and waits for the running ones behind a box with
    /// Cancel; false when the user cancelled (every task is then cancelled).
    bool FinishAll();
    /// Asks what to do with the proxies still being made before the project is closed: wait,
    /// delete or cancel. False when the user cancelled; `changed` set when the project should
    /// count as changed.
    bool ConfirmPendingProxies(bool* changed = nullptr);
    /// True when proxies were asked for or finished since the project was last saved.
    bool IsModified() const { return m_modified; }

    common::AsyncTaskQueue* TaskQueue() const { return m_queue.get(); }
    const MediaSwitches& Switches() const { return m_switches; }

private:
    void OnTaskStateChanged(const TaskPtr& task, int state);
    void OnTaskProgress(const TaskPtr& task);
    void Announce(const std::shared_ptr<ledra::MediaAsset>& asset, std::initializer_list<int> fields) const;
    /// The queue's tasks of `asset`, besides `except`.
    std::vector<TaskPtr> TasksOf(const ledra::MediaAsset* asset, const ProxyMediaTask* except = nullptr) const;
    void Release(const TaskPtr& task);
    void OnAboutToQuit();

    std::weak_ptr<common::KespDocument> m_document;
    MediaSwitches m_switches{};
    std::unique_ptr<common::AsyncTaskQueue> m_queue;
    /// Every task made and not yet handled to its end (the queue drops them when they end).
    std::vector<TaskPtr> m_tasks;
    bool m_modified = false;
};

} // namespace kesp::ui::proxy
