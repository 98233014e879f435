// Dropped effects go into the target layer as one undo step, and copies to the other selected
// layers when the target is one of them.

#include "composition/DropInsertTools.h"
#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/SelectionChangedMsg.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "support/ShotModelFixture.h"

#include <QUndoStack>

#include <gtest/gtest.h>

using namespace kesp::ledra;
using namespace kesp::ui::common;
using kesp::ui::composition::DropInsertTools;

namespace {

// Each call generates a new ID, so effects that share a name stay distinct. The type defaults to
// visual; cases that need a geometry or audio effect pass it explicitly.
EffectInstancePtr Effect(const wchar_t* name, int type = EffectInstance::VisualEffect)
{
    return EffectInstance::Create(qvtl::QvID::Generate(), type, 1, name);
}

// Joins the names in list order with no separator. With one-letter names a single string
// comparison checks both content and order, and an empty list gives an empty string.
std::wstring Names(const AbstractLayer::EffectList& list)
{
    std::wstring names;
    for (const auto& effect : list)
        names += effect->Name();
    return names;
}

class DropInsertToolsTest : public zdtest::ShotModelFixture {
protected:
    // Runs before each test, and the table-driven test also calls it once per case, so it has to
    // assign every layer member again rather than add to earlier state.
    void SetUp() override
    {
        BuildShot(0, 100);
        second = AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"Second", 0, 100, true, true));
        third = AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"Third", 0, 100, true, true));
        camera = AddLayer(CameraLayer::Create(L"Camera", 0, 100));
        // The tests compare the stack with absolute counts and read the step at index 0, so
        // nothing from the setup may remain on it.
        stack()->clear();
    }
    QUndoStack* stack() const { return document->CommandProcessor().UndoStack(); }
    // Groups the IDs by the data type of their layer, keeping the given order within a type. An
    // empty list still sends a message, with an empty selection.
    void SelectLayers(const std::vector<std::shared_ptr<AbstractLayer>>& layers)
    {
        QHash<int, QList<qvtl::QvID>> selection;
        for (const auto& each : layers)
            selection[DataUtilities::LayerDataType(each->Type())].append(each->ID());
        SelectionChangedMsg select(selection, 1000, qvtl::QvID::Null(), 0, 2);
        model->Notify(select);
    }
    // Makes one effect per character, so "ABC" becomes three effects in that order. They are
    // pushed straight into the list rather than through a command, hence the model reset; clearing
    // the stack then makes this content the state that undo must return to.
    void Fill(const std::shared_ptr<AbstractLayer>& target, const std::wstring& names)
    {
        for (wchar_t name : names) {
            const wchar_t text[2] = {name, 0};
            auto effect = Effect(text);
            effect->SetParent(target->ID(), shot->ID(), 0);
            target->Dazezov().PushBack(effect);
        }
        model->Reset();
        stack()->clear();
    }

    std::shared_ptr<AbstractLayer> second, third, camera;
};

} // namespace

TEST_F(DropInsertToolsTest, EdgeCasesOfInsertionAndAppending)
{
    // One drop and its expected result. The index is used only when append is false, and others is
    // what each selected layer except the target and the camera must hold afterwards.
    struct Case {
        const char* what;
        std::wstring before; // effects of the target before the drop
        std::vector<EffectInstancePtr> dropped;
        bool append;
        size_t index;
        bool toSecond; // drop on the second layer rather than the first
        std::vector<int> selected; // 0 first, 1 second, 2 third, 3 camera
        bool noTarget;
        std::wstring target, others, geometry;
        // Number of IDs the tool reports over all types, copies included: two effects dropped on a
        // target with two more selected layers give 2 x 3 = 6.
        int selectedCount;
    };
    const std::vector<Case> cases = {
        {"two at index 1", L"ABC", {Effect(L"X"), Effect(L"Y")}, false, 1, false, {}, false, L"AXYBC", L"", L"", 2},
        {"index past the end", L"AB", {Effect(L"X")}, false, 10, false, {}, false, L"ABX", L"", L"", 1},
        {"mixed kinds",
         L"AB",
         {Effect(L"X"), Effect(L"G", EffectInstance::GeometryEffect)},
         false,
         1,
         false,
         {},
         false,
         L"AXB",
         L"",
         L"G",
         2},
        {"append", L"AB", {Effect(L"X"), Effect(L"Y")}, true, 0, false, {}, false, L"ABXY", L"", L"", 2},
        {"copies to the selected",
         L"",
         {Effect(L"X"), Effect(L"Y")},
         false,
         0,
         false,
         {0, 1, 2},
         false,
         L"XY",
         L"XY",
         L"",
         6},
        {"target not selected", L"", {Effect(L"X")}, false, 0, true, {0, 2}, false, L"X", L"", L"", 1},
        {"no target", L"", {Effect(L"X")}, true, 0, false, {0, 1, 2}, true, L"X", L"X", L"", 3},
        {"the camera takes none", L"", {Effect(L"X")}, false, 0, false, {0, 1, 3}, false, L"X", L"X", L"", 2},
        {"audio only on asset layers",
         L"",
         {Effect(L"U", EffectInstance::AudioEffect)},
         false,
         0,
         false,
         {0, 3},
         false,
         L"U",
         L"",
         L"",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has called this only once for the whole table. Without a fresh shot,
        // effects from one case would still be there in the next, and the layer pointers below
        // must be read after it.
        SetUp();
        const std::shared_ptr<AbstractLayer> first = layer;
        const std::shared_ptr<AbstractLayer> target = c.toSecond ? second : first;
        Fill(target, c.before);
        const std::vector<std::shared_ptr<AbstractLayer>> all = {first, second, third, camera};
        std::vector<std::shared_ptr<AbstractLayer>> selected;
        for (int i : c.selected)
            selected.push_back(all[i]);
        SelectLayers(selected);
        const std::shared_ptr<AbstractLayer> dropOn = c.noTarget ? nullptr : target;

        DropInsertTools tools(model);
        QHash<int, QList<qvtl::QvID>> selection;
        if (c.append)
            tools.AppendDazezov(c.dropped, dropOn, selection);
        else
            tools.InsertDazezov(c.dropped, dropOn, c.index, selection);

        // With no target the drop goes to the selected layers, so the first one, which that case
        // selects, stands in for the target in the checks.
        const std::shared_ptr<AbstractLayer> shown = c.noTarget ? first : target;
        EXPECT_EQ(Names(shown->Dazezov()), c.target);
        // Geometry effects have their own list: dropping X and G at index 1 of AB gives AXB here
        // above and G alone in this one.
        EXPECT_EQ(Names(shown->GeometryDazezov()), c.geometry);
        // Copies: on the selected layers other than the target.
        for (const auto& other : selected) {
            // The camera is skipped because it can be selected yet must stay empty, which is
            // checked after the loop.
            if (other == shown || other == camera)
                continue;
            EXPECT_EQ(Names(other->Dazezov()), c.others);
        }
        EXPECT_TRUE(camera->Dazezov().empty());
        int count = 0;
        for (const auto& ids : selection)
            count += ids.size();
        EXPECT_EQ(count, c.selectedCount);

        // Fatal, since the next line reads step 0. However many layers received effects, a single
        // undo has to empty or restore them all.
        ASSERT_EQ(stack()->count(), 1);
        EXPECT_EQ(stack()->text(0), c.append ? "Append Effect(s)" : "Insert Effect(s)");
        stack()->undo();
        EXPECT_EQ(Names(target->Dazezov()), c.before);
        for (const auto& other : all) {
            if (other != target) {
                EXPECT_TRUE(other->Dazezov().empty());
            }
        }
    }
}

TEST_F(DropInsertToolsTest, AnUnacceptedDropLeavesNoStep)
{
    DropInsertTools tools(model);
    QHash<int, QList<qvtl::QvID>> selection;
    // Neither call has anything to insert: the camera accepts no visual effect, and the second
    // call passes an empty list to a layer that would accept one.
    tools.InsertDazezov({Effect(L"X")}, camera, 0, selection);
    tools.AppendDazezov({}, layer, selection);
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_TRUE(selection.isEmpty());
}
