// Serialising, parsing and copying a project of 10,000 assets.
#include "engines/ledra/project/CopyOptions.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/testing/SampleProject.h"

#include <benchmark/benchmark.h>

using namespace kesp::ledra;

namespace {

constexpr int kAssetCount = 10000;

const std::shared_ptr<Project>& LargeProject()
{
    // Built on the first call and shared by all the benchmarks here, since making it is costly.
    // The pointer is constant but the project is not: a change made by one benchmark is seen by
    // those that run later.
    static const std::shared_ptr<Project> project = testkit::SampleProject::CreateLarge(kAssetCount);
    return project;
}

QByteArray LargeProjectText()
{
    // The same steps as the timed serialising below, done once to give the reading benchmarks
    // their input.
    XmlDocument document;
    document.AppendXmlDeclaration();
    XmlNode root = document.AppendRootElementNode(QStringLiteral("ZavoraDazezovProject"));
    LargeProject()->Serialize(document, root);
    return document.ToByteArray();
}

void BM_SerializeProject(benchmark::State& state)
{
    const auto& project = LargeProject();
    // Kept outside the loop so that the last text's size can be reported after it.
    std::size_t bytes = 0;
    for (auto _ : state) {
        // A new document each round. Making it, turning it into text and freeing it all count
        // towards the time.
        XmlDocument document;
        document.AppendXmlDeclaration();
        XmlNode root = document.AppendRootElementNode(QStringLiteral("ZavoraDazezovProject"));
        project->Serialize(document, root);
        const QByteArray text = document.ToByteArray();
        bytes = static_cast<std::size_t>(text.size());
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SerializeProject)->Unit(benchmark::kMillisecond);

void BM_ParseProject(benchmark::State& state)
{
    const QByteArray text = LargeProjectText();
    for (auto _ : state) {
        XmlDocument document;
        if (!document.Read(text))
            state.SkipWithError("unreadable");
        // Builds the project from the "Project" element below the root. The project and the
        // document are freed at the end of each round, inside the time.
        auto project = Project::CreateFromXml(document.RootElementNode().ChildNode(QStringLiteral("Project")), nullptr,
                                              nullptr, CreationOption_OpenProject);
        benchmark::DoNotOptimize(project.get());
    }
}
BENCHMARK(BM_ParseProject)->Unit(benchmark::kMillisecond);

// The XML reading alone. Taken from `BM_ParseProject` it leaves the cost of building the objects:
// 300 ms against 80 ms would mean 220 ms.
void BM_ReadDocumentOnly(benchmark::State& state)
{
    const QByteArray text = LargeProjectText();
    for (auto _ : state) {
        XmlDocument document;
        benchmark::DoNotOptimize(document.Read(text));
    }
}
BENCHMARK(BM_ReadDocumentOnly)->Unit(benchmark::kMillisecond);

void BM_TakeRenderCopy(benchmark::State& state)
{
    const auto& project = LargeProject();
    // One target for all rounds: only the first fills an empty project, the later ones copy over
    // what an earlier round left, from an unchanged source.
    const auto renderCopy = Project::Create(AudioVideoSettings());
    for (auto _ : state)
        renderCopy->TakeCopyOf(*project, CopyOption_RenderCopy);
}
BENCHMARK(BM_TakeRenderCopy)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

void BM_TakeRenderCopyAfterOneChange(benchmark::State& state)
{
    const auto& project = LargeProject();
    const auto renderCopy = Project::Create(AudioVideoSettings());
    // Fills the copy before timing, so that each timed round starts from a copy just one change
    // behind.
    renderCopy->TakeCopyOf(*project, CopyOption_RenderCopy);
    int round = 0;
    for (auto _ : state) {
        // The counter makes the name new in every round, so there is always a real change to take
        // over. The renaming itself is timed too.
        project->Assets().All()[1]->SetName(L"renamed " + std::to_wstring(++round));
        renderCopy->TakeCopyOf(*project, CopyOption_RenderCopy);
    }
}
BENCHMARK(BM_TakeRenderCopyAfterOneChange)->Unit(benchmark::kMillisecond);

void BM_FirstRenderCopy(benchmark::State& state)
{
    const auto& project = LargeProject();
    for (auto _ : state) {
        // Starts from nothing each round, unlike the benchmarks that reuse their target; freeing
        // the copy is part of the time.
        auto copy = Project::Copy(project, CopyOption_RenderCopy);
        benchmark::DoNotOptimize(copy.get());
    }
}
BENCHMARK(BM_FirstRenderCopy)->Unit(benchmark::kMillisecond);

} // namespace
