// What the row editors cost against the Qt work they stand on, in the same run:
// - a layer combo box on a 1,000-layer shot (the depth-source filter, depth chains of 10):
//   `Populate` and every row's text and layer, against a QComboBox over a QSortFilterProxyModel
//   of the same names (goal: at most 3 times);
// - a sequence-object combo box whose owner's range holds 1,000 clips on 10 tracks: every text
//   and tool tip after a refresh, against a QStandardItemModel of the same texts (goal: at most
//   3 times; the rows are walked once per refresh, not once per row);
// - a 400 px custom control painted through the effect instance's entry points, against the
//   same GL drawing called directly from a plain QOpenGLWidget (goal: at most 1.5 times).

#include "common/rows/EditorDescriptors.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/effects/Abstract3DEffect.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/testing/TestCustomControlPlugin.h"
#include "inspector/editors/LayerComboBox.h"
#include "inspector/editors/OpenGLEditorWidget.h"
#include "inspector/editors/SequenceObjectComboBox.h"

#include <QApplication>
#include <QComboBox>
#include <QOpenGLWidget>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStringListModel>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace kesp;
using kesp::ledra::testkit::TestCustomControlPlugin;

struct LargeShot {
    LargeShot()
    {
        composition = ledra::CompositionAsset::Create(L"Shot", ledra::AudioVideoSettings());
        owner = ledra::AssetLayer::Create(qvtl::QvID::Generate(), L"Owner", 0, 100, true, false);
        Add(owner);
        // 999 more: chains of ten 3D effect layers, each respecting the depth of the one before;
        // the first of every other chain respects the owner's (so half the layers are hidden).
        qvtl::QvID previous = owner->ID();
        for (int i = 1; i < 1000; ++i) {
            const std::wstring name = L"Layer " + std::to_wstring(i);
            auto layer = ledra::Effect3DLayer::Create(
                name, ledra::Abstract3DEffect::Create(qvtl::QvID::Generate(), name), 100, 100, 0, 100);
            const int chain = (i - 1) / 10;
            const bool first = (i - 1) % 10 == 0;
            layer->SetDepthLayer(first ? (chain % 2 == 0 ? owner->ID() : qvtl::QvID::Null()) : previous);
            previous = layer->ID();
            Add(layer);
            names << QString::fromStdWString(name);
        }
    }
    void Add(const ledra::LayerPtr& layer)
    {
        layer->SetParentComposition(composition->ID(), composition);
        composition->Layers().PushBack(layer);
    }

    std::shared_ptr<ledra::CompositionAsset> composition;
    ledra::LayerPtr owner;
    QStringList names;
};

void ReadEveryRow(const QComboBox& combo, int role)
{
    for (int row = 0; row < combo.count(); ++row) {
        benchmark::DoNotOptimize(combo.itemText(row));
        benchmark::DoNotOptimize(combo.itemData(row, role));
    }
}

void BM_LayerComboPopulate(benchmark::State& state)
{
    LargeShot shot;
    ui::common::LayerComboBox combo;
    ui::common::LayerListEditor filter({0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2});
    filter.excludeCompositeShotsAndDepthUsers = true;
    combo.SetFilter(filter);
    while (!combo.IsInitialized())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    for (auto _ : state) {
        combo.Populate(shot.composition, shot.owner);
        ReadEveryRow(combo, Qt::UserRole);
    }
    state.counters["rows"] = combo.count();
}
BENCHMARK(BM_LayerComboPopulate)->Unit(benchmark::kMillisecond);

void BM_ComboOverProxyOfTheSameNames(benchmark::State& state)
{
    LargeShot shot;
    QStringListModel names;
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&names);
    QComboBox combo;
    combo.setModel(&proxy);
    for (auto _ : state) {
        names.setStringList(shot.names);
        ReadEveryRow(combo, Qt::DisplayRole);
    }
    state.counters["rows"] = combo.count();
}
BENCHMARK(BM_ComboOverProxyOfTheSameNames)->Unit(benchmark::kMillisecond);

struct LargeEdit {
    LargeEdit()
    {
        ledra::AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        sequence = ledra::EditorSequence::Create(L"Edit", settings);
        for (int t = 0; t < 10; ++t) {
            auto track = ledra::VideoTrack::Create(L"V" + std::to_wstring(t + 1));
            sequence->InsertVideoTrack(static_cast<std::size_t>(t), track);
            for (int c = 0; c < 100; ++c) {
                auto clip = ledra::AssetVisualObject::CreateEmpty();
                clip->SetName(L"Clip " + std::to_wstring(c));
                clip->SetFrames(c * 10, c * 10 + 10);
                track->InsertObject(clip);
                if (t == 0 && c == 0)
                    owner = clip;
            }
        }
        // The owner spans every clip.
        owner->SetFrames(0, 1000);
    }
    std::shared_ptr<ledra::EditorSequence> sequence;
    ledra::SequenceObjectPtr owner;
};

void BM_SequenceObjectComboTexts(benchmark::State& state)
{
    LargeEdit edit;
    ui::common::SequenceObjectComboBox combo;
    combo.SetFilter(ui::common::SequenceObjectListEditor(ui::common::SequenceObjectListEditor::VisualClips{{0, 1, 2}}));
    combo.Populate(edit.sequence, edit.owner);
    for (auto _ : state) {
        combo.Refresh();
        ReadEveryRow(combo, Qt::ToolTipRole);
    }
    state.counters["rows"] = combo.count();
}
BENCHMARK(BM_SequenceObjectComboTexts)->Unit(benchmark::kMillisecond);

void BM_StandardModelOfTheSameTexts(benchmark::State& state)
{
    LargeEdit edit;
    ui::common::SequenceObjectComboBox source;
    source.SetFilter(
        ui::common::SequenceObjectListEditor(ui::common::SequenceObjectListEditor::VisualClips{{0, 1, 2}}));
    source.Populate(edit.sequence, edit.owner);
    QStringList texts;
    QStringList tips;
    for (int row = 0; row < source.count(); ++row) {
        texts << source.itemText(row);
        tips << source.itemData(row, Qt::ToolTipRole).toString();
    }
    QStandardItemModel model;
    QComboBox combo;
    combo.setModel(&model);
    for (auto _ : state) {
        model.clear();
        for (int row = 0; row < texts.size(); ++row) {
            auto* item = new QStandardItem(texts[row]);
            item->setToolTip(tips[row]);
            model.appendRow(item);
        }
        ReadEveryRow(combo, Qt::ToolTipRole);
    }
    state.counters["rows"] = combo.count();
}
BENCHMARK(BM_StandardModelOfTheSameTexts)->Unit(benchmark::kMillisecond);

/// The same drawing without the editor and the entry points.
class DirectControl : public QOpenGLWidget {
protected:
    void paintGL() override
    {
        TestCustomControlPlugin::DrawControl(static_cast<int>(width() * devicePixelRatioF()),
                                             static_cast<int>(height() * devicePixelRatioF()), 100.0, 100.0);
    }
};

void BM_CustomControlPaint(benchmark::State& state)
{
    auto plugin = std::make_shared<TestCustomControlPlugin>();
    auto effect = ledra::EffectInstance::Create(qvtl::QvID::Generate(), 0, 1, L"Fx");
    effect->SetPluginObject(plugin);
    ui::common::OpenGLEditorWidget widget(QSize(400, 400), QSize(400, 400), nullptr);
    widget.setFocusPolicy(Qt::ClickFocus);
    widget.SetLarge(true);
    widget.resize(400, 400);
    widget.Attach(nullptr, effect, "control");
    widget.show();
    for (auto _ : state) {
        benchmark::DoNotOptimize(widget.grabFramebuffer());
        plugin->ClearCalls();
    }
}
BENCHMARK(BM_CustomControlPaint)->Unit(benchmark::kMillisecond);

void BM_DirectGLPaint(benchmark::State& state)
{
    DirectControl widget;
    widget.resize(400, 400);
    widget.show();
    for (auto _ : state)
        benchmark::DoNotOptimize(widget.grabFramebuffer());
}
BENCHMARK(BM_DirectGLPaint)->Unit(benchmark::kMillisecond);

} // namespace
