// Open and save of a 10,000-layer project through the project-file layer (progress dialog's
// worker, root checks, path rewriting, material completion, atomic write) beside the data
// model's own read and write of the same file. Run with QT_QPA_PLATFORM=offscreen.
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "projectio/ProjectIO.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

namespace ledra = kesp::ledra;
using namespace kesp::ui::common;

constexpr int kLayers = 10000;
constexpr int kMedia = 100;

// Builds one composition whose layers cycle through the media: layer i refers by ID to asset i %
// 100, so layer 250 uses clip 50 and each clip serves 100 layers. Every asset goes into both the
// project's asset list and its bin.
std::shared_ptr<ledra::Project> LargeProject()
{
    ledra::AudioVideoSettings settings;
    auto project = ledra::Project::Create(settings);
    std::vector<std::shared_ptr<ledra::MediaAsset>> media;
    for (int i = 0; i < kMedia; ++i) {
        media.push_back(ledra::MediaAsset::Create(L"/media/clip " + std::to_wstring(i) + L".mp4"));
        project->Assets().All().PushBack(media.back());
        project->Bin()->AppendAsset(media.back());
    }
    auto shot = ledra::CompositionAsset::Create(L"Shot", settings);
    for (int i = 0; i < kLayers; ++i)
        shot->Layers().PushBack(ledra::AssetLayer::Create(media[i % kMedia]->ID(), L"Layer", 0, 100, true, false));
    project->Assets().All().PushBack(shot);
    project->Bin()->AppendAsset(shot);
    return project;
}

// Members are initialised in declaration order: path is derived from folder, and the constructor
// body saves only once folder, project and path exist. The temporary folder has to outlive all
// reads of that file.
struct Fixture {
    QTemporaryDir folder;
    std::shared_ptr<ledra::Project> project = LargeProject();
    QString path = folder.filePath("large.zavpx");
    Fixture() { ProjectIO::SaveProject(5000, path, project, 2, QString(), QString(), false); }
};

// The fixture is built on the first call, by whichever benchmark runs first. Each benchmark calls
// this before its loop, so building and first saving the project stay out of the timings.
Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void BM_DataModelSave(benchmark::State& state)
{
    Fixture& f = Shared();
    // A name of its own keeps the fixture's file untouched, since both open benchmarks read that
    // one.
    const QString path = f.folder.filePath("model.xml");
    // The XML tree is rebuilt in each iteration, so the time covers serialising as well as
    // writing.
    for (auto _ : state) {
        ledra::XmlDocument document;
        document.AppendXmlDeclaration();
        ledra::XmlNode root = document.AppendRootElementNode("ZavoraDazezovProject");
        f.project->Serialize(document, root);
        benchmark::DoNotOptimize(document.WriteFile(path));
    }
}
BENCHMARK(BM_DataModelSave)->Unit(benchmark::kMillisecond);

void BM_ProjectSave(benchmark::State& state)
{
    Fixture& f = Shared();
    const QString path = f.folder.filePath("saved.zavpx");
    for (auto _ : state)
        benchmark::DoNotOptimize(ProjectIO::SaveProject(5000, path, f.project, 2, QString(), QString(), false));
}
BENCHMARK(BM_ProjectSave)->Unit(benchmark::kMillisecond);

void BM_DataModelOpen(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        ledra::XmlDocument document;
        // This reads the file written by SaveProject, so both open benchmarks parse the same
        // content; here the "Project" node below the root goes straight to the data model.
        document.ReadFile(f.path);
        benchmark::DoNotOptimize(
            ledra::Project::CreateFromXml(document.RootElementNode().ChildNode("Project"), nullptr, nullptr, 1));
    }
}
BENCHMARK(BM_DataModelOpen)->Unit(benchmark::kMillisecond);

void BM_ProjectOpen(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        const ProjectLoadResult result = ProjectIO::OpenProject(f.path, 5000, nullptr, nullptr, nullptr, nullptr);
        // A failed open is reported as a benchmark error with its text, so it can't pass for a
        // fast run.
        if (!result.succeeded)
            state.SkipWithError(result.errorText.toStdString().c_str());
        benchmark::DoNotOptimize(result.project);
    }
}
BENCHMARK(BM_ProjectOpen)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt's widget classes need the application object before any benchmark runs. It also takes the
    // arguments it recognises out of argc and argv before the benchmark library parses the rest.
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
