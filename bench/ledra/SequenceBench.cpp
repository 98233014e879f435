// Looking clips up by frame on a long track, and reading and writing a track of many clips.
#include "engines/ledra/sequence/GradeVisualObject.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/xml/XmlDocument.h"

#include <benchmark/benchmark.h>

using namespace kesp::ledra;

namespace {

// Clip i runs from frame i * 10 to i * 10 + 8, so clip 3 gets 30 and 38, clip 4 gets 40 and 48,
// and neighbours never overlap.
std::shared_ptr<VideoTrack> TrackOf(int clips)
{
    auto track = VideoTrack::Create(L"V");
    for (int i = 0; i < clips; ++i) {
        auto clip = GradeVisualObject::Create(16, 16);
        clip->SetFrames(i * 10, i * 10 + 8);
        track->InsertObject(clip);
    }
    return track;
}

void BM_FindOnFrame(benchmark::State& state)
{
    const auto track = TrackOf(static_cast<int>(state.range(0)));
    const int last = static_cast<int>(state.range(0)) * 10;
    int frame = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(track->Objects().FindOnFrame(frame));
        // The step shares no factor with `last` (1,000 or 100,000), so the walk reaches each frame
        // once before it repeats: 0, 919, 838 and so on for 100 clips. An argument of 0 would
        // divide by zero here.
        frame = (frame + 7919) % last;
    }
}
BENCHMARK(BM_FindOnFrame)->Arg(100)->Arg(10000);

void BM_TrackRoundTrip(benchmark::State& state)
{
    const auto track = TrackOf(1000);
    for (auto _ : state) {
        // A new document for each pass keeps earlier elements from piling up under one root.
        // Building and destroying the tree is therefore part of the time.
        XmlDocument document;
        XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
        const XmlNode element = track->Serialize(root);
        benchmark::DoNotOptimize(AbstractSequenceTrack::CreateFromXml(element));
    }
}
BENCHMARK(BM_TrackRoundTrip)->Unit(benchmark::kMillisecond);

void BM_TextBoxRoundTrip(benchmark::State& state)
{
    auto box = TextBox::Create();
    // One unbroken run of equal characters, set once outside the timed loop.
    box->SetText(std::wstring(10000, L'x'));
    for (auto _ : state) {
        XmlDocument document;
        XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
        const XmlNode element = box->Serialize(root);
        benchmark::DoNotOptimize(TextBox::CreateFromXml(element));
    }
}
BENCHMARK(BM_TextBoxRoundTrip)->Unit(benchmark::kMillisecond);

} // namespace
