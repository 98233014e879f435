// An OpenFX effect that describes an overlay interact, loaded through the real sandbox and the
// editor's plug-in factory: the canvas's calls reach the interact as its actions, with their
// in-args, and whether the plug-in handled an event comes back.
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/zelk/ofx/OfxOverlayPlugin.h"
#include "engines/zelk/ofx/OfxPluginFactory.h"
#include "engines/zelk/ofx/OfxRuntime.h"
#include "support/OfxSandboxFixture.h"

#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

using kesp::zelk::ofx::OfxPluginFactory;
using kesp::zelk::ofx::OfxRuntime;

namespace {

class OfxOverlayInteract : public zdtest::OfxSandboxFixture {
protected:
    OfxOverlayInteract()
        : OfxSandboxFixture({"ZDTestOverlay", "ZDTestEffects"})
    {
    }
    void SetUp() override
    {
        OfxSandboxFixture::SetUp();
        m_logPath = m_folder.Path() + QStringLiteral("/overlay.log");
        qputenv("ZD_OFX_OVERLAY_LOG", m_logPath.toUtf8());
    }
    void TearDown() override
    {
        OfxSandboxFixture::TearDown();
        qunsetenv("ZD_OFX_OVERLAY_LOG");
    }
    /// The lines the interact wrote since the last call, joined by newlines (readable in a failure).
    std::string Take() { return TakeLines().join('\n').toStdString(); }
    QStringList TakeLines()
    {
        QFile file(m_logPath);
        QStringList lines;
        if (file.open(QIODevice::ReadOnly))
            lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
        file.remove();
        return lines;
    }
    QString m_logPath;
};

// A viewport matrix of a 400 x 200 viewport showing canonical 0..400, 0..200.
const float kViewport[16] = {2.0f / 400, 0, 0, 0, 0, 2.0f / 200, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};

TEST_F(OfxOverlayInteract, OnlyTheEffectWithAnOverlayDrawsItsOwnControls)
{
    const auto overlay = m_manager->FindPlugin(OfxPluginFactory::IdOf("org.zdtest.Overlay"));
    const auto invert = m_manager->FindPlugin(OfxPluginFactory::IdOf("org.zdtest.Invert"));
    ASSERT_TRUE(overlay && invert);
    const auto effect = kesp::ledra::EffectInstance::Create(*m_manager, OfxPluginFactory::IdOf("org.zdtest.Overlay"));
    const auto plain = kesp::ledra::EffectInstance::Create(*m_manager, OfxPluginFactory::IdOf("org.zdtest.Invert"));
    ASSERT_TRUE(effect && plain);
    EXPECT_NE(overlay->HasCustomControls(*effect), 0);
    EXPECT_EQ(invert->HasCustomControls(*plain), 0);
    EXPECT_TRUE(std::dynamic_pointer_cast<const kesp::zelk::ofx::OfxOverlayPlugin>(overlay));
}

TEST_F(OfxOverlayInteract, CanvasCallsBecomeOverlayActionsWithTheirArguments)
{
    const auto plugin = m_manager->FindPlugin(OfxPluginFactory::IdOf("org.zdtest.Overlay"));
    const auto effect = kesp::ledra::EffectInstance::Create(*m_manager, OfxPluginFactory::IdOf("org.zdtest.Overlay"));
    ASSERT_TRUE(plugin && effect);
    TakeLines();

    plugin->AttachCustomControls(*effect, 0, 12);
    EXPECT_EQ(TakeLines(),
              (QStringList{"OfxActionDescribe", "OfxActionCreateInstance",
                           "OfxInteractActionGainFocus time=12 scale=1,1 pixel=1,1 background=0,0,0 "
                           "effect=1"}));
    EXPECT_EQ(OfxRuntime::Instance().InstanceCount(), 1u);

    // Pen events: handled (kOfxStatOK) within 10 units of (100, 50), not (kOfxStatReplyDefault)
    // elsewhere. The viewport position follows from the matrix: canonical units are pixels here.
    struct PenCase {
        int state, x, y;
        double pressure;
        bool handled;
        const char* line;
    };
    const PenCase cases[] = {
        {1, 104, 47, 1.0, true,
         "OfxInteractActionPenDown time=12 scale=1,1 pixel=0.5,0.25 background=0,0,0 effect=1 pen=104,47 "
         "viewport=104,47 pressure=1"},
        {0, 108, 55, 1.0, true,
         "OfxInteractActionPenMotion time=12 scale=1,1 pixel=0.5,0.25 background=0,0,0 effect=1 pen=108,55 "
         "viewport=108,55 pressure=1"},
        {2, 300, 150, 0.0, false,
         "OfxInteractActionPenUp time=12 scale=1,1 pixel=0.5,0.25 background=0,0,0 effect=1 pen=300,150 "
         "viewport=300,150 pressure=0"},
        {0, 20, 190, 0.0, false,
         "OfxInteractActionPenMotion time=12 scale=1,1 pixel=0.5,0.25 background=0,0,0 effect=1 pen=20,190 "
         "viewport=20,190 pressure=0"},
    };
    for (const PenCase& c : cases) {
        int cursor = -1;
        EXPECT_EQ(plugin->CustomControlsPointerEvent(*effect, 0, 12, c.state, 400, 200, 0.5, 0.25, 1.0, c.x, c.y,
                                                     c.pressure, 0, 0, 400, 200, kViewport, &cursor),
                  c.handled)
            << c.line;
        EXPECT_EQ(Take(), c.line);
        EXPECT_EQ(cursor, -1) << "the interact sets no cursor";
    }

    // Keys: "a" is handled, Escape is not; release is key up, a held key's repeat key repeat. The text is UTF-8.
    EXPECT_TRUE(plugin->CustomControlsKeyEvent(*effect, 0, 13, 0, 0x61, "a"));
    EXPECT_FALSE(plugin->CustomControlsKeyEvent(*effect, 0, 13, 1, 0xff1b, "\x1b"));
    EXPECT_FALSE(plugin->CustomControlsKeyEvent(*effect, 0, 13, 0, 0xe9, "\xc3\xa9"));
    EXPECT_TRUE(plugin->CustomControlsKeyEvent(*effect, 0, 14, 2, 0x61, "a"));
    EXPECT_EQ(TakeLines(),
              (QStringList{"OfxInteractActionKeyDown time=13 scale=1,1 effect=1 key=97 text=a",
                           "OfxInteractActionKeyUp time=13 scale=1,1 effect=1 key=65307 text=\x1b",
                           QString::fromUtf8("OfxInteractActionKeyDown time=13 scale=1,1 effect=1 "
                                             "key=233 text=\xc3\xa9"),
                           "OfxInteractActionKeyRepeat time=14 scale=1,1 effect=1 key=97 text=a"}));

    // Without a GL context nothing is drawn and the plug-in is not asked to.
    plugin->DrawCustomControls(*effect, 0, 12, kViewport, 400, 200, 0.5, 0.25, 1.0, 0.0, 0, 0, false);
    EXPECT_TRUE(TakeLines().isEmpty());

    plugin->DetachCustomControls(*effect, 0, 12);
    EXPECT_EQ(TakeLines(),
              (QStringList{"OfxInteractActionLoseFocus time=12 scale=1,1 pixel=1,1 background=0,0,0 "
                           "effect=1",
                           "OfxActionDestroyInstance"}));
    // Once detached, events reach nothing and are not handled; the instance made for the
    // interact goes with it, as its effect was never rendered.
    EXPECT_FALSE(plugin->CustomControlsKeyEvent(*effect, 0, 13, 0, 0x61, "a"));
    EXPECT_TRUE(TakeLines().isEmpty());
    EXPECT_EQ(OfxRuntime::Instance().InstanceCount(), 0u);
}

TEST_F(OfxOverlayInteract, TwoAttachesMakeOneInteractThatGoesWithTheLastDetach)
{
    const auto plugin = m_manager->FindPlugin(OfxPluginFactory::IdOf("org.zdtest.Overlay"));
    const auto effect = kesp::ledra::EffectInstance::Create(*m_manager, OfxPluginFactory::IdOf("org.zdtest.Overlay"));
    ASSERT_TRUE(plugin && effect);
    TakeLines();
    plugin->AttachCustomControls(*effect, 0, 0);
    plugin->AttachCustomControls(*effect, 0, 0);
    QStringList lines = TakeLines();
    EXPECT_EQ(lines.filter("OfxActionCreateInstance").size(), 1);
    EXPECT_EQ(lines.filter("OfxInteractActionGainFocus").size(), 1);
    plugin->DetachCustomControls(*effect, 0, 0);
    lines = TakeLines();
    EXPECT_TRUE(lines.filter("OfxActionDestroyInstance").isEmpty());
    EXPECT_TRUE(lines.filter("OfxInteractActionLoseFocus").isEmpty()) << "focus stays while still attached";
    EXPECT_TRUE(plugin->CustomControlsKeyEvent(*effect, 0, 0, 0, 0x61, "a")) << "still attached once";
    TakeLines();
    plugin->DetachCustomControls(*effect, 0, 0);
    lines = TakeLines();
    EXPECT_EQ(lines.filter("OfxInteractActionLoseFocus").size(), 1);
    EXPECT_EQ(lines.filter("OfxActionDestroyInstance").size(), 1);
}

// A redraw the interact asks for goes to the handler the canvas gave the effect instance before
// attaching, once per request; without a handler the
// request is answered and goes nowhere.
TEST_F(OfxOverlayInteract, ARedrawRequestReachesTheHandlerTheCanvasGaveTheInstance)
{
    const auto plugin = m_manager->FindPlugin(OfxPluginFactory::IdOf("org.zdtest.Overlay"));
    auto effect = kesp::ledra::EffectInstance::Create(*m_manager, OfxPluginFactory::IdOf("org.zdtest.Overlay"));
    const auto bare = kesp::ledra::EffectInstance::Create(*m_manager, OfxPluginFactory::IdOf("org.zdtest.Overlay"));
    ASSERT_TRUE(plugin && effect && bare);
    auto redraws = std::make_shared<int>(0);
    effect->SetRedrawControlsHandler([redraws] { ++*redraws; });
    plugin->AttachCustomControls(*effect, 0, 0);
    plugin->AttachCustomControls(*bare, 0, 0);
    TakeLines();

    EXPECT_TRUE(plugin->CustomControlsKeyEvent(*effect, 0, 0, 0, 0x61, "a"));
    EXPECT_EQ(*redraws, 0) << "a key that draws nothing new asks for no redraw";
    EXPECT_TRUE(plugin->CustomControlsKeyEvent(*effect, 0, 0, 0, 0x63, "c"));
    EXPECT_EQ(*redraws, 1);
    EXPECT_TRUE(plugin->CustomControlsKeyEvent(*effect, 0, 0, 1, 0x63, "c"));
    EXPECT_EQ(*redraws, 1) << "only the press asks";
    EXPECT_TRUE(plugin->CustomControlsKeyEvent(*bare, 0, 0, 0, 0x63, "c"));
    EXPECT_EQ(*redraws, 1) << "another instance's request is not this one's";
    const QStringList lines = TakeLines().filter("OfxInteractActionKeyDown");
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].endsWith(" redraw=0")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(" redraw=0")) << "answered without a handler: " << lines[2].toStdString();
    plugin->DetachCustomControls(*effect, 0, 0);
    plugin->DetachCustomControls(*bare, 0, 0);
}

// The instance the interact was made for is the one a render then uses: rendering keeps it, and
// it outlives the detach while its effect lives.
TEST_F(OfxOverlayInteract, TheInteractsInstanceIsTheOneThatRenders)
{
    const auto plugin = m_manager->FindPlugin(OfxPluginFactory::IdOf("org.zdtest.Overlay"));
    const auto effect = kesp::ledra::EffectInstance::Create(*m_manager, OfxPluginFactory::IdOf("org.zdtest.Overlay"));
    ASSERT_TRUE(plugin && effect);
    plugin->AttachCustomControls(*effect, 0, 0);
    std::vector<float> pixels = {0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f};
    const std::vector<float> before = pixels;
    ASSERT_TRUE(OfxRuntime::Instance().Render(effect, 0, pixels, 2, 1));
    EXPECT_EQ(pixels, before) << "the filter passes its source through";
    EXPECT_EQ(OfxRuntime::Instance().InstanceCount(), 1u);
    plugin->DetachCustomControls(*effect, 0, 0);
    EXPECT_EQ(OfxRuntime::Instance().InstanceCount(), 1u);
}

} // namespace
