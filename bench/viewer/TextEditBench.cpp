// One key typed into a paragraph box edited on the canvas, in a real document (DejaVu Sans
// 24 px, a 400 px wide box of 200, 2,000 and 20,000 characters in paragraphs of 100): the
// editing control's key handling and its command, the layout, the caret and selection queries
// the control and the input method ask, and the layout drawn into a 400 x 1200 picture. The
// baseline, measured in the same run, is a bare QTextLayout of the text laid out 400 px wide, its
// lines within the picture drawn into the same picture (the box draws none outside its frame). Goal at 2,000
// characters: at most twice the baseline.
#include "GrowthTable.h"
#include "TextShotScene.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "engines/glarn/text/GlarnTextData.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextToken.h"
#include "render/TimelineProxies.h"
#include "text/TextTools.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/ControlFactory.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/selection/CanvasSelection.h"
#include "viewer/textcontrols/TextEditControl.h"

#include <QFont>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QTextLayout>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

using namespace kesp;
using zdbench::FillerText;

constexpr int kWidth = 400;
constexpr int kHeight = 1200;
constexpr int kKeys = 20;

struct Scene : zdbench::TextShotScene {
    std::shared_ptr<ledra::TextLayer> layer;
    std::shared_ptr<ledra::TextBox> box;
    std::shared_ptr<ui::viewer::TimelineProxy> proxy;
    std::shared_ptr<ui::viewer::ControlManager> manager;
    std::shared_ptr<ui::viewer::TextEditControl> control;
    QImage picture{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};

    explicit Scene(int characters)
    {
        layer = ledra::TextLayer::Create(L"Text", kWidth, kHeight, 0, 100);
        box = layer->Text();
        box->SetText(FillerText(characters), zdbench::DejaVuFormat(24));
        box->SetMode(ledra::TextBox::TextMode_Paragraph);
        box->SetMinX(-kWidth / 2.0f);
        box->SetMaxX(kWidth / 2.0f);
        box->SetMinY(-float(kHeight));
        box->SetMaxY(0.0f);
        // The caret in the middle of the text.
        auto t = box->Tokens().Head();
        for (int i = 0; i < characters / 2 && t->Next(); ++i)
            t = t->Next();
        box->SetCursor(t, 0);
        layer->SetParentComposition(shot->ID(), std::static_pointer_cast<ledra::LayerContainer>(shot));
        shot->Layers().PushBack(layer);
        model->Reset();
        ui::common::TextTools::TypingFormat().reset();
        proxy = ui::viewer::MakeCompositionProxy(model, 0, nullptr);
        proxy->SetWidgetSize(800, 1300);
        manager = std::make_shared<ui::viewer::ControlManager>(proxy);
        const auto object = std::make_shared<ui::viewer::TimelineObject>(
            ui::viewer::TimelineObject::Object(std::shared_ptr<ledra::AbstractLayer>(layer)));
        control = std::dynamic_pointer_cast<ui::viewer::TextEditControl>(
            ui::viewer::ControlFactory::Create(1025, object, manager));
        ui::viewer::AddToSelection(proxy, 1506, layer->ID(), false);
        control->updateSelection();
    }

    /// One key and what follows it on the canvas.
    void Type(const QKeyEvent& key)
    {
        control->keyPress(const_cast<QKeyEvent*>(&key));
        auto& data = *document->TextData();
        QPointF bottom;
        QPointF top;
        int direction = 0;
        data.GetCursorPosition(box.get(), box->Cursor(), bottom, top, direction);
        std::vector<QPointF> triangles;
        data.GetSelectedTriangleData(box.get(), triangles);
        benchmark::DoNotOptimize(control->CursorRectangle());
        benchmark::DoNotOptimize(control->SurroundingText());
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.translate(kWidth / 2.0, 0.0);
        data.Layout(*box)->Draw(painter);
    }
};

/// Whether any pixel of the picture was painted.
bool Drawn(const QImage& picture)
{
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(line[x]) != 0)
                return true;
    }
    return false;
}

double BareLayoutAndDrawMs(int characters)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(24);
    const QString text = QString::fromStdWString(FillerText(characters));
    QImage picture(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    return zdbench::MedianMs(5, [&] {
        QTextLayout layout(text, font);
        layout.beginLayout();
        double y = 0.0;
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(kWidth);
            line.setPosition(QPointF(0.0, y));
            y += line.height();
        }
        layout.endLayout();
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        // Only the lines that fall in the picture are drawn, as the box draws only the lines
        // within its frame.
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            if (line.y() >= kHeight)
                break;
            line.draw(&painter, QPointF(0.0, 0.0));
        }
    });
}

void BM_TextEditGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<zdbench::GrowthRow> rows;
        for (const int characters : {200, 2000, 20000}) {
            Scene scene(characters);
            if (!scene.control || !scene.control->IsEditing()) {
                state.SkipWithError("the text box is not edited");
                return;
            }
            const double bare = BareLayoutAndDrawMs(characters);
            const QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            const int before = scene.box->Tokens().Count();
            scene.Type(key);
            const double typing = zdbench::MedianMs(1, [&] {
                for (int i = 0; i < kKeys; ++i)
                    scene.Type(key);
            });
            // Every key typed a character, and the text was drawn.
            if (scene.box->Tokens().Count() != before + kKeys + 1 || !Drawn(scene.picture)) {
                state.SkipWithError("the keys did not type, or the text was not drawn");
                return;
            }
            rows.push_back({characters, typing / kKeys, bare});
        }
        zdbench::PrintGrowth("A key typed on the canvas (key, command, layout, caret, selection, drawing) per bare "
                             "layout and drawing",
                             rows, 2.0);
    }
}
BENCHMARK(BM_TextEditGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
