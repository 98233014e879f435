// "Paste" is enabled by what the clipboard holds and what is selected, and follows the clipboard
// when another program takes it.

#include "ActionsShotFixture.h"

#include "common/MimeFormat.h"
#include "composition/CompositionActions.h"
#include "composition/actions/EditActionSet.h"
#include "composition/dragdrop/LayerFactory.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <functional>

using namespace kesp::ui;
using namespace kesp::ui::common;
namespace Tools = kesp::ui::composition::CompositionTools;

namespace {

/// Data offering one format (empty bytes) or, for an empty name, no format at all.
std::unique_ptr<QMimeData> DataOf(const QString& format)
{
    auto data = std::make_unique<QMimeData>();
    if (!format.isEmpty())
        data->setData(format, QByteArray("x"));
    return data;
}

class PasteEnablingTest : public zdtest::ActionsShotFixture {
protected:
    QAction* Paste() const { return actions->EditActions().paste; }
};

TEST_F(PasteEnablingTest, WhatCanBePastedWithWhatSelection)
{
    namespace MF = MimeFormat;
    const Selection nothing;
    const Selection aLayer{{TypeAssetLayer, {layer->ID()}}};
    struct Case {
        const char* name;
        QString format; // empty: data without formats
        Selection selection;
        bool pastes;
    };
    const std::vector<Case> cases = {
        {"no formats", QString(), aLayer, false},
        {"layers into an empty selection", MF::CompositionLayer(), nothing, true},
        {"layers with a layer selected", MF::CompositionLayer(), aLayer, true},
        {"a mask with nothing to go onto", MF::Mask(), nothing, false},
        {"a mask onto a selected layer", MF::Mask(), aLayer, true},
        {"a visual effect", MF::VisualEffectInstance(), aLayer, true},
        {"a behaviour effect with nothing selected", MF::BehaviorInstance(), nothing, false},
        {"a tracker", MF::Tracker(), aLayer, true},
        {"a particle system", MF::ParticleSystem(), aLayer, true},
        {"a 3D model instance", MF::ModelInstance(), aLayer, true},
        {"properties", MF::PropertyManager(), aLayer, true},
        {"a curve motion path", MF::CurveMotionPath(), aLayer, true},
        {"plain text outside a text edit", QStringLiteral("text/plain"), aLayer, false},
        {"the single-layer format alone", MF::SingleLayer(), aLayer, false},
        {"a format of no one", QStringLiteral("application/x-unknown"), aLayer, false},
    };
    EXPECT_FALSE(composition::LayerFactory::CanCreateFromMimeData(model, nullptr));
    for (const Case& c : cases) {
        Select(c.selection);
        const auto data = DataOf(c.format);
        EXPECT_EQ(composition::LayerFactory::CanCreateFromMimeData(model, data.get()), c.pastes) << c.name;
    }
}

TEST_F(PasteEnablingTest, PasteFollowsTheClipboardAndTheSelectionAndPastesNothingWhereNothingFits)
{
    Select({});
    QGuiApplication::clipboard()->setMimeData(DataOf(MimeFormat::Mask()).release(), QClipboard::Clipboard);
    EXPECT_FALSE(Paste()->isEnabled()) << "a mask with nothing selected";
    // Triggered anyway (a stale key), nothing is pasted.
    Stack().clear();
    Tools::Paste(model, QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard));
    EXPECT_EQ(Stack().count(), 0);
    EXPECT_TRUE(warnings.isEmpty());

    Select({{TypeAssetLayer, {layer->ID()}}});
    EXPECT_TRUE(Paste()->isEnabled()) << "the selection changed";
    QGuiApplication::clipboard()->setMimeData(DataOf(QString()).release(), QClipboard::Clipboard);
    EXPECT_FALSE(Paste()->isEnabled()) << "the clipboard changed";
    QGuiApplication::clipboard()->setMimeData(DataOf(MimeFormat::CompositionLayer()).release(), QClipboard::Clipboard);
    EXPECT_TRUE(Paste()->isEnabled());
    EXPECT_TRUE(actions->UpdatePaste());
}

// Run as a child process: takes the clipboard with copied layers and holds it until killed.
TEST_F(PasteEnablingTest, ChildWriter)
{
    if (!qEnvironmentVariableIsSet("ZD_CLIPBOARD_CHILD"))
        GTEST_SKIP() << "run by AnotherProgramsCopyReevaluatesPasteAtOnce";
    QGuiApplication::clipboard()->setMimeData(DataOf(MimeFormat::CompositionLayer()).release(), QClipboard::Clipboard);
    fputs("written\n", stdout);
    fflush(stdout);
    QTest::qWait(30000);
}

TEST_F(PasteEnablingTest, AnotherProgramsCopyReevaluatesPasteAtOnce)
{
    Select({});
    QGuiApplication::clipboard()->setMimeData(DataOf(MimeFormat::Mask()).release(), QClipboard::Clipboard);
    ASSERT_FALSE(Paste()->isEnabled());

    QSignalSpy changed(QGuiApplication::clipboard(), &QClipboard::dataChanged);
    QProcess writer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZD_CLIPBOARD_CHILD"), QStringLiteral("1"));
    writer.setProcessEnvironment(environment);
    writer.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=PasteEnablingTest.ChildWriter")});
    ASSERT_TRUE(writer.waitForStarted(10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Paste()->isEnabled(); }, 20000))
        << "the other program's layers enable Paste";
    EXPECT_GE(changed.count(), 1);
    const QMimeData* taken = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    ASSERT_TRUE(taken);
    EXPECT_TRUE(taken->hasFormat(MimeFormat::CompositionLayer()));
    writer.kill();
    writer.waitForFinished(10000);
}

} // namespace
