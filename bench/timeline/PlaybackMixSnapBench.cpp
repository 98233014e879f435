// The playback library's mix of a shot with four audio layers, frame after frame on the null
// output, against a bare loop summing the same decoded samples with the same gains (goal: the mix
// at least 0.5x the bare loop's speed); and the layer snapping rule over a shot's layers against
// a bare scan of their edges (goal: at most 2x); and the mix of a sequence's frame among 100,
// 1,000 and 10,000 clips of a track (it reads only the clips under the frame: no growth). Three
// sizes ten times apart each. After them the programme prints the mix's table: the library and
// the bare loop timed in turn at each size, their ratio against the goal and the growth.

#include "bench/support/GrowthTable.h"
#include "bench/support/MonoWav.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/tovel/Tovel.h"
#include "engines/tovel/TovelPlayback.h"
#include "timeline/Snapping.h"

#include <QApplication>
#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace kesp::ledra;

constexpr int Rate = 48000;
constexpr int Fps = 25;
constexpr int MaxFrames = 1000;

/// A 16-bit mono WAV of a half-scale 1 kHz tone, `frames` frames long at 25 fps.
void WriteTone(const QString& path, int frames)
{
    zdbench::WriteMonoWav(path, Rate, frames * Rate / Fps, 16383.0,
                          [](int i) { return std::sin(2.0 * M_PI * 1000.0 * i / Rate); });
}

struct MixScene {
    QTemporaryDir folder;
    std::shared_ptr<Project> project;
    std::shared_ptr<CompositionAsset> shot;
    std::shared_ptr<kesp::tovel::Tovel> library;

    MixScene()
    {
        const QString wav = folder.filePath(QStringLiteral("tone.wav"));
        WriteTone(wav, MaxFrames);
        AudioVideoSettings settings;
        settings.SetFrameRate(Fps);
        settings.SetFrameCount(MaxFrames);
        project = Project::Create(settings);
        shot = CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(shot);
        auto sound = MediaAsset::Create(wav.toStdWString());
        sound->SetMediaInfo(false, true, 0, 0, Fps, MaxFrames);
        project->Assets().All().PushBack(sound);
        for (int i = 0; i < 4; ++i) {
            auto layer = AssetLayer::Create(sound->ID(), L"Tone", 0, MaxFrames, false, true);
            layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
            shot->Layers().PushBack(layer);
        }
        library = kesp::tovel::Tovel::Create();
        library->SetAudioOutput(std::make_shared<kesp::tovel::NullAudioOutput>());
        library->Playback()->Initialize(project, shot);
        library->Playback()->PlayFrame(0); // decodes the tone once
    }
};

MixScene& Scene()
{
    static MixScene scene;
    return scene;
}

/// Plays frames 0 to `frames` - 1 one at a time through the library.
void LibraryMix(int frames)
{
    const auto& playback = Scene().library->Playback();
    for (int frame = 0; frame < frames; ++frame)
        benchmark::DoNotOptimize(playback->PlayFrame(frame));
}

/// Makes the tone's samples as the library decodes them (stereo at 48 kHz), then hands `runs` a
/// call that mixes frames 0 to `frames` - 1 of them from four sources at unit gain, clamped,
/// then takes the peak. The samples and the block are made here, beside the loop, so that the
/// compiler sees they are apart, as a bare loop's author would have them.
template <typename Runs>
void BareMix(int frames, Runs runs)
{
    std::vector<float> samples(std::size_t(MaxFrames) * Rate / Fps * 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * std::sin(2.0f * float(M_PI) * 1000.0f * float(i / 2) / Rate);
    const int perFrame = Rate / Fps;
    const float gains[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<float> block(std::size_t(perFrame) * 2);
    runs([&] {
        for (int frame = 0; frame < frames; ++frame) {
            std::fill(block.begin(), block.end(), 0.0f);
            for (const float gain : gains)
                for (int i = 0; i < perFrame * 2; ++i)
                    block[i] =
                        std::clamp(block[i] + gain * samples[std::size_t(frame) * perFrame * 2 + i], -1.0f, 1.0f);
            float peak = 0.0f;
            for (const float value : block)
                peak = std::max(peak, std::abs(value));
            benchmark::DoNotOptimize(peak);
        }
    });
}

void BM_LibraryMix(benchmark::State& state)
{
    const int frames = int(state.range(0));
    for (auto _ : state)
        LibraryMix(frames);
    state.SetItemsProcessed(state.iterations() * frames);
}

void BM_BareMix(benchmark::State& state)
{
    const int frames = int(state.range(0));
    BareMix(frames, [&state](const auto& run) {
        for (auto _ : state)
            run();
    });
    state.SetItemsProcessed(state.iterations() * frames);
}

/// A sequence whose first audio track holds `clips` clips of 10 frames of a tone, end to end.
struct SequenceScene {
    QTemporaryDir folder;
    std::shared_ptr<Project> project;
    std::shared_ptr<kesp::tovel::Tovel> library;

    explicit SequenceScene(int clips)
    {
        const QString wav = folder.filePath(QStringLiteral("tone.wav"));
        WriteTone(wav, 20);
        AudioVideoSettings settings;
        settings.SetFrameRate(Fps);
        settings.SetFrameCount(clips * 10);
        project = Project::Create(settings);
        auto sound = MediaAsset::Create(wav.toStdWString());
        sound->SetMediaInfo(false, true, 0, 0, Fps, 20);
        project->Assets().All().PushBack(sound);
        const auto& sequence = project->Sequence();
        sequence->Settings().SetFrameCount(clips * 10);
        const auto& track = sequence->AudioTracks().front();
        for (int i = 0; i < clips; ++i) {
            auto clip = AssetAudioObject::Create(sound);
            clip->SetFrames(i * 10, i * 10 + 10);
            track->InsertObject(clip);
        }
        library = kesp::tovel::Tovel::Create();
        library->SetAudioOutput(std::make_shared<kesp::tovel::NullAudioOutput>());
        library->Playback()->Initialize(project, sequence);
        library->Playback()->PlayFrame(0); // decodes the tone once
    }
};

void BM_SequenceMix(benchmark::State& state)
{
    SequenceScene scene(int(state.range(0)));
    const auto& playback = scene.library->Playback();
    // The same 100 frames in the middle of the sequence at every size.
    const int first = int(state.range(0)) * 5;
    for (auto _ : state)
        for (int frame = first; frame < first + 100; ++frame)
            benchmark::DoNotOptimize(playback->PlayFrame(frame));
    state.SetItemsProcessed(state.iterations() * 100);
}

std::shared_ptr<CompositionAsset> LayeredShot(int layers)
{
    AudioVideoSettings settings;
    settings.SetFrameRate(Fps);
    settings.SetFrameCount(layers * 10 + 100);
    auto shot = CompositionAsset::Create(L"Layers", settings);
    for (int i = 0; i < layers; ++i)
        shot->Layers().PushBack(CameraLayer::Create(L"Layer", i * 10, i * 10 + 35));
    return shot;
}

void BM_LayerSnap(benchmark::State& state)
{
    const auto shot = LayeredShot(int(state.range(0)));
    int frame = 0;
    for (auto _ : state) {
        int snapped = -1;
        frame = (frame + 7) % (int(state.range(0)) * 10);
        benchmark::DoNotOptimize(kesp::ui::common::Snapping::LayerSnap(shot, 40.0, frame, &snapped, nullptr, {}));
    }
}

void BM_BareEdgeScan(benchmark::State& state)
{
    const auto shot = LayeredShot(int(state.range(0)));
    std::vector<int> edges;
    for (const auto& layer : shot->Layers()) {
        edges.push_back(layer->StartFrame());
        edges.push_back(layer->EndFrame());
    }
    int frame = 0;
    for (auto _ : state) {
        frame = (frame + 7) % (int(state.range(0)) * 10);
        int best = 1 << 30;
        for (const int edge : edges)
            best = std::min(best, std::abs(edge - frame));
        benchmark::DoNotOptimize(best);
    }
}

/// The library's mix against the bare loop at 10, 100 and 1,000 frames, the two timed in turn
/// (the median of 21 runs each), so that a change in the machine's load meets both alike.
void PrintMixGrowth()
{
    constexpr int runs = 21;
    const auto rows = zdbench::MeasureSizes({10, 100, 1000}, [](zdbench::GrowthRow& row) {
        std::vector<double> library;
        std::vector<double> bare;
        BareMix(row.size, [&](const auto& run) {
            for (int i = 0; i < runs; ++i) {
                auto start = std::chrono::steady_clock::now();
                LibraryMix(row.size);
                library.push_back(zdbench::ElapsedMs(start));
                start = std::chrono::steady_clock::now();
                run();
                bare.push_back(zdbench::ElapsedMs(start));
            }
        });
        row.measured = zdbench::Median(std::move(library));
        row.bare = zdbench::Median(std::move(bare));
    });
    zdbench::PrintGrowth("The shot mix of four layers, by frames mixed, against the bare loop", rows, 2.0);
}

} // namespace

BENCHMARK(BM_LibraryMix)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareMix)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SequenceMix)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayerSnap)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareEdgeScan)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintMixGrowth();
    return 0;
}
