// Plug-in host work that grows with what a plug-in does:
// - N committed values of a static parameter through the host callbacks, against the same N
//   SetPropertyCmd pushes made directly on the GUI thread (N = 100, 1,000, 10,000);
// - a 2D preset of N effect instances with 20 parameters each, written as a preset file's text
//   and read back into instances, against pugixml building, writing and parsing the same tree
//   (N = 5, 50, 500).
// Goals: the relayed commits cost at most 1.5 times the direct pushes; the preset at most 2.5
// times pugixml; ten times the work costs at most twelve times the time.

#include "commands/SetPropertyCmd.h"
#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "dazezov/UICallbacks.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/testing/TestControlsPlugin.h"
#include "engines/ledra/testing/TestPluginManager.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "projectio/PresetUtilities.h"

#include "bench/support/SteadyHeap.h"

#include <QApplication>
#include <QCoreApplication>
#include <QUndoStack>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <memory>
#include <sstream>
#include <string>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

QCoreApplication& Application()
{
    // The browser benchmarks of this program show widgets: one widget application serves both.
    static int argc = 1;
    static char name[] = "bench_dazezov";
    static char* argv[] = {name, nullptr};
    // Never destroyed: a widget application torn down among the exit handlers crashes there.
    if (!QCoreApplication::instance())
        new QApplication(argc, argv);
    return *QCoreApplication::instance();
}

std::shared_ptr<testkit::TestControlsPlugin> TwentyParameters()
{
    auto root = std::make_shared<PluginUIRootContainer>(nullptr, L"", L"", 0);
    for (int i = 0; i < 20; ++i) {
        const std::wstring key = L"p" + std::to_wstring(i);
        root->AppendChildNode(
            std::make_shared<PluginUISliderFloat>(root, key, L"", key, 0, 0.0f, 100.0f, 0.0f, 100.0f, 1));
    }
    return std::make_shared<testkit::TestControlsPlugin>(
        qvtl::QvID::Generate(), L"Twenty", root, [](PropertyManager& properties) {
            for (int i = 0; i < 20; ++i)
                properties.CreateProperty("p" + std::to_string(i), float(i), 0);
        });
}

/// A shot whose one layer holds one effect of the twenty-parameter plug-in.
struct Shot {
    Shot()
    {
        Application();
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(250);
        project = Project::Create(settings);
        composition = CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(composition);
        layer = AssetLayer::Create(qvtl::QvID::Null(), L"Layer", 0, 250, true, true);
        layer->SetParentComposition(composition->ID(), std::static_pointer_cast<LayerContainer>(composition));
        effect = EffectInstance::Create(nullptr, plugin);
        effect->SetParent(layer->ID(), composition->ID(), 0);
        callbacks.AttachServices(*effect);
        layer->Dazezov().PushBack(effect);
        composition->Layers().PushBack(layer);
        document->SetProject(project);
        model = kesp::ui::composition::CompositionModel::Create(document, composition);
        model->Reset();
    }
    PluginHost::UICallbacks callbacks;
    std::shared_ptr<testkit::TestControlsPlugin> plugin = TwentyParameters();
    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<Project> project;
    std::shared_ptr<CompositionAsset> composition;
    std::shared_ptr<AssetLayer> layer;
    EffectInstancePtr effect;
    std::shared_ptr<kesp::ui::composition::CompositionModel> model;
};

void RelayedCommits(benchmark::State& state)
{
    Shot shot;
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < count; ++i)
            shot.callbacks.CommitPropertyValue(*shot.effect, shot.effect->ID(), "p1", 0, PropertyValue(float(i)), false,
                                               false);
        state.PauseTiming();
        shot.document->CommandProcessor().UndoStack()->clear();
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
}

void DirectPushes(benchmark::State& state)
{
    Shot shot;
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < count; ++i)
            CommonModel::Push(shot.model,
                              new SetPropertyCmd(shot.model, TypeVisualEffect, shot.effect, "p1", "P1",
                                                 PropertyValue(float(i)), nullptr, false));
        state.PauseTiming();
        shot.document->CommandProcessor().UndoStack()->clear();
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
}

/// `count` instances of the twenty-parameter plug-in, with the manager that knows it.
struct PresetInstances {
    explicit PresetInstances(int64_t count)
    {
        Application();
        // The preset and its bare baseline each free their whole tree at the end of a round; with
        // the library's trimming, which of them pays for the heap's pages again each round
        // depended on what the effect search before them had left on the heap.
        zdbench::KeepHeapPages();
        plugins->AddPlugin(plugin);
        for (int64_t i = 0; i < count; ++i)
            instances.push_back(EffectInstance::Create(plugins, plugin));
    }
    std::shared_ptr<testkit::TestControlsPlugin> plugin = TwentyParameters();
    std::shared_ptr<testkit::TestPluginManager> plugins = std::make_shared<testkit::TestPluginManager>();
    std::vector<EffectInstancePtr> instances;
};

void PresetWriteAndRead(benchmark::State& state)
{
    const PresetInstances preset(state.range(0));
    const auto& instances = preset.instances;
    const auto& plugins = preset.plugins;
    for (auto _ : state) {
        // The text a preset file gets, then read back as a drop reads a file's.
        const QByteArray text = PresetUtilities::Preset2DText(instances);
        XmlDocument read;
        read.Read(text);
        QList<EffectInstancePtr> back;
        PresetUtilities::Read2DPreset(read, plugins, 0x1, back);
        benchmark::DoNotOptimize(back);
    }
    state.SetComplexityN(state.range(0));
}

void BarePugixml(benchmark::State& state)
{
    // The same preset text, written by building the same tree and read by parsing it, with
    // nothing of the data model in between.
    const PresetInstances instances(state.range(0));
    XmlDocument preset;
    PresetUtilities::Write2DPreset(preset, instances.instances);
    const QByteArray text = preset.ToByteArray();
    pugi::xml_document source;
    source.load_buffer(text.constData(), static_cast<std::size_t>(text.size()));
    for (auto _ : state) {
        pugi::xml_document written;
        written.append_copy(source.document_element());
        std::ostringstream out;
        written.save(out, "  ");
        pugi::xml_document parsed;
        const std::string bytes = out.str();
        parsed.load_buffer(bytes.data(), bytes.size());
        int elements = 0;
        for (pugi::xml_node instance : parsed.child("Preset").child("DazezovPreset").children("Instance"))
            for (pugi::xml_node node = instance.first_child(); node; node = node.next_sibling())
                ++elements;
        benchmark::DoNotOptimize(elements);
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(RelayedCommits)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(DirectPushes)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(PresetWriteAndRead)->Arg(5)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BarePugixml)->Arg(5)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond)->Complexity();
