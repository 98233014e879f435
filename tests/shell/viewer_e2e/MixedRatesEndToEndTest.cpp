// Media of two frame rates on one editing sequence in the real main window, end to end: a saved
// 25 fps sequence holds clips of an FFmpeg-made 25 fps video and of a 50 fps one on two video
// tracks, a cross dissolve between two of them on the first and a wipe on the second, with their
// sounds on two audio tracks. Opened through File > Open with its path typed, and with the
// playhead moved by clicks on the sequence panel's time ruler, the sequence viewer shows at each
// frame the source frames each clip's rate asks for, mixed as the transition's rule mixes them.
// Queued from the Export menu and started from the export panel, the built render client writes
// the sequence's 100 frames and four seconds of sound, each track's tone over its clip alone.

#include "../../renderclient/ClientShot.h"
#include "SequenceEditingFixture.h"
#include "WindowSteps.h"

#include "common/AsyncTask.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "exporter/ExportTask.h"
#include "exporter/ExportTaskManager.h"
#include "exporter/presets/MP4ExportPreset.h"
#include "exportpanel/ExportPanelWidget.h"
#include "exportpanel/ExportTimelineMenu.h"
#include "shell/ExportPanel.h"
#include "support/InstalledPaths.h"

#include "shell/ViewerPanel.h"
#include "viewer/SequenceViewerPanelWidget.h"

#include <QFile>
#include <QProcess>
#include <QTest>
#include <QToolButton>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Colour = std::array<double, 3>;

constexpr int kWidth = 64;
constexpr int kHeight = 48;
/// The blue of each video's frames, which tells them apart.
constexpr int kBlue25 = 128;
constexpr int kBlue50 = 64;

/// Where each clip lies: (start, end, instance start in sequence frames).
struct Span {
    int start;
    int end;
    int instanceStart;
};
// Track 1: the 25 fps video, then the 50 fps one, a dissolve of 10 frames centred on the cut.
constexpr Span kFirst{0, 30, 0};
constexpr Span kSecond{30, 60, 10};
constexpr int kDissolveStart = 25;
// Track 2: the 50 fps video, then the 25 fps one, a wipe of 10 frames centred on the cut.
constexpr Span kThird{60, 80, 0};
constexpr Span kFourth{80, 100, 20};
constexpr int kWipeStart = 75;
constexpr int kTransitionLength = 10;

struct MixedIds {
    qvtl::QvID sequence = qvtl::QvID::Null();
    qvtl::QvID dissolve = qvtl::QvID::Null();
    qvtl::QvID wipe = qvtl::QvID::Null();
};

/// The sequence above, 64 x 48 at 25 fps and 100 frames, saved as the file the viewer shows.
QString WriteMixedProject(zdtest::TempFolder& folder, MixedIds& ids)
{
    zdtest::ExpectQtMessage noCoreProfile{QStringLiteral("An OpenGL Core Profile was requested")};
    SequenceVideoProject made(MakeSequenceVideo(folder, QStringLiteral("av25.mkv"), true, 25, kBlue25, 440), kEdition);
    const auto& project = made.project;
    const auto& sequence = made.sequence;
    const auto media25 = made.media;
    const auto media50 =
        AddOpenedVideo(project, MakeSequenceVideo(folder, QStringLiteral("av50.mkv"), true, 50, kBlue50, 880));
    while (sequence->VideoTracks().size() < 2)
        sequence->InsertVideoTrack(sequence->VideoTracks().size(), VideoTrack::Create(L"V2"));
    while (sequence->AudioTracks().size() < 2)
        sequence->InsertAudioTrack(sequence->AudioTracks().size(), AudioTrack::Create(L"A2"));
    const auto place = [&](auto clip, const std::shared_ptr<AbstractSequenceTrack>& track, const Span& span) {
        clip->SetFrames(span.start, span.end);
        clip->AssetInstance()->SetInstanceStart(span.instanceStart);
        track->InsertObject(clip);
        common::AssetUtilities::AddAssetInstance(project->Assets(), clip->AssetInstance());
        return clip;
    };
    const auto link = [](const auto& picture, const auto& sound) {
        picture->SetLinkedObjectID(sound->ID());
        sound->SetLinkedObjectID(picture->ID());
    };
    const auto& lower = sequence->VideoTracks().at(0);
    const auto& upper = sequence->VideoTracks().at(1);
    const auto first = place(AssetVisualObject::Create(media25), lower, kFirst);
    const auto second = place(AssetVisualObject::Create(media50), lower, kSecond);
    const auto third = place(AssetVisualObject::Create(media50), upper, kThird);
    const auto fourth = place(AssetVisualObject::Create(media25), upper, kFourth);
    link(first, place(AssetAudioObject::Create(media25), sequence->AudioTracks().at(0), kFirst));
    link(third, place(AssetAudioObject::Create(media50), sequence->AudioTracks().at(1), kThird));
    auto dissolve = Transition::Create(BuiltIn2DPluginQvID::CrossDissolvePluginID, Transition::VideoTransition,
                                       kTransitionLength, -kTransitionLength / 2);
    lower->AddTransition(dissolve, first, second);
    auto wipe = Transition::Create(BuiltIn2DPluginQvID::WipePluginID, Transition::VideoTransition, kTransitionLength,
                                   -kTransitionLength / 2);
    upper->AddTransition(wipe, third, fourth);
    ids.sequence = sequence->ID();
    ids.dissolve = dissolve->ID();
    ids.wipe = wipe->ID();
    return made.Save(folder, QStringLiteral("rates.zavpx"));
}

/// The colour of source frame n of a video whose frames carry `blue`.
Colour Source(int n, int blue) { return {double(n % 256), double((3 * n) % 256), double(blue)}; }

/// The source frame a sequence frame shows on a clip of media at `rate` frames a second: the
/// instance start and the offset into the clip count in the sequence's 25 frames a second.
int SourceFrameAt(int frame, const Span& clip, int rate)
{
    return (clip.instanceStart + frame - clip.start) * rate / 25;
}

/// The share of the incoming clip at a transition's frame: its progress through the frame's middle.
double Progress(int frame, int start) { return (frame - start + 0.5) / kTransitionLength; }

Colour Mix(const Colour& out, const Colour& in, double share)
{
    Colour mixed{};
    for (int c = 0; c < 3; ++c)
        mixed[c] = (1.0 - share) * out[c] + share * in[c];
    return mixed;
}

/// A wipe to the left at progress p covers a pixel column with the incoming clip once the edge,
/// which runs in from the right, has passed the column's middle.
bool WipedIn(int x, double p) { return kWidth - (x + 0.5) < p * kWidth; }

bool Near(const QColor& c, const Colour& expected)
{
    return std::abs(c.red() - expected[0]) <= 3 && std::abs(c.green() - expected[1]) <= 3
        && std::abs(c.blue() - expected[2]) <= 3;
}

std::string Text(const QColor& c)
{
    return std::to_string(c.red()) + "," + std::to_string(c.green()) + "," + std::to_string(c.blue());
}

std::string Text(const Colour& c)
{
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

/// The view pixels of the sequence's frame: the bounding box of the pixels that read as a frame of
/// the 25 fps video.
QRect FrameRect(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.blue() - kBlue25) <= 3 && c.red() < 40 && c.green() < 100)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

/// The sound of the exported file, mixed to one channel of 16-bit samples at 48 kHz.
std::vector<qint16> DecodedSound(const QString& file)
{
    QProcess decode;
    decode.start("ffmpeg", {"-v", "error", "-i", file, "-vn", "-ac", "1", "-ar", "48000", "-f", "s16le", "-"});
    EXPECT_TRUE(decode.waitForFinished(60000));
    const QByteArray bytes = decode.readAllStandardOutput();
    std::vector<qint16> samples(static_cast<std::size_t>(bytes.size()) / 2);
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
}

/// The root mean square and the frequency (from the zero crossings) of the samples between two
/// times in seconds.
struct Tone {
    double rms = 0;
    double hertz = 0;
};
Tone ToneBetween(const std::vector<qint16>& samples, double from, double to)
{
    const std::size_t first = static_cast<std::size_t>(from * 48000);
    const std::size_t last = std::min(samples.size(), static_cast<std::size_t>(to * 48000));
    Tone tone;
    if (last <= first + 1)
        return tone;
    double sum = 0;
    int crossings = 0;
    for (std::size_t i = first; i < last; ++i) {
        sum += double(samples[i]) * samples[i];
        if (i > first && (samples[i - 1] < 0) != (samples[i] < 0))
            ++crossings;
    }
    tone.rms = std::sqrt(sum / double(last - first));
    tone.hertz = crossings / 2.0 / (to - from);
    return tone;
}

/// What ffprobe reads of the file's first stream of `kind` ("v" or "a"): its entries' values
/// joined by commas.
QString ProbeStream(const QString& file, const char* kind, const char* entries)
{
    QProcess probe;
    probe.start("ffprobe",
                {"-v", "error", "-select_streams", QStringLiteral("%1:0").arg(kind), "-count_frames", "-show_entries",
                 QStringLiteral("stream=%1").arg(entries), "-of", "csv=p=0", file});
    EXPECT_TRUE(probe.waitForFinished(60000));
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
}

TEST(MixedRatesEndToEnd, ClipsOfBothRatesShowTheirSourceFramesAndTheTransitionsMixThem)
{
    zdtest::TempFolder folder;
    MixedIds ids;
    const QString path = WriteMixedProject(folder, ids);

    // A movie preset that follows the timeline's size and rate, the one the queue takes.
    zdtest::TempFolder work;
    ASSERT_TRUE(QDir().mkpath(work.Path("presets")) && QDir().mkpath(work.Path("out")));
    zdtest::InstalledPaths installed("ExportPresets", work.Path("presets"));
    {
        exporter::MP4ExportPreset movie;
        for (const char* flag : {"width_useSource", "height_useSource", "frameRate_useSource"})
            movie.Properties()->SetStaticValue(flag, PropertyValue(true));
        XmlDocument document;
        document.AppendXmlDeclaration();
        XmlNode root = document.AppendRootElementNode(QStringLiteral("Preset"));
        movie.WriteXml(root);
        ASSERT_EQ(document.WriteFile(exporter::ExportPreset::PresetFilePath("Movie")), XmlDocument::WriteOk);
    }
    // A queue saved by an earlier test of this process would be read back by the project.
    QFile::remove(exporter::ExportTaskManager::StandardQueueFilePath());
    common::KespUserPref::SetValue("Options", "SnapshotDirectory", work.Path("snapshots"));
    common::KespUserPref::SetValue("Options", "DefaultExportPreset", "Movie");
    common::KespUserPref::SetExportDirectory(work.Path("out"));

    PanelSession session;
    Editor& editor = session.editor;
    // The services the editor's start gives a document: media, rendering and the export queue
    // with the built render client.
    editor.document->SetMediaHandler(common::MediaHandler::Create());
    GiveRenderServices(editor);
    zdtest::clientshot::BuiltClientQueueDelegate client;
    auto queue = std::make_shared<exporter::ExportTaskManager>(kEdition, &client);
    editor.document->SetExportTaskManager(queue);
    ASSERT_TRUE(OpenProjectFromTheFileMenu(editor, path)) << "File > Open... and its dialog";
    QTRY_VERIFY_WITH_TIMEOUT(
        editor.Project() && editor.Project()->Sequence() && editor.Project()->Sequence()->ID() == ids.sequence, 20000);
    const auto sequence = editor.Project()->Sequence();
    const int frames = static_cast<int>(sequence->Settings().FrameCount());
    ASSERT_EQ(sequence->VideoTracks().size(), 2u);
    ASSERT_EQ(sequence->AudioTracks().size(), 2u);
    ASSERT_EQ(sequence->VideoTracks().at(1)->Transitions().size(), 1u);
    for (const auto& asset : editor.Project()->Assets().All())
        if (const auto media = std::dynamic_pointer_cast<MediaAsset>(asset))
            QTRY_VERIFY_WITH_TIMEOUT(media->IsMediaLoaded() && !media->IsOffline(), 20000);

    DazezovScreen* screen = editor.window->ExistingDazezovScreen();
    ASSERT_TRUE(screen);
    auto* panel = dynamic_cast<SequenceTimelinePanel*>(screen->PanelManager().Panel(common::PanelTypeEditor));
    ASSERT_TRUE(panel && panel->Content());
    const auto model =
        std::dynamic_pointer_cast<sequence::SequenceModel>(screen->PanelManager().Model(common::PanelTypeEditor));
    ASSERT_TRUE(model);
    ASSERT_TRUE(FrontTimeline(editor, panel)) << "the sequence panel's tab clicked";
    common::TimebarGraphicsView* ruler = panel->Content()->Timebar();
    ASSERT_TRUE(ruler);
    QTRY_VERIFY_WITH_TIMEOUT(ruler->isVisible() && ruler->viewport()->width() > 200, 10000);

    auto* viewerPanel = dynamic_cast<ViewerPanel*>(screen->PanelManager().Panel(common::PanelTypeViewer));
    ASSERT_TRUE(viewerPanel);
    viewer::OpenGLView* view = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(viewerPanel->SequenceViewer() && !viewerPanel->SequenceViewer()->Views().empty()
                                 && (view = viewerPanel->SequenceViewer()->Views().front())->isVisible()
                                 && view->width() > 100 && view->height() > 100,
                             20000);

    // Frame 10: the 25 fps clip alone, which shows where the sequence's frame lies in the view.
    ASSERT_TRUE(ClickTimeRulerAt(ruler, *model, 10, frames)) << "the ruler clicked at frame 10";
    QRect frame;
    QTRY_VERIFY_WITH_TIMEOUT((frame = FrameRect(view->grabFramebuffer())).width() > 60, 60000);
    EXPECT_NEAR(double(frame.width()) / frame.height(), double(kWidth) / kHeight, 0.1);
    // The view pixel over the middle of the sequence pixel (x, y).
    const auto pixel = [&frame](int x, int y) {
        return QPoint(frame.left() + int((x + 0.5) * frame.width() / kWidth),
                      frame.top() + int((y + 0.5) * frame.height() / kHeight));
    };

    struct Probe {
        const char* what;
        int frame;
        /// The expected colour of sequence pixel column x.
        std::function<Colour(int x)> expected;
    };
    const auto clip = [](const Span& span, int rate, int blue) {
        return [span, rate, blue](int f) { return Source(SourceFrameAt(f, span, rate), blue); };
    };
    const auto first = clip(kFirst, 25, kBlue25);
    const auto second = clip(kSecond, 50, kBlue50);
    const auto third = clip(kThird, 50, kBlue50);
    const auto fourth = clip(kFourth, 25, kBlue25);
    const auto dissolved = [&](int f) {
        return [=](int) { return Mix(first(f), second(f), Progress(f, kDissolveStart)); };
    };
    const auto wiped = [&](int f) {
        return [=](int x) { return WipedIn(x, Progress(f, kWipeStart)) ? fourth(f) : third(f); };
    };
    const Probe probes[] = {
        {"the 25 fps clip on track 1", 12, [&](int) { return first(12); }},
        {"the dissolve, early", 27, dissolved(27)},
        {"the dissolve, past its middle", 32, dissolved(32)},
        {"the 50 fps clip on track 1", 45, [&](int) { return second(45); }},
        {"the 50 fps clip on track 2", 68, [&](int) { return third(68); }},
        {"the wipe, a third through", 78, wiped(78)},
        {"the wipe, past its middle", 81, wiped(81)},
        {"the 25 fps clip on track 2", 92, [&](int) { return fourth(92); }},
    };
    // Columns of the middle row: on either side of the wipe's edges at the frames probed.
    const int columns[] = {4, 20, 36, 44, 60};
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.what);
        ASSERT_TRUE(ClickTimeRulerAt(ruler, *model, probe.frame, frames))
            << "the ruler clicked at frame " << probe.frame;
        QImage image;
        const auto matches = [&] {
            image = view->grabFramebuffer();
            for (int x : columns)
                if (!Near(image.pixelColor(pixel(x, kHeight / 2 + 4)), probe.expected(x)))
                    return false;
            return true;
        };
        if (!QTest::qWaitFor(matches, 60000))
            for (int x : columns)
                ADD_FAILURE() << "frame " << probe.frame << " column " << x << " reads "
                              << Text(image.pixelColor(pixel(x, kHeight / 2 + 4))) << ", expected "
                              << Text(probe.expected(x));
    }

    // Export > Add to Queue > Contents queues the sequence; the panel's start button renders it in
    // the built client.
    ASSERT_TRUE(editor.PickFromMenuBar(editor.window->Header()->menuExport,
                                       {QStringLiteral("Add to Queue"), QStringLiteral("Contents")}))
        << "Export > Add to Queue > Contents";
    ASSERT_EQ(queue->Tasks().size(), 1u);
    const auto task = std::dynamic_pointer_cast<exporter::ExportTask>(queue->Tasks().front());
    ASSERT_TRUE(task);
    EXPECT_EQ(task->RenderRange().timelineId, ids.sequence);
    auto* exportPanel = dynamic_cast<ExportPanel*>(screen->PanelManager().Panel(common::PanelTypeExport));
    ASSERT_TRUE(exportPanel && exportPanel->Content());
    auto* start = exportPanel->Content()->findChild<QToolButton*>("toolButtonSuspendResume");
    ASSERT_TRUE(start);
    QTRY_VERIFY_WITH_TIMEOUT(start->isVisible() && start->isEnabled(), 10000);
    QTest::mouseClick(start, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(int(task->CurrentState()), int(common::AsyncTask::State_Finished), 180000);

    // The file: the sequence's 100 frames at its size and rate, and its sound as long.
    const QString file = task->ExportPath();
    EXPECT_EQ(ProbeStream(file, "v", "width,height,r_frame_rate,nb_read_frames"), QStringLiteral("64,48,25/1,100"));
    const std::vector<qint16> sound = DecodedSound(file);
    EXPECT_NEAR(sound.size() / 48000.0, 4.0, 0.1) << "seconds of sound";
    // Track 1's sound, the 440 Hz tone, over its clip's 1.2 seconds; track 2's, the 880 Hz tone
    // of the 50 fps file, over 2.4 .. 3.2 seconds; nothing between them and after.
    const struct {
        double from, to, hertz;
    } spans[] = {{0.1, 1.1, 440}, {1.3, 2.3, 0}, {2.5, 3.1, 880}, {3.3, 3.9, 0}};
    for (const auto& span : spans) {
        const Tone tone = ToneBetween(sound, span.from, span.to);
        SCOPED_TRACE(std::to_string(span.from) + " .. " + std::to_string(span.to) + " s");
        if (span.hertz > 0) {
            EXPECT_GT(tone.rms, 500);
            EXPECT_NEAR(tone.hertz, span.hertz, 10);
        } else {
            EXPECT_LT(tone.rms, 50);
        }
    }
}

} // namespace
