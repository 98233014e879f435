// Locking and unlocking the layers of a composite shot.

#include "CommandFixture.h"

#include "commands/LockLayersCmd.h"
#include "common/DataUtilities.h"
#include "common/SelectionChangedMsg.h"
#include "composition/actions/KeyFrameTemporalLockAction.h"

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

// Layers is a set of shared pointers, so it is walked in pointer order, not in the order the
// layers were listed. Expected message lists have to be built by walking the same set.
class LockLayersCmdTest : public zdtest::CommandFixture {
protected:
    using Layers = std::set<std::shared_ptr<AbstractLayer>>;

    /// The field messages (kind, field) and the selection messages, as the model dispatched them.
    std::vector<std::string> Lines() { return log.Take(); }
    // A line carries the layer's kind and the field 3003 but no identifier, so two layers of one
    // kind would give equal lines.
    static std::string FieldLine(const std::shared_ptr<AbstractLayer>& of)
    {
        return "Field " + std::to_string(DataUtilities::LayerDataType(of->Type())) + " 3003";
    }
    // Drains the log after notifying, so the selection's own message does not turn up in the next
    // call of Lines().
    void Select(const std::shared_ptr<AbstractLayer>& of)
    {
        SelectionChangedMsg selected(DataUtilities::LayerDataType(of->Type()), of->ID(), of->ID());
        model->Notify(selected);
        log.Take();
    }
};

TEST_F(LockLayersCmdTest, RedoLocksAllAndClearsTheSelectionUndoRestoresEachLayersOwnState)
{
    // One layer starts locked, so an undo that simply unlocked the whole set would fail below.
    light->SetLocked(true);
    Select(layer);
    // Without a selection at this point, the later check that it is empty would prove nothing.
    ASSERT_FALSE(model->Selection().isEmpty());
    const Layers layers{layer, light, camera};
    Push(new LockLayersCmd(model, layers, true));
    EXPECT_EQ(Stack().text(0), QStringLiteral("Lock Layer(s)"));
    for (const auto& each : layers)
        EXPECT_TRUE(each->IsLocked());
    // The set's order depends on addresses and can change from run to run, so the expected lines
    // are collected from the set itself.
    std::vector<std::string> expected;
    for (const auto& each : layers)
        expected.push_back(FieldLine(each));
    expected.push_back("Other 10");
    EXPECT_EQ(Lines(), expected) << "one field message per layer, then one selection message";
    EXPECT_TRUE(model->Selection().isEmpty());
    EXPECT_FALSE(Row(layer->ID(), "opacity")->IsEnabled()) << "a locked layer's rows are disabled";

    Stack().undo();
    EXPECT_FALSE(layer->IsLocked());
    EXPECT_TRUE(light->IsLocked()) << "locked before, locked after undo";
    EXPECT_FALSE(camera->IsLocked());
    // Drops the trailing selection line. The three field lines stay, in the same order as for
    // redo.
    expected.pop_back();
    EXPECT_EQ(Lines(), expected) << "undo posts no selection message";
    EXPECT_TRUE(Row(layer->ID(), "opacity")->IsEnabled());

    Stack().redo();
    expected.push_back("Other 10");
    EXPECT_EQ(Lines(), expected) << "redo after undo posts both again";
}

TEST_F(LockLayersCmdTest, TheTextFollowsTheRequestAndAnEmptySetOnlyClearsTheSelection)
{
    // The first case asks to lock a layer that is already locked: the text comes from the
    // requested state, not from whether anything changes.
    const struct {
        bool before;
        bool lock;
        const char* text;
    } cases[] = {{true, true, "Lock Layer(s)"}, {false, false, "Unlock Layer(s)"}, {true, false, "Unlock Layer(s)"}};
    for (const auto& c : cases) {
        layer->SetLocked(c.before);
        Push(new LockLayersCmd(model, {layer}, c.lock));
        EXPECT_EQ(Stack().text(Stack().count() - 1), QString::fromLatin1(c.text));
        EXPECT_EQ(layer->IsLocked(), c.lock);
    }
    // Throws away the messages of the three cases above, so that the empty set's single line
    // stands alone.
    Lines();
    Push(new LockLayersCmd(model, {}, true));
    EXPECT_EQ(Lines(), std::vector<std::string>{"Other 10"});
    Stack().undo();
    EXPECT_TRUE(Lines().empty()) << "undoing an empty set does nothing";
}

TEST(KeyFrameTemporalLockActionTest, IsACheckableUncheckedAction)
{
    kesp::ui::composition::KeyFrameTemporalLockAction action(nullptr);
    EXPECT_EQ(action.text(), QStringLiteral("Lock Temporal Control Points"));
    EXPECT_TRUE(action.isCheckable());
    EXPECT_FALSE(action.isChecked());
}

} // namespace
