// Exports through the render client as the editor runs them: a client process manager starts the
// built client, the driver writes the project snapshot and the preset file and sends the start
// message, and the time runs from the start message to the client's final state. FFmpeg's own
// encode of the same inputs (libx264 medium at crf 18, AAC 192 kb/s) is measured in the same run.
//
// Scenarios at 1920 x 1080, 30 frames a second, on inputs made by `ffmpeg -f lavfi`:
//   (a) the footage (testsrc2, H.264 crf 10, yuv420p, BT.709) and a 48 kHz WAV (1 kHz left,
//       1.5 kHz right);
//   (b) over opaque black, bottom up: the footage scaled 1.00 -> 0.90 about the centre, three
//       RGBA stills and six opaque full-frame planes, layer i + 1 (i = 1 ... 9) scaled
//       0.20 + 0.05i -> 0.80 - 0.05i, moving from (200 + 180(i - 1), 300 + 60((i - 1) mod 4)) to
//       (1720 - 180(i - 1), 780 - 60((i - 1) mod 4)) px from the top left and fading 0 -> A
//       (odd i) or A -> 0, A = 0.35 + 0.05i, linear keys at the first and last frame; the WAV;
//   (c) b written as an RGB PNG sequence at zlib level 6.
// Each runs at three lengths ten times apart (3, 30 and 300 frames) and prints the growth.
//
// Run: xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX" build/bench/export/bench_export [abc]
// (the letters pick the scenarios; all three by default).
//
// `bench_export --prepare <a|b|c> <frames> <folder> <output>` only writes one scenario for the
// editor's batch export (bench/export/run-ours.sh): the inputs, the snapshot, the preset in
// <folder>/presets, a machine hive naming that preset folder in <folder>/registry and the queue
// file <folder>/q.cveq with one task rendering into <output>.
// `bench_export --client <a|b|c> <frames> <folder>` runs one scenario in the render client alone,
// as the editor drives it, on the inputs of <folder> (made there when missing), and prints its
// frames a second from the start message to the final state.
// `bench_export --panel <a|b|c> <frames> <folder>` exports it through the export panel, shown with
// its preview, and prints its frames a second from the queue's start to the task's end.

#include "common/AsyncTask.h"
#include "common/PanelType.h"
#include "common/ShortcutsController.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "exporter/ClientProcess.h"
#include "exporter/ClientProcessManager.h"
#include "exporter/ExportTask.h"
#include "exporter/ExportTaskManager.h"
#include "exporter/Server.h"
#include "exporter/presets/ImageSequenceExportPreset.h"
#include "exporter/presets/MP4ExportPreset.h"
#include "exporter/protocol/ErrorMsg.h"
#include "exporter/protocol/StartMsg.h"
#include "exporter/protocol/StateChangedMsg.h"
#include "platform/RegistryHives.h"
#include "platform/RegistryKey.h"
#include "shell/AbstractPanel.h"
#include "shell/PanelFamily.h"

#include "bench/support/GrowthTable.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace kesp::ui::exporter;
using namespace kesp::ledra;

namespace {

using zdbench::ElapsedMs;
using zdbench::Median;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kRate = 30.0;
constexpr int kMaxFrames = 300;

bool Ffmpeg(const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", QStringList{"-v", "error", "-y"} + arguments);
    return ffmpeg.waitForFinished(-1) && ffmpeg.exitCode() == 0;
}

struct Inputs {
    QString footage, wav;
    std::vector<QString> stills;
};

/// The inputs in `dir`; those already there (written by an earlier call) are kept.
Inputs MakeInputs(const QDir& dir)
{
    Inputs in;
    in.footage = dir.filePath("footage.mp4");
    in.wav = dir.filePath("tone.wav");
    in.stills = {dir.filePath("still0.png"), dir.filePath("still1.png"), dir.filePath("still2.png")};
    if (QFileInfo::exists(in.footage) && QFileInfo::exists(in.wav)
        && std::all_of(in.stills.begin(), in.stills.end(),
                       [](const QString& still) { return QFileInfo::exists(still); }))
        return in;
    in.stills.clear();
    Ffmpeg({"-f", "lavfi", "-i", QString("testsrc2=size=%1x%2:rate=30:duration=10").arg(kWidth).arg(kHeight), "-c:v",
            "libx264", "-crf", "10", "-pix_fmt", "yuv420p", "-colorspace", "bt709", "-color_primaries", "bt709",
            "-color_trc", "bt709", in.footage});
    Ffmpeg({"-f", "lavfi", "-i", "aevalsrc=0.5*sin(2*PI*1000*t)|0.5*sin(2*PI*1500*t):s=48000:d=10", "-c:a", "pcm_s16le",
            in.wav});
    // Bars with alpha 64 + 191 x / W, a pattern with a radial vignette, a colour pattern under a
    // 120 px checkerboard of alpha 0.25 and 1.0.
    for (int kind = 0; kind < 3; ++kind) {
        QImage image(kWidth, kHeight, QImage::Format_ARGB32);
        for (int y = 0; y < kHeight; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < kWidth; ++x) {
                if (kind == 0) {
                    static const QRgb bars[] = {0xffffff, 0xffff00, 0x00ffff, 0x00ff00, 0xff00ff, 0xff0000, 0x0000ff};
                    row[x] = (bars[x * 7 / kWidth] & 0xffffff) | (QRgb(64 + 191 * x / kWidth) << 24);
                } else if (kind == 1) {
                    const double dx = (x - kWidth / 2.0) / (kWidth / 2.0), dy = (y - kHeight / 2.0) / (kHeight / 2.0);
                    const double v = std::clamp(1.0 - std::sqrt(dx * dx + dy * dy) * 0.7, 0.0, 1.0);
                    const int g = int(((x / 40 + y / 40) % 2 ? 220 : 40) * v);
                    row[x] = qRgba(g, g, int(255 * v), 255);
                } else {
                    const bool opaque = ((x / 120) + (y / 120)) % 2 == 0;
                    row[x] = qRgba(x * 255 / kWidth, y * 255 / kHeight, 128, opaque ? 255 : 64);
                }
            }
        }
        in.stills.push_back(dir.filePath(QString("still%1.png").arg(kind)));
        image.save(in.stills.back());
    }
    return in;
}

KeyFramePtr Key(int frame, const PropertyValue& value)
{
    return KeyFrame::Create(int(std::lround(frame * 1000.0 / kRate)), value, KeyFrame::TemporalLinear);
}

/// The snapshot of a scenario of `frames` frames; returns the shot.
std::shared_ptr<CompositionAsset> WriteSnapshot(char scenario, int frames, const Inputs& in, const QString& path)
{
    AudioVideoSettings settings;
    settings.SetFrameRate(kRate);
    settings.SetWidth(kWidth);
    settings.SetHeight(kHeight);
    settings.SetFrameCount(frames);
    auto project = Project::Create(settings);
    auto shot = CompositionAsset::Create(L"Scenario", settings);
    project->Assets().All().PushBack(shot);
    const auto add = [&](const std::shared_ptr<AbstractAsset>& asset, bool video, bool audio) {
        project->Assets().All().PushBack(asset);
        auto layer = AssetLayer::Create(asset->ID(), L"Layer", 0, frames, video, audio);
        layer->SetParentCompositionID(shot->ID());
        shot->Layers().Insert(0, layer);
        return layer;
    };
    const bool layered = scenario != 'a';
    if (layered)
        add(SolidAsset::Create(L"Black", KespColor(0, 0, 0, 1, false), kWidth, kHeight, 1.0), true, false);
    auto footage = MediaAsset::Create(in.footage.toStdWString());
    footage->Open(std::make_shared<tso::media::QvMediaBackend>());
    auto l1 = add(footage, true, false);
    if (layered) {
        const int last = frames - 1;
        l1->Properties()->KeyFrames("scale").Add(Key(0, PropertyValue(Scale3D(100.0, 100.0, 100.0))));
        l1->Properties()->KeyFrames("scale").Add(Key(last, PropertyValue(Scale3D(90.0, 90.0, 100.0))));
        static const unsigned colours[] = {0xE6194B, 0x3CB44B, 0xFFE119, 0x4363D8, 0xF58231, 0x911EB4};
        for (int i = 1; i <= 9; ++i) {
            std::shared_ptr<AbstractAsset> asset;
            if (i <= 3) {
                asset = ImageAsset::Create(in.stills[std::size_t(i - 1)].toStdWString());
            } else {
                const unsigned c = colours[i - 4];
                asset = SolidAsset::Create(
                    L"Plane",
                    KespColor(((c >> 16) & 255) / 255.0f, ((c >> 8) & 255) / 255.0f, (c & 255) / 255.0f, 1, false),
                    kWidth, kHeight, 1.0);
            }
            auto layer = add(asset, true, false);
            const double s0 = 20 + 5 * i, s1 = 80 - 5 * i;
            // Positions from the top left to the shot's centre-origin, +y up.
            const auto at = [](double x, double y) {
                return PropertyValue(
                    qvtl::matl::QvPoint<3, float>{float(x - kWidth / 2.0), float(kHeight / 2.0 - y), 0});
            };
            const double a = 35 + 5 * i;
            auto& p = *layer->Properties();
            p.KeyFrames("scale").Add(Key(0, PropertyValue(Scale3D(s0, s0, 100.0))));
            p.KeyFrames("scale").Add(Key(last, PropertyValue(Scale3D(s1, s1, 100.0))));
            p.KeyFrames("position").Add(Key(0, at(200 + 180 * (i - 1), 300 + 60 * ((i - 1) % 4))));
            p.KeyFrames("position").Add(Key(last, at(1720 - 180 * (i - 1), 780 - 60 * ((i - 1) % 4))));
            p.KeyFrames("opacity").Add(Key(0, PropertyValue(float(i % 2 ? 0.0 : a))));
            p.KeyFrames("opacity").Add(Key(last, PropertyValue(float(i % 2 ? a : 0.0))));
        }
    }
    auto sound = MediaAsset::Create(in.wav.toStdWString());
    sound->Open(std::make_shared<tso::media::QvMediaBackend>());
    add(sound, false, true);

    XmlDocument document;
    document.AppendXmlDeclaration();
    XmlNode root = document.AppendRootElementNode(QStringLiteral("ExportProject"));
    project->Serialize(document, root);
    document.WriteFile(path, XmlDocument::ScratchFile);
    return shot;
}

QString WriteDocument(ExportPreset& preset, const QString& path)
{
    XmlDocument document;
    document.AppendXmlDeclaration();
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Preset"));
    preset.WriteXml(root);
    document.WriteFile(path);
    return path;
}

QString WritePreset(char scenario, const QString& path)
{
    if (scenario == 'c') {
        ImageSequenceExportPreset images;
        auto& p = *images.Properties();
        for (const char* flag : {"width_useSource", "height_useSource"})
            p.SetStaticValue(flag, PropertyValue(true));
        p.SetStaticValue("format", PropertyValue(0)); // PNG
        p.SetStaticValue("imageChannels", PropertyValue(0)); // RGB
        p.SetStaticValue("png_compression", PropertyValue(67)); // zlib level 67 x 9 / 100 = 6
        return WriteDocument(images, path);
    }
    MP4ExportPreset preset;
    auto& p = *preset.Properties();
    for (const char* flag : {"width_useSource", "height_useSource", "frameRate_useSource"})
        p.SetStaticValue(flag, PropertyValue(true));
    const int bitRate = scenario == 'a' ? 9600000 : 5400000; // what crf 18 reaches on each
    p.SetStaticValue("h264_bitRateMode", PropertyValue(1));
    p.SetStaticValue("h264_targetBitRate", PropertyValue(bitRate));
    p.SetStaticValue("h264_maxBitRate", PropertyValue(bitRate * 3 / 2));
    p.SetStaticValue("aac_bitRate", PropertyValue(192000));
    return WriteDocument(preset, path);
}

/// The built render client, started for the server `name`.
class BuiltClient : public ClientProcessManager::Delegate {
public:
    explicit BuiltClient(const QUuid& name)
        : server(std::make_shared<kesp::ui::exporter::Server>(name))
        , process(std::make_shared<ClientProcess>(QStringLiteral(ZD_RENDER_CLIENT), QStringList{name.toString()}))
    {
    }
    std::shared_ptr<kesp::ui::exporter::Server> Server() override { return server; }
    std::shared_ptr<ClientProcess> Process() override { return process; }
    std::shared_ptr<kesp::ui::exporter::Server> server;
    std::shared_ptr<ClientProcess> process;
};

class Driver {
public:
    explicit Driver(const QUuid& name)
        : m_name(name)
    {
        m_delegate = std::make_shared<BuiltClient>(name);
        m_manager = ClientProcessManager::Create(5000, name, m_delegate);
        QObject::connect(m_manager.get(), &ClientProcessManager::MessageWasReceived, [this](const MsgPtr& msg) {
            if (msg->Type() == StateChangedMsg::TypeId && static_cast<const StateChangedMsg&>(*msg).state == 4)
                m_done = true;
            if (msg->Type() == ErrorMsg::TypeId)
                std::fprintf(stderr, "client: %s\n", qPrintable(static_cast<const ErrorMsg&>(*msg).text));
        });
        bool started = false;
        QObject::connect(m_manager.get(), &ClientProcessManager::Started, [&started] { started = true; });
        m_manager->Start(nullptr);
        // Waits in the event loop: processEvents with a time limit spins instead, and a spinning
        // driver takes a processor from the client it times.
        while (!started && m_manager->CurrentState() != ClientProcessManager::State_Error)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    /// Milliseconds from the start message to the final state.
    double Run(const StartMsg& start)
    {
        m_done = false;
        QElapsedTimer clock;
        clock.start();
        m_manager->Send(start);
        while (!m_done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return double(clock.nsecsElapsed()) / 1e6;
    }

    /// The client's peak resident memory so far, in MB (VmHWM).
    double PeakMB() const
    {
        std::ifstream status("/proc/" + std::to_string(m_delegate->Process()->ProcessId()) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmHWM:", 0) == 0)
                return std::stod(line.substr(6)) / 1024.0;
        return 0;
    }

private:
    QUuid m_name;
    std::shared_ptr<ClientProcessManager::Delegate> m_delegate;
    std::shared_ptr<ClientProcessManager> m_manager;
    bool m_done = false;
};

/// Names `<dir>/presets` as the installation's export preset folder, in a machine hive in
/// `<dir>/registry`, as the editor's installation does.
bool NamePresetFolder(const QDir& dir)
{
    using namespace kesp::platform;
    RegistryHives::SetMachineFolder(dir.filePath("registry"));
    RegistryHives::SetElevatedOverride(1);
    RegistryKey key;
    return key.Create(RegistryHive::LocalMachine, QStringLiteral("SOFTWARE\\Tessaro\\Zavora Dazezov\\Paths"))
        == RegistryStatus::Ok
        && key.WriteString(QStringLiteral("ExportPresets"), dir.filePath("presets")) == RegistryStatus::Ok;
}

/// The queue's task for a scenario: the whole shot of the snapshot with the named preset.
std::shared_ptr<ExportTask> MakeTask(char scenario, int frames, const std::shared_ptr<CompositionAsset>& shot,
                                     const QString& snapshot, const QString& presetName, const QString& output)
{
    auto task = std::make_shared<ExportTask>(QString("Scenario %1").arg(scenario), QStringLiteral("Bench"), output);
    task->SetSnapshotPath(snapshot);
    task->SetRemoveSnapshotOnDestroy(false);
    ExportTask::Range range;
    range.timelineId = shot->ID();
    range.startFrame = 0;
    range.endFrame = frames;
    task->SetRenderRange(range);
    task->SetPresetName(presetName);
    return task;
}

/// A scenario written as the editor's queue takes it: its snapshot in `dir`, its preset in
/// `<dir>/presets`, named as the installation's preset folder.
struct Scenario {
    std::shared_ptr<CompositionAsset> shot; ///< null when something could not be written
    QString snapshot;
    QString presetName;
};

Scenario WriteScenario(char scenario, int frames, const Inputs& in, const QDir& dir)
{
    Scenario written;
    written.snapshot = dir.filePath(QString("%1.cvxs").arg(scenario));
    written.presetName = QString("Bench %1").arg(scenario);
    WritePreset(scenario, dir.filePath("presets/" + written.presetName + ".cvxp"));
    if (NamePresetFolder(dir))
        written.shot = WriteSnapshot(scenario, frames, in, written.snapshot);
    return written;
}

/// Writes one scenario as the editor's batch export takes it; 0 when everything was written.
int Prepare(char scenario, int frames, const QString& folder, const QString& output)
{
    const QDir dir(folder);
    if (!dir.mkpath("presets") || !dir.mkpath("registry"))
        return 1;
    const Scenario written = WriteScenario(scenario, frames, MakeInputs(dir), dir);
    if (!written.shot)
        return 1;
    const auto task = MakeTask(scenario, frames, written.shot, written.snapshot, written.presetName, output);
    kesp::ledra::XmlDocument document;
    document.AppendXmlDeclaration();
    kesp::ledra::XmlNode queue = document.AppendRootElementNode("ExportTasks");
    queue.SetAttribute("Version", "0");
    task->WriteXml(queue);
    return document.WriteFile(dir.filePath("q.cveq")) == kesp::ledra::XmlDocument::WriteOk ? 0 : 1;
}

/// The first 12 hex digits of the output's MD5 (a PNG sequence's bytes in name order), so that
/// runs before and after a change can be checked for the same output. An MP4's digest from more
/// than a few frames differs from run to run even with the same build: with its frame threads the
/// H.264 encoder's rate control depends on timing, and the same frames fed to it twice come out
/// differently. The rendered frames are the same each run; compare PNG digests (scenario c).
QString OutputDigest(const QString& path)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    QStringList files{path};
    if (QFileInfo(path).isDir()) {
        files.clear();
        const QDir dir(path);
        for (const QString& name : dir.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name))
            files << dir.filePath(name);
    }
    for (const QString& name : files) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
            return QStringLiteral("none");
    }
    return QString::fromLatin1(hash.result().toHex().left(12));
}

/// The render client alone on one scenario of `frames` frames: the frames a second from the start
/// message to the client's final state, printed as one number; 0 when it ran.
int RunClientAlone(char scenario, int frames, const QString& folder)
{
    const QDir dir(folder);
    if (!dir.mkpath("alone"))
        return 1;
    const Inputs in = MakeInputs(dir);
    qputenv("XDG_RUNTIME_DIR", dir.filePath("alone").toUtf8());
    Driver driver(QUuid::createUuid());
    const QString snapshot = dir.filePath(QString("alone/%1.cvxs").arg(scenario));
    const auto shot = WriteSnapshot(scenario, frames, in, snapshot);
    StartMsg start;
    start.taskId = QUuid::createUuid();
    start.projectPath = snapshot;
    start.timelineId = QUuid(QString::fromStdString(shot->ID().ToStdString()));
    start.outputPath = scenario == 'c' ? dir.filePath("alone/c") : dir.filePath(QString("alone/%1.mp4").arg(scenario));
    QDir(start.outputPath).removeRecursively();
    QFile::remove(start.outputPath);
    if (scenario == 'c')
        QDir().mkpath(start.outputPath);
    start.presetPath = WritePreset(scenario, dir.filePath(QString("alone/%1.cvxp").arg(scenario)));
    start.previewWidth = 320;
    start.previewHeight = 180;
    const double ms = driver.Run(start);
    std::printf("%.3f\n", frames * 1000.0 / ms);
    return 0;
}

/// One scenario exported through the export panel, shown with its preview as the user watches
/// it, in the built render client (started before, as for any export after a session's first):
/// the frames a second from the queue's start to the task's end, printed as one number; 0 when
/// it ran.
int RunPanel(char scenario, int frames, const QString& folder)
{
    using kesp::ui::common::AsyncTask;
    const QDir dir(folder);
    if (!dir.mkpath("panel/presets") || !dir.mkpath("panel/registry"))
        return 1;
    const Inputs in = MakeInputs(dir);
    const QDir work(dir.filePath("panel"));
    // The editor's names, so that its folders are found as the editor finds them; its settings
    // and data folders are the run's own.
    qputenv("XDG_RUNTIME_DIR", work.path().toUtf8());
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, work.filePath(QString::fromLatin1(name)).toUtf8());
    QCoreApplication::setOrganizationName(QStringLiteral("Tessaro"));
    QCoreApplication::setApplicationName(QStringLiteral("Zavora Dazezov"));
    const Scenario written = WriteScenario(scenario, frames, in, work);
    if (!written.shot)
        return 1;
    const QString& presetName = written.presetName;
    const QString output = scenario == 'c' ? work.filePath("c") : work.filePath(QString("%1.mp4").arg(scenario));
    QDir(output).removeRecursively();
    QFile::remove(output);
    if (scenario == 'c')
        QDir().mkpath(output);

    class Client : public ExportTaskManager::Delegate {
    public:
        std::shared_ptr<kesp::ui::exporter::ClientProcessManager> ClientProcessManager() override
        {
            if (!manager) {
                const QUuid name = QUuid::createUuid();
                manager =
                    kesp::ui::exporter::ClientProcessManager::Create(5000, name, std::make_shared<BuiltClient>(name));
            }
            return manager;
        }
        std::shared_ptr<kesp::ui::exporter::ClientProcessManager> manager;
    } client;
    auto document = std::make_shared<kesp::ui::common::KespDocument>();
    document->SetProductEdition(5000);
    document->SetShortcutsController(kesp::ui::common::ShortcutsController::Create(5000, true));
    auto manager = std::make_shared<ExportTaskManager>(5000, &client);
    document->SetExportTaskManager(manager);
    std::unique_ptr<kesp::ui::AbstractPanel> panel(
        kesp::ui::PanelFamily::Create(kesp::ui::common::PanelTypeExport, nullptr, nullptr, document));
    if (!panel)
        return 1;
    panel->resize(900, 500);
    panel->show();
    QElapsedTimer wait;
    wait.start();
    while (!panel->isVisible() && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);

    const auto task = MakeTask(scenario, frames, written.shot, written.snapshot, presetName, output);
    const auto preset = manager->FindPreset(presetName);
    if (!preset)
        return 1;
    task->SetPreset(preset);
    bool ended = false;
    QObject::connect(task.get(), &AsyncTask::StateHasChanged, [&](AsyncTask::State state) {
        ended = state == AsyncTask::State_Finished || state == AsyncTask::State_Error
            || state == AsyncTask::State_Cancelled;
    });
    QObject::connect(task.get(), &AsyncTask::Warning,
                     [](const QString& text) { std::fprintf(stderr, "task: %s\n", qPrintable(text)); });
    // The client is started first, as the render client alone is timed from its start message:
    // what differs is the panel, the queue and the preview.
    const auto clientManager = client.ClientProcessManager();
    bool started = false;
    QObject::connect(clientManager.get(), &kesp::ui::exporter::ClientProcessManager::Started,
                     [&started] { started = true; });
    manager->StartClient();
    while (!started && clientManager->CurrentState() != kesp::ui::exporter::ClientProcessManager::State_Error)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    manager->AppendTask(task);
    QElapsedTimer clock;
    clock.start();
    manager->Start();
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    if (task->CurrentState() != AsyncTask::State_Finished) {
        std::fprintf(stderr, "the export through the panel did not finish\n");
        return 1;
    }
    std::printf("%.3f\n", frames * 1000.0 / ms);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc == 6 && QString::fromLatin1(argv[1]) == QLatin1String("--prepare"))
        return Prepare(argv[2][0], std::atoi(argv[3]), QString::fromLocal8Bit(argv[4]),
                       QString::fromLocal8Bit(argv[5]));
    if (argc == 5 && QString::fromLatin1(argv[1]) == QLatin1String("--client"))
        return RunClientAlone(argv[2][0], std::atoi(argv[3]), QString::fromLocal8Bit(argv[4]));
    if (argc == 5 && QString::fromLatin1(argv[1]) == QLatin1String("--panel"))
        return RunPanel(argv[2][0], std::atoi(argv[3]), QString::fromLocal8Bit(argv[4]));
    QTemporaryDir dir;
    const Inputs in = MakeInputs(QDir(dir.path()));
    qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());
    Driver driver(QUuid::createUuid());

    // FFmpeg's own encode of the footage and the WAV, median of three, per frame.
    const auto ffmpegMs = [&](int frames) {
        std::vector<double> times;
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer clock;
            clock.start();
            Ffmpeg({"-i",
                    in.footage,
                    "-i",
                    in.wav,
                    "-frames:v",
                    QString::number(frames),
                    "-t",
                    QString::number(frames / kRate),
                    "-c:v",
                    "libx264",
                    "-preset",
                    "medium",
                    "-crf",
                    "18",
                    "-pix_fmt",
                    "yuv420p",
                    "-c:a",
                    "aac",
                    "-b:a",
                    "192k",
                    dir.filePath("ffmpeg.mp4")});
            times.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
        return Median(times);
    };

    std::printf("%-9s %7s %12s %10s %12s %10s %8s %9s %13s\n", "scenario", "frames", "client ms", "client fps",
                "ffmpeg ms", "ffmpeg fps", "ratio", "growth", "output md5");
    const QString scenarios = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("abc");
    for (const QChar letter : scenarios) {
        const char scenario = letter.toLatin1();
        const double goal = scenario == 'a' ? 0.8 : scenario == 'b' ? 0.5 : 0.4;
        double previous = 0;
        for (int frames : {3, 30, kMaxFrames}) {
            const QString snapshot = dir.filePath(QString("%1_%2.cvxs").arg(scenario).arg(frames));
            const auto shot = WriteSnapshot(scenario, frames, in, snapshot);
            StartMsg start;
            start.taskId = QUuid::createUuid();
            start.projectPath = snapshot;
            start.timelineId = QUuid(QString::fromStdString(shot->ID().ToStdString()));
            start.outputPath = scenario == 'c' ? dir.filePath(QString("c_%1").arg(frames))
                                               : dir.filePath(QString("%1_%2.mp4").arg(scenario).arg(frames));
            start.presetPath = WritePreset(scenario, dir.filePath(QString("%1.cvxp").arg(scenario)));
            start.previewWidth = 320;
            start.previewHeight = 180;
            const double client = driver.Run(start);
            const double ffmpeg = ffmpegMs(frames);
            const double clientFps = frames * 1000.0 / client, ffmpegFps = frames * 1000.0 / ffmpeg;
            std::printf("%-9c %7d %12.0f %10.1f %12.0f %10.1f %7.2fx %8.1fx %13s%s\n", scenario, frames, client,
                        clientFps, ffmpeg, ffmpegFps, clientFps / ffmpegFps, previous > 0 ? client / previous : 0.0,
                        qPrintable(OutputDigest(start.outputPath)),
                        frames == kMaxFrames ? (clientFps / ffmpegFps >= goal ? "  (goal met)" : "  (below goal)")
                                             : "");
            std::fflush(stdout);
            previous = client;
        }
    }
    std::printf("client peak resident memory: %.0f MB (goal for b: at most 1536 MB)\n", driver.PeakMB());
    return 0;
}
