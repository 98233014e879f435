// Costs of the OpenFX host, each against the same work without it, in the same run, at three
// sizes 10 x apart, with the growth from one size to the next:
//   "Invert" and "Box Blur" (radius 5) of the test bundle through the runtime's render action -
//   goal: at most 1.3 x the same loops called directly (the plug-in's own loops, on the same
//   float RGBA picture, the blur on as many threads as the host's multithread suite runs; the
//   host hands the picture over as it is and takes the output back in its place, the plug-in
//   copies it for its blur; the picture given back before each run is not timed);
//   a start of the editor's side from a cache of 2, 20 and 200 bundles (reading and checking the
//   cache) - goal: at most 1.5 x reading the same file with pugixml alone.
#include "GrowthTable.h"

#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/zelk/PluginManager.h"
#include "engines/zelk/ofx/OfxBundle.h"
#include "engines/zelk/ofx/OfxDescriptionCache.h"
#include "engines/zelk/ofx/OfxPluginFactory.h"
#include "engines/zelk/ofx/OfxRuntime.h"
#include "tests/ofxplugins/TestEffectLoops.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

using namespace kesp::zelk;

namespace {

/// The median time of `work` in milliseconds, `prepare` run untimed before each run.
double MedianMs(int runs, const std::function<void()>& work, const std::function<void()>& prepare)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(zdbench::ElapsedMs(start));
    }
    return zdbench::Median(std::move(times));
}

std::vector<float> Picture(int width, int height)
{
    std::vector<float> pixels(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<float>((i * 37) % 256) / 255.0f;
    for (std::size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 1.0f;
    return pixels;
}

void DirectBoxBlur(const std::vector<float>& in, std::vector<float>& out, int width, int height, int radius)
{
    std::vector<float> a = in, b(in.size());
    const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
    for (const bool horizontal : {true, false}) {
        const float* from = horizontal ? a.data() : b.data();
        float* to = horizontal ? b.data() : a.data();
        const int lines = horizontal ? height : width;
        std::vector<std::thread> threads;
        for (unsigned t = 0; t < workers; ++t) {
            const int first = static_cast<int>(static_cast<long long>(lines) * t / workers);
            const int last = static_cast<int>(static_cast<long long>(lines) * (t + 1) / workers);
            threads.emplace_back(zdtest::ofxloops::BoxBlurLines, from, to, width, height, radius, horizontal, first,
                                 last);
        }
        for (auto& thread : threads)
            thread.join();
    }
    out = a;
}

void WriteCache(const QString& path, int bundles)
{
    ofx::OfxDescriptionCache cache;
    for (int i = 0; i < bundles; ++i) {
        ofx::OfxCachedBundle bundle;
        bundle.file = {QStringLiteral("/p/B%1.ofx.bundle").arg(i), QStringLiteral("/p/B%1.ofx").arg(i), 1000 + i,
                       1700000000000 + i};
        std::vector<ofx::OfxPluginDescription> plugins;
        for (int k = 0; k < 5; ++k) {
            ofx::OfxPluginDescription plugin;
            plugin.identifier = "org.bench.P" + std::to_string(i * 5 + k);
            plugin.label = "Plug-in " + std::to_string(k);
            plugin.clips = {"Source", "Output"};
            for (int p = 0; p < 8; ++p) {
                ofx::OfxParamDescription param;
                param.name = "p" + std::to_string(p);
                param.type = "OfxParamTypeDouble";
                param.defaults = {1.5};
                param.minimum = {0};
                param.maximum = {100};
                plugin.params.push_back(param);
            }
            plugins.push_back(plugin);
        }
        bundle.SetPlugins(std::move(plugins));
        cache.Put(bundle);
    }
    cache.Write(path);
}

/// The test bundle loaded into the runtime with one instance of each of its effects.
struct LoadedEffects {
    std::shared_ptr<PluginManager> manager;
    std::shared_ptr<kesp::ledra::EffectInstance> invert;
    std::shared_ptr<kesp::ledra::EffectInstance> blur;

    bool Load(benchmark::State& state)
    {
        QStringList problems;
        auto bundle = ofx::OfxBundle::Load(
            ofx::OfxBundle::FileOf(QStringLiteral(ZD_OFX_TEST_BUNDLES "/ZDTestEffects.ofx.bundle")), "bench",
            &problems);
        if (!bundle) {
            state.SkipWithError(("the test bundle could not be loaded: " + problems.join('\n').toStdString()).c_str());
            return false;
        }
        manager = PluginManager::Create();
        for (const auto& description : bundle->Plugins())
            manager->AddPlugin(ofx::OfxPluginFactory::Make(description));
        ofx::OfxRuntime::Instance().Add(std::move(bundle));
        invert = kesp::ledra::EffectInstance::Create(*manager, ofx::OfxPluginFactory::IdOf("org.zdtest.Invert"));
        blur = kesp::ledra::EffectInstance::Create(*manager, ofx::OfxPluginFactory::IdOf("org.zdtest.BoxBlur"));
        blur->Properties()->SetStaticValue("radius", kesp::ledra::PropertyValue(5.0f));
        return true;
    }
    ~LoadedEffects()
    {
        invert.reset();
        blur.reset();
        ofx::OfxRuntime::Instance().Clear();
    }
};

/// Sizes of about 0.02, 0.2 and 2 million texels (the last one 1920 x 1080), in texels.
const int kSizes[3][2] = {{192, 108}, {607, 342}, {1920, 1080}};

void BM_OfxRenderAgainstDirectLoops(benchmark::State& state)
{
    LoadedEffects effects;
    if (!effects.Load(state))
        return;
    for (auto _ : state) {
        std::vector<zdbench::GrowthRow> inverts, blurs;
        for (const auto& size : kSizes) {
            const int w = size[0], h = size[1];
            const std::vector<float> picture = Picture(w, h);
            std::vector<float> out(picture.size());
            const int runs = w > 1000 ? 9 : 31;
            // The render action replaces the picture it is given: a fresh copy of it before each run.
            const auto restore = [&] { out = picture; };
            const auto none = [] {};
            zdbench::GrowthRow invert, blur;
            invert.size = blur.size = w * h;
            invert.measured = MedianMs(
                runs, [&] { ofx::OfxRuntime::Instance().Render(effects.invert, 0, out, w, h); }, restore);
            invert.bare = MedianMs(
                runs, [&] { zdtest::ofxloops::Invert(picture.data(), out.data(), picture.size() / 4, false); }, none);
            blur.measured = MedianMs(
                runs, [&] { ofx::OfxRuntime::Instance().Render(effects.blur, 0, out, w, h); }, restore);
            blur.bare = MedianMs(
                runs, [&] { DirectBoxBlur(picture, out, w, h, 5); }, none);
            inverts.push_back(invert);
            blurs.push_back(blur);
        }
        zdbench::PrintGrowth("\"Invert\" through the host against its loop called directly (texels)", inverts, 1.3);
        zdbench::PrintGrowth("\"Box Blur\" radius 5 through the host against its loops called directly (texels)", blurs,
                             1.3);
    }
}
BENCHMARK(BM_OfxRenderAgainstDirectLoops)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_OfxCachedStartAgainstPugixml(benchmark::State& state)
{
    QTemporaryDir folder;
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({2, 20, 200}, [&](zdbench::GrowthRow& row) {
            const QString path = folder.filePath(QStringLiteral("cache%1.xml").arg(row.size));
            WriteCache(path, row.size);
            const int runs = row.size > 100 ? 31 : 101;
            row.measured = zdbench::MedianMs(runs, [&] {
                ofx::OfxDescriptionCache cache;
                cache.Read(path);
                for (const auto& each : cache.Bundles())
                    benchmark::DoNotOptimize(each.Matches(ofx::OfxBundleFile{}));
            });
            row.bare = zdbench::MedianMs(runs, [&] {
                pugi::xml_document document;
                document.load_file(path.toUtf8().constData());
                std::size_t params = 0;
                for (pugi::xml_node b : document.child("OpenFXCache").children("Bundle"))
                    for (pugi::xml_node p : b.children("Plugin"))
                        params += std::distance(p.children("Param").begin(), p.children("Param").end());
                benchmark::DoNotOptimize(params);
            });
        });
        zdbench::PrintGrowth("A start from the description cache against pugixml reading it (bundles)", rows, 1.5);
    }
}
BENCHMARK(BM_OfxCachedStartAgainstPugixml)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
