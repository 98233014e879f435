// The row index of a timeline model, its row-flag refreshes, the float comparison, the menu
// splitter and the services records that plug-in instances reach their model through.

#include "common/rows/PropertyIndex.h"
#include "common/DataType.h"
#include "common/NearlyEqual.h"
#include "common/rows/EditorDescriptors.h"
#include "common/rows/PluginHost.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/kivo/Scale3DLinkedEditor.h"
#include "engines/ledra/assets/CompositionTemplate.h"
#include "engines/ledra/assets/CompositionTemplateProperty.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/masks/Mask.h"
#include "support/ShotModelFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

using namespace kesp::ui::common;
using namespace kesp::ui::common::PluginHost;
using kesp::ledra::CompositionTemplate;
using kesp::ledra::CompositionTemplateProperty;
using kesp::ledra::EffectInstance;
using kesp::ledra::PropertyManager;

TEST(NearlyEqual, ComparesWithARelativeToleranceAndAnAbsoluteOneNearZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float a, b;
        bool equal;
    } cases[] = {
        {0.0f, 0.00001f, true}, // the bound is inclusive
        {0.0f, 0.000011f, false},    {1000.0f, 1000.01f, true}, {1000.0f, 1000.02f, false},
        {-1000.0f, -1000.01f, true}, {1.0f, nan, false},        {nan, nan, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NearlyEqual(c.a, c.b), c.equal) << c.a << " " << c.b;
        EXPECT_EQ(NearlyEqual(c.b, c.a), c.equal) << c.b << " " << c.a;
    }
}

TEST(SplitNonEmpty, KeepsOnlyThePiecesBetweenSeparators)
{
    using Pieces = std::vector<std::string>;
    const struct {
        const char* text;
        Pieces pieces;
    } cases[] = {
        {"", {}},   {"|", {}}, {"a", {"a"}}, {"|a||b|", {"a", "b"}}, {"A/x|A/y|-|z", {"A/x", "A/y", "-", "z"}},
        {"||", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitNonEmpty(c.text, '|'), c.pieces) << c.text;
}

namespace {

std::shared_ptr<TreeItem> PropertyRow(const qvtl::QvID& owner, const std::string& key, const boost::any& editor = {})
{
    return TreeItem::CreatePropertyItem(owner, QString::fromStdString(key), key, editor, 0);
}

} // namespace

TEST(PropertyIndex, FindsEveryRowByIdentifierAndOnlyKeyedRowsOfTheKeyedKindsByKey)
{
    const qvtl::QvID object = qvtl::QvID::Generate();
    const auto root = TreeItem::CreateRoot();
    root->SetKey("rootKey");
    const auto objectRow = TreeItem::CreateObjectItem(object, "Layer", TypeAssetLayer, 0);
    const auto emptyGroup = TreeItem::CreateGroupItem("Unnamed", TypeAssetLayer, 0);
    emptyGroup->SetKey("");
    const auto keyedGroup = TreeItem::CreateGroupItem("Lens", TypeAssetLayer, 0);
    keyedGroup->SetKey(TreeItem::MakePropertyKey(object, "") + "lens");
    const auto field = TreeItem::CreateFieldItem(object, "Visible", 3001, boost::any(), 0);
    const auto property = PropertyRow(object, "opacity");
    root->AppendChild(objectRow);
    objectRow->AppendChild(emptyGroup);
    objectRow->AppendChild(keyedGroup);
    keyedGroup->AppendChild(field);
    emptyGroup->AppendChild(property);

    PropertyIndex index;
    index.Add(root);
    const struct {
        std::shared_ptr<TreeItem> row;
        bool byKey;
    } cases[] = {
        {root, false}, {objectRow, true}, {emptyGroup, false}, {keyedGroup, true}, {field, true}, {property, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(index.FindByID(c.row->ID()), c.row) << c.row->Label().toStdString();
        EXPECT_EQ(index.FindByKey(c.row->Key()) == c.row, c.byKey) << c.row->Label().toStdString();
    }
    EXPECT_EQ(index.Size(), 6u);

    index.Remove(objectRow);
    EXPECT_EQ(index.Size(), 1u);
    EXPECT_FALSE(index.FindByKey(property->Key()));
    EXPECT_EQ(index.FindByID(root->ID()), root);
}

// A later registration under a key replaces the earlier one; removing a row erases only the
// entries that still hold it.
TEST(PropertyIndex, RemovingARowLeavesTheEntriesOfTheRowThatReplacedIt)
{
    const qvtl::QvID object = qvtl::QvID::Generate();
    const auto first = PropertyRow(object, "opacity");
    const auto second = PropertyRow(object, "opacity");
    PropertyIndex index;
    index.Add(first);
    index.Add(second);
    EXPECT_EQ(index.FindByKey(first->Key()), second);

    index.Remove(first);
    EXPECT_EQ(index.FindByKey(first->Key()), second);
    EXPECT_EQ(index.FindByID(second->ID()), second);
    EXPECT_FALSE(index.FindByID(first->ID()));

    index.Remove(second);
    EXPECT_FALSE(index.FindByKey(first->Key()));
    EXPECT_EQ(index.Size(), 0u);
}

// Within one subtree the row met later (a row before its children, children in order) holds a
// key two rows share; a subtree given as the index's own entry of its top is registered whole,
// though the tables grow (and move their entries) while it is.
TEST(PropertyIndex, ASubtreeIsRegisteredInWalkOrderFromAnyHandleOfItsTop)
{
    const qvtl::QvID object = qvtl::QvID::Generate();
    const auto top = TreeItem::CreateGroupItem("Group", TypeAssetLayer, 0);
    top->SetKey(TreeItem::MakePropertyKey(object, "") + "group");
    PropertyIndex index;
    index.Add(top);
    const auto earlier = PropertyRow(object, "opacity");
    const auto nested = TreeItem::CreateGroupItem("Nested", TypeAssetLayer, 0);
    const auto later = PropertyRow(object, "opacity");
    top->AppendChild(earlier);
    top->AppendChild(nested);
    nested->AppendChild(later);
    std::vector<std::shared_ptr<TreeItem>> rows{top, earlier, nested, later};
    for (int i = 0; i < 200; ++i) {
        rows.push_back(PropertyRow(object, "p" + std::to_string(i)));
        nested->AppendChild(rows.back());
    }

    const auto* own = index.byID.Find(top->ID());
    ASSERT_TRUE(own);
    index.Add(own->value);
    EXPECT_EQ(index.Size(), rows.size());
    for (const auto& row : rows)
        EXPECT_EQ(index.FindByID(row->ID()), row) << row->Key();
    EXPECT_EQ(index.FindByKey(earlier->Key()), later);
    EXPECT_EQ(index.FindByKey(top->Key()), top);
    EXPECT_EQ(index.FindByKey(rows.back()->Key()), rows.back());
}

// Rows let go of without being unregistered leave entries that find nothing; a new row takes
// their key; erasing one key leaves every other; each of many keys finds its own row.
TEST(PropertyIndex, AKeyWhoseRowIsGoneFindsNothingUntilAnotherRowTakesIt)
{
    const qvtl::QvID object = qvtl::QvID::Generate();
    PropertyIndex index;
    std::string key;
    {
        const auto gone = PropertyRow(object, "opacity");
        key = gone->Key();
        index.Add(gone);
        index.byID.Erase(gone->ID());
    }
    EXPECT_FALSE(index.FindByKey(key));

    const auto taker = PropertyRow(object, "opacity");
    index.Add(taker);
    EXPECT_EQ(index.FindByKey(key), taker);

    std::vector<std::shared_ptr<TreeItem>> rows;
    for (int i = 0; i < 1000; ++i) {
        rows.push_back(PropertyRow(qvtl::QvID::Generate(), "p" + std::to_string(i % 7)));
        index.Add(rows.back());
    }
    index.byKey.erase(rows[500]->Key());
    index.byKey.erase(TreeItem::MakePropertyKey(object, "never registered"));
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(index.FindByKey(rows[i]->Key()), i == 500 ? nullptr : rows[i]) << i;
    EXPECT_EQ(index.FindByKey(key), taker);
    EXPECT_FALSE(index.FindByKey(TreeItem::MakePropertyKey(object, "p1")));

    index.Remove(taker);
    EXPECT_FALSE(index.FindByKey(key));
    EXPECT_EQ(index.FindByID(rows[500]->ID()), rows[500]);
}

// Rows removed in a scattered order, some of them let go of without being unregistered while
// the index grows: every row still registered is found under its key, every removed or gone one
// finds nothing, and a removed key is taken again by a new row.
TEST(PropertyIndex, RowsRemovedInAnyOrderLeaveEveryOtherKeyFound)
{
    const qvtl::QvID object = qvtl::QvID::Generate();
    PropertyIndex index;
    std::vector<std::shared_ptr<TreeItem>> rows;
    std::vector<std::string> keys;
    for (int i = 0; i < 3000; ++i) {
        rows.push_back(PropertyRow(object, "p" + std::to_string(i)));
        keys.push_back(rows.back()->Key());
        index.Add(rows.back());
    }
    // Every third row removed, walking with a stride that visits each index once.
    std::vector<bool> removed(rows.size(), false);
    for (std::size_t step = 0, i = 0; step < rows.size(); ++step, i = (i + 1231) % rows.size()) {
        if (i % 3 == 0) {
            index.Remove(rows[i]);
            removed[i] = true;
        }
    }
    // Every fifth remaining row dropped without being unregistered, then the index grows.
    for (std::size_t i = 1; i < rows.size(); i += 5) {
        if (!removed[i]) {
            index.byID.Erase(rows[i]->ID());
            rows[i].reset();
        }
    }
    std::vector<std::shared_ptr<TreeItem>> more;
    for (int i = 0; i < 5000; ++i) {
        more.push_back(PropertyRow(qvtl::QvID::Generate(), "q"));
        index.Add(more.back());
    }
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(index.FindByKey(keys[i]), removed[i] ? nullptr : rows[i]) << i;
    for (const auto& row : more)
        ASSERT_EQ(index.FindByKey(row->Key()), row);

    const auto taker = PropertyRow(object, "p0");
    index.Add(taker);
    EXPECT_EQ(index.FindByKey(keys[0]), taker);
    for (const auto& row : more)
        index.Remove(row);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i == 0)
            EXPECT_EQ(index.FindByKey(keys[i]), taker);
        else
            EXPECT_EQ(index.FindByKey(keys[i]), removed[i] ? nullptr : rows[i]) << i;
    }
    EXPECT_FALSE(index.FindByKey(more.front()->Key()));
}

// Random registrations, replacements, erasures, rows let go of and clears, checked after every
// step against a plain map of key to row: every key finds the row the map names (or nothing
// once that row is gone), however entries crowd together, wrap round the table and move back
// when one before them is erased. The pools of keys fill tables of 16, 64 and 512 slots to
// nearly their limit.
TEST(RowKeyMap, EveryKeyFindsItsRowThroughRandomRegistrationsAndErasures)
{
    for (const int poolSize : {11, 44, 350}) {
        SCOPED_TRACE(poolSize);
        std::mt19937 random(55);
        std::vector<std::string> keys;
        const qvtl::QvID object = qvtl::QvID::Generate();
        for (int i = 0; i < poolSize; ++i)
            keys.push_back(TreeItem::MakePropertyKey(object, "p" + std::to_string(i)));
        RowKeyMap map;
        std::map<std::string, std::weak_ptr<TreeItem>> expected;
        std::vector<std::shared_ptr<TreeItem>> held;
        const auto pick = [&random](std::size_t count) { return std::size_t(random() % count); };
        for (int step = 0; step < 20000; ++step) {
            const std::string& key = keys[pick(keys.size())];
            const int action = int(random() % 100);
            if (action < 55) {
                held.push_back(PropertyRow(object, key.substr(key.find('_') + 1)));
                ASSERT_EQ(held.back()->Key(), key);
                map.Assign(held.back());
                expected[key] = held.back();
            } else if (action < 70 && !held.empty()) {
                const auto row = held[pick(held.size())];
                map.EraseRow(row);
                const auto it = expected.find(row->Key());
                if (it != expected.end() && it->second.lock() == row)
                    expected.erase(it);
            } else if (action < 80) {
                map.erase(key);
                expected.erase(key);
            } else if (action < 99 && !held.empty()) {
                const std::size_t at = pick(held.size());
                held[at] = held.back();
                held.pop_back();
            } else if (random() % 8 == 0) {
                map.clear();
                expected.clear();
            } else {
                map.reserve(pick(keys.size() / 2 + 1));
            }
            for (const std::string& each : keys) {
                const auto it = expected.find(each);
                const std::shared_ptr<TreeItem> row = it == expected.end() ? nullptr : it->second.lock();
                ASSERT_EQ(map.Find(each), row) << "step " << step << ", key " << each;
            }
        }
    }
}

// The same for the rows by identifier: registrations, replacements, erasures by identifier and
// through a found entry, clears and reservations against a standard map, after every step
// looked up for each identifier and walked once in full.
TEST(PropertyIndex, EveryIdentifierFindsItsRowThroughRandomRegistrationsAndErasures)
{
    for (const int poolSize : {11, 44, 350}) {
        SCOPED_TRACE(poolSize);
        std::mt19937 random(36);
        std::vector<qvtl::QvID> ids(static_cast<std::size_t>(poolSize));
        for (qvtl::QvID& id : ids)
            id = qvtl::QvID::Generate();
        const qvtl::QvID owner = qvtl::QvID::Generate();
        PropertyIndex index;
        auto& map = index.byID;
        std::unordered_map<qvtl::QvID, std::shared_ptr<TreeItem>, RowIDHash> expected;
        for (int step = 0; step < 20000; ++step) {
            const qvtl::QvID& id = ids[random() % ids.size()];
            const int action = int(random() % 100);
            if (action < 55) {
                const auto row = PropertyRow(owner, "p");
                map[id] = row;
                expected[id] = row;
            } else if (action < 75) {
                EXPECT_EQ(map.Erase(id), expected.erase(id) == 1);
            } else if (action < 97) {
                if (auto* found = map.Find(id))
                    map.Erase(found);
                expected.erase(id);
            } else if (action == 97) {
                map.Clear();
                expected.clear();
            } else {
                map.Reserve(random() % (ids.size() / 2 + 1));
            }
            ASSERT_EQ(map.Size(), expected.size()) << "step " << step;
            const auto& shown = map;
            for (const qvtl::QvID& each : ids) {
                const auto it = expected.find(each);
                const auto* found = shown.Find(each);
                ASSERT_EQ(found == nullptr, it == expected.end()) << "step " << step;
                if (it != expected.end()) {
                    ASSERT_EQ(found->value, it->second) << "step " << step;
                }
            }
            // Every row is registered once: the walk meets each expected row once.
            std::set<const TreeItem*> rows;
            for (const auto& [each, row] : expected)
                rows.insert(row.get());
            std::size_t walked = 0;
            map.ForEach([&](const std::shared_ptr<TreeItem>& row) {
                ++walked;
                EXPECT_EQ(rows.erase(row.get()), 1u) << "step " << step;
            });
            ASSERT_EQ(walked, expected.size()) << "step " << step;
        }
    }
}

namespace {

// The homes of one run of a 16-slot table that wraps round its end: entries at 14 and 15 push
// later ones to 0 .. 4, among them entries whose own home is 0 or 1.
constexpr std::size_t kRunHomes[] = {14, 14, 15, 0, 14, 1, 0};
constexpr std::size_t kRunLength = sizeof kRunHomes / sizeof kRunHomes[0];

// Which entries of the run each case erases, in that order: one inside the run (later entries
// whose home lies before it move back, across the table's end), its first and its last, and
// several at once.
const std::vector<std::vector<std::size_t>> kRunErasures = {
    {1}, {0}, {6}, {2, 4}, {3, 1, 5}, {6, 5, 4, 3, 2, 1, 0}, {0, 1, 2, 3, 4, 5, 6},
};

} // namespace

// Keys crowded into one run that wraps round the end of a 16-slot table, erased by row and by
// key in each order: every other key still finds its row (later entries whose home lies before
// the hole move back, across the table's end), the erased keys find nothing and can be
// registered again, and a rehash into a larger table keeps them all.
TEST(RowKeyMap, ARunWrappingRoundTheTableKeepsEveryKeyFoundThroughErasuresAndRehash)
{
    const qvtl::QvID object = qvtl::QvID::Generate();
    std::vector<std::string> names;
    for (std::size_t i = 0, n = 0; i < kRunLength; ++n) {
        const std::string name = "p" + std::to_string(n);
        if ((RowKeyMap::HashOf(TreeItem::MakePropertyKey(object, name)) & 15) == kRunHomes[i]) {
            names.push_back(name);
            ++i;
        }
    }
    for (const auto& erased : kRunErasures) {
        SCOPED_TRACE(::testing::PrintToString(erased));
        RowKeyMap map;
        map.reserve(kRunLength); // 16 slots
        std::vector<std::shared_ptr<TreeItem>> rows;
        for (const std::string& name : names) {
            rows.push_back(PropertyRow(object, name));
            map.Assign(rows.back());
        }
        std::vector<bool> gone(kRunLength, false);
        for (const std::size_t at : erased) {
            if (at % 2 == 0)
                map.EraseRow(rows[at]);
            else
                map.erase(rows[at]->Key());
            gone[at] = true;
            for (std::size_t i = 0; i < kRunLength; ++i)
                ASSERT_EQ(map.Find(rows[i]->Key()), gone[i] ? nullptr : rows[i]) << i;
        }
        for (const std::size_t at : erased)
            map.Assign(rows[at]);
        const auto replacement = PropertyRow(object, names[3]);
        map.Assign(replacement);
        rows[3] = replacement;
        for (std::size_t i = 0; i < kRunLength; ++i)
            ASSERT_EQ(map.Find(rows[i]->Key()), rows[i]) << i;
        map.reserve(1000);
        for (std::size_t i = 0; i < kRunLength; ++i)
            ASSERT_EQ(map.Find(rows[i]->Key()), rows[i]) << i;
    }
}

TEST(PropertyIndex, AddsAndRemovesADeepTreeWithoutRecursing)
{
    const qvtl::QvID object = qvtl::QvID::Generate();
    const auto top = TreeItem::CreateGroupItem("0", TypeAssetLayer, 0);
    auto parent = top;
    for (int depth = 1; depth < 20000; ++depth) {
        const auto child = TreeItem::CreateGroupItem(QString::number(depth), TypeAssetLayer, 0);
        parent->AppendChild(child);
        parent = child;
    }
    parent->AppendChild(PropertyRow(object, "deep"));
    PropertyIndex index;
    index.Add(top);
    EXPECT_EQ(index.Size(), 20001u);
    EXPECT_TRUE(index.FindByKey(TreeItem::MakePropertyKey(object, "deep")));
    index.Remove(top);
    EXPECT_EQ(index.Size(), 0u);
}

TEST(PluginServices, AnInstancesUIStateKeepsTheNameItWasMadeWith)
{
    PluginServices services;
    const qvtl::QvID instance = qvtl::QvID::Generate();
    const auto first = services.UIState(instance, "amount");
    EXPECT_EQ(first->state, 1);
    EXPECT_EQ(first->instanceID, instance);
    first->state = 7;
    const auto again = services.UIState(instance, "mode");
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->propertyName, "amount");
    EXPECT_EQ(again->state, 7);
    EXPECT_NE(services.UIState(qvtl::QvID::Generate(), "mode"), first);
}

TEST(PropertyIndex, RefreshRowFlagsFollowsWhetherEachPropertyCanBeAnimated)
{
    const auto effect = EffectInstance::Create(qvtl::QvID::Generate(), EffectInstance::VisualEffect, 1, L"Blur");
    effect->Properties()->CreateProperty("radius", 2.0f, PropertyManager::Flag_CanAnimate);
    effect->Properties()->CreateProperty("mode", 0, 0);
    const auto radius = PropertyRow(effect->ID(), "radius");
    const auto mode = PropertyRow(effect->ID(), "mode");
    radius->SetItemFlags(TreeItem::ItemNoUndo);
    mode->SetItemFlags(TreeItem::ItemNoUndo | TreeItem::ItemAnimatable);
    PropertyIndex index;
    index.Add(radius);
    index.Add(mode);

    PropertyIndex::RefreshRowFlags(index, TypeVisualEffect, effect, effect->Properties());
    EXPECT_EQ(radius->ItemFlags(), TreeItem::ItemAnimatable);
    EXPECT_EQ(mode->ItemFlags(), TreeItem::ItemNoUndo);
}

class TemplateRowFlagsTest : public zdtest::ShotModelFixture { };

// For every type: the animatable flags; for layers, masks and visual and audio effects also the
// published bit from the template and the publishable flag from the row's editor.
TEST_F(TemplateRowFlagsTest, RefreshTemplateRowFlagsMarksPublishedAndPublishableRows)
{
    BuildShot(0, 100);
    CompositionTemplate& publishing = shot->Template();
    const auto mask = kesp::ledra::Mask::Create(layer->ID(), L"Mask");
    const auto effect = EffectInstance::Create(qvtl::QvID::Generate(), EffectInstance::VisualEffect, 1, L"Blur");
    effect->SetParent(layer->ID(), shot->ID(), 0);
    publishing.PublishProperty(CompositionTemplateProperty::ForLayer(*layer, "opacity"));
    publishing.PublishProperty(CompositionTemplateProperty::ForMask(*mask, "opacity"));
    publishing.PublishProperty(CompositionTemplateProperty::ForEffect(*effect, "opacity"));
    publishing.PublishProperty(CompositionTemplateProperty::ForLayer(*layer, 2));

    const std::shared_ptr<kesp::ledra::AbstractLayer> anyLayer = layer;
    const struct {
        int type;
        boost::any object;
        qvtl::QvID id;
        bool family;
    } cases[] = {
        {TypeAssetLayer, anyLayer, layer->ID(), true},
        {1501, anyLayer, layer->ID(), true},
        {TypeTextLayer, anyLayer, layer->ID(), true},
        {1507, anyLayer, layer->ID(), true},
        {TypeMask, mask, mask->ID(), true},
        {TypeVisualEffect, effect, effect->ID(), true},
        {TypeAudioEffect, effect, effect->ID(), true},
        {TypeGeometryEffect, effect, effect->ID(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const auto properties = PropertyManager::Create();
        properties->CreateProperty("opacity", 1.0f, PropertyManager::Flag_CanAnimate);
        properties->CreateProperty("label", std::wstring(L"x"), 0);
        const auto objectRow = TreeItem::CreateObjectItem(c.id, "Object", c.type, 0);
        const auto opacity = PropertyRow(c.id, "opacity", FloatEditor());
        const auto label = PropertyRow(c.id, "label", std::string("not an editor"));
        const auto visible = TreeItem::CreateFieldItem(c.id, "Visible", 3001, kesp::ui::kivo::BooleanEditor(), 0);
        const auto blend = TreeItem::CreateFieldItem(c.id, "Blend", 3009, boost::any(), 0);
        opacity->SetItemFlags(TreeItem::ItemNoUndo);
        label->SetItemFlags(TreeItem::ItemAnimatable | TreeItem::ItemNoUndo);
        label->SetStateFlags(TreeItem::StatePublished, true);
        blend->SetStateFlags(TreeItem::StatePublished, true);
        for (const std::shared_ptr<TreeItem>& row : {opacity, label, visible, blend})
            objectRow->AppendChild(row);
        PropertyIndex index;
        index.Add(objectRow);

        PropertyIndex::RefreshTemplateRowFlags(index, &publishing, static_cast<DataType>(c.type), c.object, properties);
        const int publishable = c.family ? TreeItem::ItemPublishable : 0;
        EXPECT_EQ(opacity->ItemFlags(), TreeItem::ItemAnimatable | publishable);
        EXPECT_EQ(label->ItemFlags(), TreeItem::ItemNoUndo);
        EXPECT_EQ((opacity->State() & TreeItem::StatePublished) != 0, c.family);
        EXPECT_EQ((label->State() & TreeItem::StatePublished) != 0, !c.family);
        const bool layerType = c.type >= TypeAssetLayer && c.type <= 1507;
        EXPECT_EQ((visible->State() & TreeItem::StatePublished) != 0, layerType);
        EXPECT_EQ((blend->State() & TreeItem::StatePublished) != 0, !layerType);
        EXPECT_FALSE(objectRow->State() & TreeItem::StatePublished);
    }

    // An object that is not what its type says.
    PropertyIndex index;
    EXPECT_THROW(PropertyIndex::RefreshTemplateRowFlags(index, &publishing, TypeMask, effect, effect->Properties()),
                 boost::bad_any_cast);
}

namespace {

// Every editor kind a row can hold, each with whether a template can publish the row, with
// values that are no editor scattered among them: more kinds than a refresh remembers answers for.
std::vector<std::pair<boost::any, bool>> EditorKinds()
{
    namespace kivo = kesp::ui::kivo;
    return {
        {FloatEditor(), true},
        {kivo::Matrix4x4Editor(), false},
        {AngleEditor(), true},
        {std::string("not an editor"), false},
        {IntegerEditor(), true},
        {kivo::LineEditor(), true},
        {1, false},
        {kivo::MultiLineEditor(), true},
        {kivo::BooleanEditor(), true},
        {Point2DEditor(), true},
        {boost::any(), false},
        {Point3DEditor(), true},
        {kivo::Scale3DLinkedEditor("scaleLinked", true), true},
        {kivo::IntegerListEditor(), true},
        {kivo::FilePathEditor(), true},
        {kivo::DirectoryPathEditor(), true},
        {kivo::OrientationEditor(), true},
        {kivo::ColorEditor(), true},
        {2.5, false},
    };
}

} // namespace

// The rows of one object come with many editor kinds in any order (more kinds than a refresh
// remembers answers for): each row's publishable flag follows its own editor, whatever the rows
// before it held, and a row without an editor is never publishable.
TEST_F(TemplateRowFlagsTest, EachRowIsPublishableByItsOwnEditorWhateverTheRowsBeforeItHeld)
{
    BuildShot(0, 100);
    const auto editors = EditorKinds();
    // Each kind first in a row of its own, then again in a scattered order.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < editors.size(); ++i)
        order.insert(order.end(), {i, (i + 1) % editors.size(), i});
    std::mt19937 random(98);
    std::uniform_int_distribution<std::size_t> pick(0, editors.size() - 1);
    for (int i = 0; i < 300; ++i)
        order.push_back(pick(random));

    const auto properties = PropertyManager::Create();
    const auto objectRow = TreeItem::CreateObjectItem(layer->ID(), "Layer", TypeAssetLayer, 0);
    std::vector<std::shared_ptr<TreeItem>> rows;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::string name = "property" + std::to_string(i);
        properties->CreateProperty(name, 1.0f, 0);
        rows.push_back(PropertyRow(layer->ID(), name, editors[order[i]].first));
        objectRow->AppendChild(rows.back());
    }
    PropertyIndex index;
    index.Add(objectRow);
    const std::shared_ptr<kesp::ledra::AbstractLayer> anyLayer = layer;
    PropertyIndex::RefreshTemplateRowFlags(index, &shot->Template(), TypeAssetLayer, anyLayer, properties);
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ((rows[i]->ItemFlags() & TreeItem::ItemPublishable) != 0, editors[order[i]].second)
            << "row " << i << ", editor " << order[i];
}

// A template that publishes nothing clears every published mark it finds set and gives the same
// flags as one that publishes something; once it publishes a property, that row is marked.
TEST_F(TemplateRowFlagsTest, ATemplateThatPublishesNothingClearsTheMarksAndKeepsTheFlags)
{
    BuildShot(0, 100);
    CompositionTemplate& publishing = shot->Template();
    ASSERT_FALSE(publishing.HasPublishedProperties());
    const auto mask = kesp::ledra::Mask::Create(layer->ID(), L"Mask");
    const std::shared_ptr<kesp::ledra::AbstractLayer> anyLayer = layer;
    const struct {
        int type;
        boost::any object;
        qvtl::QvID id;
        CompositionTemplateProperty published;
    } cases[] = {
        {TypeAssetLayer, anyLayer, layer->ID(), CompositionTemplateProperty::ForLayer(*layer, "opacity")},
        {TypeTextLayer, anyLayer, layer->ID(), CompositionTemplateProperty::ForLayer(*layer, "opacity")},
        {TypeMask, mask, mask->ID(), CompositionTemplateProperty::ForMask(*mask, "opacity")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const auto properties = PropertyManager::Create();
        properties->CreateProperty("opacity", 1.0f, PropertyManager::Flag_CanAnimate);
        const auto objectRow = TreeItem::CreateObjectItem(c.id, "Object", c.type, 0);
        const auto opacity = PropertyRow(c.id, "opacity", FloatEditor());
        const auto visible = TreeItem::CreateFieldItem(c.id, "Visible", 3001, kesp::ui::kivo::BooleanEditor(), 0);
        const auto blend = TreeItem::CreateFieldItem(c.id, "Blend", 3009, boost::any(), 0);
        for (const std::shared_ptr<TreeItem>& row : {objectRow, opacity, visible, blend})
            row->SetStateFlags(TreeItem::StatePublished, true);
        for (const std::shared_ptr<TreeItem>& row : {opacity, visible, blend})
            objectRow->AppendChild(row);
        PropertyIndex index;
        index.Add(objectRow);
        const bool layerType = c.type != TypeMask;

        PropertyIndex::RefreshTemplateRowFlags(index, &publishing, static_cast<DataType>(c.type), c.object, properties);
        EXPECT_EQ(opacity->ItemFlags(), TreeItem::ItemAnimatable | TreeItem::ItemPublishable);
        EXPECT_FALSE(opacity->State() & TreeItem::StatePublished);
        EXPECT_EQ((visible->State() & TreeItem::StatePublished) != 0, !layerType) << "a mask has no such field";
        EXPECT_EQ((blend->State() & TreeItem::StatePublished) != 0, !layerType);
        EXPECT_EQ((objectRow->State() & TreeItem::StatePublished) != 0, c.type != TypeTextLayer);

        publishing.PublishProperty(c.published);
        PropertyIndex::RefreshTemplateRowFlags(index, &publishing, static_cast<DataType>(c.type), c.object, properties);
        EXPECT_TRUE(opacity->State() & TreeItem::StatePublished);
        EXPECT_EQ(opacity->ItemFlags(), TreeItem::ItemAnimatable | TreeItem::ItemPublishable);
        publishing.UnpublishProperty(c.published);
    }
}

TEST(IsPublishableEditor, AcceptsTheValueEditorsAndNothingElse)
{
    EXPECT_TRUE(IsPublishableEditor(FloatEditor()));
    EXPECT_TRUE(IsPublishableEditor(kesp::ui::kivo::ColorEditor()));
    EXPECT_TRUE(IsPublishableEditor(kesp::ui::kivo::OrientationEditor()));
    EXPECT_FALSE(IsPublishableEditor(boost::any()));
    EXPECT_FALSE(IsPublishableEditor(1));
}

// Rows ask about their editors in any order: each answer is the editor's own, whatever was
// asked before it (the same kind twice, a publishable kind after a plain one and back).
TEST(IsPublishableEditor, AnswersEachEditorOnItsOwnWhateverWasAskedBefore)
{
    const auto editors = EditorKinds();
    std::mt19937 random(55);
    std::uniform_int_distribution<std::size_t> pick(0, editors.size() - 1);
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < editors.size(); ++i)
        order.insert(order.end(), {i, i, (i + 1) % editors.size(), i});
    for (int i = 0; i < 500; ++i)
        order.push_back(pick(random));
    for (const std::size_t at : order)
        EXPECT_EQ(IsPublishableEditor(editors[at].first), editors[at].second) << "editor " << at;
}

class PluginServicesTest : public zdtest::ShotModelFixture { };

TEST_F(PluginServicesTest, AnInstanceFindsItsModelsServicesUntilTheModelCloses)
{
    BuildShot(0, 100);
    const auto effect = EffectInstance::Create(qvtl::QvID::Generate(), EffectInstance::VisualEffect, 1, L"Blur");
    const auto message = [&] {
        try {
            GetPluginServices(*effect);
        } catch (const std::runtime_error& error) {
            return std::string(error.what());
        }
        return std::string();
    };
    EXPECT_EQ(message(), "Host services are not set on plugin instance.");

    const auto services = std::make_shared<UIServices>();
    effect->SetHostServices(services);
    EXPECT_FALSE(services->IsAvailable());
    EXPECT_EQ(message(), "Plugin services are not available.");

    auto held = std::make_shared<PluginServices>();
    held->SetModel(model);
    services->SetCurrentObject(held);
    EXPECT_TRUE(services->IsAvailable());
    EXPECT_EQ(GetPluginServices(*effect), held);
    EXPECT_EQ(held->Model(), model);

    held.reset(); // the model's private data is gone
    EXPECT_FALSE(services->IsAvailable());
    EXPECT_EQ(message(), "Plugin services are not available.");
}
