// What reading copied layers costs: a payload of 10, 100 and 1,000 layers as the copy side
// writes it (the count, then each layer's XML text), each layer with a four-point mask, an
// opacity key frame and a curves effect, read back with `ClipboardUtilities::ReadLayer` against
// pugixml parsing the same texts. Goal: at most 3 times the bare parse.

#include "common/ClipboardUtilities.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/effects/EffectInstance.h"

#include "bench/composition/MaskedLayerShot.h"
#include "bench/support/GrowthTable.h"

#include <QDataStream>
#include <QStringList>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <chrono>
#include <string>
#include <vector>

namespace {

using kesp::ui::common::ClipboardUtilities;
using zdbench::ElapsedMs;
using zdbench::Median;

// Writes the layers to text once, before any clock starts, then has both sides read that same text
// three times. The product side goes through the stream and the document, while the bare side
// hands UTF-8 strings straight to the parser, so the ratio shows what is spent on top of parsing.
void BM_ReadLayerGrowth(benchmark::State& state)
{
    using namespace kesp::ledra;
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({10, 100, 1000}, [&](zdbench::GrowthRow& row) {
            std::shared_ptr<Project> project;
            std::shared_ptr<CompositionAsset> shot;
            const auto solid = SolidAsset::Create(L"Solid", KespColor(), 100, 100, 1.0);
            zdbench::MakeMaskedLayerShot(row.size, project, shot, [&](AssetLayer& layer) {
                layer.SetAssetID(solid->ID());
                auto effect = EffectInstance::Create(BuiltIn2DPluginQvID::Curves2DPluginID,
                                                     EffectInstance::VisualEffect, 1, L"Curves");
                layer.Dazezov().PushBack(effect);
            });
            // The solid is made before the shot because the layers need its ID, but it can join
            // the assets only now, as the project is created along with the shot. The document
            // handed to the reads then holds the asset that the layers name.
            project->Assets().All().PushBack(solid);
            kesp::ui::common::KespDocument document;
            document.SetProject(project);
            QStringList texts;
            for (const auto& layer : shot->Layers())
                texts << ClipboardUtilities::XmlText<AbstractLayer>(*layer);
            const QByteArray payload = ClipboardUtilities::WriteXmlTexts(texts);
            // Converted ahead of the runs, so that the bare side is not charged for turning the
            // strings into UTF-8.
            std::vector<std::string> utf8;
            for (const QString& text : texts)
                utf8.push_back(text.toStdString());
            std::vector<double> read, bare;
            for (int run = 0; run < 3; ++run) {
                // A new stream starts at the front of the payload again; the one from the run
                // before has already been read through.
                QDataStream stream(payload);
                std::size_t made = 0;
                const auto start = std::chrono::steady_clock::now();
                ClipboardUtilities::ReadList(stream, [&](QString& message) {
                    made += ClipboardUtilities::ReadLayer(document, stream, message) != nullptr;
                });
                read.push_back(ElapsedMs(start));
                // A layer that comes back null adds nothing to the count, so a single failed read
                // marks the benchmark as failed.
                if (made != std::size_t(row.size))
                    state.SkipWithError("a layer was not read back");
                const auto bareStart = std::chrono::steady_clock::now();
                for (const std::string& text : utf8) {
                    // A new document for each text, so building and freeing its tree are both
                    // timed. The parse works on its own copy of the buffer, which leaves the
                    // strings intact for the next run.
                    pugi::xml_document xml;
                    benchmark::DoNotOptimize(xml.load_buffer(text.data(), text.size()));
                }
                bare.push_back(ElapsedMs(bareStart));
            }
            row.measured = Median(read);
            row.bare = Median(bare);
        });
        zdbench::PrintGrowth("Reading copied layers (mask, key frame, effect each) against pugixml parsing them", rows,
                             3.0);
    }
}
BENCHMARK(BM_ReadLayerGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
