// The render client's application object, in a program of its own: the client's application
// is a plain GUI application, not the widget application the other test programs run in.

#include "renderclient/RenderClientApp.h"

#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

/// Counts the events of each type that reach the object.
class EventCounter : public QObject {
public:
    std::map<int, int> counts;

protected:
    bool event(QEvent* event) override
    {
        ++counts[event->type()];
        return QObject::event(event);
    }
};

/// Runs an event loop until the application quits (0) or `ms` pass (7).
int LoopUntilQuit(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, [&loop] { loop.exit(7); });
    return loop.exec();
}

/// Marks an event as the windowing system's, as Qt's own test library does.
void MarkFromTheSystem(QEvent& event) { QSpontaneKeyEvent::setSpontaneous(&event); }

} // namespace

TEST(RenderClientApp, OnlyACloseFromTheSystemQueuesAQuit)
{
    auto* app = qobject_cast<kesp::ui::renderclient::RenderClientApp*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    EventCounter receiver;

    // The quitting case last: once the application quit, no later loop runs.
    struct Case {
        const char* name;
        QEvent::Type type;
        bool fromTheSystem;
        int loopResult;
    };
    const Case cases[] = {
        {"a Close sent by the program", QEvent::Close, false, 7},
        {"another event from the system", QEvent::Show, true, 7},
        {"a Close from the windowing system", QEvent::Close, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QEvent event(c.type);
        if (c.fromTheSystem)
            MarkFromTheSystem(event);
        ASSERT_EQ(event.spontaneous(), c.fromTheSystem);
        const int before = receiver.counts[c.type];
        app->notify(&receiver, &event);
        // The event went on to its receiver either way.
        EXPECT_EQ(receiver.counts[c.type], before + 1);
        // The quit is queued, not run inside the delivery: it ends the next loop.
        EXPECT_EQ(LoopUntilQuit(c.loopResult == 0 ? 5000 : 200), c.loopResult);
    }
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    kesp::ui::renderclient::RenderClientApp app(argc, argv);
    return RUN_ALL_TESTS();
}
