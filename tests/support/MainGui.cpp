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

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    zdtest::IsolateUserFolders();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    zdtest::InstallQtMessageGuard();
    ::testing::UnitTest::GetInstance()->listeners().Append(new NoTopLevelWindowLeft);
    return RUN_ALL_TESTS();
}
