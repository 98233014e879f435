// An OpenFX effect with an overlay interact, from the real test bundle, in a real viewer panel:
// the square its draw action paints shows in the view's frame where canonical (100, 50) of the
// layer lies, and a real press, drag, release and key over the canvas reach the interact as pen
// down/motion/up and key down/up with the pen in the layer's pixels. A redraw the interact asks
// for, with no other input, shows its new drawing in the view.

#include "../ViewFixture.h"

#include "common/KespSignals.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/zelk/ofx/OfxBundle.h"
#include "engines/zelk/ofx/OfxPluginFactory.h"
#include "engines/zelk/ofx/OfxRuntime.h"
#include "support/TempFolder.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/effectcontrols/Effect2DCustomControl.h"
#include "viewer/selection/CanvasSelection.h"
#include "viewer/tools/ToolMode.h"

#include <QFile>
#include <QMouseEvent>
#include <QRegularExpression>

#include <memory>
#include <vector>

using namespace kesp::ui::viewer;
namespace ledra = kesp::ledra;
namespace ofx = kesp::zelk::ofx;

namespace {

class OfxOverlayViewTest : public zdtest::ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        m_log = m_folder.Path() + QStringLiteral("/overlay.log");
        qputenv("ZD_OFX_OVERLAY_LOG", m_log.toUtf8());
        QStringList problems;
        auto bundle = ofx::OfxBundle::Load(
            ofx::OfxBundle::FileOf(QStringLiteral(ZD_OFX_TEST_BUNDLES "/ZDTestOverlay.ofx.bundle")), "Zavora Dazezov",
            &problems);
        ASSERT_TRUE(bundle) << problems.join(' ').toStdString();
        ASSERT_EQ(bundle->Plugins().size(), 1u);
        m_plugin = ofx::OfxPluginFactory::Make(bundle->Plugins()[0]);
        ofx::OfxRuntime::Instance().Add(std::move(bundle));
    }
    void TearDown() override
    {
        ViewFixture::TearDown();
        ofx::OfxRuntime::Instance().Clear();
        qunsetenv("ZD_OFX_OVERLAY_LOG");
    }

    std::shared_ptr<Effect2DCustomControl> Custom() const { return FirstControl<Effect2DCustomControl>(1011); }

    /// The overlay effect on the plane, selected with its controls shown, drawn at least once.
    void ShowOverlay()
    {
        ASSERT_TRUE(m_plugin);
        effect = ledra::EffectInstance::Create(nullptr, m_plugin);
        effect->SetParent(layer->ID(), shot->ID(), 0);
        layer->Dazezov().PushBack(effect);
        model->Reset();
        ShowPanel();
        proxy->ActiveViewState().showEffectControls = true;
        SelectLayers({layer});
        kesp::ui::viewer::AddToSelection(proxy, 1900, effect->ID(), true);
        QTRY_VERIFY_WITH_TIMEOUT(Custom() != nullptr, 60000);
        Render();
        view->update();
        QTRY_VERIFY_WITH_TIMEOUT(!Lines("OfxInteractActionDraw").isEmpty(), 60000);
    }

    QStringList Lines(const QString& action) const
    {
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts).filter(action);
    }
    void ClearLines() { QFile::remove(m_log); }

    zdtest::TempFolder m_folder;
    QString m_log;
    std::shared_ptr<ledra::AbstractPlugin> m_plugin;
    std::shared_ptr<ledra::EffectInstance> effect;
};

bool IsGreen(const QColor& c) { return c.green() > 200 && c.red() < 50 && c.blue() < 50; }
bool IsBlue(const QColor& c) { return c.blue() > 200 && c.red() < 50 && c.green() < 50; }

/// The time in-arg written in an interact's line.
double TimeOf(const QString& line)
{
    const auto match = QRegularExpression(QStringLiteral(" time=([-0-9.e+]+)")).match(line);
    return match.hasMatch() ? match.captured(1).toDouble() : -1.0;
}

/// The pen position written in an interact's line.
QPointF PenOf(const QString& line)
{
    const auto match = QRegularExpression(QStringLiteral(" pen=([-0-9.]+),([-0-9.]+)")).match(line);
    return match.hasMatch() ? QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QPointF(-1e9, -1e9);
}

} // namespace

TEST_F(OfxOverlayViewTest, TheBundlesOverlayDrawsOnTheCanvasAndGetsTheRealPointerAndKeys)
{
    ShowOverlay();
    EXPECT_EQ(Lines("OfxActionCreateInstance").size(), 1);
    EXPECT_TRUE(Lines("OfxInteractActionDraw").first().contains(" effect=1"));

    // The 8-pixel square stands at canonical (100, 50), in the view's own frame.
    const QPointF at = WidgetPointOfLayerPixel(100.0, 50.0);
    const double ratio = proxy->DevicePixelRatio();
    const QImage frame = Frame();
    const QPointF device(at.x() * ratio, at.y() * ratio);
    EXPECT_TRUE(IsGreen(Pixel(frame, device))) << "no square at " << device.x() << ", " << device.y();
    for (const QPointF& off : {QPointF(7, 0), QPointF(-7, 0), QPointF(0, 7), QPointF(0, -7)})
        EXPECT_FALSE(IsGreen(Pixel(frame, device + off))) << off.x() << ", " << off.y();

    // A real press, drag and release over the square.
    ClearLines();
    const QPoint press = at.toPoint();
    ASSERT_TRUE(view->rect().contains(press));
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, press);
    Move(press + QPoint(2, 1));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, press + QPoint(2, 1));
    const QStringList down = Lines("OfxInteractActionPenDown");
    const QStringList motion = Lines("OfxInteractActionPenMotion");
    const QStringList up = Lines("OfxInteractActionPenUp");
    ASSERT_EQ(down.size(), 1);
    ASSERT_FALSE(motion.isEmpty());
    ASSERT_EQ(up.size(), 1);
    EXPECT_TRUE(down[0].contains(" pressure=1")) << down[0].toStdString();
    EXPECT_TRUE(motion.last().contains(" pressure=1")) << motion.last().toStdString();
    EXPECT_TRUE(up[0].contains(" pressure=0")) << up[0].toStdString();
    const std::vector<std::pair<QString, QPoint>> pens{
        {down[0], press}, {motion.last(), press + QPoint(2, 1)}, {up[0], press + QPoint(2, 1)}};
    for (const auto& [line, point] : pens) {
        const QPointF expected = LayerPixelAt(point);
        const QPointF pen = PenOf(line);
        EXPECT_NEAR(pen.x(), expected.x(), 1.5 / ratio + 1.0) << line.toStdString();
        EXPECT_NEAR(pen.y(), expected.y(), 1.5 / ratio + 1.0) << line.toStdString();
        EXPECT_TRUE(line.contains(" effect=1")) << line.toStdString();
    }

    // Keys typed over the canvas, press and release each, with the X11 key symbol of the key as
    // typed: an unshifted "a" is 0x61, Shift+A 0x41, with the typed text.
    struct KeyCase {
        Qt::KeyboardModifiers modifiers;
        const char* text;
        int symbol;
    };
    for (const KeyCase& c : {KeyCase{Qt::NoModifier, "a", 0x61}, KeyCase{Qt::ShiftModifier, "A", 0x41}}) {
        SCOPED_TRACE(c.text);
        ClearLines();
        // As a keyboard sends it: the key A, the modifiers and the letter typed.
        QTest::keyClick(view, c.text[0], c.modifiers);
        const QString tail = QStringLiteral(" effect=1 key=%1 text=%2").arg(c.symbol).arg(QLatin1String(c.text));
        // Shift comes with its own press and release.
        const QRegularExpression letter(QStringLiteral(" key=(65|97) "));
        const QStringList keyDown = Lines("OfxInteractActionKeyDown").filter(letter);
        const QStringList keyUp = Lines("OfxInteractActionKeyUp").filter(letter);
        ASSERT_EQ(keyDown.size(), 1);
        EXPECT_TRUE(keyDown[0].endsWith(tail)) << keyDown[0].toStdString();
        ASSERT_EQ(keyUp.size(), 1);
        EXPECT_TRUE(keyUp[0].endsWith(tail)) << keyUp[0].toStdString();
    }
}

TEST_F(OfxOverlayViewTest, ARedrawTheInteractAsksForShowsItsNewDrawingWithNoOtherInput)
{
    ShowOverlay();
    const QPointF at = WidgetPointOfLayerPixel(100.0, 50.0);
    const double ratio = proxy->DevicePixelRatio();
    const QPointF device(at.x() * ratio, at.y() * ratio);
    ASSERT_TRUE(IsGreen(Pixel(Frame(), device)));

    // Let the renders and repaints already asked for happen: the render thread drained, the
    // events its completions posted (a repaint, then the paint) are delivered.
    renderManager->Thread()->Wait();
    for (int i = 0; i < 8; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // "c" turns the square blue and asks for a redraw; the key is consumed, so the viewer itself
    // sees nothing of it. Nothing grabs the frame until the interact has drawn again.
    ClearLines();
    QSignalSpy redraws(document->Signals().get(), &kesp::ui::common::KespSignals::RenderControls);
    QTest::keyClick(view, Qt::Key_C);
    EXPECT_EQ(redraws.count(), 1) << "the request goes to the viewers";
    const QStringList keyDown = Lines("OfxInteractActionKeyDown");
    ASSERT_EQ(keyDown.size(), 1);
    EXPECT_TRUE(keyDown[0].endsWith(" key=99 text=c redraw=0")) << keyDown[0].toStdString();
    QTRY_VERIFY_WITH_TIMEOUT(!Lines("OfxInteractActionDraw").isEmpty(), 60000);
    const QImage frame = Frame();
    EXPECT_TRUE(IsBlue(Pixel(frame, device))) << "no blue square at " << device.x() << ", " << device.y();
    for (const QPointF& off : {QPointF(7, 0), QPointF(-7, 0), QPointF(0, 7), QPointF(0, -7)})
        EXPECT_FALSE(IsBlue(Pixel(frame, device + off))) << off.x() << ", " << off.y();
}

TEST_F(OfxOverlayViewTest, TheInteractGetsTheLayersTimeInMillisecondsAndEscapesRelease)
{
    // Frame 50 of a 25 frames a second shot, on a layer from frame 0: 2000 ms, the time its
    // renders and parameter reads use.
    shot->SetCurrentFrame(50);
    ShowOverlay();
    const QStringList draws = Lines("OfxInteractActionDraw");
    ASSERT_FALSE(draws.isEmpty());
    EXPECT_EQ(TimeOf(draws.last()), 2000.0) << draws.last().toStdString();

    // Escape is not consumed and deselects on its press, taking the controls with it: its
    // release still reaches the interact, before it loses focus.
    ClearLines();
    QTest::keyClick(view, Qt::Key_Escape);
    const QStringList keyDown = Lines("OfxInteractActionKeyDown");
    const QStringList keyUp = Lines("OfxInteractActionKeyUp");
    ASSERT_EQ(keyDown.size(), 1);
    EXPECT_TRUE(keyDown[0].contains(QStringLiteral(" key=%1 ").arg(0xff1b))) << keyDown[0].toStdString();
    ASSERT_EQ(keyUp.size(), 1) << "the release of Escape never reached the interact";
    EXPECT_EQ(TimeOf(keyUp[0]), 2000.0);
    EXPECT_TRUE(keyUp[0].contains(QStringLiteral(" key=%1 ").arg(0xff1b))) << keyUp[0].toStdString();
}
