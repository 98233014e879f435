// Duplicate in a composite shot: the first selected kind of its priority (layers last) is copied
// as one step, and the copies become the selection with their rows expanded.

#include "ToolsShotFixture.h"

#include "common/ExpandMsg.h"
#include "common/ModelObserverAdaptor.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "common/settings/KespUserPref.h"
#include "composition/groups/PropertyGroupFactory.h"

#include <functional>
#include <unordered_set>

using namespace kesp::ui;
using namespace kesp::ui::common;
namespace Tools = kesp::ui::composition::CompositionTools;
namespace ledra = kesp::ledra;

namespace {

/// Notes the selection and expand messages the model dispatches.
class Messages : public ModelObserverAdaptor<CommonModel> {
public:
    void OnMessage(const Message& message) override
    {
        if (message.Type() == MsgSelectionChanged)
            seen.push_back({MsgSelectionChanged, static_cast<const SelectionChangedMsg&>(message).selection});
        else if (message.Type() == MsgExpand)
            seen.push_back({MsgExpand, static_cast<const ExpandMsg&>(message).items});
    }
    std::vector<std::pair<int, QHash<int, QList<qvtl::QvID>>>> seen;
};

class DuplicateToolsTest : public zdtest::ToolsShotFixture {
protected:
    void CollapseAll()
    {
        std::vector<std::shared_ptr<TreeItem>> pending{model->PropertyTreeModel().RootItem()};
        while (!pending.empty()) {
            const std::shared_ptr<TreeItem> row = pending.back();
            pending.pop_back();
            row->SetState(row->State() & ~uint32_t(TreeItem::StateExpanded));
            for (const auto& child : row->Children())
                pending.push_back(child);
        }
    }
};

using Selection = zdtest::ToolsShotFixture::Selection;

struct Case {
    const char* name;
    std::function<Selection(DuplicateToolsTest&)> selection;
    const char* text; // empty: nothing is duplicated
    int kind; // the kind of the copies
    // The copies' originals, in selection order; their lists each grow by one copy.
    std::function<std::vector<qvtl::QvID>(DuplicateToolsTest&)> originals;
    std::function<std::size_t(DuplicateToolsTest&)> count;
};

class DuplicatePriority : public DuplicateToolsTest, public ::testing::WithParamInterface<Case> { };

TEST_P(DuplicatePriority, DuplicatesTheFirstSelectedKindAndSelectsTheCopies)
{
    const Case& row = GetParam();
    Select(row.selection(*this));
    const std::size_t before = row.count ? row.count(*this) : 0;
    CollapseAll();
    Messages messages;
    messages.SetModel(model);
    Tools::Duplicate(model);
    if (!*row.text) {
        EXPECT_EQ(Stack().count(), 0);
        EXPECT_TRUE(messages.seen.empty());
        return;
    }
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QString::fromLatin1(row.text));
    const std::vector<qvtl::QvID> originals = row.originals(*this);
    EXPECT_EQ(row.count(*this), before + originals.size());
    // Exactly the copies are selected: new identifiers of the kind, as many as the originals.
    const QList<qvtl::QvID> selected = model->Selection().value(row.kind);
    EXPECT_EQ(model->Selection().size(), 1);
    ASSERT_EQ(selected.size(), static_cast<int>(originals.size()));
    for (const qvtl::QvID& original : originals)
        EXPECT_FALSE(selected.contains(original));
    for (const qvtl::QvID& copy : selected)
        EXPECT_FALSE(model->Object(copy, row.kind).empty());
    // One selection message; the rows of the copies are shown expanded, down to the copy.
    ASSERT_EQ(messages.seen.size(), 1u);
    EXPECT_EQ(messages.seen[0].first, MsgSelectionChanged);
    if (row.kind < TypeAssetLayer || row.kind > TypeModel3DLayer) {
        for (const qvtl::QvID& copy : selected) {
            const std::shared_ptr<TreeItem> copyRow = model->Rows().FindByID(copy);
            ASSERT_TRUE(copyRow);
            for (auto above = copyRow->Parent(); above && above->Parent(); above = above->Parent())
                EXPECT_TRUE(above->State() & TreeItem::StateExpanded) << above->Label().toStdString();
        }
    }
    Stack().undo();
    EXPECT_EQ(row.count(*this), before);
}

const Case kCases[] = {
    {"AMaskBeforeItsLayer",
     [](DuplicateToolsTest& t) {
         return Selection{{TypeAssetLayer, {t.layer->ID()}}, {TypeMask, {t.masks[1]->ID()}}};
     },
     "Duplicate Mask(s)", TypeMask, [](DuplicateToolsTest& t) { return std::vector<qvtl::QvID>{t.masks[1]->ID()}; },
     [](DuplicateToolsTest& t) { return t.layer->Masks().size(); }},
    {"TwoTrackersInOneStep",
     [](DuplicateToolsTest& t) {
         const auto second = ledra::Tracker::Create(t.layer->ID(), L"Second", 10.0f, 20.0f);
         t.layer->Trackers().PushBack(second);
         t.model->Reset();
         return Selection{{TypeTracker, {t.tracker->ID(), second->ID()}}};
     },
     "Duplicate Tracker(s)", TypeTracker,
     [](DuplicateToolsTest& t) {
         return std::vector<qvtl::QvID>{t.layer->Trackers().At(0)->ID(), t.layer->Trackers().At(2)->ID()};
     },
     [](DuplicateToolsTest& t) { return t.layer->Trackers().size(); }},
    {"ModelInstancesBeforeParticleSystems",
     [](DuplicateToolsTest& t) {
         return Selection{{TypeParticleSystem, {t.system->ID()}}, {TypeModel3DInstance, {t.instance->ID()}}};
     },
     "Duplicate 3D Model Instance(s)", TypeModel3DInstance,
     [](DuplicateToolsTest& t) { return std::vector<qvtl::QvID>{t.instance->ID()}; },
     [](DuplicateToolsTest& t) { return t.modelLayer->Model3DAssetInstances().size(); }},
    {"ParticleSystemsBeforeEmitters",
     [](DuplicateToolsTest& t) {
         return Selection{{TypeParticleSystem, {t.system->ID()}}, {TypeEmitter, {t.emitter->ID()}}};
     },
     "Duplicate Particle System(s)", TypeParticleSystem,
     [](DuplicateToolsTest& t) { return std::vector<qvtl::QvID>{t.system->ID()}; },
     [](DuplicateToolsTest& t) { return t.emitter->ParticleSystems().size(); }},
    {"AForce",
     [](DuplicateToolsTest& t) {
         return Selection{{TypeForce, {t.force->ID()}}};
     },
     "Duplicate Force(s)", TypeForce, [](DuplicateToolsTest& t) { return std::vector<qvtl::QvID>{t.force->ID()}; },
     [](DuplicateToolsTest& t) { return t.particles->Forces().size(); }},
    {"EffectsBeforeForces",
     [](DuplicateToolsTest& t) {
         return Selection{{TypeVisualEffect, {t.visual->ID()}}, {TypeForce, {t.force->ID()}}};
     },
     "Duplicate Effect(s)", TypeVisualEffect,
     [](DuplicateToolsTest& t) { return std::vector<qvtl::QvID>{t.visual->ID()}; },
     [](DuplicateToolsTest& t) { return t.layer->Dazezov().size(); }},
    {"LayersLast",
     [](DuplicateToolsTest& t) {
         return Selection{{TypeTextLayer, {t.text->ID()}}};
     },
     "Duplicate Layer(s)", TypeTextLayer, [](DuplicateToolsTest& t) { return std::vector<qvtl::QvID>{t.text->ID()}; },
     [](DuplicateToolsTest& t) { return t.shot->Layers().size(); }},
    {"OnlyAnyKindEffectsDuplicateNothing",
     [](DuplicateToolsTest& t) {
         return Selection{{TypeAnyEffect, {t.visual->ID()}}};
     },
     "", 0, nullptr, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Kinds, DuplicatePriority, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace

TEST_F(DuplicateToolsTest, DuplicatedLayersStandAsOneBlockAtTheTopmostOriginal)
{
    // Layer 0 and text 2: the copies take 0 and 1, the originals move down by two.
    Select({{TypeTextLayer, {text->ID()}}, {TypeAssetLayer, {layer->ID()}}});
    Tools::Duplicate(model);
    ASSERT_EQ(shot->Layers().size(), 6u);
    EXPECT_EQ(shot->Layers().At(0)->Name(), L"Layer[2]");
    EXPECT_NE(shot->Layers().At(0)->ID(), layer->ID());
    EXPECT_EQ(shot->Layers().At(1)->Type(), ledra::LayerType_Text);
    EXPECT_EQ(shot->Layers().At(1)->Name(), L"Text[2]");
    EXPECT_EQ(shot->Layers().At(2), layer);
    EXPECT_EQ(shot->Layers().At(4), text);
}

TEST_F(DuplicateToolsTest, EachStepOpensTheCopiesRowsAsTheExpansionChoiceThenSays)
{
    // The choice is read once for a step: a change between two steps reaches the second, and a
    // layer that arrives outside any step reads it again.
    const auto opened = [this](const std::shared_ptr<ledra::AbstractLayer>& copy, const char* group) {
        const auto row = model->Rows().FindByKey(composition::PropertyGroupFactory::GroupKey(copy->ID(), group));
        EXPECT_TRUE(row) << group;
        return row && (row->State() & TreeItem::StateExpandedInTimeline);
    };
    for (const bool expand : {false, true, false, true}) {
        SCOPED_TRACE(expand);
        KespUserPref::SetValue("Options", "AutoExpandControlPanelItems", expand);
        Select({{TypeAssetLayer, {layer->ID()}}, {TypeTextLayer, {text->ID()}}});
        std::unordered_set<qvtl::QvID> before;
        for (const auto& each : shot->Layers())
            before.insert(each->ID());
        Tools::Duplicate(model);
        std::vector<std::shared_ptr<ledra::AbstractLayer>> copies;
        for (const auto& each : shot->Layers()) {
            if (!before.count(each->ID()))
                copies.push_back(each);
        }
        ASSERT_EQ(copies.size(), 2u);
        for (const auto& copy : copies) {
            EXPECT_EQ(opened(copy, "properties"), expand);
            EXPECT_EQ(opened(copy, "transform"), expand);
        }
        KespUserPref::SetValue("Options", "AutoExpandControlPanelItems", !expand);
        EXPECT_EQ(opened(AddLayer(ledra::TextLayer::Create(L"Alone", 200, 50, 0, 100)), "properties"), !expand);
    }
    KespUserPref::SetValue("Options", "AutoExpandControlPanelItems", true);
}
