// The built-in 3D effects in the real main window, end to end: a saved project whose shot holds
// the red plane and one built-in kind on its own 3D effect layer opens, and the viewer shows the
// kind's pixels moving from frame to frame, the same pixels again when the playhead comes back,
// and in the colour its saved settings give.
// Typing a lower rain "Amount" into the shot panel's row takes drops away, and Ctrl+Z brings them back.

#include "ViewerE2EFixture.h"
#include "WindowSteps.h"
#include "support/ThisProgram.h"

#include "engines/kivo/DoubleEditorWidget.h"
#include "engines/kivo/DoubleScrubberSpinBox.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/Pyxa.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "render/GlarnThread.h"
#include "render/RenderManager.h"
#include "viewer/ViewResponder.h"

#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include <functional>
#include <vector>

using namespace kesp::ui;
using namespace kesp::ledra;
using namespace kesp::pyxa;

namespace {

struct KindIds {
    qvtl::QvID shot;
    qvtl::QvID effect;
};

/// Saves the fixture's shot with a layer of the kind over frames 0 to 100 in `folder`; `edit`
/// may change the kind's settings before it is saved.
QString WriteKindProject(zdtest::TempFolder& folder, const qvtl::QvID& type, KindIds& ids,
                         const std::function<void(PropertyManager&)>& edit = {})
{
    Editor editor;
    const auto [shot, plane] = editor.NewRedPlaneShotProject();
    ids.shot = shot->ID();
    auto layer = Pyxa::CreateEffect3DLayer(type, nullptr, 640, 360);
    layer->SetStartFrame(0);
    layer->SetEndFrame(100);
    layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    ids.effect = layer->Effect()->ID();
    if (edit)
        edit(*layer->Effect()->Properties());
    shot->Layers().Insert(0, layer);
    const QString path = folder.Path(QStringLiteral("kind.zavpx"));
    EXPECT_TRUE(editor.window->SaveProjectToFile(path));
    return path;
}

/// Pixels of two pictures of the same size that differ by more than 24 in some channel.
int Differing(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            n += std::abs(p.red() - q.red()) > 24 || std::abs(p.green() - q.green()) > 24
                || std::abs(p.blue() - q.blue()) > 24;
        }
    return n;
}

/// Pixels of the shot's frame (640 x 360 about its centre) that are neither its black background
/// nor the red plane.
int Drawn(const QImage& image, const ViewMapping& mapping)
{
    const QRect frame = QRectF(mapping.ToView(-320, 180), mapping.ToView(320, -180)).toAlignedRect() & image.rect();
    int n = 0;
    for (int y = frame.top() + 1; y < frame.bottom(); ++y)
        for (int x = frame.left() + 1; x < frame.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const bool black = c.red() < 12 && c.green() < 12 && c.blue() < 12;
            const bool red = c.red() > 200 && c.green() < 40 && c.blue() < 40;
            n += !black && !red;
        }
    return n;
}

struct OpenKind {
    Editor editor;
    DazezovScreen* screen = nullptr;
    ShownShot shown;
    ViewMapping mapping;
    KindIds ids;
    zdtest::TempFolder folder;
};

/// Opens the kind's saved project and shows its shot in the viewer at frame 0.
void Open(OpenKind& open, const qvtl::QvID& type, const std::function<void(PropertyManager&)>& edit = {})
{
    const QString path = WriteKindProject(open.folder, type, open.ids, edit);
    open.editor.document->SetParticleEngine(Pyxa::Create({L"*.png"}, std::wstring()));
    open.screen = OpenFixtureShot(open.editor, path, open.ids.shot);
    ASSERT_TRUE(open.screen);
    open.shown = ShowShotInViewer(open.editor, open.screen, open.ids.shot);
    ASSERT_TRUE(open.shown.view && open.shown.model);
    QImage image;
    WaitForRedPlane(open.shown.view, image, open.mapping);
}

/// The view's picture once it has stopped changing for a second.
QImage Settled(OpenKind& open)
{
    QImage last = open.shown.view->grabFramebuffer();
    for (int settled = 0, tries = 0; settled < 5 && tries < 600; ++tries) {
        QTest::qWait(200);
        const QImage now = open.shown.view->grabFramebuffer();
        settled = now == last ? settled + 1 : 0;
        last = now;
    }
    return last;
}

/// The picture of frame `frame` once its render is shown, settled; it shows the kind. The shot
/// without the kind's particles already passes the drawn count, and a picture that stops
/// changing for a second may still be the frame before while a slow render of this one is on its
/// way; so the viewer's request for the frame (made on a later turn of the event loop) is seen,
/// and every render asked for until then has run, before the picture is taken.
QImage FirstDrawn(OpenKind& open, int frame)
{
    QSignalSpy asked(open.shown.viewer->Responder().get(), &viewer::ViewResponder::RequestRender);
    EXPECT_TRUE(MovePlayheadTo(open.editor, open.shown.view, *open.shown.model, frame));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !asked.isEmpty(); }, 10000));
    const auto& renders = open.editor.document->RenderManager();
    if (renders && renders->Thread())
        renders->Thread()->Wait();
    QImage shown;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            shown = Settled(open);
            return Drawn(shown, open.mapping) > 30;
        },
        60000));
    return shown;
}

struct NamedKind {
    const char* name;
    const qvtl::QvID* type;
};

/// Each kind on its own layer: moving pixels from frame 25 to 28, and frame 25's picture again.
void DrawsMovingPixelsAndTheSameFrameAgain(const std::vector<NamedKind>& kinds)
{
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        OpenKind open;
        Open(open, *kind.type);
        if (::testing::Test::HasFatalFailure())
            return;
        // Frame 25 is a second in at the shot's 25 frames a second.
        const QImage first = FirstDrawn(open, 25);
        EXPECT_TRUE(MovePlayheadTo(open.editor, open.shown.view, *open.shown.model, 28));
        EXPECT_TRUE(QTest::qWaitFor([&] { return Differing(open.shown.view->grabFramebuffer(), first) > 20; }, 60000));
        // Back to the same frame: the same picture.
        EXPECT_TRUE(MovePlayheadTo(open.editor, open.shown.view, *open.shown.model, 25));
        EXPECT_TRUE(QTest::qWaitFor([&] { return Differing(open.shown.view->grabFramebuffer(), first) == 0; }, 60000));
    }
}

TEST(BuiltinEffectsEndToEnd, EachKindOnItsOwnLayerDrawsMovingPixelsAndTheSameFrameAgain)
{
    DrawsMovingPixelsAndTheSameFrameAgain({
        {"smoke", &EffectGUID::Smoke3DEffect},
        {"bonfire", &EffectGUID::Bonfire3DEffect},
        {"sparks", &EffectGUID::Sparks3DEffect},
        {"fluffy cloud", &EffectGUID::FluffyCloud3DEffect},
        {"storm cloud", &EffectGUID::StormCloud3DEffect},
        {"rain", &EffectGUID::Rain3DEffect},
        {"missile smoke", &EffectGUID::MissileSmoke3DEffect},
        {"flame explosion", &EffectGUID::FlameExplosion3DEffect},
        {"shockwave", &EffectGUID::SciFiShockwave3DEffect},
        {"falling debris", &EffectGUID::FallingDebris3DEffect},
        {"muzzle flash", &EffectGUID::MuzzleFlash3DEffect},
    });
}

TEST(BuiltinEffectsEndToEnd, DISABLED_ChildDrawsTheFirstKindsFrames)
{
    DrawsMovingPixelsAndTheSameFrameAgain({
        {"smoke", &EffectGUID::Smoke3DEffect},
        {"bonfire", &EffectGUID::Bonfire3DEffect},
        {"sparks", &EffectGUID::Sparks3DEffect},
    });
}

TEST(BuiltinEffectsEndToEnd, FramesOfKindsDrawWhileTheViewerPaintsWithFreedMemoryFilled)
{
    // The render thread draws the kinds' frames while the GUI thread paints and composes the
    // viewer, each in a context of its own. In a child whose freed memory is filled with a
    // pattern, a read of freed memory by the driver ends the child at once instead of now and then.
    QProcess child;
    ASSERT_TRUE(
        zdtest::StartThisProgram(child, QStringLiteral("BuiltinEffectsEndToEnd.DISABLED_ChildDrawsTheFirstKindsFrames"),
                                 QStringLiteral("MALLOC_PERTURB_"), QStringLiteral("165")));
    ASSERT_TRUE(child.waitForFinished(400000));
    const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

TEST(BuiltinEffectsEndToEnd, EachKindDrawsInTheColourItsSettingsGive)
{
    // Every colour setting of the kind is one pure primary. Whatever the blend (added, normal or
    // soft) and whatever the sprite's texture and alpha, a sprite tinted by it over the black
    // background or the red plane can only add that primary or darken what lies below: the
    // other primary stays out of every pixel of the frame, and the tint shows in many.
    const struct {
        const char* name;
        const qvtl::QvID* type;
        std::vector<const char*> colourKeys;
        int primary; // 1 green, 2 blue
    } kinds[] = {
        {"smoke", &EffectGUID::Smoke3DEffect, {"color"}, 2},
        {"bonfire", &EffectGUID::Bonfire3DEffect, {"fireColor", "smokeColor", "emberColor"}, 1},
        {"sparks", &EffectGUID::Sparks3DEffect, {"color"}, 2},
        {"fluffy cloud", &EffectGUID::FluffyCloud3DEffect, {"color"}, 1},
        {"storm cloud", &EffectGUID::StormCloud3DEffect, {"color"}, 2},
        {"rain", &EffectGUID::Rain3DEffect, {"color"}, 1},
        {"missile smoke", &EffectGUID::MissileSmoke3DEffect, {"color"}, 2},
        {"flame explosion", &EffectGUID::FlameExplosion3DEffect, {"color"}, 1},
        {"shockwave", &EffectGUID::SciFiShockwave3DEffect, {"bandColor", "trailColor"}, 2},
        {"falling debris", &EffectGUID::FallingDebris3DEffect, {"color"}, 1},
        {"muzzle flash", &EffectGUID::MuzzleFlash3DEffect, {"color"}, 2},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const int other = kind.primary == 1 ? 2 : 1;
        OpenKind open;
        Open(open, *kind.type, [&](PropertyManager& p) {
            const KespColor pure(0.0f, kind.primary == 1 ? 1.0f : 0.0f, kind.primary == 2 ? 1.0f : 0.0f, 1.0f, false);
            for (const char* key : kind.colourKeys)
                p.SetStaticValue(key, pure);
            if (p.HasProperty("colorize"))
                p.SetStaticValue("colorize", true);
        });
        if (HasFatalFailure())
            return;
        const QImage shown = FirstDrawn(open, 25);
        const QRect frame =
            QRectF(open.mapping.ToView(-320, 180), open.mapping.ToView(320, -180)).toAlignedRect() & shown.rect();
        int tinted = 0, foreign = 0;
        QColor firstForeign;
        for (int y = frame.top() + 1; y < frame.bottom(); ++y)
            for (int x = frame.left() + 1; x < frame.right(); ++x) {
                const QColor c = shown.pixelColor(x, y);
                const int channel[] = {c.red(), c.green(), c.blue()};
                tinted += channel[kind.primary] > 40;
                if (channel[other] > 8 && foreign++ == 0)
                    firstForeign = c;
            }
        EXPECT_GT(tinted, 30);
        EXPECT_EQ(foreign, 0) << firstForeign.name().toStdString();
    }
}

TEST(BuiltinEffectsEndToEnd, TypingALowerRainAmountTakesDropsAwayAndUndoBringsThemBack)
{
    OpenKind open;
    Open(open, EffectGUID::Rain3DEffect);
    ASSERT_FALSE(HasFatalFailure());
    const QImage few = FirstDrawn(open, 25);
    const int drawn = Drawn(few, open.mapping);

    QWidget* shotPanel = open.screen->PanelManager().PanelByID(open.ids.shot);
    ASSERT_TRUE(shotPanel);
    auto* tree = shotPanel->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
    ASSERT_TRUE(tree);
    const std::string key = common::TreeItem::MakePropertyKey(open.ids.effect, "amount");
    const auto row = open.shown.model->Rows().FindByKey(key);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Label(), QStringLiteral("Amount"));
    QModelIndex amount;
    QTRY_VERIFY_WITH_TIMEOUT((amount = PropertyRowIndex(tree, open.shown.model, key)).isValid(), 10000);
    // Without a window manager nothing hands the activation back to the window; one would.
    QApplication::setActiveWindow(open.editor.window.get());
    ASSERT_NO_FATAL_FAILURE(OpenRowsAbove(tree, amount, RowsOutOfView::Scroll));
    QUndoStack* undo = open.editor.Undo();
    const int steps = undo->count();
    ASSERT_NO_FATAL_FAILURE(TypeIntoRow(tree, amount, QStringLiteral("5")));
    QCoreApplication::processEvents();
    EXPECT_EQ(undo->count(), steps + 1);
    // A tenth of the drops: far fewer lit pixels.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return Drawn(open.shown.view->grabFramebuffer(), open.mapping) < drawn / 3; }, 60000))
        << drawn << " " << Drawn(open.shown.view->grabFramebuffer(), open.mapping);

    // Ctrl+Z: the amount and the picture are back.
    QApplication::setActiveWindow(open.editor.window.get());
    QTest::keyClick(open.editor.window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Differing(open.shown.view->grabFramebuffer(), few) == 0; }, 60000));
}

} // namespace
