// Select All in a composite shot: every unlocked layer whose row is in the tree, in one
// selection message and no undo step.

#include "ToolsShotFixture.h"

#include "common/ModelObserverAdaptor.h"

#include <QUndoStack>

using namespace kesp::ui;
using namespace kesp::ui::common;
namespace Tools = kesp::ui::composition::CompositionTools;
namespace ledra = kesp::ledra;

namespace {

/// Counts the selection messages the model dispatches.
class SelectionMessages : public ModelObserverAdaptor<CommonModel> {
public:
    // Other messages are ignored, so the count tells whether the selection changed once as a whole
    // or layer by layer.
    void OnMessage(const Message& message) override { count += message.Type() == MsgSelectionChanged ? 1 : 0; }
    int count = 0;
};

class SelectAllToolsTest : public zdtest::ToolsShotFixture { };

TEST_F(SelectAllToolsTest, EveryUnlockedLayerIsSelectedInOneMessageAndAllLockedKeepTheSelection)
{
    using Layers = std::set<std::shared_ptr<ledra::AbstractLayer>>;
    const std::vector<std::shared_ptr<ledra::AbstractLayer>> all{layer, particleLayer, text, modelLayer};
    struct Case {
        const char* name;
        Layers locked;
        Layers selected; // empty: the earlier selection (the mask) stays
    };
    const Case cases[] = {
        {"none locked", {}, Layers(all.begin(), all.end())},
        {"text locked", {text}, {layer, particleLayer, modelLayer}},
        {"two locked", {layer, modelLayer}, {particleLayer, text}},
        {"all locked", Layers(all.begin(), all.end()), {}},
    };
    // All cases share one shot, so each one sets the lock of every layer, on or off, and no lock
    // carries over from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& each : all)
            each->SetLocked(c.locked.count(each) != 0);
        // Selected before the observer is attached, so that this change is not counted. The mask
        // must give way to the layers, or stay if every layer is locked.
        Select({{TypeMask, {masks[0]->ID()}}});
        SelectionMessages messages;
        messages.SetModel(model);
        const int undoEntries = document->CommandProcessor().UndoStack()->count();
        Tools::SelectAll(model);
        messages.SetModel(nullptr);
        EXPECT_EQ(document->CommandProcessor().UndoStack()->count(), undoEntries);
        if (c.selected.empty()) {
            // With nothing to select, the model must send no message at all, not one with an
            // unchanged selection.
            EXPECT_EQ(messages.count, 0);
            EXPECT_EQ(model->Selection().value(TypeMask), QList<qvtl::QvID>{masks[0]->ID()});
            EXPECT_TRUE(Tools::SelectedLayers(*model).empty());
            continue;
        }
        EXPECT_EQ(messages.count, 1);
        EXPECT_EQ(Tools::SelectedLayers(*model), c.selected);
        EXPECT_TRUE(model->Selection().value(TypeMask).isEmpty());
        // Each layer under the kind of its type.
        EXPECT_EQ(model->Selection().value(TypeTextLayer).contains(text->ID()), c.selected.count(text) != 0);
    }
}

TEST_F(SelectAllToolsTest, AShotWithoutLayersSelectsNothing)
{
    while (shot->Layers().Count() > 0)
        shot->Layers().Erase(0);
    // The layers were erased directly from the list, without commands, so the rows are rebuilt to
    // match the empty shot before the observer listens.
    model->Reset();
    SelectionMessages messages;
    messages.SetModel(model);
    Tools::SelectAll(model);
    messages.SetModel(nullptr);
    EXPECT_EQ(messages.count, 0);
}

} // namespace
