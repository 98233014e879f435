#include "engines/kivo/Scale3DLinkedEditor.h"

#include <boost/any.hpp>
#include <gtest/gtest.h>

using kesp::ui::kivo::Scale3DLinkedEditor;

TEST(Scale3DLinkedEditor, KeepsTheLinkKeyAndTheZSwitchThroughAnEditorHolder)
{
    const boost::any held = Scale3DLinkedEditor("scaleLinked", true);
    const auto* editor = boost::any_cast<Scale3DLinkedEditor>(&held);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->LinkKey(), "scaleLinked");
    EXPECT_EQ(editor->key, "scaleLinked");
    EXPECT_TRUE(editor->is3D);
    EXPECT_EQ(*editor, Scale3DLinkedEditor("scaleLinked", true));
    EXPECT_NE(*editor, Scale3DLinkedEditor("scaleLinked", false));
    EXPECT_NE(*editor, Scale3DLinkedEditor("otherLink", true));
    EXPECT_FALSE(Scale3DLinkedEditor().is3D);
}
