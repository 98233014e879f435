// What the user may do while the engine plays: real clicks, keys and shortcuts on real widgets
// under the X server; a widget marked "stop-playback" false, a scrub field of such a spin box, a
// transport button or shortcut keep playing, anything else stops.

#include "support/ScriptedPlaybackDelegate.h"
#include "support/SentMouse.h"

#include "engines/kivo/DoubleScrubberSpinBox.h"
#include "timeline/CompositionPlaybackEngine.h"

#include <QAction>
#include <QApplication>
#include <QApplicationStateChangeEvent>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcutEvent>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using kesp::ui::common::CompositionPlaybackEngine;
using kesp::ui::common::PlaybackEngine;

namespace {

// Drives a CompositionPlaybackEngine, backed by a scripted delegate, with real Qt input and checks
// after each input whether it is still playing. SetUp builds one window whose children differ only
// in what should matter: their "stop-playback" property, their kind, or the action behind them.
// The table in the test then starts playback anew for each row, performs one input and compares
// the engine's state. The engine is told only about the play action, so whatever it spares beyond
// that it must work out from the widget or event itself.
class PlaybackEventFilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        script = std::make_shared<zdtest::PlaybackScript>();
        // The delegate moves into the engine, so the test keeps its own share of the script to
        // reset it and read its log later.
        engine = std::make_unique<CompositionPlaybackEngine>(std::make_unique<zdtest::ScriptedPlaybackDelegate>(script),
                                                             nullptr);
        auto* layout = new QVBoxLayout(&window);
        // The casts give the braced list one element type; pointers to different widget classes
        // would not deduce one.
        for (QWidget* widget :
             {static_cast<QWidget*>(&keeps), static_cast<QWidget*>(&plain), static_cast<QWidget*>(&textProperty),
              static_cast<QWidget*>(&scrub), static_cast<QWidget*>(&plainScrub), static_cast<QWidget*>(&transport),
              static_cast<QWidget*>(&other)})
            layout->addWidget(widget);
        keeps.setProperty("stop-playback", false);
        // A key a widget ignores goes on to its window, which the filter sees too.
        window.setProperty("stop-playback", false);
        // A text, not a bool: QVariant turns "false" into false with toBool(), so only a check of
        // the stored type tells this widget from a marked one.
        textProperty.setProperty("stop-playback", QStringLiteral("false"));
        scrub.setProperty("stop-playback", false);
        // The button is never passed to the engine; its default action is its only link to the
        // transport.
        transport.setDefaultAction(&play);
        other.setDefaultAction(&unrelated);
        play.setShortcut(Qt::Key_Space);
        unrelated.setShortcut(Qt::Key_U);
        engine->AddPlaybackActions({&play});
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Also runs after a fatal assertion, when a row may have left the engine playing.
    void TearDown() override
    {
        if (engine->IsPlaying())
            engine->Stop();
    }

    // Finds the line edit inside the spin box. The property is set on the box alone, so a click on
    // this child tests that the box's mark counts for its field.
    static QLineEdit* Field(QWidget& spinBox) { return spinBox.findChild<QLineEdit*>(); }

    std::shared_ptr<zdtest::PlaybackScript> script;
    std::unique_ptr<CompositionPlaybackEngine> engine;
    // Declared before the widgets that the layout makes its children: they are destroyed first and
    // detach themselves, so the window never deletes a member.
    QWidget window;
    QPushButton keeps{QStringLiteral("keeps")};
    QPushButton plain{QStringLiteral("plain")};
    QPushButton textProperty{QStringLiteral("text")};
    kesp::ui::kivo::DoubleScrubberSpinBox scrub;
    kesp::ui::kivo::DoubleScrubberSpinBox plainScrub;
    QToolButton transport;
    QToolButton other;
    QAction play{QStringLiteral("Play/Pause")};
    QAction unrelated{QStringLiteral("Other")};
};

} // namespace

// The mark spares a single click and a key, but not a double click or a context menu. The window
// is marked too, yet input on the plain button stops playback, so a parent's mark does not cover
// an ordinary child.
TEST_F(PlaybackEventFilterTest, OnlyUnmarkedInputStopsPlayback)
{
    struct Case {
        const char* name;
        std::function<void()> act;
        bool keepsPlaying;
    };
    const std::vector<Case> cases{
        {"a click on a widget marked false", [this] { QTest::mouseClick(&keeps, Qt::LeftButton); }, true},
        {"a click on an unmarked widget", [this] { QTest::mouseClick(&plain, Qt::LeftButton); }, false},
        {"a click on a widget marked with a text", [this] { QTest::mouseClick(&textProperty, Qt::LeftButton); }, false},
        {"a click on the field of a scrub box marked false",
         [this] { QTest::mouseClick(Field(scrub), Qt::LeftButton); }, true},
        {"a click on the field of an unmarked scrub box",
         [this] { QTest::mouseClick(Field(plainScrub), Qt::LeftButton); }, false},
        {"a click on a transport button", [this] { QTest::mouseClick(&transport, Qt::LeftButton); }, true},
        {"a click on another tool button", [this] { QTest::mouseClick(&other, Qt::LeftButton); }, false},
        {"a double click on a widget marked false", [this] { zdtest::DoubleClick(&keeps); }, false},
        {"a key on a widget marked false", [this] { QTest::keyClick(&keeps, Qt::Key_A); }, true},
        {"a key on an unmarked widget", [this] { QTest::keyClick(&plain, Qt::Key_A); }, false},
        {"a transport shortcut",
         [this] {
             // Sent straight to the action with its own key sequence, so the result does not
             // depend on keyboard focus or on the shortcut map.
             QShortcutEvent shortcut(play.shortcut(), 1);
             QCoreApplication::sendEvent(&play, &shortcut);
         },
         true},
        {"another shortcut",
         [this] {
             QShortcutEvent shortcut(unrelated.shortcut(), 2);
             QCoreApplication::sendEvent(&unrelated, &shortcut);
         },
         false},
        {"a context menu on a widget marked false",
         [this] {
             QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(2, 2));
             QCoreApplication::sendEvent(&keeps, &menu);
         },
         false},
        {"the application stays active",
         [] {
             // Becoming active and becoming inactive share one event type; only the state it
             // carries separates this row from the next.
             QApplicationStateChangeEvent active(Qt::ApplicationActive);
             QCoreApplication::sendEvent(qApp, &active);
         },
         true},
        {"switching to another application",
         [] {
             QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
             QCoreApplication::sendEvent(qApp, &inactive);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script->Reset();
        // A fatal check, because a row expecting a stop would pass for the wrong reason if
        // playback had never begun.
        ASSERT_TRUE(engine->Play(false, 0, 0, 99, PlaybackEngine::Forward, 1));
        c.act();
        EXPECT_EQ(engine->IsPlaying(), c.keepsPlaying);
        // Rows that keep playing need this so that the next one starts from idle.
        engine->Stop();
    }

    // Idle, the filter is gone: a click stops nothing and the library is not asked.
    script->Reset();
    QTest::mouseClick(&plain, Qt::LeftButton);
    // Means something only because the script was reset after the last row's Stop.
    EXPECT_TRUE(script->log.isEmpty());
}
