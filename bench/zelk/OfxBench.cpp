// Costs of the OpenFX host, each against the same work without it, in the same run, at three
// sizes about 10 x apart:
//   "Invert" and "Box Blur" (radius 5) of the test bundle through the runtime's render action -
//   goal: at most 1.3 x the same loops called directly (the plug-in's own loops, on the same
//   float RGBA picture, the blur on as many threads as the host's multithread suite runs; the
//   host hands the picture over as it is and takes the output back in its place, the plug-in
//   copies it for its blur; the picture given back before each run is not timed);
//   a start of the editor's side from a cache of 2, 20 and 200 bundles (reading and checking the
//   cache) - goal: at most 1.5 x reading the same file with pugixml alone.
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/zelk/PluginManager.h"
#include "engines/zelk/ofx/OfxBundle.h"
#include "engines/zelk/ofx/OfxDescriptionCache.h"
#include "engines/zelk/ofx/OfxPluginFactory.h"
#include "engines/zelk/ofx/OfxRuntime.h"
#include "tests/ofxplugins/TestEffectLoops.h"

#include <QTemporaryDir>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

using namespace kesp::zelk;

namespace {

/// The median time of `work`, `prepare` run untimed before each run.
double Median(int runs, const std::function<void()>& work, const std::function<void()>& prepare = {})
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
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

void DirectInvert(const std::vector<float>& in, std::vector<float>& out)
{
    zdtest::ofxloops::Invert(in.data(), out.data(), in.size() / 4, false);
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

} // namespace

int main()
{
    const QString bundleFolder = QStringLiteral(ZD_OFX_TEST_BUNDLES "/ZDTestEffects.ofx.bundle");
    QStringList problems;
    auto bundle = ofx::OfxBundle::Load(ofx::OfxBundle::FileOf(bundleFolder), "bench", &problems);
    if (!bundle) {
        std::fprintf(stderr, "The test bundle could not be loaded: %s\n", problems.join('\n').toUtf8().constData());
        return 1;
    }
    auto manager = PluginManager::Create();
    for (const auto& description : bundle->Plugins())
        manager->AddPlugin(ofx::OfxPluginFactory::Make(description));
    ofx::OfxRuntime::Instance().Add(std::move(bundle));
    const auto invert = kesp::ledra::EffectInstance::Create(*manager, ofx::OfxPluginFactory::IdOf("org.zdtest.Invert"));
    const auto blur = kesp::ledra::EffectInstance::Create(*manager, ofx::OfxPluginFactory::IdOf("org.zdtest.BoxBlur"));
    blur->Properties()->SetStaticValue("radius", kesp::ledra::PropertyValue(5.0f));

    const int sizes[3][2] = {{192, 108}, {607, 342}, {1920, 1080}};
    std::printf("%-12s %12s %12s %8s %12s %12s %8s\n", "size", "invert host", "direct", "ratio", "blur host", "direct",
                "ratio");
    double previous[2] = {0, 0};
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        const std::vector<float> picture = Picture(w, h);
        std::vector<float> out(picture.size());
        const int runs = w > 1000 ? 7 : 21;
        // The render action replaces the picture it is given: a fresh copy of it before each run.
        const auto restore = [&] { out = picture; };
        const double hostInvert = Median(
            runs, [&] { ofx::OfxRuntime::Instance().Render(invert, 0, out, w, h); }, restore);
        const double directInvert = Median(runs, [&] { DirectInvert(picture, out); });
        const double hostBlur = Median(
            runs, [&] { ofx::OfxRuntime::Instance().Render(blur, 0, out, w, h); }, restore);
        const double directBlur = Median(runs, [&] { DirectBoxBlur(picture, out, w, h, 5); });
        std::printf("%5dx%-6d %10.2fms %10.2fms %7.2fx %10.2fms %10.2fms %7.2fx", w, h, hostInvert, directInvert,
                    hostInvert / directInvert, hostBlur, directBlur, hostBlur / directBlur);
        if (previous[0] > 0)
            std::printf("   growth %.1fx / %.1fx", hostInvert / previous[0], hostBlur / previous[1]);
        std::printf("\n");
        previous[0] = hostInvert;
        previous[1] = hostBlur;
    }

    QTemporaryDir folder;
    std::printf("\n%-8s %14s %14s %8s\n", "bundles", "cache start", "pugixml", "ratio");
    for (const int count : {2, 20, 200}) {
        const QString path = folder.filePath(QStringLiteral("cache%1.xml").arg(count));
        WriteCache(path, count);
        const double ours = Median(15, [&] {
            ofx::OfxDescriptionCache cache;
            cache.Read(path);
            for (const auto& each : cache.Bundles())
                (void)each.Matches(ofx::OfxBundleFile{});
        });
        const double bare = Median(15, [&] {
            pugi::xml_document document;
            document.load_file(path.toUtf8().constData());
            std::size_t plugins = 0;
            for (pugi::xml_node b : document.child("OpenFXCache").children("Bundle"))
                for (pugi::xml_node p : b.children("Plugin"))
                    plugins += std::distance(p.children("Param").begin(), p.children("Param").end());
            (void)plugins;
        });
        std::printf("%-8d %12.3fms %12.3fms %7.2fx\n", count, ours, bare, ours / bare);
    }
    ofx::OfxRuntime::Instance().Clear();
    return 0;
}
