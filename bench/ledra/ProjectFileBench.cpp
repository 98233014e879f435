// Opening and saving a project file of 10,000 assets against pugixml alone and a plain write
// of the same bytes, and the peak memory of an open against pugixml's peak.
//
// Goals (medians of one run): the first open in a fresh process <= 3x pugixml's parse in a fresh
// process (BM_FirstOpenGrowth), save <= 3x BM_PugixmlSaveFile, BM_PeakMemory's "ratio" <= 2.
#include "ChildRun.h"

#include "engines/ledra/project/CopyOptions.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/testing/SampleProject.h"
#include "engines/ledra/xml/XmlDocument.h"

#include "bench/support/GrowthTable.h"

#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace kesp::ledra;

namespace {

constexpr int kAssetCount = 10000;

const std::shared_ptr<Project>& LargeProject()
{
    static const std::shared_ptr<Project> project = testkit::SampleProject::CreateLarge(kAssetCount);
    return project;
}

XmlDocument SerializedProject(const Project& project)
{
    XmlDocument document;
    document.AppendXmlDeclaration();
    XmlNode root = document.AppendRootElementNode(QStringLiteral("ZavoraDazezovProject"));
    project.Serialize(document, root);
    return document;
}

/// A folder holding the large project's file, written once.
struct ProjectFile {
    QTemporaryDir folder;
    QString path;
    QByteArray bytes;

    ProjectFile()
    {
        path = folder.filePath(QStringLiteral("large.zavpx"));
        bytes = SerializedProject(*LargeProject()).ToByteArray();
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            std::abort();
    }
    QString Scratch(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }
};

const ProjectFile& File()
{
    static const ProjectFile file;
    return file;
}

std::shared_ptr<Project> OpenProject(const QString& path)
{
    XmlDocument document;
    if (document.ReadFile(path) != XmlDocument::ReadOk)
        return nullptr;
    return Project::CreateFromXml(document.RootElementNode().ChildNode(QStringLiteral("Project")), nullptr, nullptr,
                                  CreationOption_OpenProject);
}

std::string g_program;

/// Runs the benchmark program again for one measure in a process of its own (see ChildRun.h):
/// the figure the child wrote, or -1 when it failed.
double ChildFigure(const char* measure, const char* what, const QString& path, const QString& result)
{
    QFile::remove(result);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QString::fromStdString(g_program),
                {QString::fromLatin1(measure), QString::fromLatin1(what), path, result});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return -1;
    QFile file(result);
    bool ok = false;
    const double figure = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toDouble(&ok) : 0.0;
    return ok ? figure : -1;
}

/// Writes the sample project of `assets` assets to `path`; false when it could not.
bool WriteLargeProject(int assets, const QString& path)
{
    const QByteArray bytes = SerializedProject(*testkit::SampleProject::CreateLarge(assets)).ToByteArray();
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

void BM_OpenProjectFile(benchmark::State& state)
{
    const ProjectFile& file = File();
    for (auto _ : state) {
        auto project = OpenProject(file.path);
        if (!project)
            state.SkipWithError("unreadable");
        benchmark::DoNotOptimize(project.get());
    }
    state.counters["bytes"] = static_cast<double>(file.bytes.size());
}
BENCHMARK(BM_OpenProjectFile)->Unit(benchmark::kMillisecond);

void BM_PugixmlParseFile(benchmark::State& state)
{
    const std::string path = File().path.toStdString();
    for (auto _ : state) {
        pugi::xml_document document;
        if (!document.load_file(path.c_str()))
            state.SkipWithError("unreadable");
        benchmark::DoNotOptimize(document.first_child());
    }
}
BENCHMARK(BM_PugixmlParseFile)->Unit(benchmark::kMillisecond);

/// The growth table `title` of a measure of project files of 1,000, 10,000 and 100,000 assets,
/// each written to a folder of its own: measure(row, folder, path) fills the row and is false
/// when it failed, which ends the run without a table.
void ProjectFileGrowth(benchmark::State& state, const char* title, double goalRatio,
                       const std::function<bool(zdbench::GrowthRow&, const QTemporaryDir&, const QString&)>& measure)
{
    for (auto _ : state) {
        bool failed = false;
        const auto rows = zdbench::MeasureSizes({1000, 10000, 100000}, [&](zdbench::GrowthRow& row) {
            if (failed)
                return;
            const QTemporaryDir folder;
            const QString path = folder.filePath(QStringLiteral("project.zavpx"));
            if (!WriteLargeProject(row.size, path)) {
                state.SkipWithError("not written");
                failed = true;
            } else if (!measure(row, folder, path)) {
                state.SkipWithError("unreadable");
                failed = true;
            }
        });
        if (!failed)
            zdbench::PrintGrowth(title, rows, goalRatio);
    }
}

// Opening project files of 1,000, 10,000 and 100,000 assets again and again in one process,
// against pugixml's parse of the same file, medians of three in one run. Both sides run warm: the
// goal is the first open's, below.
void BM_OpenProjectFileGrowth(benchmark::State& state)
{
    ProjectFileGrowth(state,
                      "Opening a project file again in one process (size: assets) against pugixml's parse of the "
                      "same file",
                      0.0, [](zdbench::GrowthRow& row, const QTemporaryDir&, const QString& path) {
                          bool read = true;
                          // The opened project is dropped after the clock stops: closing is no part of opening.
                          std::vector<double> opens;
                          for (int run = 0; run < 3; ++run) {
                              const auto start = std::chrono::steady_clock::now();
                              const auto project = OpenProject(path);
                              opens.push_back(zdbench::ElapsedMs(start));
                              read = read && project;
                          }
                          row.measured = zdbench::Median(opens);
                          const std::string name = path.toStdString();
                          row.bare = zdbench::MedianMs(3, [&] {
                              pugi::xml_document document;
                              read = read && document.load_file(name.c_str());
                              benchmark::DoNotOptimize(document.first_child());
                          });
                          return read;
                      });
}
BENCHMARK(BM_OpenProjectFileGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

// Opening project files of 1,000, 10,000 and 100,000 assets as the first thing a fresh process
// does, against pugixml's parse of the same file as the first thing a fresh process does: the
// project a user opens as the editor starts. Medians of five alternating pairs of child runs.
// Goal: at most three times pugixml at every size.
void BM_FirstOpenGrowth(benchmark::State& state)
{
    ProjectFileGrowth(state,
                      "Opening a project file in a fresh process (size: assets) against pugixml's parse of the "
                      "same file in a fresh process",
                      3.0, [](zdbench::GrowthRow& row, const QTemporaryDir& folder, const QString& path) {
                          const QString result = folder.filePath(QStringLiteral("figure.txt"));
                          std::vector<double> opens, parses;
                          for (int run = 0; run < 5; ++run) {
                              parses.push_back(ChildFigure("--first-open", "pugixml", path, result));
                              opens.push_back(ChildFigure("--first-open", "open", path, result));
                              if (parses.back() < 0 || opens.back() < 0)
                                  return false;
                          }
                          row.measured = zdbench::Median(opens);
                          row.bare = zdbench::Median(parses);
                          return true;
                      });
}
BENCHMARK(BM_FirstOpenGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SaveProjectFile(benchmark::State& state)
{
    const auto& project = LargeProject();
    const QString path = File().Scratch("saved.zavpx");
    for (auto _ : state) {
        if (SerializedProject(*project).WriteFile(path) != XmlDocument::WriteOk)
            state.SkipWithError("not written");
    }
}
BENCHMARK(BM_SaveProjectFile)->Unit(benchmark::kMillisecond);

/// pugixml's writer into a file that replaces the old one as a whole, like a save.
class SaveFileWriter : public pugi::xml_writer {
public:
    explicit SaveFileWriter(QSaveFile& file)
        : m_file(file)
    {
    }
    void write(const void* data, size_t size) override
    {
        m_file.write(static_cast<const char*>(data), static_cast<qint64>(size));
    }

private:
    QSaveFile& m_file;
};

void BM_PugixmlSaveFile(benchmark::State& state)
{
    pugi::xml_document document;
    document.load_buffer(File().bytes.constData(), static_cast<std::size_t>(File().bytes.size()));
    const QString path = File().Scratch("pugixml.zavpx");
    for (auto _ : state) {
        QSaveFile file(path);
        file.open(QIODevice::WriteOnly);
        SaveFileWriter writer(file);
        document.save(writer, "  ");
        if (!file.commit())
            state.SkipWithError("not written");
    }
}
BENCHMARK(BM_PugixmlSaveFile)->Unit(benchmark::kMillisecond);

/// The bytes alone: write, flush to the disk (QSaveFile syncs before it renames) and rename.
void BM_PlainWriteFile(benchmark::State& state)
{
    const QByteArray& bytes = File().bytes;
    const QString path = File().Scratch("plain.zavpx");
    for (auto _ : state) {
        QSaveFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        if (!file.commit())
            state.SkipWithError("not written");
    }
}
BENCHMARK(BM_PlainWriteFile)->Unit(benchmark::kMillisecond);

long PeakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

double ChildPeakMiB(const char* what, const QString& path, const QString& result)
{
    const double kib = ChildFigure("--peak-rss", what, path, result);
    return kib < 0 ? -1 : kib / 1024.0;
}

void BM_PeakMemory(benchmark::State& state)
{
    const ProjectFile& file = File();
    const QString result = file.Scratch("peak.txt");
    double nothing = 0, pugixml = 0, open = 0, project = 0;
    for (auto _ : state) {
        nothing = ChildPeakMiB("nothing", file.path, result);
        pugixml = ChildPeakMiB("pugixml", file.path, result) - nothing;
        open = ChildPeakMiB("open", file.path, result) - nothing;
        project = ChildPeakMiB("project", file.path, result) - nothing;
    }
    state.counters["open_MiB"] = open;
    state.counters["pugixml_MiB"] = pugixml;
    state.counters["project_MiB"] = project;
    state.counters["ratio"] = open / (pugixml + project);
}

struct RegisterPeak {
    RegisterPeak()
    {
        benchmark::RegisterBenchmark("BM_PeakMemory", BM_PeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
    }
} g_registerPeak;

} // namespace

namespace zdbench {

namespace {

/// What a child run does, kept until its figure is written.
struct ChildWork {
    std::shared_ptr<Project> project;
    pugi::xml_document document;

    /// 0 when done, 1 when the file was unreadable, 2 for a kind of work there is none of.
    int Do(const char* what, const char* projectPath)
    {
        const std::string kind(what);
        if (kind == "pugixml")
            return document.load_file(projectPath) ? 0 : 1;
        if (kind == "open") {
            project = OpenProject(QString::fromLocal8Bit(projectPath));
            return project ? 0 : 1;
        }
        if (kind == "project") {
            project = testkit::SampleProject::CreateLarge(kAssetCount);
            return 0;
        }
        return kind == "nothing" ? 0 : 2;
    }
};

int WriteFigure(const char* resultPath, const QByteArray& figure)
{
    QFile result(QString::fromLocal8Bit(resultPath));
    return result.open(QIODevice::WriteOnly) && result.write(figure) == figure.size() ? 0 : 1;
}

} // namespace

int RunPeakRssChild(const char* what, const char* projectPath, const char* resultPath)
{
    ChildWork work;
    const int done = work.Do(what, projectPath);
    return done != 0 ? done : WriteFigure(resultPath, QByteArray::number(static_cast<qlonglong>(PeakKiB())));
}

int RunFirstOpenChild(const char* what, const char* projectPath, const char* resultPath)
{
    ChildWork work;
    const auto start = std::chrono::steady_clock::now();
    const int done = work.Do(what, projectPath);
    const double ms = zdbench::ElapsedMs(start);
    return done != 0 ? done : WriteFigure(resultPath, QByteArray::number(ms, 'f', 4));
}

void SetProgram(const char* program) { g_program = program; }

} // namespace zdbench
