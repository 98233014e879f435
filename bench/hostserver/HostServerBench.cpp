// Frames per second through the server (a driving host, a shared-memory token, one item at a
// time) against the renderer's own frames read back into memory, and sample blocks through the
// server against the mix called directly; three sizes ten times apart, with the growth.
#include <GL/glew.h>

#include "GrowthTable.h"
#include "TenLayerScene.h"
#include "TestHost.h"
#include "hostserver/WorkHandlers.h"

#include "engines/glarn/Glarn.h"
#include "engines/glarn/render/FrameRequest.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/tovel/Tovel.h"
#include "exporter/TimelineAudioMixer.h"
#include "projectio/ProjectIO.h"
#include "qvtl/gl/QvRenderContext.h"

#include <QProcess>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using namespace kesp;
// 250 frames at 25 a second are the 10 s that the shot, the clip and the tone all last.
constexpr int kFrames = 250;
// Four bytes a pixel without row padding, so 8,294,400 bytes for a 1920 by 1080 frame.
constexpr int kFrameBytes = zdbench::kWidth * zdbench::kHeight * 4;

/// The ten-layer 1080p shot on the editing sequence for 10 s at 25 frames a second, with 10 s
/// of a 1 kHz tone under it (`wav`, made by: ffmpeg -f lavfi -i
/// "aevalsrc=0.5*sin(2*PI*1000*t)|0.5*sin(2*PI*1000*t):s=48000:d=10" tone.wav).
std::shared_ptr<ledra::Project> TenLayerProject(const QString& wav)
{
    ledra::AudioVideoSettings settings;
    settings.SetWidth(zdbench::kWidth);
    settings.SetHeight(zdbench::kHeight);
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(kFrames);
    auto project = ledra::Project::Create(settings);
    auto shot = ledra::CompositionAsset::Create(L"Shot", settings);
    project->Assets().All().PushBack(shot);
    for (int i = 0; i < zdbench::kLayers; ++i) {
        // The layer refers to its picture by ID alone, so the picture goes into the project's
        // assets as well.
        auto picture = ledra::ImageAsset::Create(zdbench::TenPictures()[std::size_t(i)].toStdWString());
        project->Assets().All().PushBack(picture);
        auto layer = ledra::AssetLayer::Create(picture->ID(), L"Layer", 0, kFrames, true, false);
        layer->Properties()->SetStaticValue("position", ledra::PropertyValue(zdbench::LayerOffset(i)));
        // The scene gives opacity as a fraction and the property takes percent: 0.5 becomes 50.
        layer->Properties()->SetStaticValue("opacity", ledra::PropertyValue(zdbench::LayerOpacity(i) * 100.0f));
        layer->SetParentCompositionID(shot->ID());
        // Inserting at the front reverses the order: the layer made last ends up at index 0.
        shot->Layers().Insert(0, layer);
    }
    auto clip = ledra::AssetVisualObject::Create(shot);
    clip->SetFrames(0, kFrames);
    // front() needs a track to be there: the new project's sequence is relied on to have a first
    // video track, and below a first audio track.
    project->Sequence()->VideoTracks().front()->InsertObject(clip);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-y", "-f", "lavfi", "-i",
                  "aevalsrc=0.5*sin(2*PI*1000*t)|0.5*sin(2*PI*1000*t):s=48000:d=10", wav});
    // Blocks for up to 60 s so that the tone is on disk before an asset is made from its path.
    ffmpeg.waitForFinished(60000);
    auto sound = ledra::MediaAsset::Create(wav.toStdWString());
    // The length is set by hand and has to agree with the duration given to ffmpeg: 250 frames at
    // 25 a second are 10 s.
    sound->SetMediaInfo(false, true, 0, 0, 25.0, kFrames);
    project->Assets().All().PushBack(sound);
    auto tone = ledra::AssetAudioObject::Create(sound);
    tone->SetFrames(0, kFrames);
    project->Sequence()->AudioTracks().front()->InsertObject(tone);
    return project;
}

// Builds the direct side's request with the server's own helper, so both sides ask for the same
// kind of frame. The buffer must hold kFrameBytes and outlive the rendering.
glarn::FrameRequest BufferRequest(void* buffer)
{
    return hostserver::HostFrameRequest(zdbench::kWidth, zdbench::kHeight, buffer, kFrameBytes);
}

// Compares two routes to the same project: the server opens the saved file, while the renderer and
// mixer here use the object in memory. Everything before the state loop is untimed setup, and the
// ratios come from the printed tables rather than from the benchmark's own total.
void BM_HostServerFramesAndSamples(benchmark::State& state)
{
    zdtest::ServerInstallation installation;
    auto project = TenLayerProject(installation.Path(QStringLiteral("tone.wav")));
    const QString path = installation.Path(QStringLiteral("TenLayers.zavpx"));
    // Saved before the host starts, because the server is given only this path.
    if (!ui::common::ProjectIO::SaveProject(5000, path, project, 0, QString(), QString(), false)) {
        state.SkipWithError("project not written");
        return;
    }
    // The direct side: the renderer and the mix in this process.
    auto renderer =
        glarn::Glarn::Create(qvtl::gl::QvRenderContext::Current(), nullptr, "bench", "bench", true, false, false);
    renderer->SetProject(project, true);
    std::vector<unsigned char> direct(kFrameBytes);
    auto tovel = tovel::Tovel::Create();
    ui::exporter::TimelineAudioMixer mixer(project, project->Sequence(), 48000, tovel->Mixer());
    // 10 s at 48000 sample frames a second and 4 bytes each: 1,920,000 bytes.
    std::vector<unsigned char> warmSamples(480000 * 4);
    mixer.GetSamples(0, 480000, warmSamples.data(), warmSamples.size()); // the tone decoded outside the timing

    // Declared after the installation it uses, so it is destroyed first.
    zdtest::TestHost host(installation);
    host.Start();
    if (!host.WaitReady()) {
        state.SkipWithError("server not ready");
        return;
    }
    host.Send(zdtest::PathItemBytes(hostserver::WorkItemType::OpenProject, path));
    host.Receive(8);
    // One shared buffer serves every frame. That works because each reply is awaited before the
    // next item is sent.
    zdtest::HostBuffer frame = zdtest::HostBuffer::Shared(kFrameBytes);
    // Pictures decoded outside the timing on both sides.
    glarn::FrameRequest warm = BufferRequest(direct.data());
    renderer->RenderFrame(project->Sequence(), 0, warm, nullptr);
    host.Send(zdtest::VideoFrameBytes(path, 0, zdbench::kWidth, zdbench::kHeight, frame.Token()));
    host.Receive(16);
    {
        // The inner scope keeps this buffer alive until the reply has come, then releases it
        // before the timing starts.
        zdtest::HostBuffer warm = zdtest::HostBuffer::Shared(480000 * 4);
        host.Send(zdtest::AudioSamplesBytes(path, 0, 480000, warm.Token()));
        host.Receive(16);
    }

    for (auto _ : state) {
        const auto frames = zdbench::MeasureSizes({1, 10, 100}, [&](zdbench::GrowthRow& row) {
            // A single run per size, since the 100-frame row already averages over many frames.
            row.measured = zdbench::MedianMs(1, [&] {
                for (int f = 0; f < row.size; ++f) {
                    // The modulo keeps the frame number inside the shot if a size above 250 is
                    // added; the present sizes never wrap.
                    host.Send(
                        zdtest::VideoFrameBytes(path, f % kFrames, zdbench::kWidth, zdbench::kHeight, frame.Token()));
                    host.Receive(16);
                }
            });
            row.bare = zdbench::MedianMs(1, [&] {
                for (int f = 0; f < row.size; ++f) {
                    glarn::FrameRequest request = BufferRequest(direct.data());
                    renderer->RenderFrame(project->Sequence(), f % kFrames, request, nullptr);
                    // Waits until the GL commands are done, so that work still queued is not left
                    // out of the direct time.
                    glFinish();
                }
            });
        });
        // At least 0.8 times the direct rate: at most 1.25 times its time.
        zdbench::PrintGrowth("1080p frames of the ten-layer shot through the server (frames)", frames, 1.25);

        // 0.1, 1 and 10 s of sound (48000 sample frames a second), each asked in one item.
        zdtest::HostBuffer samples = zdtest::HostBuffer::Shared(480000 * 4);
        std::vector<unsigned char> directSamples(480000 * 4);
        // The shared and the direct buffer are both sized for the largest request, so a larger
        // size here needs larger buffers too.
        const auto sound = zdbench::MeasureSizes({4800, 48000, 480000}, [&](zdbench::GrowthRow& row) {
            // Five runs, unlike the frames, because a single short request is easily disturbed by
            // other load.
            row.measured = zdbench::MedianMs(5, [&] {
                host.Send(zdtest::AudioSamplesBytes(path, 0, row.size, samples.Token()));
                host.Receive(16);
            });
            row.bare = zdbench::MedianMs(
                5, [&] { mixer.GetSamples(0, row.size, directSamples.data(), directSamples.size()); });
        });
        zdbench::PrintGrowth("Samples through the server, one item (sample frames)", sound, 1.25);
    }
    // Sent after the last measurement; the wait that follows gives the server time to end before
    // the host and the installation are destroyed.
    host.Send(zdtest::TypeBytes(1));
    host.Exited(30000);
}
// One iteration, as the body does its own repeats and prints its tables each time through. Real
// time is used because the server works in another process, whose processor time would not be
// counted here.
BENCHMARK(BM_HostServerFramesAndSamples)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
