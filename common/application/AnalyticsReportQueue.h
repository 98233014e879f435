#pragma once

#include "common/settings/EditionConstants.h"
#include "qvtl/QvID.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QAction;

namespace kesp::ledra {
class AbstractAsset;
class AbstractPlugin;
class AudioVideoSettings;
class Transition;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// The session's queue of usage events. Each Report operation builds one small JSON document,
///
///   {"event": "effect inserted",
///    "properties": {"name": …, "source": "menu click", …, "program_version": …, "session_id": …,
///                   "event_id": …},
///    "timestamp": "2024-03-05T14:07:09",
///    "anonymousId": "<machine id>"}            ("userId" instead when a user id is known)
///
/// stamps it with the local time, a fresh event id and the session's common properties, and
/// keeps it until a consumer of `Report` takes it. While the queue is disabled (the user's consent
/// is off, and at construction) every event is dropped without trace and the timer is left
/// alone. A burst of events gives one `Report(false)` one second after the last of them.
///
/// The machine id is anonymous: a SHA-256 digest of the system's machine id and a fixed
/// application salt, never the system's id itself. No delivery is built here.
/// GUI thread only; no operation reports an error.
class AnalyticsReportQueue : public QObject {
    Q_OBJECT

public:
    /// Throws std::runtime_error "invalid product edition" for an edition other than 5000 and 6000.
    AnalyticsReportQueue(KespProductEdition edition, bool gpuSupported);
    ~AnalyticsReportQueue() override;

    bool IsEnabled() const;
    void SetEnabled(bool enabled);

    /// The step every Report operation ends in.
    void Enqueue(QJsonObject event);
    /// Removes and returns the oldest event; the queue must not be empty.
    QJsonObject Take();
    /// Removes every event, oldest first.
    std::vector<QJsonObject> TakeAll();
    int Count() const;

    /// May stay empty; events then carry "anonymousId".
    void SetUserId(const QString& userId);
    QString MachineId() const;
    /// The anonymous machine id made from a system machine id.
    static QString AnonymousMachineId(const QByteArray& systemMachineId);

    void ReportToolUsed(int tool, int frame);
    void ReportCompositionToolUsed(int tool, int frame);
    void ReportViewerToolUsed(int toolMode, int frame);
    void ReportLibraryAssetAdded(const QString& type, const QString& fileName, const QString& zipFileName);
    /// A media asset is reported only when its media is loaded and `isProxy` is false.
    void ReportAssetImported(const std::shared_ptr<ledra::AbstractAsset>& asset, bool isProxy = false);
    void ReportAssetInsertedToTimeline(const std::shared_ptr<ledra::AbstractAsset>& asset, int frame, int trackIndex,
                                       bool audioTrack);
    void ReportAssetInsertedToComposition(const std::shared_ptr<ledra::AbstractAsset>& asset, int frame,
                                          int layerIndex);
    /// `source`: 0 panel drag, 1 panel click, 2 menu click, 3 popup click.
    void ReportEffectInserted(const std::shared_ptr<ledra::AbstractPlugin>& plugin, int source);
    /// `plugin` is the plug-in of the transition's effect (may be null: empty names).
    void ReportTransitionInserted(const ledra::Transition& transition,
                                  const std::shared_ptr<ledra::AbstractPlugin>& plugin);
    void ReportProjectCreated(const ledra::AudioVideoSettings& settings);
    void ReportProjectOpened(const ledra::AudioVideoSettings& settings);
    void ReportProjectSaved(const QString& fileName);
    /// "custom" is reported for a user workspace.
    void ReportWorkspaceChosen(const QString& workspace);
    void ReportPanelOpened(int panelType);
    void ReportPanelClosed(int panelType);
    void ReportVoiceoverDialogOpened();
    void ReportVoiceoverRecordingStarted(int sampleRate);
    void ReportVoiceoverRecordingStopped(int seconds);
    void ReportTrimmerDragClip(bool useVideo, bool useAudio);
    void ReportActionTriggered(QAction* action, bool byShortcut);
    void ReportMenuShown(QObject* menu);

    // Value tables; an unknown code gives "".
    static QString SequenceToolName(int tool);
    static QString ViewerToolName(int toolMode);
    static QString PanelName(int panelType);
    static QString PluginTypeName(int pluginType);
    static QString EffectSourceName(int source);
    /// "shared", "clip end" (only a clip before), "clip start" (only one after) or "": a clip counts
    /// when its identifier is not null.
    static QString TransitionLocation(const qvtl::QvID& fromClip, const qvtl::QvID& toClip);
    /// The asset description of an event's properties.
    static QJsonObject DescribeAsset(const ledra::AbstractAsset& asset);
    static QJsonObject DescribeSettings(const ledra::AudioVideoSettings& settings);
    /// MiB rounded up to two decimals.
    static double SizeInMB(qint64 bytes);

signals:
    void Report(bool waitUntilComplete = false);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

/// The name the reporting sites use.
using AnalyticsReporter = AnalyticsReportQueue;

} // namespace kesp::ui::common
