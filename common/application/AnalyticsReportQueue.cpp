#include "common/application/AnalyticsReportQueue.h"

#include "common/EffectMenuTree.h"
#include "common/application/KespApplication.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/TimeCode.h"
#include "engines/ledra/plugin/AbstractPlugin.h"
#include "engines/ledra/sequence/Transition.h"
#include "platform/MachineId.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QKeySequence>
#include <QLocale>
#include <QSysInfo>
#include <QTimer>
#include <QUuid>

#include <cmath>
#include <deque>
#include <stdexcept>

namespace kesp::ui::common {

namespace {

const char kMachineIdSalt[] = "zavora-dazezov/usage-analytics/1";

QString ProgramCode(KespProductEdition edition)
{
    if (edition == kZavoraEdition)
        return QStringLiteral("zavora-effects");
    if (edition == kCorvelEdition)
        return QStringLiteral("corvel");
    throw std::runtime_error("invalid product edition");
}

QString UuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces); }

int WholeSeconds(qint64 frameCount, double frameRate)
{
    const ledra::TimeCode code = ledra::TimeCode::FromFrame(frameCount, frameRate);
    const int seconds = code.Hours() * 3600 + code.Minutes() * 60 + code.Seconds();
    return code.IsNegative() ? -seconds : seconds;
}

QString Name(const std::shared_ptr<ledra::AbstractPlugin>& plugin)
{
    return plugin ? QString::fromStdWString(plugin->Name()) : QString();
}

QString DomainName(const std::shared_ptr<ledra::AbstractPlugin>& plugin)
{
    return plugin ? QString::fromStdString(plugin->ID().ToStdString()) : QString();
}

bool IsOfx(const std::shared_ptr<ledra::AbstractPlugin>& plugin)
{
    const EffectMenuPlugin* traits = plugin ? MenuTraitsOf(*plugin) : nullptr;
    return traits && traits->IsOfxPlugin();
}

} // namespace

struct AnalyticsReportQueue::Private {
    std::deque<QJsonObject> events;
    bool enabled = false;
    QUuid sessionId = QUuid::createUuid();
    QTimer timer;
    QString machineId;
    QString programVersion;
    QString programCode;
    QString computerLanguage = QLocale::system().bcp47Name();
    QString osType = QSysInfo::productType();
    QString osVersion = QSysInfo::productVersion();
    QString userId;
    bool gpuSupported = false;
};

AnalyticsReportQueue::AnalyticsReportQueue(KespProductEdition edition, bool gpuSupported)
    : d(std::make_unique<Private>())
{
    d->programCode = ProgramCode(edition);
    d->programVersion = KespApplication::VersionString(edition);
    d->machineId = AnonymousMachineId(platform::ReadMachineId());
    d->gpuSupported = gpuSupported;
    d->timer.setSingleShot(true);
    d->timer.setInterval(1000);
    connect(&d->timer, &QTimer::timeout, this, [this] { emit Report(false); });
}

AnalyticsReportQueue::~AnalyticsReportQueue() = default;

QString AnalyticsReportQueue::AnonymousMachineId(const QByteArray& systemMachineId)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(kMachineIdSalt);
    hash.addData(systemMachineId);
    return QString::fromLatin1(hash.result().toHex());
}

bool AnalyticsReportQueue::IsEnabled() const { return d->enabled; }
void AnalyticsReportQueue::SetEnabled(bool enabled) { d->enabled = enabled; }
void AnalyticsReportQueue::SetUserId(const QString& userId) { d->userId = userId; }
QString AnalyticsReportQueue::MachineId() const { return d->machineId; }
int AnalyticsReportQueue::Count() const { return static_cast<int>(d->events.size()); }

void AnalyticsReportQueue::Enqueue(QJsonObject event)
{
    if (!d->enabled)
        return;
    event.insert(QStringLiteral("timestamp"), QDateTime::currentDateTime().toString(Qt::ISODate));
    QJsonObject properties = event.value(QStringLiteral("properties")).toObject();
    properties.insert(QStringLiteral("program_version"), d->programVersion);
    properties.insert(QStringLiteral("program_code"), d->programCode);
    properties.insert(QStringLiteral("hardware_id"), d->machineId);
    properties.insert(QStringLiteral("is_gpu_supported"), d->gpuSupported);
    properties.insert(QStringLiteral("software_language"), QStringLiteral("en-US"));
    properties.insert(QStringLiteral("computer_language"), d->computerLanguage);
    properties.insert(QStringLiteral("program_os"), d->osType);
    properties.insert(QStringLiteral("program_os_version"), d->osVersion);
    properties.insert(QStringLiteral("platform_source"), QStringLiteral("application"));
    properties.insert(QStringLiteral("session_id"), UuidText(d->sessionId));
    properties.insert(QStringLiteral("event_id"), UuidText(QUuid::createUuid()));
    event.insert(QStringLiteral("properties"), properties);
    if (!d->userId.isEmpty())
        event.insert(QStringLiteral("userId"), d->userId);
    else
        event.insert(QStringLiteral("anonymousId"), d->machineId);
    d->events.push_back(event);
    d->timer.start();
}

QJsonObject AnalyticsReportQueue::Take()
{
    if (d->events.empty())
        return {};
    QJsonObject event = d->events.front();
    d->events.pop_front();
    return event;
}

std::vector<QJsonObject> AnalyticsReportQueue::TakeAll()
{
    std::vector<QJsonObject> all(d->events.begin(), d->events.end());
    d->events.clear();
    return all;
}

// ---------------------------------------------------------------- value tables

QString AnalyticsReportQueue::SequenceToolName(int tool)
{
    static const char* const names[] = {
        "selection",   "drag",      "slice",        "slip",         "slide",
        "ripple edit", "roll edit", "rate stretch", "track select", "track select back"};
    return tool >= 1000 && tool <= 1009 ? QString::fromLatin1(names[tool - 1000]) : QString();
}

QString AnalyticsReportQueue::ViewerToolName(int toolMode)
{
    static const char* const names[] = {"none",
                                        "selection",
                                        "translate",
                                        "text",
                                        "rectangle mask",
                                        "ellipse mask",
                                        "polygon mask",
                                        "rounded rect mask",
                                        "star mask",
                                        "freehand mask",
                                        "freehand path",
                                        "orbit",
                                        "orbit",
                                        "pan",
                                        "dolly",
                                        "rotate",
                                        "zoom"};
    return toolMode >= 1000 && toolMode <= 1016 ? QString::fromLatin1(names[toolMode - 1000]) : QString();
}

QString AnalyticsReportQueue::PanelName(int panelType)
{
    switch (panelType) {
    case 1: return QStringLiteral("media");
    case 2: return QStringLiteral("controls");
    case 4: return QStringLiteral("dazezov");
    case 16: return QStringLiteral("editor");
    case 32: return QStringLiteral("viewer");
    case 64: return QStringLiteral("composition");
    case 128: return QStringLiteral("text");
    case 256: return QStringLiteral("history");
    case 512: return QStringLiteral("Layer");
    case 1024: return QStringLiteral("tracking");
    case 2048: return QStringLiteral("lifetime");
    case 2050: return QStringLiteral("trimmer");
    case 2051: return QStringLiteral("audio meters");
    case 2052: return QStringLiteral("audio mixer");
    case 2053: return QStringLiteral("scopes");
    case 2054: return QStringLiteral("360 video");
    case 2055: return QStringLiteral("layout");
    case 2056: return QStringLiteral("start");
    case 2057: return QStringLiteral("export");
    case 2059: return QStringLiteral("creative library");
    default: return QString();
    }
}

QString AnalyticsReportQueue::PluginTypeName(int pluginType)
{
    static const char* const names[] = {"2D", "audio", "video transition", "audio transition", "geometry", "behavior"};
    return pluginType >= 0 && pluginType <= 5 ? QString::fromLatin1(names[pluginType]) : QString();
}

QString AnalyticsReportQueue::EffectSourceName(int source)
{
    static const char* const names[] = {"panel drag", "panel click", "menu click", "popup click"};
    return source >= 0 && source <= 3 ? QString::fromLatin1(names[source]) : QString();
}

QString AnalyticsReportQueue::TransitionLocation(const qvtl::QvID& fromClip, const qvtl::QvID& toClip)
{
    const bool from = !fromClip.IsNull();
    const bool to = !toClip.IsNull();
    if (from && to)
        return QStringLiteral("shared");
    if (from)
        return QStringLiteral("clip end");
    if (to)
        return QStringLiteral("clip start");
    return QString();
}

double AnalyticsReportQueue::SizeInMB(qint64 bytes)
{
    // Two decimals, rounded up: 1,048,577 bytes is just over 1 MiB and reads 1.01.
    return std::ceil(static_cast<double>(bytes) / 1048576.0 * 100.0) / 100.0;
}

// ---------------------------------------------------------------- descriptions

QJsonObject AnalyticsReportQueue::DescribeSettings(const ledra::AudioVideoSettings& settings)
{
    QJsonObject properties;
    properties.insert(QStringLiteral("frame_rate"), settings.FrameRate());
    properties.insert(QStringLiteral("duration"),
                      WholeSeconds(static_cast<qint64>(settings.FrameCount()), settings.FrameRate()));
    properties.insert(QStringLiteral("height"), settings.Height());
    properties.insert(QStringLiteral("width"), settings.Width());
    properties.insert(QStringLiteral("is_vertical"), settings.Width() < settings.Height());
    return properties;
}

QJsonObject AnalyticsReportQueue::DescribeAsset(const ledra::AbstractAsset& asset)
{
    QJsonObject properties;
    const auto fileFacts = [&properties](const QFileInfo& file, bool withSize) {
        properties.insert(QStringLiteral("file_format"), file.suffix().toLower());
        if (withSize)
            properties.insert(QStringLiteral("size"), SizeInMB(file.size()));
    };
    switch (asset.Type()) {
    case ledra::AssetType_Media: {
        const auto& media = static_cast<const ledra::MediaAsset&>(asset);
        const QFileInfo file(QString::fromStdWString(media.Filename()));
        if (!file.exists())
            break;
        properties.insert(QStringLiteral("file_format"), file.suffix().toLower());
        // The data model keeps no codec text of its streams yet.
        if (media.HasVideo()) {
            if (media.IsImageSequence()) {
                properties.insert(QStringLiteral("asset_type"), QStringLiteral("image sequence"));
            } else {
                properties.insert(QStringLiteral("asset_type"), QStringLiteral("clip"));
                properties.insert(QStringLiteral("size"), SizeInMB(file.size()));
            }
            properties.insert(QStringLiteral("frame_rate"), media.FrameRate());
            properties.insert(QStringLiteral("codec"), QString());
            properties.insert(QStringLiteral("duration"), WholeSeconds(media.FrameCount(), media.FrameRate()));
        } else if (media.HasAudio()) {
            properties.insert(QStringLiteral("asset_type"), QStringLiteral("audio"));
            properties.insert(QStringLiteral("size"), SizeInMB(file.size()));
            properties.insert(QStringLiteral("frame_rate"), media.FrameRate());
            properties.insert(QStringLiteral("codec"), QString());
            properties.insert(QStringLiteral("duration"), WholeSeconds(media.FrameCount(), media.FrameRate()));
        }
        break;
    }
    case ledra::AssetType_Image: {
        const auto& image = static_cast<const ledra::ImageAsset&>(asset);
        properties.insert(QStringLiteral("asset_type"), QStringLiteral("image"));
        const QFileInfo file(QString::fromStdWString(image.Filename()));
        if (file.exists())
            fileFacts(file, true);
        break;
    }
    case ledra::AssetType_Solid: properties.insert(QStringLiteral("asset_type"), QStringLiteral("plane")); break;
    case ledra::AssetType_Composition:
        properties = DescribeSettings(static_cast<const ledra::CompositionAsset&>(asset).Settings());
        properties.insert(QStringLiteral("asset_type"), QStringLiteral("composite shot"));
        break;
    case ledra::AssetType_Model3D: {
        const QFileInfo file(QString::fromStdWString(static_cast<const ledra::Model3DAsset&>(asset).Filename()));
        if (!file.exists())
            break;
        properties.insert(QStringLiteral("asset_type"), QStringLiteral("3d model"));
        fileFacts(file, false);
        break;
    }
    case ledra::AssetType_Model3DAnimation: {
        const auto& animation = static_cast<const ledra::Model3DAnimationAsset&>(asset);
        const QFileInfo file(QString::fromStdWString(animation.Filename()));
        if (!file.exists())
            break;
        properties.insert(QStringLiteral("asset_type"), QStringLiteral("3d model animation"));
        fileFacts(file, false);
        properties.insert(QStringLiteral("frame_rate"), animation.FrameRate());
        properties.insert(QStringLiteral("duration"), WholeSeconds(animation.FrameCount(), animation.FrameRate()));
        break;
    }
    default: break;
    }
    return properties;
}

// ---------------------------------------------------------------- reports

namespace {

QJsonObject Event(const char* name) { return QJsonObject{{QStringLiteral("event"), QString::fromLatin1(name)}}; }

QJsonObject Event(const char* name, const QJsonObject& properties)
{
    QJsonObject event = Event(name);
    event.insert(QStringLiteral("properties"), properties);
    return event;
}

QJsonObject ToolProperties(const QString& tool, int frame, const char* source)
{
    return {{QStringLiteral("tool_name"), tool},
            {QStringLiteral("frame_used"), frame},
            {QStringLiteral("click_source"), QString::fromLatin1(source)}};
}

} // namespace

void AnalyticsReportQueue::ReportToolUsed(int tool, int frame)
{
    Enqueue(Event("tool used", ToolProperties(SequenceToolName(tool), frame, "sequence")));
}

void AnalyticsReportQueue::ReportCompositionToolUsed(int tool, int frame)
{
    Enqueue(Event("tool used", ToolProperties(SequenceToolName(tool), frame, "composition")));
}

void AnalyticsReportQueue::ReportViewerToolUsed(int toolMode, int frame)
{
    Enqueue(Event("tool used", ToolProperties(ViewerToolName(toolMode), frame, "viewer")));
}

void AnalyticsReportQueue::ReportLibraryAssetAdded(const QString& type, const QString& fileName,
                                                   const QString& zipFileName)
{
    Enqueue(Event("creative library asset added",
                  {{QStringLiteral("type"), type},
                   {QStringLiteral("file_name"), fileName},
                   {QStringLiteral("zip_file_name"), zipFileName}}));
}

void AnalyticsReportQueue::ReportAssetImported(const std::shared_ptr<ledra::AbstractAsset>& asset, bool isProxy)
{
    if (!asset)
        return;
    if (asset->Type() == ledra::AssetType_Media) {
        const auto& media = static_cast<const ledra::MediaAsset&>(*asset);
        if (!media.IsMediaLoaded() || isProxy)
            return;
    }
    Enqueue(Event("asset imported", DescribeAsset(*asset)));
}

void AnalyticsReportQueue::ReportAssetInsertedToTimeline(const std::shared_ptr<ledra::AbstractAsset>& asset, int frame,
                                                         int trackIndex, bool audioTrack)
{
    QJsonObject properties = asset ? DescribeAsset(*asset) : QJsonObject();
    properties.insert(QStringLiteral("frame_added"), frame);
    properties.insert(QStringLiteral("track_index"), trackIndex);
    properties.insert(QStringLiteral("track_type"), audioTrack ? QStringLiteral("audio") : QStringLiteral("video"));
    Enqueue(Event("asset inserted to timeline", properties));
}

void AnalyticsReportQueue::ReportAssetInsertedToComposition(const std::shared_ptr<ledra::AbstractAsset>& asset,
                                                            int frame, int layerIndex)
{
    QJsonObject properties = asset ? DescribeAsset(*asset) : QJsonObject();
    properties.insert(QStringLiteral("frame_added"), frame);
    properties.insert(QStringLiteral("layer_index"), layerIndex);
    Enqueue(Event("asset inserted to composition", properties));
}

void AnalyticsReportQueue::ReportEffectInserted(const std::shared_ptr<ledra::AbstractPlugin>& plugin, int source)
{
    Enqueue(Event("effect inserted",
                  {{QStringLiteral("name"), Name(plugin)},
                   {QStringLiteral("domain_name"), DomainName(plugin)},
                   {QStringLiteral("source"), EffectSourceName(source)},
                   {QStringLiteral("type"), plugin ? PluginTypeName(PluginTypeCode(*plugin)) : QString()},
                   {QStringLiteral("is_ofx"), IsOfx(plugin)}}));
}

void AnalyticsReportQueue::ReportTransitionInserted(const ledra::Transition& transition,
                                                    const std::shared_ptr<ledra::AbstractPlugin>& plugin)
{
    const QString location = TransitionLocation(transition.FromObjectID(), transition.ToObjectID());
    Enqueue(Event("transition inserted",
                  {{QStringLiteral("name"), Name(plugin)},
                   {QStringLiteral("domain_name"), DomainName(plugin)},
                   {QStringLiteral("type"), plugin ? PluginTypeName(PluginTypeCode(*plugin)) : QString()},
                   {QStringLiteral("location"), location}}));
}

void AnalyticsReportQueue::ReportProjectCreated(const ledra::AudioVideoSettings& settings)
{
    Enqueue(Event("project created", DescribeSettings(settings)));
}

void AnalyticsReportQueue::ReportProjectOpened(const ledra::AudioVideoSettings& settings)
{
    Enqueue(Event("project opened", DescribeSettings(settings)));
}

void AnalyticsReportQueue::ReportProjectSaved(const QString& fileName)
{
    Enqueue(Event("project saved", {{QStringLiteral("file_name"), fileName}}));
}

void AnalyticsReportQueue::ReportWorkspaceChosen(const QString& workspace)
{
    Enqueue(Event("workspace chosen", {{QStringLiteral("workspace"), workspace}}));
}

void AnalyticsReportQueue::ReportPanelOpened(int panelType)
{
    Enqueue(Event("panel opened", {{QStringLiteral("panel_name"), PanelName(panelType)}}));
}

void AnalyticsReportQueue::ReportPanelClosed(int panelType)
{
    Enqueue(Event("panel closed", {{QStringLiteral("panel_name"), PanelName(panelType)}}));
}

void AnalyticsReportQueue::ReportVoiceoverDialogOpened() { Enqueue(Event("voiceover dialog opened")); }

void AnalyticsReportQueue::ReportVoiceoverRecordingStarted(int sampleRate)
{
    Enqueue(Event("voiceover recording started", {{QStringLiteral("sample_rate"), sampleRate}}));
}

void AnalyticsReportQueue::ReportVoiceoverRecordingStopped(int seconds)
{
    Enqueue(Event("voiceover recording stopped", {{QStringLiteral("duration_s"), seconds}}));
}

void AnalyticsReportQueue::ReportTrimmerDragClip(bool useVideo, bool useAudio)
{
    Enqueue(
        Event("trimmer drag clip", {{QStringLiteral("use_video"), useVideo}, {QStringLiteral("use_audio"), useAudio}}));
}

void AnalyticsReportQueue::ReportActionTriggered(QAction* action, bool byShortcut)
{
    if (!action)
        return;
    const QString name = action->property("tracked-action-event-name").toString();
    if (name.isEmpty())
        return;
    QJsonObject properties;
    properties.insert(QStringLiteral("method"), byShortcut ? QStringLiteral("shortcut") : QStringLiteral("button"));
    if (byShortcut)
        properties.insert(QStringLiteral("key"), action->shortcut().toString(QKeySequence::PortableText));
    if (action->isCheckable())
        properties.insert(QStringLiteral("checked"), action->isChecked());
    QJsonObject event{{QStringLiteral("event"), name}};
    event.insert(QStringLiteral("properties"), properties);
    Enqueue(event);
}

void AnalyticsReportQueue::ReportMenuShown(QObject* menu)
{
    if (!menu)
        return;
    Enqueue(Event("menu shown",
                  {{QStringLiteral("menu_name"), menu->property("tracked-menu-name").toString()},
                   {QStringLiteral("parent_menu"), menu->property("tracked-menu-parent-name").toString()}}));
}

} // namespace kesp::ui::common
