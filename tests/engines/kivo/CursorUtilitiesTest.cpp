#include "engines/kivo/CursorUtilities.h"

#include <QApplication>
#include <QCursor>
#include <gtest/gtest.h>

using kesp::ui::kivo::CursorUtilities;

namespace {

Qt::CursorShape OverrideShape()
{
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::BlankCursor;
}

TEST(CursorUtilities, RepeatedSetsAreUndoneByOneRevert)
{
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    CursorUtilities::SetMouseCursor(Qt::SizeVerCursor);
    EXPECT_EQ(OverrideShape(), Qt::SizeVerCursor);
    CursorUtilities::SetMouseCursor(Qt::SizeFDiagCursor);
    EXPECT_EQ(OverrideShape(), Qt::SizeFDiagCursor);
    EXPECT_TRUE(CursorUtilities::IsMouseCursorSet());
    CursorUtilities::RevertMouseCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(CursorUtilities::IsMouseCursorSet());
}

TEST(CursorUtilities, RevertLeavesSomeoneElsesCursorAlone)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CursorUtilities::RevertMouseCursor();
    EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
    CursorUtilities::SetMouseCursor(Qt::SizeHorCursor);
    CursorUtilities::RevertMouseCursor();
    EXPECT_EQ(OverrideShape(), Qt::WaitCursor) << "the earlier cursor shows again";
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
