#include "platform/SharedLibrary.h"

#include <gtest/gtest.h>

#include <utility>

using kesp::platform::SharedLibrary;

namespace {

// The system's C library stands for a shared object: what it exports is found, what it does not
// is reported, and the object moves with its owner.
TEST(SharedLibrary, FindsExportedSymbolsAndReportsWhatFails)
{
    SharedLibrary library;
    EXPECT_FALSE(library.IsOpen());
    EXPECT_EQ(library.Symbol("malloc"), nullptr);
    EXPECT_FALSE(library.ErrorText().isEmpty()) << "nothing open";

    ASSERT_TRUE(library.Open(QStringLiteral("libc.so.6"))) << library.ErrorText().toStdString();
    EXPECT_TRUE(library.ErrorText().isEmpty());
    EXPECT_NE(library.Symbol("malloc"), nullptr);
    EXPECT_TRUE(library.ErrorText().isEmpty());
    EXPECT_EQ(library.Symbol("OfxGetNumberOfPlugins"), nullptr);
    EXPECT_TRUE(library.ErrorText().contains(QStringLiteral("OfxGetNumberOfPlugins")))
        << library.ErrorText().toStdString();

    SharedLibrary moved = std::move(library);
    EXPECT_TRUE(moved.IsOpen());
    EXPECT_FALSE(library.IsOpen());
    EXPECT_NE(moved.Symbol("free"), nullptr);
    moved.Close();
    EXPECT_FALSE(moved.IsOpen());

    SharedLibrary missing;
    EXPECT_FALSE(missing.Open(QStringLiteral("/nonexistent/folder/Missing.ofx")));
    EXPECT_TRUE(missing.ErrorText().contains(QStringLiteral("Missing.ofx"))) << missing.ErrorText().toStdString();
}

} // namespace
