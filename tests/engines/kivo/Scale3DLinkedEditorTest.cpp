#include "engines/kivo/Scale3DLinkedEditor.h"

#include <boost/any.hpp>
#include <gtest/gtest.h>

using kesp::ui::kivo::Scale3DLinkedEditor;

TEST(Scale3DLinkedEditor, KeepsTheLinkKeyAndOptionThroughAnEditorHolder)
{
    const boost::any held = Scale3DLinkedEditor("scaleLinked", 2);
    const auto* editor = boost::any_cast<Scale3DLinkedEditor>(&held);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->LinkKey(), "scaleLinked");
    EXPECT_EQ(editor->Option(), 2);
    EXPECT_EQ(*editor, Scale3DLinkedEditor("scaleLinked", 2));
    EXPECT_NE(*editor, Scale3DLinkedEditor("scaleLinked", 0));
    EXPECT_NE(*editor, Scale3DLinkedEditor("otherLink", 2));
}
