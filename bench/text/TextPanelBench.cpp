// The Text panel over a selection in a real document (boxes of 1,000, 10,000 and 100,000
// characters in 8 formats, DejaVu Sans): select-all and the panel's reload (the walk that finds
// the mixed values, the rows, the controls filled), and one step of a size drag over every
// token (the targets, the merged format command, the refit, the typing format; the panel
// reloads only the changed value's mixed state, not the whole selection). Baselines, in the
// same run: a bare walk of the token list comparing the 17 compared format fields plus a bare
// QDataWidgetMapper::toFirst over 30 spin boxes; a bare loop setting one field on as many
// formats plus one bare layout of the text. Goals at 10,000 characters: the reload at most 3
// times its baseline, the drag step at most twice its baseline.
#include "BareTextLayout.h"
#include "GrowthTable.h"
#include "TextShotScene.h"
#include "common/CommandProcessor.h"
#include "common/InsertMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextToken.h"
#include "engines/ledra/text/TextTokenFormat.h"
#include "text/TextPanelWidget.h"
#include "text/TextPanelWidgetModel.h"
#include "text/commands/TextParagraphCmd.h"

#include <QDataWidgetMapper>
#include <QDoubleSpinBox>
#include <QFont>
#include <QStandardItemModel>
#include <QTextLayout>
#include <QUndoStack>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kesp;
using Row = ui::common::TextPanelWidgetModel::Row;

using zdbench::FillerText;

// Medians of this many runs: the machine is shared, single runs vary widely.
constexpr int kSamples = 15;

struct Scene : zdbench::TextShotScene {
    std::shared_ptr<ledra::TextLayer> layer;
    std::shared_ptr<ledra::TextBox> box;
    std::unique_ptr<ui::common::TextPanelWidget> panel;
    ui::common::TextPanelWidgetModel* rows = nullptr;

    explicit Scene(int characters)
    {
        layer = ledra::TextLayer::Create(L"Text", 400, 100, 0, 100);
        box = layer->Text();
        box->SetText(FillerText(characters), Format(24, 0));
        box->SetMode(ledra::TextBox::TextMode_Paragraph);
        box->SetMinX(-2000);
        box->SetMaxX(2000);
        // Eight formats, a run of each in turn.
        int i = 0;
        for (auto t = box->Tokens().Head(); t; t = t->Next(), ++i)
            if (t->IsCharacter())
                t->SetFormat(box->GetOrAddFormat(Format(24 + (i / 50) % 8, (i / 50) % 8)));
        layer->SetParentComposition(shot->ID(), std::static_pointer_cast<ledra::LayerContainer>(shot));
        shot->Layers().PushBack(layer);
        ui::common::InsertMsg insert(1506, std::shared_ptr<ledra::AbstractLayer>(layer), shot->ID(), 0);
        model->Notify(insert);
        panel = std::make_unique<ui::common::TextPanelWidget>(nullptr);
        panel->SetModel(model);
        rows = panel->findChild<ui::common::TextPanelWidgetModel*>();
        ui::common::SelectionChangedMsg select({{1506, {layer->ID()}}}, 1000, qvtl::QvID::Null(), 0, 0);
        model->Notify(select);
    }

    static std::shared_ptr<ledra::TextTokenFormat> Format(int size, int shade)
    {
        auto format = zdbench::DejaVuFormat(size);
        format->SetColor(ledra::KespColor(1.0f, 0.1f * float(shade), 0.0f, 1.0f, false));
        return format;
    }

    void SelectAll()
    {
        box->SetSelectionStart(box->Tokens().Head());
        box->SetSelectionEnd(box->Tokens().Tail());
        box->SetCursor(box->Tokens().Tail(), 0);
        ui::common::NotifyTextBoxField(model, box, 3400);
    }
};

// The 17 compared fields of every character's format against the first one's.
double BareWalkMs(const ledra::TextBox& box)
{
    return zdbench::MedianMs(kSamples, [&] {
        std::shared_ptr<ledra::TextTokenFormat> reference;
        unsigned mask = 0;
        for (auto t = box.Tokens().Head(); t; t = t->Next()) {
            if (!t->IsCharacter())
                continue;
            const auto f = t->Format();
            if (!reference) {
                reference = f;
                continue;
            }
            const ledra::TextTokenFormat& a = *f;
            const ledra::TextTokenFormat& b = *reference;
            mask |= (a.FamilyName() != b.FamilyName()) | (a.FaceName() != b.FaceName()) << 1
                | (a.Size() != b.Size()) << 2 | (a.Color() != b.Color()) << 3 | (a.Outlines() != b.Outlines()) << 4
                | (a.CharacterSpacing() != b.CharacterSpacing()) << 5 | (a.LineSpacing() != b.LineSpacing()) << 6
                | (a.Capitalization() != b.Capitalization()) << 7 | (a.Script() != b.Script()) << 8
                | (a.Underline() != b.Underline()) << 9 | (a.Strikethrough() != b.Strikethrough()) << 10
                | (a.VerticalScale() != b.VerticalScale()) << 11 | (a.HorizontalScale() != b.HorizontalScale()) << 12
                | (a.BaselineShift() != b.BaselineShift()) << 13
                | (a.GetStrokeLocation() != b.GetStrokeLocation()) << 14 | (a.FaceKey() != b.FaceKey()) << 15
                | (t->CodePoint() == 0) << 16;
        }
        benchmark::DoNotOptimize(mask);
    });
}

double BareMapperMs()
{
    QStandardItemModel model(30, 1);
    for (int row = 0; row < 30; ++row)
        model.setData(model.index(row, 0), double(row));
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    QDataWidgetMapper mapper;
    mapper.setModel(&model);
    mapper.setOrientation(Qt::Vertical);
    for (int row = 0; row < 30; ++row) {
        auto* box = new QDoubleSpinBox(&host);
        layout->addWidget(box);
        mapper.addMapping(box, row);
    }
    return zdbench::MedianMs(kSamples, [&] { mapper.toFirst(); });
}

double BareScrubMs(int characters)
{
    std::vector<std::shared_ptr<ledra::TextTokenFormat>> formats;
    for (int i = 0; i < characters; ++i)
        formats.push_back(Scene::Format(24, i % 8));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(24);
    const QString text = QString::fromStdWString(FillerText(characters));
    int size = 30;
    return zdbench::MedianMs(kSamples, [&] {
        ++size;
        for (const auto& format : formats)
            format->SetSize(size);
        benchmark::DoNotOptimize(zdbench::BareTextLayout(text, font, 4000.0));
    });
}

void BM_TextPanelGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<zdbench::GrowthRow> reloads;
        std::vector<zdbench::GrowthRow> scrubs;
        const double mapper = BareMapperMs();
        for (const int characters : {1000, 10000, 100000}) {
            Scene scene(characters);
            const double reload = zdbench::MedianMs(kSamples, [&] { scene.SelectAll(); });
            const double walk = BareWalkMs(*scene.box);
            int size = 30;
            scene.SelectAll();
            const double scrub = zdbench::MedianMs(kSamples, [&] { scene.rows->SetRow(Row::RowSize, ++size); });
            const double bareScrub = BareScrubMs(characters);
            std::printf("  %d characters: reload %.3f ms (walk %.3f + toFirst %.3f), drag step %.3f ms "
                        "(bare %.3f), %d undo step(s)\n",
                        characters, reload, walk, mapper, scrub, bareScrub,
                        scene.document->CommandProcessor().UndoStack()->count());
            reloads.push_back({characters, reload, walk + mapper});
            scrubs.push_back({characters, scrub, bareScrub});
        }
        zdbench::PrintGrowth("Select-all and the panel's reload per bare walk and toFirst", reloads, 3.0);
        zdbench::PrintGrowth("One size drag step over every token per bare field loop and layout", scrubs, 2.0);
    }
}
BENCHMARK(BM_TextPanelGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
