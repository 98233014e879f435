// Making the 3D model animation assets of a glTF file holding 10, 100 and 1,000 animations: every
// animation from one reading of the file (`Model3DAnimationAsset::CreateAll`, what the bin's
// animation import does), against one reading of the file per animation (`Create(path, index)`
// for each index), the cost that grows with the square of the count. The first should grow about
// 10x per 10x.
// Run: ./bench_ledra --benchmark_filter=Animations

#include "engines/ledra/assets/Model3DAnimationAsset.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <map>
#include <memory>

using namespace kesp::ledra;

namespace {

/// A glTF file of one triangle whose node is moved by `count` animations of one second each.
QString AnimatedFile(const QTemporaryDir& folder, int count)
{
    QByteArray buffer;
    auto floats = [&buffer](std::initializer_list<float> values) {
        for (float v : values)
            buffer.append(reinterpret_cast<const char*>(&v), sizeof v);
    };
    floats({0, 0, 0, 1, 0, 0, 0, 1, 0}); // the corners: 36 bytes
    floats({0, 1}); // the key times: 8 bytes
    floats({0, 0, 0, 1, 0, 0}); // the positions at those times: 24 bytes
    const QJsonArray views{QJsonObject{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 36}},
                           QJsonObject{{"buffer", 0}, {"byteOffset", 36}, {"byteLength", 8}},
                           QJsonObject{{"buffer", 0}, {"byteOffset", 44}, {"byteLength", 24}}};
    const QJsonArray accessors{QJsonObject{{"bufferView", 0},
                                           {"componentType", 5126},
                                           {"count", 3},
                                           {"type", "VEC3"},
                                           {"min", QJsonArray{0, 0, 0}},
                                           {"max", QJsonArray{1, 1, 0}}},
                               QJsonObject{{"bufferView", 1},
                                           {"componentType", 5126},
                                           {"count", 2},
                                           {"type", "SCALAR"},
                                           {"min", QJsonArray{0}},
                                           {"max", QJsonArray{1}}},
                               QJsonObject{{"bufferView", 2}, {"componentType", 5126}, {"count", 2}, {"type", "VEC3"}}};
    QJsonArray animations;
    for (int i = 0; i < count; ++i)
        animations.append(QJsonObject{
            {"name", QStringLiteral("Take %1").arg(i)},
            {"channels",
             QJsonArray{QJsonObject{{"sampler", 0}, {"target", QJsonObject{{"node", 0}, {"path", "translation"}}}}}},
            {"samplers", QJsonArray{QJsonObject{{"input", 1}, {"output", 2}}}}});
    const QJsonObject gltf{
        {"asset", QJsonObject{{"version", "2.0"}}},
        {"scene", 0},
        {"scenes", QJsonArray{QJsonObject{{"nodes", QJsonArray{0}}}}},
        {"nodes", QJsonArray{QJsonObject{{"mesh", 0}}}},
        {"meshes",
         QJsonArray{
             QJsonObject{{"primitives", QJsonArray{QJsonObject{{"attributes", QJsonObject{{"POSITION", 0}}}}}}}}},
        {"buffers",
         QJsonArray{
             QJsonObject{{"byteLength", buffer.size()},
                         {"uri", QString::fromLatin1("data:application/octet-stream;base64," + buffer.toBase64())}}}},
        {"bufferViews", views},
        {"accessors", accessors},
        {"animations", animations}};
    const QString path = folder.filePath(QStringLiteral("takes%1.gltf").arg(count));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(gltf).toJson(QJsonDocument::Compact));
    return path;
}

/// The file of each count, written once for the whole run.
const std::wstring& FileOf(int count)
{
    static QTemporaryDir folder;
    static std::map<int, std::wstring> files;
    auto& path = files[count];
    if (path.empty())
        path = AnimatedFile(folder, count).toStdWString();
    return path;
}

void BM_AnimationsFromOneReading(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::wstring& path = FileOf(count);
    for (auto _ : state) {
        const auto animations = Model3DAnimationAsset::CreateAll(path);
        if (int(animations.size()) != count || animations.back()->FrameCount() != 30)
            state.SkipWithError("the file's animations were not all read");
        benchmark::DoNotOptimize(animations.data());
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_AnimationsFromOneReading)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_AnimationsFromOneReadingEach(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::wstring& path = FileOf(count);
    for (auto _ : state) {
        for (int index = 0; index < count; ++index)
            benchmark::DoNotOptimize(Model3DAnimationAsset::Create(path, index).get());
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_AnimationsFromOneReadingEach)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNSquared);

} // namespace
