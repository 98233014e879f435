// The custom-control editor: what reaches the plug-in's control (pen, key, focus, time, sizes)
// and what it draws, read back from the widget's framebuffer in the shared Mesa context.

#include "tests/support/GLTestContext.h"

#include "common/KespSignals.h"
#include "common/TimelineModel.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/testing/TestCustomControlPlugin.h"
#include "inspector/editors/OfxKeySymbols.h"
#include "inspector/editors/OpenGLEditorWidget.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace kesp;
using kesp::ledra::testkit::TestCustomControlPlugin;
using kesp::ui::common::OpenGLEditorWidget;
using Call = TestCustomControlPlugin::Call;

namespace {

/// A timeline whose playhead time for every object is `objectTime`.
class ClockModel : public ui::common::TimelineModel {
public:
    explicit ClockModel(const std::shared_ptr<ui::common::KespDocument>& document)
        : TimelineModel(ModelCompositeShot, document)
    {
    }
    ledra::AudioVideoSettings Settings() const override { return {}; }
    int PlayheadFrame() const override { return 0; }
    void SetPlayheadFrame(int, bool) override { }
    int InPoint() const override { return 0; }
    void SetInPoint(int) override { }
    int OutPoint() const override { return 0; }
    void SetOutPoint(int) override { }
    int PreviousEditPoint(int frame) const override { return frame; }
    int NextEditPoint(int frame) const override { return frame; }
    int TimeDisplayFormat() const override { return 1000; }
    void SetTimeDisplayFormat(int) override { }
    int ObjectPlayheadTime(const qvtl::QvID& id) const override { return id == asked ? objectTime : -1; }
    ObjectTimes ObjectTimeRange(const qvtl::QvID&) const override { return {}; }

    qvtl::QvID asked = qvtl::QvID::Null();
    int objectTime = 0;
};

bool Near(const QColor& color, int red, int green, int blue)
{
    // One step of 8-bit rounding either way.
    return std::abs(color.red() - red) <= 1 && std::abs(color.green() - green) <= 1
        && std::abs(color.blue() - blue) <= 1;
}

class OpenGLEditorWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zdtest::SharedGLContext();
        effect->SetPluginObject(plugin);
        model = std::make_shared<ClockModel>(document);
        model->asked = effect->ID();
        model->objectTime = 42;
    }
    void TearDown() override
    {
        window.reset();
        zdtest::SharedGLContext();
    }

    /// A row editor of 160 x 100 in a shown, active window, attached to the effect.
    OpenGLEditorWidget* Show(bool attach = true)
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* widget = new OpenGLEditorWidget(QSize(160, 100), QSize(160, 300), window.get());
        widget->setFocusPolicy(Qt::ClickFocus);
        widget->SetLarge(false);
        layout->addWidget(widget);
        window->resize(160, 100);
        if (attach)
            widget->Attach(model, effect, "curve");
        window->show();
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        widget->grabFramebuffer();
        return widget;
    }

    std::shared_ptr<ui::common::KespDocument> document = std::make_shared<ui::common::KespDocument>();
    std::shared_ptr<ClockModel> model;
    std::shared_ptr<TestCustomControlPlugin> plugin = std::make_shared<TestCustomControlPlugin>();
    std::shared_ptr<ledra::EffectInstance> effect = ledra::EffectInstance::Create(qvtl::QvID::Generate(), 0, 1, L"Fx");
    std::unique_ptr<QWidget> window;
};

} // namespace

TEST_F(OpenGLEditorWidgetTest, HeightIsTheChosenSizeButNeverMoreThan400)
{
    struct Case {
        int minimum;
        int preferred;
        bool large;
        int height;
    };
    for (const Case& c :
         {Case{500, 600, false, 400}, Case{80, 600, true, 400}, Case{80, 300, true, 300}, Case{80, 300, false, 80}}) {
        OpenGLEditorWidget widget(QSize(100, c.minimum), QSize(100, c.preferred), nullptr);
        widget.SetLarge(c.large);
        EXPECT_EQ(widget.height(), c.height);
        EXPECT_EQ(widget.maximumHeight(), c.height);
    }
}

TEST_F(OpenGLEditorWidgetTest, DrawsThroughTheControlWithTheModelsTimeAndTheWidgetsSizes)
{
    OpenGLEditorWidget* widget = Show();
    widget->SetBackgroundColor(QColor(255, 0, 0));
    const QImage frame = widget->grabFramebuffer();
    ASSERT_FALSE(plugin->CallsOf(Call::Create).empty());
    EXPECT_TRUE(plugin->CallsOf(Call::Create)[0].contextCurrent);
    const Call draw = plugin->CallsOf(Call::Draw).back();
    EXPECT_EQ(draw.instance, effect.get());
    EXPECT_EQ(draw.key, "curve");
    EXPECT_EQ(draw.time, 42);
    EXPECT_EQ(draw.width, qRound(160 * widget->devicePixelRatioF()));
    EXPECT_EQ(draw.height, qRound(100 * widget->devicePixelRatioF()));
    EXPECT_DOUBLE_EQ(draw.background[0], 1.0);
    EXPECT_DOUBLE_EQ(draw.background[1], 0.0);
    EXPECT_FALSE(draw.cachedFrame);
    EXPECT_TRUE(draw.contextCurrent);
    for (const Call& call : plugin->Calls())
        EXPECT_EQ(call.handle, draw.handle);
    EXPECT_TRUE(Near(frame.pixelColor(80, 50), 51, 102, 153)) << frame.pixelColor(80, 50).name().toStdString();
}

TEST_F(OpenGLEditorWidgetTest, PenEventsReachTheControlAndItDrawsTheCrossThere)
{
    OpenGLEditorWidget* widget = Show();
    plugin->ClearCalls();
    QTest::mousePress(widget, Qt::RightButton, {}, QPoint(10, 10));
    QTest::mouseRelease(widget, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_TRUE(plugin->CallsOf(Call::Pen).empty()) << "right presses reach nothing";

    QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(30, 40));
    QMouseEvent drag(QEvent::MouseMove, QPointF(35, 45), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drag);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(35, 45));
    QMouseEvent hover(QEvent::MouseMove, QPointF(50, 60), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &hover);
    const std::vector<Call> pens = plugin->CallsOf(Call::Pen);
    ASSERT_EQ(pens.size(), 4u);
    struct Expected {
        int action;
        double x;
        double y;
        double pressure;
    };
    const Expected expected[] = {{1, 30, 40, 1.0}, {0, 35, 45, 1.0}, {2, 35, 45, 0.0}, {0, 50, 60, 0.0}};
    for (std::size_t i = 0; i < pens.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pens[i].action, expected[i].action);
        EXPECT_DOUBLE_EQ(pens[i].x, expected[i].x);
        EXPECT_DOUBLE_EQ(pens[i].y, expected[i].y);
        EXPECT_DOUBLE_EQ(pens[i].pressure, expected[i].pressure);
        EXPECT_EQ(pens[i].width, 160);
        EXPECT_EQ(pens[i].height, 100);
        EXPECT_EQ(pens[i].time, 42);
    }
    const QImage frame = widget->grabFramebuffer();
    const double ratio = widget->devicePixelRatioF();
    const int x = int(50 * ratio);
    const int y = int(60 * ratio);
    EXPECT_TRUE(Near(frame.pixelColor(x, 5), 255, 0, 0)) << "the vertical stroke";
    EXPECT_TRUE(Near(frame.pixelColor(5, y), 255, 0, 0)) << "the horizontal stroke";
    EXPECT_TRUE(Near(frame.pixelColor(x + 3, y + 3), 51, 102, 153));
}

TEST_F(OpenGLEditorWidgetTest, TheControlMayChangeTheCursor)
{
    OpenGLEditorWidget* widget = Show();
    plugin->SetCursorShapeOnPen(Qt::CrossCursor);
    QMouseEvent hover(QEvent::MouseMove, QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &hover);
    EXPECT_EQ(widget->cursor().shape(), Qt::CrossCursor);
}

TEST_F(OpenGLEditorWidgetTest, AHeldKeyGivesDownRepeatsAndUpWithKeySymbols)
{
    OpenGLEditorWidget* widget = Show();
    plugin->ClearCalls();
    const auto send = [&](QEvent::Type type, int key, const QString& text, bool autoRepeat) {
        QKeyEvent event(type, key, Qt::NoModifier, text, autoRepeat);
        QApplication::sendEvent(widget, &event);
    };
    send(QEvent::KeyPress, Qt::Key_A, "a", false);
    send(QEvent::KeyRelease, Qt::Key_A, "a", true);
    send(QEvent::KeyPress, Qt::Key_A, "a", true);
    send(QEvent::KeyRelease, Qt::Key_A, "a", false);
    send(QEvent::KeyPress, Qt::Key_Plus, "+", false);
    const std::vector<Call> keys = plugin->CallsOf(Call::Key);
    ASSERT_EQ(keys.size(), 5u);
    const int actions[] = {0, 2, 0, 1, 0};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(keys[i].action, actions[i]) << i;
        EXPECT_EQ(keys[i].keySymbol, 'A');
        EXPECT_EQ(keys[i].text, "a");
        EXPECT_EQ(keys[i].time, 42);
    }
    EXPECT_EQ(keys[4].keySymbol, 0xFFAB);
    EXPECT_EQ(keys[4].text, "+");
}

TEST(OfxKeySymbols, QtKeysMapToX11KeySymbols)
{
    struct Case {
        int key;
        int symbol;
    };
    for (const Case& c :
         {Case{Qt::Key_Plus, 0xFFAB},    Case{Qt::Key_Equal, 0xFFBD},    Case{Qt::Key_multiply, 0xFFAA},
          Case{Qt::Key_Space, 0x20},     Case{Qt::Key_A, 0x41},          Case{Qt::Key_ydiaeresis, 0xFF},
          Case{Qt::Key_Escape, 0xFF1B},  Case{Qt::Key_Enter, 0xFF8D},    Case{Qt::Key_Return, 0xFF0D},
          Case{Qt::Key_PageUp, 0xFF55},  Case{Qt::Key_PageDown, 0xFF56}, Case{Qt::Key_Shift, 0xFFE1},
          Case{Qt::Key_Control, 0xFFE3}, Case{Qt::Key_Alt, 0xFFE9},      Case{Qt::Key_F1, 0xFFBE},
          Case{Qt::Key_F35, 0xFFE0},     Case{Qt::Key_Delete, 0xFFFF},   Case{Qt::Key_Backtab, 0},
          Case{Qt::Key_VolumeUp, 0},     Case{Qt::Key_Select, 0xFF60},   Case{Qt::Key_Execute, 0xFF62}}) {
        EXPECT_EQ(ui::common::OfxKeySymbol(c.key), c.symbol) << std::hex << c.key;
    }
}

// The keys the canvas's custom controls are given: editing and cursor keys, function keys,
// Latin-1 as itself, anything else 0.
TEST(OfxKeySymbols, CanvasControlKeysMapToX11KeySymbols)
{
    struct Case {
        int key;
        int symbol;
    };
    for (const Case& c : {Case{Qt::Key_Backspace, 0xFF08}, Case{Qt::Key_Tab, 0xFF09},    Case{Qt::Key_Return, 0xFF0D},
                          Case{Qt::Key_Escape, 0xFF1B},    Case{Qt::Key_Delete, 0xFFFF}, Case{Qt::Key_Home, 0xFF50},
                          Case{Qt::Key_Left, 0xFF51},      Case{Qt::Key_Up, 0xFF52},     Case{Qt::Key_Right, 0xFF53},
                          Case{Qt::Key_Down, 0xFF54},      Case{Qt::Key_PageUp, 0xFF55}, Case{Qt::Key_PageDown, 0xFF56},
                          Case{Qt::Key_End, 0xFF57},       Case{Qt::Key_F1, 0xFFBE},     Case{Qt::Key_F12, 0xFFC9},
                          Case{Qt::Key_Z, 0x5A},           Case{Qt::Key_Eacute, 0xC9},   Case{Qt::Key_Plus, 0x2B},
                          Case{Qt::Key_Equal, 0x3D},       Case{Qt::Key_Launch0, 0},     Case{Qt::Key_unknown, 0}}) {
        EXPECT_EQ(ui::common::KeyToOfxKeySym(c.key), c.symbol) << std::hex << c.key;
    }
}

// A letter's symbol follows its case as typed: the typed text decides, Shift where no letter was
// typed; keys without a case keep the table's symbol.
TEST(OfxKeySymbols, TypedLettersKeepTheirCase)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        int symbol;
    };
    for (const Case& c :
         {Case{Qt::Key_A, Qt::NoModifier, "a", 0x61}, Case{Qt::Key_A, Qt::ShiftModifier, "A", 0x41},
          Case{Qt::Key_A, Qt::NoModifier, "A", 0x41}, // Caps Lock
          Case{Qt::Key_A, Qt::ControlModifier, "\x01", 0x61},
          Case{Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, "\x01", 0x41},
          Case{Qt::Key_Z, Qt::NoModifier, "", 0x7A}, Case{Qt::Key_Eacute, Qt::NoModifier, "\xc3\xa9", 0xE9},
          Case{Qt::Key_Eacute, Qt::ShiftModifier, "\xc3\x89", 0xC9},
          Case{Qt::Key_multiply, Qt::NoModifier, "\xc3\x97", 0xD7}, Case{Qt::Key_Exclam, Qt::ShiftModifier, "!", 0x21},
          Case{Qt::Key_Escape, Qt::NoModifier, "\x1b", 0xFF1B}}) {
        EXPECT_EQ(ui::common::TypedKeyToOfxKeySym(c.key, c.modifiers, QString::fromUtf8(c.text)), c.symbol)
            << std::hex << c.key << " " << c.text;
    }
}

TEST_F(OpenGLEditorWidgetTest, OnlyMouseAndTabFocusIsForwarded)
{
    OpenGLEditorWidget* widget = Show();
    struct Case {
        Qt::FocusReason reason;
        bool forwarded;
    };
    for (const Case& c : {Case{Qt::MouseFocusReason, true}, Case{Qt::TabFocusReason, true},
                          Case{Qt::BacktabFocusReason, true}, Case{Qt::ActiveWindowFocusReason, false},
                          Case{Qt::PopupFocusReason, false}, Case{Qt::OtherFocusReason, false}}) {
        SCOPED_TRACE(c.reason);
        plugin->ClearCalls();
        QFocusEvent in(QEvent::FocusIn, c.reason);
        QApplication::sendEvent(widget, &in);
        QFocusEvent out(QEvent::FocusOut, c.reason);
        QApplication::sendEvent(widget, &out);
        EXPECT_EQ(plugin->CallsOf(Call::GainFocus).size(), c.forwarded ? 1u : 0u);
        EXPECT_EQ(plugin->CallsOf(Call::LoseFocus).size(), c.forwarded ? 1u : 0u);
    }
}

TEST_F(OpenGLEditorWidgetTest, ABurstOfCachedFrameRendersRepaintsOnceAfterTheLast)
{
    OpenGLEditorWidget* widget = Show();
    (void)widget;
    QTest::qWait(200);
    const std::size_t before = plugin->CallsOf(Call::Draw).size();
    for (int i = 0; i < 5; ++i)
        emit document->Signals()->RenderCompleted(qvtl::QvID::Generate(), true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return plugin->CallsOf(Call::Draw).size() == before + 1; }, 20000));
    EXPECT_TRUE(plugin->CallsOf(Call::Draw).back().cachedFrame);
    QTest::qWait(300);
    EXPECT_EQ(plugin->CallsOf(Call::Draw).size(), before + 1);
    emit document->Signals()->RenderCompleted(qvtl::QvID::Generate(), false);
    QTest::qWait(300);
    EXPECT_EQ(plugin->CallsOf(Call::Draw).size(), before + 1) << "an uncached render does not repaint";
}

TEST_F(OpenGLEditorWidgetTest, TimeIsZeroForAScopeWidgetAndWithoutAModel)
{
    OpenGLEditorWidget scope(nullptr);
    scope.Attach(model, effect, "scope");
    EXPECT_EQ(scope.ControlTime(), 0);
    OpenGLEditorWidget unbound(QSize(10, 10), QSize(10, 10), nullptr);
    unbound.Attach(nullptr, effect, "curve");
    EXPECT_EQ(unbound.ControlTime(), 0);
    unbound.Attach(model, effect, "curve");
    EXPECT_EQ(unbound.ControlTime(), 42);
}

TEST_F(OpenGLEditorWidgetTest, DestroyRunsInTheContextAndAGoneEffectReceivesNothing)
{
    OpenGLEditorWidget* widget = Show();
    plugin->ClearCalls();
    delete widget;
    ASSERT_EQ(plugin->CallsOf(Call::Destroy).size(), 1u);
    EXPECT_TRUE(plugin->CallsOf(Call::Destroy)[0].contextCurrent);

    widget = Show();
    plugin->ClearCalls();
    effect.reset();
    widget->grabFramebuffer();
    QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(3, 3));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
    QApplication::sendEvent(widget, &key);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(3, 3));
    window.reset();
    EXPECT_TRUE(plugin->Calls().empty());
}
