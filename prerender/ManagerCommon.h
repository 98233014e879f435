#pragma once

#include "common/AsyncTask.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/project/Project.h"

#include <QDialog>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace kesp::ledra {
class AbstractAsset;
}

namespace kesp::ui::common {
class KespDocument;
}

namespace kesp::ui::prerender {

/// The project open in `document`, or none.
std::shared_ptr<ledra::Project> ProjectOf(const std::weak_ptr<common::KespDocument>& document);

/// True when `task` was cancelled or has finished: it will report nothing more.
bool IsEnded(const common::AsyncTask& task);

/// The assets of `project` of type `type`, as `Asset`, in bin order.
template <typename Asset>
std::vector<std::shared_ptr<Asset>> ProjectAssetsOf(const ledra::Project& project, ledra::AssetType type)
{
    std::vector<std::shared_ptr<Asset>> found;
    for (const std::shared_ptr<ledra::AbstractAsset>& asset : project.Assets().All())
        if (asset && asset->Type() == type)
            found.push_back(std::static_pointer_cast<Asset>(asset));
    return found;
}

/// True when every task of `tasks` has ended.
template <typename Task>
bool AllEnded(const std::vector<std::shared_ptr<Task>>& tasks)
{
    return std::all_of(tasks.begin(), tasks.end(), [](const std::shared_ptr<Task>& task) { return IsEnded(*task); });
}

/// The tasks of `tasks` for `asset` that have not ended, `except` left out.
template <typename Task, typename Asset>
std::vector<std::shared_ptr<Task>> UnendedTasksOf(const std::vector<std::shared_ptr<Task>>& tasks, const Asset* asset,
                                                  const Task* except)
{
    std::vector<std::shared_ptr<Task>> found;
    for (const std::shared_ptr<Task>& task : tasks)
        if (task.get() != except && !IsEnded(*task) && task->Asset().get() == asset)
            found.push_back(task);
    return found;
}

/// Cancels every task of `tasks` that has not ended. The list is a copy: a cancel may change
/// the manager's own.
template <typename Task>
void CancelUnended(const std::vector<std::shared_ptr<Task>> tasks)
{
    for (const std::shared_ptr<Task>& task : tasks)
        if (!IsEnded(*task))
            task->Cancel();
}

/// Closes `box` (accepts it) at the first state change of one of `tasks`, reported queued,
/// after which `done` holds.
template <typename Task>
void AcceptWhen(QDialog& box, const std::vector<std::shared_ptr<Task>>& tasks, const std::function<bool()>& done)
{
    for (const std::shared_ptr<Task>& task : tasks)
        QObject::connect(
            task.get(), &common::AsyncTask::StateHasChanged, &box,
            [&box, done] {
                if (done())
                    box.accept();
            },
            Qt::QueuedConnection);
}

/// Hands the reports of `task` to `receiver`: its state changes (queued) to `onState`, its
/// progress to `onProgress`, and its warnings to the record that `recordOf` gives for `asset`.
/// Nothing is handed on once the task, the asset or the record is gone.
template <typename Task, typename Asset, typename RecordOf, typename OnState, typename OnProgress>
void ConnectTaskReports(QObject* receiver, const std::shared_ptr<Task>& task, const std::shared_ptr<Asset>& asset,
                        RecordOf recordOf, OnState onState, OnProgress onProgress)
{
    Task* raw = task.get();
    std::weak_ptr<Task> weakTask = task;
    QObject::connect(
        raw, &common::AsyncTask::StateHasChanged, receiver,
        [weakTask, onState](common::AsyncTask::State state) {
            if (const std::shared_ptr<Task> held = weakTask.lock())
                onState(held, state);
        },
        Qt::QueuedConnection);
    QObject::connect(raw, &common::AsyncTask::ProgressValueChanged, receiver, [weakTask, onProgress] {
        if (const std::shared_ptr<Task> held = weakTask.lock())
            onProgress(held);
    });
    std::weak_ptr<Asset> weakAsset = asset;
    QObject::connect(raw, &common::AsyncTask::Warning, receiver, [weakAsset, recordOf](const QString& text) {
        const std::shared_ptr<Asset> source = weakAsset.lock();
        const std::shared_ptr<ledra::AssetProxy> record = source ? recordOf(*source) : nullptr;
        if (record)
            record->Warnings().push_back(text.toStdWString());
    });
}

/// Tells the models of the project open in `document` that `fields` of `asset`, an object of
/// kind `kind`, have changed: one message per field. Nothing is sent without a document or asset.
void AnnounceAssetFields(const std::weak_ptr<common::KespDocument>& document,
                         const std::shared_ptr<ledra::AbstractAsset>& asset, int kind,
                         std::initializer_list<int> fields);

/// Where `fields` hold `stateField` or `videoField`, drops the frames of the timelines that show
/// `asset` (`ledra::DirtyFramesShowingAsset`): what its users draw follows its record's state and
/// video. Called before the models hear of the change, so that no viewer is answered from a
/// frame cached before it. Nothing without a document, project or asset.
void DirtyFramesShowing(const std::weak_ptr<common::KespDocument>& document,
                        const std::shared_ptr<ledra::AbstractAsset>& asset, std::initializer_list<int> fields,
                        int stateField, int videoField);

} // namespace kesp::ui::prerender
