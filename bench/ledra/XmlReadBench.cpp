// Reading project texts of 1,000, 10,000 and 100,000 assets: the XML read alone and the whole
// open (read and build the project), each timed against pugixml's parse of the same bytes in
// the same iteration.
//
// Goal: "ns_per_byte" about the same at the three sizes (the read and the open grow with the
// text, nothing faster). "open_ratio" is the warm open of a process that has read the text
// before; the goal of three times pugixml is the first open's, in ProjectFileBench's
// BM_FirstOpenGrowth.
#include "engines/ledra/project/CopyOptions.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/testing/SampleProject.h"
#include "engines/ledra/xml/XmlDocument.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <chrono>
#include <map>
#include <memory>

using namespace kesp::ledra;

namespace {

const QByteArray& ProjectText(int assets)
{
    static std::map<int, QByteArray> texts;
    QByteArray& text = texts[assets];
    if (text.isEmpty()) {
        XmlDocument document;
        document.AppendXmlDeclaration();
        XmlNode root = document.AppendRootElementNode(QStringLiteral("ZavoraDazezovProject"));
        testkit::SampleProject::CreateLarge(assets)->Serialize(document, root);
        text = document.ToByteArray();
    }
    return text;
}

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

/// Times `read` (the benchmark's time) and pugixml's parse of the same bytes, and reports their
/// ratio and the time per byte. What `read` gives back is destroyed outside the timing: a
/// close is not part of an open.
template <typename Read>
void AgainstPugixml(benchmark::State& state, const char* ratioName, Read read)
{
    const QByteArray& text = ProjectText(static_cast<int>(state.range(0)));
    double ours = 0;
    double pugixml = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        {
            pugi::xml_document document;
            if (!document.load_buffer(text.constData(), static_cast<std::size_t>(text.size())))
                state.SkipWithError("pugixml cannot parse");
            benchmark::DoNotOptimize(document.first_child());
        }
        pugixml += Seconds(start);
        start = std::chrono::steady_clock::now();
        const auto result = read(text);
        const double elapsed = Seconds(start);
        if (!result)
            state.SkipWithError("unreadable");
        ours += elapsed;
        state.SetIterationTime(elapsed);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
    state.counters[ratioName] = ours / pugixml;
    state.counters["ns_per_byte"] = ours * 1e9 / (static_cast<double>(state.iterations()) * text.size());
}

void BM_ReadText(benchmark::State& state)
{
    AgainstPugixml(state, "read_ratio", [](const QByteArray& text) {
        auto document = std::make_unique<XmlDocument>();
        return document->Read(text) ? std::move(document) : nullptr;
    });
}
BENCHMARK(BM_ReadText)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OpenText(benchmark::State& state)
{
    AgainstPugixml(state, "open_ratio", [](const QByteArray& text) -> std::shared_ptr<Project> {
        XmlDocument document;
        if (!document.Read(text))
            return nullptr;
        return Project::CreateFromXml(document.RootElementNode().ChildNode(QStringLiteral("Project")), nullptr, nullptr,
                                      CreationOption_OpenProject);
    });
}
BENCHMARK(BM_OpenText)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
