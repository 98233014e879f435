#include "support/QtTestEnvironment.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <gtest/gtest.h>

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

} // namespace

__attribute__((weak)) std::unique_ptr<QApplication> zdtest::CreateGuiApplication(int& argc, char** argv)
{
    return std::make_unique<QApplication>(argc, argv);
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    zdtest::IsolateUserFolders();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    const std::unique_ptr<QApplication> app = zdtest::CreateGuiApplication(argc, argv);
    zdtest::InstallQtMessageGuard();
    ::testing::UnitTest::GetInstance()->listeners().Append(new NoTopLevelWindowLeft);
    return RUN_ALL_TESTS();
}
