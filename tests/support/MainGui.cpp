#include "support/ChildSanitizerReports.h"
#include "support/PrivateXServer.h"
#include "support/QtTestEnvironment.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdio>
#include <ios>
#include <optional>

namespace {

// Every GUI test must close what it opened.
class NoTopLevelWindowLeft : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible())
                ADD_FAILURE() << "A top-level window is still open: " << w->metaObject()->className();
        }
    }
};

// Every GUI test lets go of the mouse buttons it pressed: a button the application still takes
// for held holds back what waits for its release (a view's first layout, its renders) in every
// test after it. The button is let go here, so that the test after it starts clean.
class NoMouseButtonLeftHeld : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        const Qt::MouseButtons held = QGuiApplication::mouseButtons();
        if (held == Qt::NoButton)
            return;
        ADD_FAILURE() << "Mouse buttons are still held down at the end of the test: 0x" << std::hex << int(held)
                      << " (a press without its release, or QTest::mouseDClick without zdtest::DoubleClick)";
        // QTest's release is taken by the application as one from the window system.
        struct Receiver : QWidget {
            void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
        } receiver;
        for (const Qt::MouseButton button :
             {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton, Qt::BackButton, Qt::ForwardButton})
            if (held & button)
                QTest::mouseRelease(&receiver, button);
    }
};

} // namespace

__attribute__((weak)) std::unique_ptr<QApplication> zdtest::CreateGuiApplication(int& argc, char** argv)
{
    return std::make_unique<QApplication>(argc, argv);
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    zdtest::RouteChildSanitizerReports();
    // The test runner sets ZD_TEST_OWN_DISPLAY for the tests that must have an X server to
    // themselves; a test program run by hand uses the DISPLAY it was given.
    std::optional<zdtest::PrivateXServer> server;
    if (qEnvironmentVariableIsSet("ZD_TEST_OWN_DISPLAY")) {
        server.emplace();
        if (server->Display().isEmpty()) {
            std::fprintf(stderr, "This test needs an X server of its own: %s\n", qPrintable(server->Error()));
            return 1;
        }
        // Child programs of the test share its server instead of starting their own.
        qunsetenv("ZD_TEST_OWN_DISPLAY");
    }
    zdtest::IsolateUserFolders();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    const std::unique_ptr<QApplication> app = zdtest::CreateGuiApplication(argc, argv);
    zdtest::InstallQtMessageGuard();
    ::testing::UnitTest::GetInstance()->listeners().Append(new NoTopLevelWindowLeft);
    ::testing::UnitTest::GetInstance()->listeners().Append(new NoMouseButtonLeftHeld);
    const int result = RUN_ALL_TESTS();
    return zdtest::ChildSanitizerVerdict(result);
}
