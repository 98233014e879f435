#include "support/QtTestEnvironment.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    zdtest::IsolateUserFolders();
    QCoreApplication app(argc, argv);
    zdtest::InstallQtMessageGuard();
    return RUN_ALL_TESTS();
}
