/*
 * Runs the tests without a GUI; child reports and user folders are arranged before the application
 * object exists.
 */
#include "support/ChildSanitizerReports.h"
#include "support/QtTestEnvironment.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    zdtest::RouteChildSanitizerReports();
    zdtest::IsolateUserFolders();
    QCoreApplication app(argc, argv);
    zdtest::InstallQtMessageGuard();
    return zdtest::ChildSanitizerVerdict(RUN_ALL_TESTS());
}
