#pragma once

#include "common/AsyncTask.h"
#include "exporter/protocol/Msg.h"
#include "qvtl/QvID.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <future>
#include <memory>
#include <mutex>

namespace kesp::ledra {
class AbstractLayer;
class AbstractPluginManager;
class AbstractSequenceObject;
class CompositionAsset;
class EditorSequence;
class Project;
class XmlNode;
} // namespace kesp::ledra

namespace kesp::ui::exporter {

class ClientProcessManager;
class ExportPreset;

/// One export of the queue: a timeline (or the span of one of its clips) over a frame range,
/// rendered by the render client from the task's project snapshot into one output file with one
/// preset. The task follows the states the client reports:
///
///   Inactive -> Starting (client comes up, StartMsg sent) -> client state 2: Started
///     -> client state 4: Finishing -> Finished
///   Started -> Suspending (SuspendMsg) -> client state 3: Suspended -> Resuming (ResumeMsg)
///     -> client state 2: Started
///   any running state -> Canceling (CancelMsg) -> client state 4: Cancelled
///
/// A client that reports a state which does not complete the transition the task waits for
/// has 30 s (the watchdog) to report one that does. A task without a client manager runs
/// through its runner instead, which reports through `ReportStarted`, `ReportFinished` and
/// `ReportFailure`.
class ExportTask : public common::AsyncTask {
    Q_OBJECT

public:
    ExportTask(const QString& name, const QString& projectName, const QString& exportPath);
    /// A task for a composite shot, or for the span of one of its layers: copies the project at
    /// once and writes the copy as the task's snapshot on a worker thread. The task is named
    /// after the shot, or "layer (start - end)" for a layer. A null project gives a task without
    /// snapshot, whose start fails.
    ExportTask(const std::shared_ptr<ledra::Project>& project,
               const std::shared_ptr<ledra::CompositionAsset>& composition,
               const std::shared_ptr<ledra::AbstractLayer>& layer, int exportArea);
    /// A task for the editing sequence, or for the span of one of its clips (widened to its
    /// linked clip when the sequence holds that one), with a snapshot made as for a composite
    /// shot. The task is named after the sequence, or "clip (start - end)" for a clip.
    ExportTask(const std::shared_ptr<ledra::Project>& project, const std::shared_ptr<ledra::EditorSequence>& sequence,
               const std::shared_ptr<ledra::AbstractSequenceObject>& clip, int exportArea);
    /// Deletes the snapshot unless the queue file keeps it, and with it the output of a
    /// cancelled task.
    ~ExportTask() override;

    /// Reads an "ExportTask" element. Throws the data model's `XmlParseException` for an element
    /// of another name, without a "Version" or without a field its version stores, its
    /// `InvalidProjectVersionException` for a version above 2, and `std::runtime_error` when it
    /// names its timeline or clip with a text that is no identifier. A task stored as Finished
    /// is restored finished at 100 %, every other one ready to run; a cancelled one that had
    /// written frames resumes after them. A task restored waiting or finished reads its
    /// snapshot's project on a worker thread with `plugins` (not with `readsProject` false: a
    /// copy of it then reads its own); a snapshot that cannot be read as a project gives a
    /// warning. The task's messages of its last run come back with it; a task restored to run
    /// again drops them when it starts.
    static std::shared_ptr<ExportTask> ReadXml(const ledra::XmlNode& element,
                                               const std::shared_ptr<ledra::AbstractPluginManager>& plugins = nullptr,
                                               bool readsProject = true);
    /// Appends the task's "ExportTask" element (version 2) to `parent`, as `ReadXml` reads it,
    /// and returns it; a task with messages keeps them in a "Warnings" child of one "Warning"
    /// per text, which readers that do not know it pass over. Waits for a snapshot that is
    /// still being written.
    ledra::XmlNode WriteXml(ledra::XmlNode& parent) const;
    /// A task of its own that exports the same range with the same preset, ready to run, with
    /// a copy of the project snapshot and of its project (made on a worker thread); null when
    /// the snapshot cannot be copied. Throws `std::runtime_error` when the task has a snapshot
    /// whose project could not be read.
    std::shared_ptr<ExportTask> Duplicate() const;

    const QUuid& ID() const override { return m_id; }
    const QString& Name() const override { return m_name; }
    const QStringList& Warnings() const override { return m_warnings; }
    const QString& ProjectName() const { return m_projectName; }
    const QString& ExportPath() const { return m_exportPath; }
    void SetExportPath(const QString& path) { m_exportPath = path; }
    /// The run time: the time of earlier runs, plus the time since the start while the task
    /// runs.
    qint64 ElapsedTimeMS() const;

    /// What the client is asked to render.
    struct Range {
        qvtl::QvID timelineId = qvtl::QvID::Null();
        qvtl::QvID clipId = qvtl::QvID::Null(); ///< null: the whole timeline
        qint32 startFrame = -1;
        qint32 endFrame = -1;
    };
    const Range& RenderRange() const { return m_range; }
    void SetRenderRange(const Range& range) { m_range = range; }
    qint32 ResumeOffset() const { return m_resumeOffset; }
    /// The last frame offset the client previewed; -1 while none has come.
    qint32 CurrentFrame() const { return m_currentFrame; }

    /// The project snapshot the client opens; waits for the snapshot's write.
    QString SnapshotPath() const;
    void SetSnapshotPath(const QString& path);
    /// A free file name "<folder>/<baseName>_XXXXXX.cvxs" (six random characters), the folder
    /// made when missing; / : * ? " < > \ | in the name become "-". Empty when the folder
    /// cannot be made.
    static QString MakeSnapshotFileName(const QString& folder, const QString& baseName);

    /// Chooses the range: 0 the contents, 1 the in and out points; recomputes the duration and,
    /// for a clip, the name.
    void SetExportArea(int area);
    int ExportArea() const { return m_exportArea; }
    void SetInOutFrames(qint32 inFrame, qint32 outFrame);
    qint32 InFrame() const { return m_inFrame; }
    qint32 OutFrame() const { return m_outFrame; }
    qint32 ContentStartFrame() const { return m_contentStartFrame; }
    qint32 ContentEndFrame() const { return m_contentEndFrame; }
    const QString& DurationTimeCode() const { return m_durationTimeCode; }
    double FrameRate() const { return m_frameRate; }
    void SetRemoveSnapshotOnDestroy(bool remove) { m_removeSnapshotOnDestroy = remove; }
    bool RemoveSnapshotOnDestroy() const { return m_removeSnapshotOnDestroy; }
    bool RemoveExportFileOnDestroy() const { return m_removeExportFileOnDestroy; }

    /// Keeps a weak reference to the preset and takes its name; a null preset clears both.
    void SetPreset(const std::shared_ptr<ExportPreset>& preset);
    const QString& PresetName() const { return m_presetName; }
    std::shared_ptr<ExportPreset> Preset() const { return m_preset.lock(); }
    void SetPresetName(const QString& name) { m_presetName = name; }

    int PreviewWidth() const { return m_previewWidth; }
    int PreviewHeight() const { return m_previewHeight; }
    void SetPreviewSize(int width, int height);
    const QString& VideoInfo() const { return m_videoInfo; }
    const QString& AudioInfo() const { return m_audioInfo; }
    /// When the task started, as the queue file keeps it; empty before.
    const QString& StartTime() const { return m_startTime; }
    /// The last state the client reported; 0 while none has come.
    qint32 ClientState() const { return m_clientState; }

    /// The render client's manager the task runs in; the queue sets it.
    void SetClientProcessManager(const std::shared_ptr<ClientProcessManager>& manager);
    /// How long the client may stay in a state the task does not wait for (30000 ms).
    void SetWatchdogIntervalMs(int ms) { m_watchdog.setInterval(ms); }
    bool WatchdogIsActive() const { return m_watchdog.isActive(); }

    /// Called when the task starts without a client manager; the queue's delegate sets it.
    void SetRunner(std::function<void(ExportTask&)> runner) { m_runner = std::move(runner); }

    // Reports of a runner.
    void ReportStarted();
    void ReportFinished();
    void ReportFailure(const QString& warning);

    /// Detaches from the client manager at Cancelled and Error; an Error also tells the client
    /// to stop the failed work. Both remove the output's working file that a client left.
    void SetCurrentState(State state) override;

signals:
    /// A preview of the frame `CurrentFrame` waits in the segment keyed by the task's id.
    void HasPreviewImage();

protected:
    void OnStarting() override;
    void OnFinishing() override;
    void OnSuspending() override;
    void OnResuming() override;
    void OnCanceling() override;

private:
    void SendStart();
    void OnClientMessage(const MsgPtr& msg);
    void OnStateChanged(qint32 clientState);
    void OnWatchdogTimeout();
    void Fail(const QStringList& warnings);
    void Detach();
    bool Send(const Msg& msg);
    bool PresetResolves() const;
    QString PresetFilePath() const;
    void BankRunTime();
    /// Removes the output's working file (`ExportDelegate::WorkingPath`) when one is there.
    void RemoveWorkingFile() const;
    bool ClientDriven() const { return !m_clientManager.expired(); }
    int WriteSnapshot(const QString& path);
    /// Reads the project of the snapshot at `path` (a job on the pool).
    int LoadSnapshot(const QString& path, const std::shared_ptr<ledra::AbstractPluginManager>& plugins);
    /// Reads the project of the task's snapshot on the pool with the plug-ins it was restored with.
    void StartLoadingSnapshot();
    /// What both timeline constructors do first: the frame rate, the project's name, the copy
    /// of the project and the start of its snapshot's write.
    void TakeProject(const std::shared_ptr<ledra::Project>& project, double frameRate);

    QUuid m_id;
    QString m_name;
    QString m_projectName;
    QString m_exportPath;
    QString m_clipName;
    QString m_startTime;
    QString m_durationTimeCode;
    QString m_presetName;
    QString m_snapshotPath;
    mutable std::mutex m_snapshotPathMutex;
    std::future<int> m_snapshotFuture;
    mutable std::mutex m_projectMutex;
    std::shared_ptr<ledra::Project> m_project; // the task's own copy, under `m_projectMutex`
    /// The read of a restored task's snapshot or the copy of a duplicate's project.
    std::future<int> m_loadFuture;
    std::weak_ptr<ledra::AbstractPluginManager> m_plugins;
    QString m_videoInfo;
    QString m_audioInfo;
    QStringList m_warnings;
    /// How many of `m_warnings`, at their front, were read back from the queue file; a new run
    /// drops them.
    int m_restoredWarnings = 0;
    Range m_range;
    double m_frameRate = -1.0;
    qint32 m_exportArea = 1;
    qint32 m_contentStartFrame = 0;
    qint32 m_contentEndFrame = 0;
    qint32 m_inFrame = 0;
    qint32 m_outFrame = 0;
    qint32 m_currentFrame = -1;
    qint32 m_resumeOffset = 0;
    qint32 m_clientState = 0;
    int m_previewWidth = 240;
    int m_previewHeight = 135;
    bool m_removeSnapshotOnDestroy = true;
    bool m_removeExportFileOnDestroy = false;
    std::weak_ptr<ClientProcessManager> m_clientManager;
    std::weak_ptr<ExportPreset> m_preset;
    bool m_hasPreset = false;
    QTimer m_watchdog;
    qint64 m_elapsedMs = 0; // as last computed
    qint64 m_bankedElapsedMs = 0; // of the run intervals that have ended
    QElapsedTimer m_runTimer;
    std::function<void(ExportTask&)> m_runner;
};

} // namespace kesp::ui::exporter
