/*
 * Runs one export from a frozen copy of the project to a finished output file. The constructors
 * take a timeline or clip range and have a pool thread write the project to a snapshot file;
 * ReadXml and Duplicate build the same kind of task from a queue file or from another task.
 * OnStarting connects to the client process manager, SendStart passes it the paths and the range,
 * and the client's messages come back through OnClientMessage, where OnStateChanged turns state
 * numbers into the signals that confirm a start, suspend, resume, cancel or finish. The snapshot
 * path and the project copy are shared with pool threads, so each has its own mutex, and the
 * destructor waits for both futures.
 */
#include "exporter/ExportTask.h"

#include "common/AssetUtilities.h"
#include "common/ComThreadPool.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/TimeCode.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "exporter/ClientProcessManager.h"
#include "exporter/presets/ExportPreset.h"
#include "exporter/protocol/AudioInfoMsg.h"
#include "exporter/protocol/CancelMsg.h"
#include "exporter/protocol/ErrorMsg.h"
#include "exporter/protocol/PreviewMsg.h"
#include "exporter/protocol/ProgressMsg.h"
#include "exporter/protocol/ResumeMsg.h"
#include "exporter/protocol/StartMsg.h"
#include "exporter/protocol/StateChangedMsg.h"
#include "exporter/protocol/SuspendMsg.h"
#include "exporter/protocol/VideoInfoMsg.h"
#include "exporter/protocol/WarningMsg.h"
#include "exporter/writers/ExportDelegate.h"
#include "projectio/KespFileFilter.h"
#include "projectio/ProjectIO.h"
#include "qvtl/QvID.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <stdexcept>

namespace kesp::ui::exporter {

namespace {

// Thirty seconds. OnStateChanged restarts the timer on a client state that is not the one it waits
// for and stops it on the one that is.
constexpr int kWatchdogMs = 30000;

QUuid ToUuid(const qvtl::QvID& id) { return QUuid(QString::fromStdString(id.ToStdString())); }

/// A time code at the timeline's rate with `separator` between its fields.
QString TimeCodeText(qint32 frame, double frameRate, QChar separator)
{
    // With ';' as separator a text such as 00:00:04:00 becomes 00;00;04;00; with ':' it stays as
    // it is.
    QString text = QString::fromStdWString(ledra::TimeCode::FromFrame(frame, frameRate).ToWideString());
    if (separator != QLatin1Char(':'))
        text.replace(QLatin1Char(':'), separator);
    return text;
}

/// The project's copy for a task: its media opened as the render client opens them.
constexpr unsigned kTaskCopyOptions = 6;

/// True when an output is there with something in it: a file that is not empty, or a folder
/// (an image sequence's) that holds an entry.
bool OutputWritten(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo output(path);
    if (output.isFile())
        return output.size() > 0;
    // Hidden and system entries count as content, so a folder that holds nothing but a hidden file
    // still passes as written.
    if (output.isDir())
        return !QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    return false;
}

} // namespace

// The other constructors delegate here, so every task gets its warning list and watchdog set up
// before anything else can report. The random id stands unless ReadXml finds a valid stored one.
ExportTask::ExportTask(const QString& name, const QString& projectName, const QString& exportPath)
    : m_id(QUuid::createUuid())
    , m_name(name)
    , m_projectName(projectName)
    , m_exportPath(exportPath)
{
    // The task listens to its own signal, so a warning lands in m_warnings whichever method emits
    // it, and WriteXml can store it. With `this` as context, a warning emitted on a pool thread is
    // appended on the task's own thread.
    connect(this, &AsyncTask::Warning, this, [this](const QString& text) { m_warnings.append(text); });
    m_watchdog.setSingleShot(true);
    m_watchdog.setInterval(kWatchdogMs);
    connect(&m_watchdog, &QTimer::timeout, this, &ExportTask::OnWatchdogTimeout);
}

// Must run before the constructors replace the name, and only once per task. The worker it starts
// uses `this`, which is why the destructor waits for m_snapshotFuture.
void ExportTask::TakeProject(const std::shared_ptr<ledra::Project>& project, double frameRate)
{
    // Negative when there is no timeline; SetExportArea then leaves out all time code texts.
    m_frameRate = frameRate;
    // Cuts at the last dot only: a project file "cut.v2.xyz" gives "cut.v2".
    if (project && !project->Filename().empty())
        m_projectName = QFileInfo(QString::fromStdWString(project->Filename())).completeBaseName();
    // Named while the task is still "Untitled".
    const QString snapshot = MakeSnapshotFileName(common::KespUserPref::SnapshotDirectory(), m_name);
    // With no project or no usable snapshot folder nothing is queued and m_snapshotPath stays
    // empty, which SendStart later reports as a failed start.
    if (project && !snapshot.isEmpty()) {
        // Copied now: later edits of the open project do not reach the export.
        {
            std::lock_guard<std::mutex> lock(m_projectMutex);
            m_project = ledra::Project::Copy(project, kTaskCopyOptions);
        }
        m_snapshotFuture =
            common::ComThreadPool::Instance().Enqueue([this, snapshot] { return WriteSnapshot(snapshot); });
    }
}

// Builds a task for a whole composition or for one of its layers. A layer sets the clip id and
// clip name, from which SetExportArea forms the task's name; without a layer the composition's own
// name is used.
ExportTask::ExportTask(const std::shared_ptr<ledra::Project>& project,
                       const std::shared_ptr<ledra::CompositionAsset>& composition,
                       const std::shared_ptr<ledra::AbstractLayer>& layer, int exportArea)
    : ExportTask(tr("Untitled"), QString(), QString())
{
    TakeProject(project, composition ? composition->Settings().FrameRate() : -1.0);
    // The task then keeps its default range and the name "Untitled"; the project, if given, has
    // been taken all the same.
    if (!composition)
        return;
    m_range.timelineId = composition->ID();
    m_inFrame = composition->InPoint();
    m_outFrame = composition->OutPoint();
    if (layer) {
        m_range.clipId = layer->ID();
        m_clipName = QString::fromStdWString(layer->Name());
        m_contentStartFrame = layer->StartFrame();
        m_contentEndFrame = layer->EndFrame();
    } else {
        int first = 0;
        int last = 0;
        // When no content range is found, the content frames keep their initial values.
        if (common::AssetUtilities::CompositionContentRange(composition, first, last)) {
            m_contentStartFrame = first;
            m_contentEndFrame = last;
        }
        m_name = QString::fromStdWString(composition->Name());
        // Only an extension on the format lists is cut, and never one at position 0. If "mp4" is
        // listed, "intro.mp4" becomes "intro" while ".mp4" stays; "Scene 1.2" stays whole unless
        // "2" is a listed format.
        const int dot = m_name.lastIndexOf(QLatin1Char('.'));
        if (common::KespUserPref::RemoveExtensionsFromExportNames() && dot > 0) {
            const QString extension = m_name.mid(dot + 1);
            const QStringList formats = KespFileFilter::MediaFormats(5000) + KespFileFilter::ImageFormats();
            if (formats.contains(extension, Qt::CaseInsensitive))
                m_name = m_name.left(dot);
        }
    }
    // Comes last because it picks from the content and in/out frames, the clip name and the frame
    // rate set above.
    SetExportArea(exportArea);
}

// Does for a sequence what the composition constructor does, with two differences: a clip's range
// is widened by its linked partner, and the sequence's name is taken over with any extension it
// has.
ExportTask::ExportTask(const std::shared_ptr<ledra::Project>& project,
                       const std::shared_ptr<ledra::EditorSequence>& sequence,
                       const std::shared_ptr<ledra::AbstractSequenceObject>& clip, int exportArea)
    : ExportTask(tr("Untitled"), QString(), QString())
{
    TakeProject(project, sequence ? sequence->Settings().FrameRate() : -1.0);
    if (!sequence)
        return;
    m_range.timelineId = sequence->ID();
    m_inFrame = sequence->InPoint();
    m_outFrame = sequence->OutPoint();
    if (clip) {
        m_range.clipId = clip->ID();
        m_clipName = QString::fromStdWString(clip->Name());
        m_contentStartFrame = clip->StartFrame();
        m_contentEndFrame = clip->EndFrame();
        // A linked video and audio clip export as one span.
        if (!clip->LinkedObjectID().IsNull()) {
            // The union of both spans: a clip on frames 100 to 200 linked to one on 90 to 180
            // gives 90 to 200. A link whose object is not found leaves the clip's own span.
            if (const auto linked = sequence->FindObjectByID(clip->LinkedObjectID())) {
                m_contentStartFrame = std::min<qint32>(m_contentStartFrame, linked->StartFrame());
                m_contentEndFrame = std::max<qint32>(m_contentEndFrame, linked->EndFrame());
            }
        }
    } else {
        int first = 0;
        int last = 0;
        // An empty sequence gives 0 to its length.
        common::AssetUtilities::SequenceContentRange(sequence, first, last);
        m_contentStartFrame = first;
        m_contentEndFrame = last;
        m_name = QString::fromStdWString(sequence->Name());
    }
    SetExportArea(exportArea);
}

// Returns a free path in the folder, creating the folder if needed, or an empty string when the
// folder or a file in it cannot be created. Callers must check for the empty result.
QString ExportTask::MakeSnapshotFileName(const QString& folder, const QString& baseName)
{
    if (!QDir(folder).exists() && !QDir().mkpath(folder))
        return {};
    // Characters that separate paths or are not allowed in Windows file names become '-': "A/B:
    // cut" turns into "A-B- cut".
    QString name = baseName;
    for (QChar c : QStringLiteral("/:*?\"<>\\|"))
        name.replace(c, QLatin1Char('-'));
    // One path component, whatever the name.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("-");
    QTemporaryFile file(QStringLiteral("%1/%2_XXXXXX.cvxs").arg(folder, name));
    // Opening is what replaces XXXXXX with unique letters and proves that the folder can be
    // written to.
    if (!file.open())
        return {};
    return file.fileName(); // the file goes with `file`; the unique name stays
}

// Runs on a pool thread. Returns 0 when the file is written and -1 when it is not; in the second
// case m_snapshotPath stays untouched, so an empty path is the sign of failure that SendStart
// looks for.
int ExportTask::WriteSnapshot(const QString& path)
{
    ledra::XmlDocument document;
    document.AppendXmlDeclaration();
    ledra::XmlNode root = document.AppendRootElementNode(QStringLiteral("ExportProject"));
    {
        // Held only while the project is serialized; writing the file happens outside the lock.
        std::lock_guard<std::mutex> lock(m_projectMutex);
        m_project->Serialize(document, root);
    }
    if (document.WriteFile(path, ledra::XmlDocument::ScratchFile) != ledra::XmlDocument::WriteOk)
        return -1;
    // The path is published after the file is complete, so a reader never gets the path of a
    // half-written snapshot.
    std::lock_guard<std::mutex> lock(m_snapshotPathMutex);
    m_snapshotPath = path;
    return 0;
}

// Reads a snapshot back into m_project on a pool thread. The result is 0 on every path; a failure
// shows in m_project staying as it was, which Duplicate checks after waiting for the load.
int ExportTask::LoadSnapshot(const QString& path, const std::shared_ptr<ledra::AbstractPluginManager>& plugins)
{
    try {
        ledra::XmlDocument document;
        const int read = document.ReadFile(path);
        // A snapshot that is gone or cannot be opened fails the task's start with its own message;
        // one that is there but is no XML is damaged, which the user is told now.
        if (read == ledra::XmlDocument::ContentUnreadable)
            throw std::runtime_error(document.ErrorText().toStdString());
        if (read != ledra::XmlDocument::ReadOk)
            return 0;
        const ledra::XmlNode root = document.RootElementNode();
        if (root.IsNull())
            return 0;
        // The counterpart of WriteSnapshot, which serializes the project below the root element.
        const ledra::XmlNode element = root.ChildNode(QStringLiteral("Project"));
        if (element.IsNull())
            return 0;
        // The project is built before the lock is taken, so the mutex is held just for the change
        // of the pointer.
        std::shared_ptr<ledra::Project> project = ledra::Project::CreateFromXml(element, plugins, nullptr, 1);
        std::lock_guard<std::mutex> lock(m_projectMutex);
        m_project = std::move(project);
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
        // Receivers on the interface thread get it queued.
        emit Warning(tr("The export project snapshot could not be loaded."));
    }
    return 0;
}

// Meant for tasks whose path was set directly by ReadXml or Duplicate: it reads m_snapshotPath
// without waiting for a write, because such tasks have none running.
void ExportTask::StartLoadingSnapshot()
{
    const QString path = m_snapshotPath;
    // The worker gets its own copies of the path and of this shared pointer, so the plugin manager
    // stays alive until the load ends, even if its other owners let go of it.
    const std::shared_ptr<ledra::AbstractPluginManager> plugins = m_plugins.lock();
    if (path.isEmpty())
        return;
    m_loadFuture =
        common::ComThreadPool::Instance().Enqueue([this, path, plugins] { return LoadSnapshot(path, plugins); });
}

// Blocks until a pending snapshot write has ended, then returns its path, or an empty string if
// the write failed. Use this instead of the field wherever a write may still be running.
QString ExportTask::SnapshotPath() const
{
    // The wait has to come before the lock: WriteSnapshot takes the same mutex to store the path,
    // so waiting with it held would never end.
    if (m_snapshotFuture.valid())
        m_snapshotFuture.wait();
    std::lock_guard<std::mutex> lock(m_snapshotPathMutex);
    return m_snapshotPath;
}

void ExportTask::SetSnapshotPath(const QString& path)
{
    // A write still running would otherwise store its own path afterwards and undo this one.
    if (m_snapshotFuture.valid())
        m_snapshotFuture.wait();
    std::lock_guard<std::mutex> lock(m_snapshotPathMutex);
    m_snapshotPath = path;
}

// Stores the frames only. The export range follows when SetExportArea is next called with area 1.
void ExportTask::SetInOutFrames(qint32 inFrame, qint32 outFrame)
{
    m_inFrame = inFrame;
    m_outFrame = outFrame;
}

// Chooses the export range: 0 takes the content frames, 1 the in and out frames, and another value
// keeps the present range. Call it again after changing either pair, since the duration text and a
// clip task's name are derived here too.
void ExportTask::SetExportArea(int area)
{
    m_exportArea = area;
    if (area == 0) {
        m_range.startFrame = m_contentStartFrame;
        m_range.endFrame = m_contentEndFrame;
    } else if (area == 1) {
        m_range.startFrame = m_inFrame;
        m_range.endFrame = m_outFrame;
    }
    if (m_frameRate < 0)
        return;
    // The end frame is not counted in: 100 to 200 is 100 frames, four seconds at 25 frames per
    // second.
    m_durationTimeCode = TimeCodeText(m_range.endFrame - m_range.startFrame, m_frameRate, QLatin1Char(':'));
    // A clip task's name is rebuilt on each call, replacing a name set before. The times use ';'
    // because MakeSnapshotFileName would turn ':' into '-'. Passing all three texts to a single
    // arg() keeps a "%1" inside a clip name from being taken as a placeholder.
    if (!m_range.clipId.IsNull())
        m_name = QStringLiteral("%1 (%2 - %3)")
                     .arg(m_clipName, TimeCodeText(m_range.startFrame, m_frameRate, QLatin1Char(';')),
                          TimeCodeText(m_range.endFrame, m_frameRate, QLatin1Char(';')));
}

// Waits for both workers first, since they write to members through a plain pointer to this task.
// Then the snapshot is deleted, and the output too if the task was cancelled.
ExportTask::~ExportTask()
{
    if (m_snapshotFuture.valid())
        m_snapshotFuture.wait();
    if (m_loadFuture.valid())
        m_loadFuture.wait();
    if (!m_removeSnapshotOnDestroy)
        return;
    const QString snapshot = SnapshotPath();
    if (!snapshot.isEmpty() && QFileInfo::exists(snapshot) && !QFile::remove(snapshot))
        std::cerr << "could not remove export snapshot project: " << snapshot.toStdString() << std::endl;
    // The output goes with the snapshot: a task kept for the queue file keeps both.
    if (m_removeExportFileOnDestroy && !m_exportPath.isEmpty() && QFileInfo(m_exportPath).isFile()
        && !QFile::remove(m_exportPath))
        std::cerr << "could not remove the export file: " << m_exportPath.toStdString() << std::endl;
}

// Restores a task from its queue element, checking that the required children are there before any
// task is created. A finished or inactive task also starts loading its snapshot when
// `readsProject` is set.
std::shared_ptr<ExportTask> ExportTask::ReadXml(const ledra::XmlNode& element,
                                                const std::shared_ptr<ledra::AbstractPluginManager>& plugins,
                                                bool readsProject)
{
    common::ProjectIO::ExpectNodeName(element, QStringLiteral("ExportTask"));
    const unsigned version = common::ProjectIO::ReadVersion(element, 2, QStringLiteral("Version"));
    // The children the element's version stores; every one must be there, in any order.
    static const char* const kAny[] = {"ID",          "TimelineID",    "ClipID",           "Name",
                                       "ProjectName", "ExportPath",    "StartTime",        "PresetName",
                                       "StartFrame",  "EndFrame",      "DurationTimeCode", "ProjectFilePath",
                                       "State",       "ElapsedTimeMS", "CurrentFrame"};
    // Version 0 elements lack these; their values are derived from the range further down.
    static const char* const kFromVersion1[] = {"ClipName",        "FrameRateValue", "ExportArea", "ContentStartFrame",
                                                "ContentEndFrame", "InFrame",        "OutFrame"};
    std::map<QString, ledra::XmlNode> fields;
    for (ledra::XmlNode child = element.FirstChildNode(); !child.IsNull(); child = child.NextSiblingNode())
        fields.emplace(child.Name(), child); // the first of two equal names counts
    // Relies on ExpectNode not returning for the null node, because the next statement reads
    // through `found`.
    const auto node = [&fields](const char* key) {
        const auto found = fields.find(QString::fromLatin1(key));
        const ledra::XmlNode missing;
        common::ProjectIO::ExpectNode(found == fields.end() ? missing : found->second, QString::fromLatin1(key));
        return found->second;
    };
    for (const char* key : kAny)
        node(key);
    if (version >= 1) {
        for (const char* key : kFromVersion1)
            node(key);
    }
    const auto text = [&node](const char* key) { return node(key).Text(); };
    // A text that is no number reads as 0.
    const auto number = [&text](const char* key) { return qint32(text(key).trimmed().toInt(nullptr, 10)); };
    const auto identifier = [&text](const char* key) {
        const QString written = text(key).trimmed();
        return qvtl::QvID(written.toStdString().c_str()); // throws for a text that is no identifier
    };
    auto task = std::make_shared<ExportTask>(text("Name"), text("ProjectName"), text("ExportPath"));
    task->m_plugins = plugins;
    // A text that is no identifier keeps the fresh one: the id names the task's preview.
    const QUuid id(text("ID").trimmed());
    // The test also turns down a well-formed id of zeros, so two tasks do not end up sharing the
    // null id.
    if (!id.isNull())
        task->m_id = id;
    task->m_range.timelineId = identifier("TimelineID");
    task->m_range.clipId = identifier("ClipID");
    // OnStarting fills in a start time only when this is empty, so a restored time survives the
    // next start.
    task->m_startTime = text("StartTime");
    task->m_presetName = text("PresetName");
    task->m_range.startFrame = number("StartFrame");
    task->m_range.endFrame = number("EndFrame");
    task->m_durationTimeCode = text("DurationTimeCode");
    task->m_snapshotPath = text("ProjectFilePath");
    task->m_elapsedMs = text("ElapsedTimeMS").trimmed().toLongLong(nullptr, 10);
    task->m_currentFrame = number("CurrentFrame");
    // The messages of the task's last run, as the panel and the report showed them; an element
    // written without them has none.
    const auto warnings = fields.find(QStringLiteral("Warnings"));
    if (warnings != fields.end()) {
        for (ledra::XmlNode line = warnings->second.FirstChildNode(); !line.IsNull(); line = line.NextSiblingNode()) {
            if (line.Name() == QLatin1String("Warning"))
                task->m_warnings.append(line.Text());
        }
        // Marks how many entries at the front of the list belong to the last run; SetCurrentState
        // drops that many when a new run starts.
        task->m_restoredWarnings = task->m_warnings.size();
    }
    if (version >= 1) {
        task->m_clipName = text("ClipName");
        task->m_frameRate = text("FrameRateValue").trimmed().toDouble();
        task->m_exportArea = number("ExportArea");
        task->m_contentStartFrame = number("ContentStartFrame");
        task->m_contentEndFrame = number("ContentEndFrame");
        task->m_inFrame = number("InFrame");
        task->m_outFrame = number("OutFrame");
    } else {
        // With only a range stored, both the content and the in/out frames take it, so
        // SetExportArea gives the same range for area 0 and area 1.
        task->m_contentStartFrame = task->m_inFrame = task->m_range.startFrame;
        task->m_contentEndFrame = task->m_outFrame = task->m_range.endFrame;
    }
    // Only a finished task gets its stored state back. The others keep the state they were
    // constructed with, as do tasks stored in the middle of a run, which fall to the default case.
    switch (number("State")) {
    case State_Cancelled:
        // WriteXml stores -1 when the output cannot be continued, and then nothing is resumed.
        // Otherwise the frame becomes the offset that SendStart passes to the client.
        if (task->m_currentFrame >= 0) {
            task->m_resumeOffset = task->m_currentFrame;
            const qint32 length = task->m_range.endFrame - task->m_range.startFrame;
            // An empty range has no share to show.
            if (length > 0)
                task->SetProgressValue(
                    quint8(std::clamp(std::lround(double(task->m_currentFrame) / length * 100.0), 0L, 100L)));
            // Time of the resumed run is added to what the earlier run took.
            task->m_bankedElapsedMs = task->m_elapsedMs;
        }
        break;
    case State_Finished:
        task->SetCurrentState(State_Finished);
        task->SetProgressValue(100);
        if (readsProject)
            task->StartLoadingSnapshot();
        break;
    case State_Inactive:
        if (readsProject)
            task->StartLoadingSnapshot();
        break;
    case State_Error:
        // An empty start time and zero elapsed time let the next run count from the beginning.
        task->m_startTime.clear();
        task->m_elapsedMs = 0;
        break;
    default: break;
    }
    return task;
}

// Copies range, names, preset and snapshot, but not the id, warnings, times, progress or resume
// offset. Returns null when the snapshot file cannot be copied and throws when the source's load
// ended without a project, so callers must handle both.
std::shared_ptr<ExportTask> ExportTask::Duplicate() const
{
    // A fresh, unstarted task over the same range with the same preset.
    auto copy = std::make_shared<ExportTask>(m_name, m_projectName, m_exportPath);
    copy->m_clientManager = m_clientManager;
    copy->m_plugins = m_plugins;
    copy->m_range.timelineId = m_range.timelineId;
    copy->m_range.clipId = m_range.clipId;
    copy->m_range.startFrame = m_range.startFrame;
    copy->m_range.endFrame = m_range.endFrame;
    copy->m_clipName = m_clipName;
    copy->m_frameRate = m_frameRate;
    copy->m_exportArea = m_exportArea;
    copy->m_contentStartFrame = m_contentStartFrame;
    copy->m_contentEndFrame = m_contentEndFrame;
    copy->m_inFrame = m_inFrame;
    copy->m_outFrame = m_outFrame;
    copy->m_durationTimeCode = m_durationTimeCode;
    copy->m_presetName = m_presetName;
    copy->m_previewWidth = m_previewWidth;
    copy->m_previewHeight = m_previewHeight;
    // Waits for a snapshot still being written, so that the file copied below is complete.
    const QString snapshot = SnapshotPath();
    if (QFileInfo(snapshot).isFile()) {
        const QString copied = MakeSnapshotFileName(common::KespUserPref::SnapshotDirectory(), m_name);
        // QFile::copy refuses to overwrite, so a file already at that path has to go first.
        QFile::remove(copied);
        if (copied.isEmpty() || !QFile::copy(snapshot, copied))
            return nullptr;
        copy->m_snapshotPath = copied;
        std::shared_ptr<ledra::Project> project;
        {
            std::lock_guard<std::mutex> lock(m_projectMutex);
            project = m_project;
        }
        const bool loading = m_loadFuture.valid();
        if (!project && loading) {
            // Waits with the mutex released, because LoadSnapshot needs it to store the project.
            m_loadFuture.wait();
            std::lock_guard<std::mutex> lock(m_projectMutex);
            project = m_project;
        }
        if (project) {
            // A plain pointer is enough, as the copy's destructor waits for this future. A shared
            // pointer could leave the worker as the last owner, and the destructor would then wait
            // on the worker's own thread. `project` is held as a shared pointer, so the source
            // task may go in the meantime.
            ExportTask* target = copy.get();
            copy->m_loadFuture = common::ComThreadPool::Instance().Enqueue([target, project] {
                auto copied = ledra::Project::Copy(project, kTaskCopyOptions);
                std::lock_guard<std::mutex> lock(target->m_projectMutex);
                target->m_project = std::move(copied);
                return 0;
            });
        } else if (loading) {
            // Its snapshot was read and is no project: the copy could not export either.
            QFile::remove(copied);
            // The file is gone, so the copy's destructor must find no path to remove.
            copy->m_snapshotPath.clear();
            throw std::runtime_error("source ExportTask project is empty");
        } else {
            // A task restored in a state that does not read its snapshot: the copy reads its own.
            copy->StartLoadingSnapshot();
        }
    }
    // A task that knows its preset by name alone has no object here; the copy then keeps just the
    // name set above.
    if (const auto preset = m_preset.lock()) {
        copy->SetPreset(preset);
        preset->AddTask(copy);
    }
    return copy;
}

// Writes the element that ReadXml reads. The child names must match the lists there, since a
// missing one is an error when reading.
ledra::XmlNode ExportTask::WriteXml(ledra::XmlNode& parent) const
{
    // Waits for a snapshot being written before anything is appended.
    const QString snapshotPath = SnapshotPath();
    ledra::XmlNode element = parent.AppendElementNode(QStringLiteral("ExportTask"));
    element.SetAttribute(QStringLiteral("Version"), QStringLiteral("2"));
    const auto write = [&element](const char* name, const QString& value) {
        element.AppendTextElementNode(QString::fromLatin1(name), value);
    };
    const auto idText = [](const qvtl::QvID& id) { return QString::fromStdString(id.ToStdString()); };
    const auto preset = m_preset.lock();
    write("ID", m_id.toString());
    write("TimelineID", idText(m_range.timelineId));
    write("ClipID", idText(m_range.clipId));
    write("ClipName", m_clipName);
    write("Name", m_name);
    write("ProjectName", m_projectName);
    write("ExportPath", m_exportPath);
    write("StartTime", m_startTime);
    write("PresetName", m_presetName);
    // Six significant digits: a rate of 30000/1001 is stored as 29.97.
    write("FrameRateValue", QString::number(m_frameRate, 'g', 6));
    write("ExportArea", QString::number(m_exportArea));
    write("ContentStartFrame", QString::number(m_contentStartFrame));
    write("ContentEndFrame", QString::number(m_contentEndFrame));
    write("InFrame", QString::number(m_inFrame));
    write("OutFrame", QString::number(m_outFrame));
    write("StartFrame", QString::number(m_range.startFrame));
    write("EndFrame", QString::number(m_range.endFrame));
    write("DurationTimeCode", m_durationTimeCode);
    write("ProjectFilePath", snapshotPath);
    write("State", QString::number(int(CurrentState())));
    write("ElapsedTimeMS", QString::number(ElapsedTimeMS()));
    // Only an output that can be continued is worth the frame it had reached.
    write("CurrentFrame", QString::number(preset && preset->CanResume() ? m_currentFrame : -1));
    // The messages stay with the task, the reason of a failure among them.
    if (!m_warnings.isEmpty()) {
        ledra::XmlNode warnings = element.AppendElementNode(QStringLiteral("Warnings"));
        for (const QString& text : m_warnings)
            warnings.AppendTextElementNode(QStringLiteral("Warning"), text);
    }
    return element;
}

// While a run is active the time is the banked total plus the running timer: 4000 ms banked and
// 1500 ms on the timer give 5500. In other states, or once the timer has been banked, the stored
// total is returned.
qint64 ExportTask::ElapsedTimeMS() const
{
    switch (CurrentState()) {
    case State_Starting:
    case State_Started:
    case State_Suspending:
    case State_Resuming:
    case State_Canceling:
        if (m_runTimer.isValid())
            return m_bankedElapsedMs + m_runTimer.elapsed();
        return m_elapsedMs;
    default: return m_elapsedMs;
    }
}

// Moves the running timer into the total and invalidates it. A second call adds nothing, so
// methods that follow each other on one path, such as ReportFailure and SetCurrentState, may both
// call it without counting the run twice.
void ExportTask::BankRunTime()
{
    if (!m_runTimer.isValid())
        return;
    m_bankedElapsedMs += m_runTimer.elapsed();
    m_elapsedMs = m_bankedElapsedMs;
    m_runTimer.invalidate();
}

void ExportTask::SetPreset(const std::shared_ptr<ExportPreset>& preset)
{
    m_preset = preset;
    // Remembers that an object was set, because an expired weak pointer looks the same as one
    // never set. PresetResolves needs the difference.
    m_hasPreset = preset != nullptr;
    m_presetName = preset ? preset->Name() : QString();
}

void ExportTask::SetPreviewSize(int width, int height)
{
    m_previewWidth = width;
    m_previewHeight = height;
}

void ExportTask::SetClientProcessManager(const std::shared_ptr<ClientProcessManager>& manager)
{
    m_clientManager = manager;
}

QString ExportTask::PresetFilePath() const { return ExportPreset::PresetFilePath(m_presetName); }

bool ExportTask::PresetResolves() const
{
    // A task given an object depends on that object still being alive; its file is not looked at.
    if (m_hasPreset)
        return !m_preset.expired();
    // A task read back from a queue file knows its preset by name: the preset's file.
    return !m_presetName.isEmpty() && QFileInfo(PresetFilePath()).isFile();
}

void ExportTask::ReportStarted() { emit HasStarted(); }

void ExportTask::ReportFinished()
{
    BankRunTime();
    SetProgressValue(100);
    emit WillFinish();
}

// The warning goes out before the error, so the reason is already in the list when receivers of
// Error look for it.
void ExportTask::ReportFailure(const QString& warning)
{
    BankRunTime();
    emit Warning(warning);
    emit Error();
}

// Reports a failure from the event loop: all warnings first, then a single Error. The caller must
// return right after it, since nothing has happened yet when it returns. If the task is destroyed
// before that, the timer's context object drops the call.
void ExportTask::Fail(const QStringList& warnings)
{
    // The state machine takes a report once it has entered the state, so a report made while
    // entering one comes later.
    QTimer::singleShot(0, this, [this, warnings] {
        m_watchdog.stop();
        BankRunTime();
        for (const QString& text : warnings)
            emit Warning(text);
        emit Error();
    });
}

// Cuts all signals from the manager to this task, so a client working for another task no longer
// reaches it. The pointer to the manager is kept, and Send still works afterwards.
void ExportTask::Detach()
{
    m_watchdog.stop();
    if (const auto manager = m_clientManager.lock())
        manager->disconnect(this);
}

bool ExportTask::Send(const Msg& msg)
{
    const auto manager = m_clientManager.lock();
    return manager && manager->Send(msg);
}

// Starts the clock, then either hands the work to m_runner when there is no client manager, or
// checks preset and path and starts the client. The snapshot and the output folder are checked
// later, in SendStart, once the client is up.
void ExportTask::OnStarting()
{
    m_runTimer.start();
    if (m_startTime.isEmpty())
        m_startTime = QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss"));
    const auto manager = m_clientManager.lock();
    if (!manager) {
        if (m_runner) {
            m_runner(*this);
            return;
        }
        Fail({tr("The export could not be started.")});
        return;
    }
    if (!PresetResolves()) {
        Fail({tr("No preset set.")});
        return;
    }
    if (m_exportPath.isEmpty()) {
        Fail({tr("No export path set.")});
        return;
    }
    m_clientState = 0;
    // Connected before the manager is started, so a signal it emits during Start is not missed.
    // The connections last until Detach.
    connect(manager.get(), &ClientProcessManager::Started, this, &ExportTask::SendStart);
    connect(manager.get(), &ClientProcessManager::Warning, this, [this](const QString& text) { emit Warning(text); });
    connect(manager.get(), &ClientProcessManager::MessageWasReceived, this, &ExportTask::OnClientMessage);
    connect(manager.get(), &ClientProcessManager::Error, this, [this](const QString& text) {
        // Detaching first keeps later signals of the manager from reporting the same failure
        // again.
        Detach();
        Fail({text});
    });
    if (manager->CurrentState() == ClientProcessManager::State_Error)
        manager->StopAsync();
    else
        manager->Start(nullptr);
}

// Runs when the client is up and does nothing if the task has left the starting state by then, for
// example through a cancel.
void ExportTask::SendStart()
{
    const auto manager = m_clientManager.lock();
    if (!manager || CurrentState() != State_Starting)
        return;
    // Before this point the task does not listen for Stopped, so a stop counts as a failure only
    // once the client has started.
    connect(
        manager.get(), &ClientProcessManager::Stopped, this,
        [this] { Fail({tr("The ClientProcessManager was stopped unexpectedly.")}); }, Qt::UniqueConnection);
    const QString snapshot = SnapshotPath();
    if (snapshot.isEmpty() || !QFileInfo::exists(snapshot)) {
        Fail({tr("The project snapshot could not be created."),
              tr("Please check that the snapshot directory can be written to.")});
        return;
    }
    // For an image sequence folder this checks the parent, as absolutePath drops the last path
    // component.
    const QString folder = QFileInfo(m_exportPath).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        Fail({tr("The export directory '%1' does not exist.").arg(QDir::toNativeSeparators(folder)),
              tr("Please create the directory and check that you have permission to write to it.")});
        return;
    }
    StartMsg start;
    start.taskId = m_id;
    start.projectPath = snapshot;
    start.timelineId = ToUuid(m_range.timelineId);
    start.clipId = ToUuid(m_range.clipId);
    start.startFrame = m_range.startFrame;
    start.resumeOffset = m_resumeOffset;
    start.endFrame = m_range.endFrame;
    start.outputPath = m_exportPath;
    // The client receives the preset as a file path made from its name, not the object held by
    // this task.
    start.presetPath = PresetFilePath();
    start.previewWidth = m_previewWidth;
    start.previewHeight = m_previewHeight;
    // A message that does not arrive shows as a client that never reports the expected state.
    manager->Send(start);
}

// Sorts the client's messages by type id; each static_cast relies on that id matching the
// message's class. Unknown types are ignored.
void ExportTask::OnClientMessage(const MsgPtr& msg)
{
    if (!msg)
        return;
    switch (msg->Type()) {
    case StateChangedMsg::TypeId: OnStateChanged(static_cast<const StateChangedMsg&>(*msg).state); break;
    case ProgressMsg::TypeId: {
        const quint8 percent = static_cast<const ProgressMsg&>(*msg).percent;
        if (percent != ProgressValue())
            SetProgressValue(percent);
        break;
    }
    case VideoInfoMsg::TypeId: m_videoInfo = static_cast<const TextMsg&>(*msg).text; break;
    case AudioInfoMsg::TypeId: m_audioInfo = static_cast<const TextMsg&>(*msg).text; break;
    case PreviewMsg::TypeId:
        // The last previewed offset is also what WriteXml stores as the point to continue from.
        m_currentFrame = static_cast<const PreviewMsg&>(*msg).frameOffset;
        emit HasPreviewImage();
        break;
    case WarningMsg::TypeId: emit Warning(static_cast<const TextMsg&>(*msg).text); break;
    case ErrorMsg::TypeId:
        // Stopped first, so that a timeout does not add a second error to this one.
        m_watchdog.stop();
        emit Warning(static_cast<const TextMsg&>(*msg).text);
        emit Error();
        break;
    default: break;
    }
}

// Compares what the client reports with what the task is waiting for. State 2 confirms a start or
// a resume, 3 a suspend, and 4 is the end of the work, which also confirms a cancel.
void ExportTask::OnStateChanged(qint32 clientState)
{
    // Stored before the range check and in every task state, because OnSuspending, OnResuming and
    // OnCanceling decide by the last value, even one outside 0 to 5.
    m_clientState = clientState;
    if (clientState < 0 || clientState > 5)
        return;
    const auto watch = [this] { m_watchdog.start(); };
    const bool finished = clientState == 4;
    switch (CurrentState()) {
    case State_Starting:
        if (clientState == 2) {
            m_watchdog.stop();
            emit HasStarted();
        } else {
            watch();
        }
        break;
    case State_Started:
        if (finished) {
            m_watchdog.stop();
            emit WillFinish();
        } else {
            watch();
        }
        break;
    case State_Suspending:
        if (clientState == 3) {
            m_watchdog.stop();
            emit HasSuspended();
        } else if (finished) {
            // The client finished before it could suspend. The signals go out in the order of the
            // steps, suspended, resumed, finishing, so that no step is skipped on the way to the
            // end.
            m_watchdog.stop();
            emit HasSuspended();
            emit HasResumed();
            emit WillFinish();
        } else {
            watch();
        }
        break;
    case State_Resuming:
        if (clientState == 2) {
            m_watchdog.stop();
            emit HasResumed();
        } else if (finished) {
            m_watchdog.stop();
            // The resume is confirmed before the finish, for the same reason as in the suspending
            // case.
            emit HasResumed();
            emit WillFinish();
        } else {
            watch();
        }
        break;
    case State_Canceling:
        if (finished) {
            m_watchdog.stop();
            emit HasCancelled();
        } else {
            watch();
        }
        break;
    default: break;
    }
}

// Gives the reason, reports the error, then asks the manager to stop the client, which has not
// reached the expected state in time.
void ExportTask::OnWatchdogTimeout()
{
    emit Warning(tr("Timed out waiting for client to transition to expected state."));
    emit Error();
    if (const auto manager = m_clientManager.lock())
        manager->StopAsync();
}

// Ends the connection and the clock, then confirms the finish. For a client export the output is
// checked first, and an absent or empty one becomes a failure in place of HasFinished.
void ExportTask::OnFinishing()
{
    const bool client = ClientDriven();
    Detach();
    BankRunTime();
    if (!client)
        SetProgressValue(100);
    // A client that reports the end without an output to show has not exported anything.
    if (client && !OutputWritten(m_exportPath)) {
        Fail({tr("The render process finished without writing the export file '%1'.")
                  .arg(QDir::toNativeSeparators(m_exportPath))});
        return;
    }
    // Emitted from the event loop, as in Fail: the state machine is still entering this state.
    QTimer::singleShot(0, this, [this] { emit HasFinished(); });
}

// Stops the clock and asks a client in state 2 to suspend; HasSuspended then waits for its report
// in OnStateChanged. With no running client, or one in another state from 0 to 5, there is nothing
// to wait for and the task confirms by itself.
void ExportTask::OnSuspending()
{
    const bool client = ClientDriven() && IsRunning();
    BankRunTime();
    if (client && m_clientState == 2) {
        Send(SuspendMsg());
        return;
    }
    if (client && (m_clientState < 0 || m_clientState > 5))
        return;
    QTimer::singleShot(0, this, [this] { emit HasSuspended(); });
}

void ExportTask::OnResuming()
{
    // Starts a new stretch of time on top of what OnSuspending banked.
    m_runTimer.start();
    const bool client = ClientDriven() && IsRunning();
    if (client && (m_clientState == 2 || m_clientState == 3)) {
        Send(ResumeMsg());
        return;
    }
    if (client && (m_clientState < 0 || m_clientState > 5))
        return;
    // A finish that arrives while the task is suspended is only stored by OnStateChanged. It is
    // acted on here, after the resume is confirmed.
    const bool clientFinished = client && m_clientState == 4;
    QTimer::singleShot(0, this, [this, clientFinished] {
        emit HasResumed();
        if (clientFinished)
            emit WillFinish();
    });
}

// Asks a client in state 2, 3 or 5 to cancel and waits for state 4 as the answer. In the remaining
// states from 0 to 5, or without a running client, the cancel is confirmed at once.
void ExportTask::OnCanceling()
{
    BankRunTime();
    const bool client = ClientDriven() && IsRunning();
    if (client && (m_clientState == 2 || m_clientState == 3 || m_clientState == 5)) {
        Send(CancelMsg());
        return;
    }
    if (client && (m_clientState < 0 || m_clientState > 5))
        return;
    QTimer::singleShot(0, this, [this] { emit HasCancelled(); });
}

// Does the cleanup that belongs to a state before the base class enters it, so that it is done by
// the time the base class handles the change.
void ExportTask::SetCurrentState(State state)
{
    if (state == State_Starting && m_restoredWarnings > 0 && CurrentState() == State_Inactive) {
        // A new run: the messages of the run before it go.
        m_warnings.erase(m_warnings.begin(), m_warnings.begin() + std::min(m_restoredWarnings, int(m_warnings.size())));
        m_restoredWarnings = 0;
    }
    if (state == State_Cancelled) {
        Detach();
        // Only marks the output. The destructor removes it, provided the snapshot is to be removed
        // too, and only if it is a plain file.
        m_removeExportFileOnDestroy = true;
        RemoveWorkingFile();
    } else if (state == State_Error) {
        const bool client = ClientDriven();
        Detach();
        BankRunTime();
        // Tells the client to stop the failed work.
        if (client)
            Send(CancelMsg());
        RemoveWorkingFile();
    }
    AsyncTask::SetCurrentState(state);
}

// Removes the partly written file that belongs to the export path. A missing file or a folder at
// that place is left alone, so it does no harm to call this after a client that cleaned up by
// itself.
void ExportTask::RemoveWorkingFile() const
{
    // A client that ended before it could remove the file it was writing (killed, or gone with
    // its machine) leaves it to the task.
    const QString working = ExportDelegate::WorkingPath(m_exportPath);
    if (!working.isEmpty() && QFileInfo(working).isFile())
        QFile::remove(working);
}

} // namespace kesp::ui::exporter
