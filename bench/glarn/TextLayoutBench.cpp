// Text layout costs against a bare program measured in the same run, at three sizes ten times
// apart (200, 2,000 and 20,000 characters, 2, 20 and 200 paragraphs, wrapped at 400 px in
// DejaVu Sans 24 px):
//   the box laid out and painted into a picture (the renderer's text path) against a bare
//   QTextLayout of the same text drawn glyph run by glyph run with QPainter;
//   100 caret queries after an edit against one layout.
#include "engines/glarn/render/TextPainter.h"
#include "engines/glarn/text/GlarnTextData.h"
#include "engines/glarn/text/GlarnTextLayout.h"
#include "engines/ledra/text/FontCache.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextToken.h"
#include "engines/ledra/text/TextTokenFormat.h"

#include <QPainter>
#include <QTextLayout>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kesp;

std::shared_ptr<ledra::FontCache> Fonts()
{
    static auto fonts = ledra::FontCache::Create();
    return fonts;
}

/// Paragraphs of about 100 characters of words.
std::wstring Text(int paragraphs)
{
    const std::wstring words = L"the quick brown fox jumps over a lazy dog while seven wizards box ";
    std::wstring text;
    for (int p = 0; p < paragraphs; ++p) {
        if (p > 0)
            text += L'\n';
        std::wstring paragraph;
        while (paragraph.size() < 99)
            paragraph += words;
        text += paragraph.substr(0, 99);
    }
    return text;
}

std::shared_ptr<ledra::TextBox> Box(int paragraphs)
{
    auto format = std::make_shared<ledra::TextTokenFormat>();
    format->SetFamilyName(L"DejaVu Sans");
    format->SetFaceName(L"DejaVu Sans");
    format->SetFaceKey(L"Book");
    format->SetSize(24);
    auto box = ledra::TextBox::Create(format);
    box->SetText(Text(paragraphs), format);
    box->SetMode(ledra::TextBox::TextMode_Paragraph);
    box->SetMinX(-200);
    box->SetMaxX(200);
    box->SetMinY(-100000);
    box->SetMaxY(0);
    return box;
}

void BM_LayoutAndPaint(benchmark::State& state)
{
    const int paragraphs = static_cast<int>(state.range(0));
    state.SetComplexityN(paragraphs);
    auto box = Box(paragraphs);
    std::size_t lines = 0;
    for (auto _ : state) {
        // Every round lays out again, as after an edit.
        box->FormatsChanged();
        const auto layout = glarn::GlarnTextLayout::Create(*box, Fonts());
        QRectF area;
        const QImage image = glarn::TextPainter::Paint(*layout, 1.0, area);
        benchmark::DoNotOptimize(image.constBits());
        lines = layout->Lines().size();
    }
    state.counters["lines"] = double(lines);
    state.counters["boxes/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_BareQTextLayout(benchmark::State& state)
{
    const int paragraphs = static_cast<int>(state.range(0));
    state.SetComplexityN(paragraphs);
    const QStringList texts = QString::fromStdWString(Text(paragraphs)).split(QLatin1Char('\n'));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(24);
    for (auto _ : state) {
        std::vector<std::unique_ptr<QTextLayout>> layouts;
        double y = 0;
        QRectF bounds;
        for (const QString& text : texts) {
            auto layout = std::make_unique<QTextLayout>(text, font);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout->setTextOption(option);
            layout->beginLayout();
            for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
                line.setLineWidth(400);
                line.setPosition(QPointF(0, y));
                y += line.height();
            }
            layout->endLayout();
            bounds |= layout->boundingRect();
            layouts.push_back(std::move(layout));
        }
        QImage image(static_cast<int>(std::ceil(bounds.width())) + 2, static_cast<int>(std::ceil(y)) + 2,
                     QImage::Format_RGBA8888_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setPen(Qt::white);
        for (const auto& layout : layouts)
            for (const QGlyphRun& run : layout->glyphRuns())
                painter.drawGlyphRun(QPointF(0, 0), run);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["boxes/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

/// 100 caret queries after an edit: one layout and 100 look-ups.
void BM_CaretQueriesAfterAnEdit(benchmark::State& state)
{
    const int paragraphs = static_cast<int>(state.range(0));
    state.SetComplexityN(paragraphs);
    auto box = Box(paragraphs);
    glarn::GlarnTextData data(Fonts());
    std::vector<ledra::TextTokenPtr> tokens = box->Tokens().ToVector();
    for (auto _ : state) {
        box->FormatsChanged();
        for (int i = 0; i < 100; ++i) {
            QPointF bottom;
            QPointF top;
            int direction = 0;
            data.GetCursorPosition(box.get(), tokens[(i * 37) % tokens.size()], bottom, top, direction);
            benchmark::DoNotOptimize(bottom);
        }
    }
    state.counters["layouts"] = double(data.LayoutCount()) / double(state.iterations());
}

/// One layout alone, the measure the caret queries are held to.
void BM_LayoutAlone(benchmark::State& state)
{
    const int paragraphs = static_cast<int>(state.range(0));
    state.SetComplexityN(paragraphs);
    auto box = Box(paragraphs);
    for (auto _ : state) {
        box->FormatsChanged();
        benchmark::DoNotOptimize(glarn::GlarnTextLayout::Create(*box, Fonts()));
    }
}

BENCHMARK(BM_LayoutAndPaint)->Arg(2)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity();
BENCHMARK(BM_BareQTextLayout)->Arg(2)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity();
BENCHMARK(BM_LayoutAlone)->Arg(2)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity();
BENCHMARK(BM_CaretQueriesAfterAnEdit)
    ->Arg(2)
    ->Arg(20)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity();

} // namespace
