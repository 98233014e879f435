// An OpenFX effect with an overlay interact, from the real test bundle, in a real viewer panel:
// the square its draw action paints shows in the view's frame where canonical (100, 50) of the
// layer lies, and a real press, drag, release and key over the canvas reach the interact as pen
// down/motion/up and key down/up with the pen in the layer's pixels.

#include "../ViewFixture.h"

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

/// The pen position written in an interact's line.
QPointF PenOf(const QString& line)
{
    const auto match = QRegularExpression(QStringLiteral(" pen=([-0-9.]+),([-0-9.]+)")).match(line);
    return match.hasMatch() ? QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QPointF(-1e9, -1e9);
}

} // namespace

TEST_F(OfxOverlayViewTest, TheBundlesOverlayDrawsOnTheCanvasAndGetsTheRealPointerAndKeys)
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
    EXPECT_EQ(Lines("OfxActionCreateInstance").size(), 1);
    Render();
    view->update();
    QTRY_VERIFY_WITH_TIMEOUT(!Lines("OfxInteractActionDraw").isEmpty(), 60000);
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

    // A key typed over the canvas: its press and release, with the key symbol the canvas's table
    // gives Qt's key A (0x41) and the typed text.
    ClearLines();
    QTest::keyClick(view, Qt::Key_A);
    const QStringList keyDown = Lines("OfxInteractActionKeyDown");
    const QStringList keyUp = Lines("OfxInteractActionKeyUp");
    ASSERT_EQ(keyDown.size(), 1);
    EXPECT_TRUE(keyDown[0].endsWith(" effect=1 key=65 text=a")) << keyDown[0].toStdString();
    ASSERT_EQ(keyUp.size(), 1);
    EXPECT_TRUE(keyUp[0].endsWith(" effect=1 key=65 text=a")) << keyUp[0].toStdString();
}
