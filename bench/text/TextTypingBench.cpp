// Typing into a point-text box in a real document (DejaVu Sans 24 px; boxes of 200, 2,000 and
// 20,000 characters in paragraphs of 100): each key press goes through the key handling, the
// merged insert, the refit to the layout's bounds and the model's notification. The baseline,
// measured in the same run, is one bare QTextLayout of the box's text. Goals at 2,000
// characters: a key at most 1.5 times the bare layout; undo of the merged typing step at most
// twice the bare layout.
#include "BareTextLayout.h"
#include "GrowthTable.h"
#include "TextShotScene.h"
#include "common/CommandProcessor.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextToken.h"
#include "engines/ledra/text/TextTokenFormat.h"
#include "text/TextTools.h"

#include <QFont>
#include <QKeyEvent>
#include <QTextLayout>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using namespace kesp;

constexpr int kKeys = 100;

using zdbench::FillerText;

struct Scene : zdbench::TextShotScene {
    std::shared_ptr<ledra::TextBox> box;

    explicit Scene(int characters)
    {
        auto format = zdbench::DejaVuFormat(24);
        box = ledra::TextBox::Create(format);
        box->SetText(FillerText(characters), format);
        box->SetMode(ledra::TextBox::TextMode_Point);
        box->SetCursor(box->Tokens().Tail(), 0);
        ui::common::TextTools::TypingFormat().reset();
    }
};

double BareLayoutMs(int characters)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(24);
    const QString text = QString::fromStdWString(FillerText(characters));
    return zdbench::MedianMs(5, [&] { benchmark::DoNotOptimize(zdbench::BareTextLayout(text, font, 1.0e6)); });
}

void BM_TypingGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<zdbench::GrowthRow> keys;
        std::vector<zdbench::GrowthRow> undo;
        for (const int characters : {200, 2000, 20000}) {
            Scene scene(characters);
            const double bare = BareLayoutMs(characters);
            const QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            const double typing = zdbench::MedianMs(1, [&] {
                for (int i = 0; i < kKeys; ++i)
                    ui::common::TextTools::HandleKeyPress(scene.model, scene.box, key, nullptr, 0, 0);
            });
            QUndoStack& stack = *scene.document->CommandProcessor().UndoStack();
            const int steps = stack.count();
            const double undone = zdbench::MedianMs(1, [&] { stack.undo(); });
            std::printf("  %d characters: %d keys in %d undo step(s)\n", characters, kKeys, steps);
            keys.push_back({characters, typing / kKeys, bare});
            undo.push_back({characters, undone, bare});
        }
        zdbench::PrintGrowth("A typed key (key, merged insert, refit, notify) per bare layout", keys, 1.5);
        zdbench::PrintGrowth("Undo of the merged typing step per bare layout", undo, 2.0);
    }
}
BENCHMARK(BM_TypingGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
