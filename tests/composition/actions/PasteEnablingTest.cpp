// "Paste" is enabled by what the clipboard holds and what is selected, and follows the clipboard
// when another program takes it.

#include "ActionsShotFixture.h"

#include "common/MimeFormat.h"
#include "composition/actions/CompositionActions.h"
#include "composition/actions/EditActionSet.h"
#include "composition/dragdrop/LayerFactory.h"
#include "engines/ledra/testing/TestPlugin.h"
#include "engines/ledra/testing/TestPluginManager.h"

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
#include <utility>
#include <vector>

using namespace kesp::ui;
using namespace kesp::ui::common;
namespace Tools = kesp::ui::composition::CompositionTools;

namespace {

/// Data offering one format (empty bytes) or, for an empty name, no format at all.
std::unique_ptr<QMimeData> DataOf(const QString& format)
{
    // The payload is a single byte, since these tests look at which formats are offered and not at
    // their contents. The caller owns the result until it releases it to the clipboard, which then
    // owns it.
    auto data = std::make_unique<QMimeData>();
    if (!format.isEmpty())
        data->setData(format, QByteArray("x"));
    return data;
}

// Checks the paste rules twice: as a table of formats against selections, and through the enabled
// state of the panel's own action as the clipboard and the selection change.
class PasteEnablingTest : public zdtest::ActionsShotFixture {
protected:
    // The action whose enabled state the tests watch. They never set that state themselves.
    QAction* Paste() const { return actions->EditActions().paste; }
};

TEST_F(PasteEnablingTest, WhatCanBePastedWithWhatSelection)
{
    namespace MF = MimeFormat;
    using Formats = std::vector<std::pair<QString, QByteArray>>;
    // The visual and the audio effect's plug-ins are installed; a third identifier names none.
    auto plugins = std::make_shared<kesp::ledra::testkit::TestPluginManager>();
    // Effects are judged by the plug-ins that their data names, so the manager needs one installed
    // plug-in of each kind. Without them every effect row would be refused, and the refusals would
    // prove nothing.
    plugins->AddPlugin(std::make_shared<kesp::ledra::testkit::TestPlugin>(
        visualPlugin, L"Glow", kesp::ledra::AbstractPlugin::VisualEffect, 1));
    plugins->AddPlugin(std::make_shared<kesp::ledra::testkit::TestPlugin>(audioPlugin, L"Echo",
                                                                          kesp::ledra::AbstractPlugin::AudioEffect, 1));
    document->SetPluginManager(plugins);
    const auto idText = [](const qvtl::QvID& id) { return QString::fromStdString(id.ToStdString()); };
    // The first entry names no plug-in. The rows that use this list and expect a paste show that
    // such an entry doesn't spoil the installed one after it.
    const QByteArray visualIds = MF::WriteTextList({QString(), idText(visualPlugin)});
    const QByteArray audioIds = MF::WriteTextList({idText(audioPlugin)});
    // A well-formed identifier that was just generated, so no installed plug-in can have it. The
    // next list differs in that its text is no identifier at all.
    const QByteArray missingIds = MF::WriteTextList({idText(qvtl::QvID::Generate())});
    const QByteArray badIds = MF::WriteTextList({QStringLiteral("not an identifier")});
    // Stands for the contents wherever the presence of the format alone decides.
    const QByteArray x("x");

    // One selection for each kind of target. The table combines them with the formats, so the same
    // data can be tried on a target that takes it and on one that doesn't.
    const Selection nothing;
    const Selection aLayer{{TypeAssetLayer, {layer->ID()}}};
    const Selection aMaskRow{{TypeMask, {masks.front()->ID()}}};
    const Selection theText{{TypeTextLayer, {text->ID()}}};
    const Selection theModelLayer{{TypeModel3DLayer, {modelLayer->ID()}}};
    const Selection theInstance{{TypeModel3DInstance, {instance->ID()}}};
    const Selection theParticleLayer{{TypeEffect3DLayer, {particleLayer->ID()}}};
    const Selection theEmitter{{TypeEmitter, {emitter->ID()}}};
    const Selection theMobile{{TypeMobileEmitter, {mobile->ID()}}};
    const Selection theSystem{{TypeParticleSystem, {system->ID()}}};
    const Selection theForce{{TypeForce, {force->ID()}}};
    const Selection theTracker{{TypeTracker, {tracker->ID()}}};
    const Selection theVisualEffect{{TypeVisualEffect, {visual->ID()}}};
    // The group and the property row get generated identifiers that belong to no object in the
    // shot. The rows that use them expect a paste, so the kind of the selection is enough there.
    const Selection aForcesGroup{{TypeForcesGroup, {qvtl::QvID::Generate()}}};
    const Selection aPropertyRow{{TypePropertyRow, {qvtl::QvID::Generate()}}};
    // One combination of clipboard data and selection, with the answer expected for it. The name
    // is printed when the row fails.
    struct Case {
        const char* name;
        Formats formats; // none: data without formats
        Selection selection;
        bool pastes;
    };
    // Most formats appear with a fitting and an unfitting target. A tracker, for instance, goes
    // onto an asset layer or another tracker but not onto a text layer. Layers need no target at
    // all. An effect needs both a target that takes its kind and a list naming an installed
    // plug-in: the sound effect on a text layer is refused although its plug-in is installed, and
    // the visual effect on an asset layer is refused when its list is absent, damaged or names
    // nothing installed.
    const std::vector<Case> cases = {
        {"no formats", {}, aLayer, false},
        {"layers into an empty selection", {{MF::CompositionLayer(), x}}, nothing, true},
        {"layers with a particle selected", {{MF::CompositionLayer(), x}}, theSystem, true},
        {"a mask with nothing to go onto", {{MF::Mask(), x}}, nothing, false},
        {"a mask onto a selected layer", {{MF::Mask(), x}}, aLayer, true},
        {"a mask onto another mask's row", {{MF::Mask(), x}}, aMaskRow, true},
        {"a tracker onto an asset layer", {{MF::Tracker(), x}}, aLayer, true},
        {"a tracker onto a text layer", {{MF::Tracker(), x}}, theText, false},
        {"a tracker onto a tracker", {{MF::Tracker(), x}}, theTracker, true},
        {"a 3D model instance onto an asset layer", {{MF::ModelInstance(), x}}, aLayer, false},
        {"a 3D model instance onto the model layer", {{MF::ModelInstance(), x}}, theModelLayer, true},
        {"a 3D model instance onto an instance", {{MF::ModelInstance(), x}}, theInstance, true},
        {"an animation onto the model layer", {{MF::ModelAnimationInstance(), x}}, theModelLayer, false},
        {"an animation onto an instance", {{MF::ModelAnimationInstance(), x}}, theInstance, true},
        {"a visual effect onto a layer",
         {{MF::VisualEffectInstance(), x}, {MF::EffectPluginId(), visualIds}},
         aLayer,
         true},
        {"a visual effect without its plug-in list", {{MF::VisualEffectInstance(), x}}, aLayer, false},
        {"a visual effect of no installed plug-in",
         {{MF::VisualEffectInstance(), x}, {MF::EffectPluginId(), missingIds}},
         aLayer,
         false},
        {"a bad identifier names no plug-in",
         {{MF::VisualEffectInstance(), x}, {MF::EffectPluginId(), badIds}},
         aLayer,
         false},
        {"a damaged plug-in list",
         {{MF::VisualEffectInstance(), x}, {MF::EffectPluginId(), QByteArray("\xff")}},
         aLayer,
         false},
        {"a sound effect onto a text layer",
         {{MF::AudioEffectInstance(), x}, {MF::EffectPluginId(), audioIds}},
         theText,
         false},
        {"a visual effect onto a visual effect's row",
         {{MF::VisualEffectInstance(), x}, {MF::EffectPluginId(), visualIds}},
         theVisualEffect,
         true},
        {"a sound effect onto a visual effect's row",
         {{MF::AudioEffectInstance(), x}, {MF::EffectPluginId(), audioIds}},
         theVisualEffect,
         false},
        {"an emitter onto the particle layer", {{MF::RootEmitterSystem(), x}}, theParticleLayer, true},
        {"an emitter onto a mobile emitter", {{MF::RootEmitterSystem(), x}}, theMobile, false},
        {"a mobile emitter onto a mobile emitter", {{MF::FreeEmitterSystem(), x}}, theMobile, true},
        {"a force onto a force", {{MF::Force(), x}}, theForce, true},
        {"a force onto a forces group", {{MF::Force(), x}}, aForcesGroup, true},
        {"a deflector onto an asset layer", {{MF::Deflector(), x}}, aLayer, false},
        {"a deflector onto the particle layer", {{MF::Deflector(), x}}, theParticleLayer, true},
        {"a particle system onto an emitter", {{MF::ParticleSystem(), x}}, theEmitter, true},
        {"a particle system onto an asset layer", {{MF::ParticleSystem(), x}}, aLayer, false},
        {"properties onto a layer", {{MF::PropertyManager(), x}}, aLayer, false},
        {"properties onto a property row", {{MF::PropertyManager(), x}}, aPropertyRow, true},
        {"a curve motion path onto a layer", {{MF::CurveMotionPath(), x}}, aLayer, false},
        {"plain text onto an asset layer", {{QStringLiteral("text/plain"), x}}, aLayer, false},
        {"plain text onto a text layer", {{QStringLiteral("text/plain"), x}}, theText, true},
        {"the single-layer format alone", {{MF::SingleLayer(), x}}, aLayer, false},
        {"a format of no one", {{QStringLiteral("application/x-unknown"), x}}, aLayer, false},
    };
    // Missing data or a missing model gives false instead of a crash. The second call offers
    // layers, which paste into any selection in the table, so only the null model can be the
    // reason for the refusal.
    EXPECT_FALSE(composition::LayerFactory::CanPasteMimeData(model, nullptr));
    EXPECT_FALSE(composition::LayerFactory::CanPasteMimeData(nullptr, DataOf(MF::CompositionLayer()).get()));
    for (const Case& c : cases) {
        // The check reads the selection from the model, so it has to be in place before the two
        // calls.
        Select(c.selection);
        // Built anew for every row, so that no format of an earlier row is still offered.
        QMimeData data;
        for (const auto& [format, bytes] : c.formats)
            data.setData(format, bytes);
        EXPECT_EQ(composition::LayerFactory::CanPasteMimeData(model, &data), c.pastes) << c.name;
        // Both questions must get the same answer. If they differed, Paste could be enabled for
        // data that nothing can be created from.
        EXPECT_EQ(composition::LayerFactory::CanCreateFromMimeData(model, &data), c.pastes) << c.name;
    }
}

TEST_F(PasteEnablingTest, PasteFollowsTheClipboardAndTheSelectionAndPastesNothingWhereNothingFits)
{
    Select({});
    // The clipboard takes ownership of the data, hence the release.
    QGuiApplication::clipboard()->setMimeData(DataOf(MimeFormat::Mask()).release(), QClipboard::Clipboard);
    EXPECT_FALSE(Paste()->isEnabled()) << "a mask with nothing selected";
    // Triggered anyway (a stale key), nothing is pasted.
    Stack().clear();
    // Calls the tool itself, because triggering a disabled action does nothing and would not reach
    // this code.
    Tools::Paste(model, QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard));
    // The stack was cleared just before, so a count above zero could only come from this call. No
    // warning may appear either: the data is ignored in silence.
    EXPECT_EQ(Stack().count(), 0);
    EXPECT_TRUE(warnings.isEmpty());

    // Only the selection changes here. The clipboard still holds the mask, which now has a layer
    // to go onto.
    Select({{TypeAssetLayer, {layer->ID()}}});
    EXPECT_TRUE(Paste()->isEnabled()) << "the selection changed";
    // Here the selection stays and the clipboard changes to data that offers no format.
    QGuiApplication::clipboard()->setMimeData(DataOf(QString()).release(), QClipboard::Clipboard);
    EXPECT_FALSE(Paste()->isEnabled()) << "the clipboard changed";
    QGuiApplication::clipboard()->setMimeData(DataOf(MimeFormat::CompositionLayer()).release(), QClipboard::Clipboard);
    EXPECT_TRUE(Paste()->isEnabled());
    // The call reports true while Paste is enabled, so its result can be used without asking the
    // action.
    EXPECT_TRUE(actions->UpdatePaste());
}

// Run as a child process: takes the clipboard with copied layers and holds it until killed.
TEST_F(PasteEnablingTest, ChildWriter)
{
    // In an ordinary run the variable is not set and the test skips itself. Otherwise it would
    // take the clipboard and hold up the whole run for half a minute.
    if (!qEnvironmentVariableIsSet("ZD_CLIPBOARD_CHILD"))
        GTEST_SKIP() << "run by AnotherProgramsCopyReevaluatesPasteAtOnce";
    QGuiApplication::clipboard()->setMimeData(DataOf(MimeFormat::CompositionLayer()).release(), QClipboard::Clipboard);
    fputs("written\n", stdout);
    // The output goes to a pipe and the process is killed rather than ending normally, so text
    // left in the buffer would be lost.
    fflush(stdout);
    // Keeps the event loop running, which a plain sleep would not. On platforms where the owner of
    // the clipboard hands out the data on request, it must be able to answer. The 30 seconds
    // outlast the 20 that the parent waits for Paste.
    QTest::qWait(30000);
}

TEST_F(PasteEnablingTest, AnotherProgramsCopyReevaluatesPasteAtOnce)
{
    Select({});
    QGuiApplication::clipboard()->setMimeData(DataOf(MimeFormat::Mask()).release(), QClipboard::Clipboard);
    // Paste has to be disabled at the start, or the wait further down would succeed without any
    // change from the child.
    ASSERT_FALSE(Paste()->isEnabled());

    // Created after the test's own write to the clipboard, so that write is not meant to be among
    // the counted changes.
    QSignalSpy changed(QGuiApplication::clipboard(), &QClipboard::dataChanged);
    QProcess writer;
    // Setting an environment replaces the whole of it, so the child gets a copy of the current one
    // with a variable added. It needs the same display settings to reach the same clipboard.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZD_CLIPBOARD_CHILD"), QStringLiteral("1"));
    writer.setProcessEnvironment(environment);
    // Starts this same test program again, with a filter that leaves only the test that takes the
    // clipboard.
    writer.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=PasteEnablingTest.ChildWriter")});
    ASSERT_TRUE(writer.waitForStarted(10000));
    // Handles events while it waits, which the clipboard's change signal needs to get through. It
    // returns as soon as Paste is enabled, and the 20 seconds only limit a failing run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Paste()->isEnabled(); }, 20000))
        << "the other program's layers enable Paste";
    EXPECT_GE(changed.count(), 1);
    const QMimeData* taken = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    ASSERT_TRUE(taken);
    EXPECT_TRUE(taken->hasFormat(MimeFormat::CompositionLayer()));
    // Killed only after the data was looked at, because the child may still be the one providing
    // it.
    writer.kill();
    // Waits for the end, so that the process object is not destroyed while its process is still
    // running.
    writer.waitForFinished(10000);
}

} // namespace
