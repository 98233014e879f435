// The groups of the layer kinds that have one of their own (clip window, audio, lens, light),
// each compared row by row with the table it must build, and the rules every such group
// shares: descriptors from the row's own range, translation per class, hidden rows by flag.
#include "GroupRowText.h"

#include "common/rows/EditorDescriptors.h"
#include "common/rows/TreeItem.h"
#include "composition/groups/AssetLayerGroupFactory.h"
#include "composition/groups/CameraLayerGroupFactory.h"
#include "composition/groups/EditorBuilders.h"
#include "composition/groups/Effect3DLayerGroupFactory.h"
#include "composition/groups/LightLayerGroupFactory.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/kivo/Scale3DLinkedEditor.h"
#include "engines/ledra/effects/Abstract3DEffect.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/core/EffectGUID.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include <boost/variant/get.hpp>

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

using namespace kesp::ui::common;
using namespace kesp::ledra;
namespace kivo = kesp::ui::kivo;
using grouptest::Describe;

namespace {

// ---- Reading a row's descriptor as text ----

// ---- The tables, as the groups must build them ----

/// A property row (field 0) or a field row (field > 0, key empty).
struct ExpectedRow {
    // The label with no translator installed, which is how the table test reads it.
    const char* label;
    const char* key;
    // For a field row this is the number its FieldID must return, such as 3301 for the light's
    // Type. Zero marks a property row, whose FieldID is expected to be 1000.
    int field;
    // The exact text Describe gives for the editor. "Float '' 'dB' 1 slider" reads as an empty
    // prefix, the suffix dB, one decimal place and a visible slider. The bounds of a float, angle
    // or point editor are not part of that text, so a table cannot catch a wrong range.
    std::string descriptor;
    // The whole ItemFlags value, not a mask: 3 for an ordinary property row, 11 for one that also
    // carries the hidden flag 8.
    int flags;
};

// Both clip window cases point to this one table, so a row changed for the model layer must change
// for the effect layer too. In the last descriptor the digits are list entries written without
// separators: layer types 0 to 7, dimensions 0, 1 and 2, then the three exclusion switches, all
// off.
const std::vector<ExpectedRow> ClipWindowTable = {
    {"Anchor Point", "clipAnchorPoint", 0, "Point3D z", 3},
    {"Position", "clipPosition", 0, "Point3D z", 3},
    {"Scale", "clipScale", 0, "Linked clipScaleLinked 3D", 3},
    {"Scale Linked", "clipScaleLinked", 0, "Boolean", 11},
    {"Orientation", "clipOrientation", 0, "Orientation", 3},
    {"Rotation (X)", "clipRotationX", 0, "Angle turns", 3},
    {"Rotation (Y)", "clipRotationY", 0, "Angle turns", 3},
    {"Rotation (Z)", "clipRotationZ", 0, "Angle turns", 3},
    {"Clip Window Parent Layer", "clipWindowParentLayerID", 0, "Layers 01234567 012 000", 11},
};

const std::vector<ExpectedRow> AudioTable = {
    {"Level", "audioLevel", 0, "Float '' 'dB' 1 slider", 3},
};

// Two empty pairs of quotes mean neither prefix nor suffix; in this table only Blur has a unit.
const std::vector<ExpectedRow> LensTable = {
    {"Aperture", "aperture", 0, "Float '' '' 1 slider", 3},
    {"Zoom", "zoom", 0, "Float '' '' 1 slider", 3},
    {"Focus Distance", "focusDistance", 0, "Float '' '' 1 slider", 3},
    {"Blur", "blurDoF", 0, "Float '' '%' 1 slider", 3},
};

// Type is the one field row of the tables: it has no property key and is identified by 3301.
// Choice entries are listed in the order the editor holds them, so reordering them breaks the
// match even when the values stay. "Color 000" means that showAlpha, floatingPoint and
// onlyShowPipette are all false.
const std::vector<ExpectedRow> LightTable = {
    {"Type", "", 3301, "Choice Ambient=1 Point=2 Spot=3 Directional=4", 2},
    {"Color", "color", 0, "Color 000", 3},
    {"Intensity", "intensity", 0, "Float '' '' 1 slider", 3},
    {"Cast Shadows", "castShadows", 0, "Boolean", 3},
    {"Falloff", "falloff", 0, "Choice None=1 Linear=2 Curve=3", 3},
    {"Reach", "reach", 0, "Float '' 'px' 1 slider", 3},
    {"Cone Angle", "spotlightAngle", 0, "Angle", 3},
    {"Feather", "spotlightFeather", 0, "Float '' '%' 1 slider", 3},
    {"Shadow Opacity", "shadowOpacity", 0, "Float '' '%' 1 slider", 3},
    {"Shadow Diffusion", "shadowDiffusion", 0, "Float '' '%' 1 slider", 3},
    {"Shadow Color", "shadowColor", 0, "Color 000", 3},
};

// ---- The factories under test ----

struct GroupCase {
    // Also the suffix of the generated test's name, so it must be unique among the cases and hold
    // only letters, digits and underscores.
    const char* name;
    // A function rather than a finished layer, because the range test needs further layers of the
    // same kind whose properties it can alter.
    std::function<LayerPtr()> make;
    // Takes the base pointer so that factories wanting different layer classes fit one signature.
    std::function<std::shared_ptr<TreeItem>(const LayerPtr&)> build;
    const char* label;
    // The value the group's Kind must return. It differs between the two clip windows, 2703 and
    // 1713, though their rows are the same.
    int dataType;
    // Joined straight to the layer's identifier text, with no underscore, to give the group's key.
    const char* word;
    // Points to one of the tables above and does not own it; they live as long as the program, so
    // the pointer stays valid.
    const std::vector<ExpectedRow>* rows;
};

LayerPtr MakeModel() { return Model3DLayer::Create(L"Model", 640, 360, 0, 100); }
LayerPtr MakeEffect()
{
    return Effect3DLayer::Create(L"Particles", Abstract3DEffect::Create(kesp::pyxa::EffectGUID::Particle3DEffect, L"P"),
                                 640, 360, 0, 100);
}
LayerPtr MakeClip() { return AssetLayer::Create(qvtl::QvID::Null(), L"Clip", 0, 100, true, true); }
LayerPtr MakeCamera() { return CameraLayer::Create(L"Camera", 0, 100); }
// Returns a maker, not a layer, so that one function serves the four light cases. The type is
// captured by value and outlives this call. A test that wants a layer at once calls the result
// too, as in MakeLight(LightType_Spot)().
std::function<LayerPtr()> MakeLight(LightType type)
{
    return [type] { return LightLayer::Create(L"Light", type, 0, 100); };
}

// The cast is not checked at run time: the layer must really be of the class asked for. In Cases()
// this holds because each maker stands beside the builder for its own class. The result shares
// ownership with the pointer passed in.
template <typename Layer>
std::shared_ptr<Layer> As(const LayerPtr& layer)
{
    return std::static_pointer_cast<Layer>(layer);
}

// The list is built on the first call and the same one is returned afterwards, so references to
// its entries stay valid between tests.
const std::vector<GroupCase>& Cases()
{
    using F = PropertyGroupFactory;
    // These adapters give every builder the signature of GroupCase::build. The model's builder
    // accepts the base pointer as it is; the other four need the cast.
    static const auto model = [](const LayerPtr& l) { return F::Model3DLayerClipWindowGroup(l); };
    static const auto effect = [](const LayerPtr& l) { return F::Effect3DLayerClipWindowGroup(As<Effect3DLayer>(l)); };
    static const auto audio = [](const LayerPtr& l) { return F::AssetLayerAudioGroup(As<AssetLayer>(l)); };
    static const auto lens = [](const LayerPtr& l) { return F::CameraLayerLensGroup(As<CameraLayer>(l)); };
    static const auto light = [](const LayerPtr& l) { return F::LightLayerLightGroup(As<LightLayer>(l)); };
    static const std::vector<GroupCase> cases = {
        {"ModelClipWindow", MakeModel, model, "Clip Window", 2703, "clipWindow", &ClipWindowTable},
        {"EffectClipWindow", MakeEffect, effect, "Clip Window", 1713, "clipWindow", &ClipWindowTable},
        {"Audio", MakeClip, audio, "Audio", 2102, "audio", &AudioTable},
        {"Lens", MakeCamera, lens, "Lens", 2102, "lens", &LensTable},
        // Every row whatever the light's type.
        {"AmbientLight", MakeLight(LightType_Ambient), light, "Light", 2102, "light", &LightTable},
        {"PointLight", MakeLight(LightType_Point), light, "Light", 2102, "light", &LightTable},
        {"SpotLight", MakeLight(LightType_Spot), light, "Light", 2102, "light", &LightTable},
        {"DirectionalLight", MakeLight(LightType_Directional), light, "Light", 2102, "light", &LightTable},
    };
    return cases;
}

// The test written for this fixture runs once per entry of Cases(), so a new group is covered by
// adding an entry there and, if its rows differ, a table.
class LayerGroupTable : public ::testing::TestWithParam<GroupCase> { };

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GroupCase. It makes a failure show the case's name instead of the bytes of the struct.
void PrintTo(const GroupCase& c, std::ostream* out) { *out << c.name; }

// Must keep the same parts in the same order as ExpectedLine, since the two results are compared
// as whole strings. The audio row gives "Level | 2111 | audioLevel | 1000 | Float '' 'dB' 1 slider
// | 3".
std::string RowLine(const std::shared_ptr<TreeItem>& row)
{
    return row->Label().toStdString() + " | " + std::to_string(row->Kind()) + " | " + row->PropertyKey() + " | "
        + std::to_string(row->FieldID()) + " | " + Describe(row->Editor()) + " | " + std::to_string(row->ItemFlags());
}

std::string ExpectedLine(const ExpectedRow& row)
{
    // The field number alone decides the kind. Type, with 3301, becomes "Type | 2110 |  | 3301 |
    // ..." with an empty key, while a row with field 0 gets 2111 and the number 1000.
    const bool field = row.field > 0;
    return std::string(row.label) + " | " + (field ? "2110" : "2111") + " | " + row.key + " | "
        + std::to_string(field ? row.field : 1000) + " | " + row.descriptor + " | " + std::to_string(row.flags);
}

} // namespace

TEST_P(LayerGroupTable, BuildsEveryRowOfItsTableInOrder)
{
    const GroupCase& c = GetParam();
    const LayerPtr layer = c.make();
    const std::string id = layer->ID().ToStdString();
    const auto group = c.build(layer);
    // Stops the test here on a null group, since each check below dereferences it.
    ASSERT_TRUE(group);
    EXPECT_EQ(group->Label().toStdString(), c.label);
    EXPECT_EQ(group->Kind(), c.dataType);
    EXPECT_EQ(group->ItemFlags(), 4099);
    EXPECT_EQ(group->OwnerID(), layer->ID());
    EXPECT_EQ(group->GroupKey(), id + c.word);
    EXPECT_EQ(group->Key(), id + c.word);

    // Collecting all lines before comparing lets one failure show both lists in full, and covers
    // missing, extra and swapped rows together.
    std::vector<std::string> built, expected;
    for (const auto& row : group->Children())
        built.push_back(RowLine(row));
    for (const ExpectedRow& row : *c.rows)
        expected.push_back(ExpectedLine(row));
    EXPECT_EQ(built, expected);

    // The comparison above lets the test go on after a mismatch, so the sizes are asserted before
    // both lists are indexed with the same n.
    ASSERT_EQ(group->Children().size(), c.rows->size());
    for (std::size_t n = 0; n < c.rows->size(); ++n) {
        const auto& row = group->Children()[n];
        const ExpectedRow& want = (*c.rows)[n];
        EXPECT_EQ(row->OwnerID(), layer->ID()) << want.label;
        // The expected key comes from the same TreeItem helpers that other code can use for
        // lookups, chosen by the kind of row.
        const std::string key = want.field > 0 ? TreeItem::MakeFieldKey(layer->ID(), want.field)
                                               : TreeItem::MakePropertyKey(layer->ID(), want.key);
        // A property row's key is the identifier's text, an underscore and the property key.
        EXPECT_EQ(row->Key(), key) << want.label;
        if (want.field == 0) {
            EXPECT_EQ(key, id + "_" + want.key);
        }
        // Each row must point back to the very group object returned, not to an equal one.
        EXPECT_EQ(row->Parent(), group) << want.label;
    }
}

// The name function turns the entries into tests such as
// Groups/LayerGroupTable.BuildsEveryRowOfItsTableInOrder/Audio.
INSTANTIATE_TEST_SUITE_P(Groups, LayerGroupTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<GroupCase>& info) { return info.param.name; });

// Every key of every table is a property of its layer, holding the range kind its descriptor
// reads; the descriptor carries that range unchanged. A range of another kind fails the factory
// with boost::bad_get and it returns nothing.
TEST(LayerGroupKeys, EveryKeyIsALayerPropertyWithTheRangeItsDescriptorReads)
{
    for (const GroupCase& c : Cases()) {
        const LayerPtr layer = c.make();
        const auto& properties = *layer->Properties();
        const auto group = c.build(layer);
        for (const auto& row : group->Children()) {
            // A field row has no property key, so there is no property or range to look up for it.
            if (row->Kind() == 2110)
                continue;
            const std::string& key = row->PropertyKey();
            // Asserted because the range of this key is read next.
            ASSERT_TRUE(properties.HasProperty(key)) << c.name << " " << key;
            const boost::any& editor = row->Editor();
            // The pointer form of any_cast gives null for another type instead of throwing, so the
            // three kinds can be tried in turn. For any row at most one of the blocks below runs.
            const bool readsRange = boost::any_cast<FloatEditor>(&editor) || boost::any_cast<AngleEditor>(&editor)
                || boost::any_cast<Point3DEditor>(&editor);
            if (const auto* e = boost::any_cast<FloatEditor>(&editor)) {
                const auto range = properties.Range(key);
                // boost::get throws if the range holds something other than a float, so this line
                // checks the kind of the bound as well as its value.
                EXPECT_EQ(e->minimum, boost::get<float>(range.minimum)) << key;
                EXPECT_EQ(e->maximum, boost::get<float>(range.maximum)) << key;
                // The display bounds must equal the full bounds, so what is displayed is not
                // narrowed to a part of the range.
                EXPECT_EQ(e->displayMinimum, e->minimum) << key;
                EXPECT_EQ(e->displayMaximum, e->maximum) << key;
            }
            if (const auto* e = boost::any_cast<AngleEditor>(&editor)) {
                const auto range = properties.Range(key);
                EXPECT_EQ(e->minimum, boost::get<float>(range.minimum)) << key;
                EXPECT_EQ(e->maximum, boost::get<float>(range.maximum)) << key;
            }
            if (const auto* e = boost::any_cast<Point3DEditor>(&editor)) {
                const auto range = properties.Range(key);
                using P = qvtl::matl::QvPoint<3, float>;
                EXPECT_EQ(e->minimum, boost::get<P>(range.minimum)) << key;
                EXPECT_EQ(e->maximum, boost::get<P>(range.maximum)) << key;
            }
            // Booleans, colours, choices, orientations, layer lists and the linked scale are left
            // out of the replacement below, which concerns only descriptors whose bounds were
            // compared.
            if (!readsRange)
                continue;
            // The same layer with this property holding a boolean.
            const LayerPtr broken = c.make();
            // Done on a second layer, so the first keeps its properties for the remaining rows of
            // the loop, and each key is broken alone.
            broken->Properties()->RemoveProperty(key);
            broken->Properties()->CreateProperty(key, PropertyValue(false), 0);
            std::shared_ptr<TreeItem> built;
            // The assignment sits inside the macro so that the next line can show that nothing was
            // handed out: when the builder throws, the pointer keeps its initial null.
            EXPECT_THROW(built = c.build(broken), boost::bad_get) << c.name << " " << key;
            EXPECT_FALSE(built);
        }
    }
}

TEST(LayerGroupAngles, TurnsShowFromAMaximumOf360)
{
    // 359.9 lies just under the limit and 360 exactly on it, so the pair fixes the comparison as
    // "at least 360" and not "more than 360".
    const struct {
        float maximum;
        bool turns;
    } cases[] = {{360.0f, true}, {359.9f, false}, {720.0f, true}, {90.0f, false}};
    for (const auto& c : cases) {
        const LayerPtr model = MakeModel();
        // The range is set before the group is built, because the descriptor takes its bounds from
        // the property at that moment. The minimum is the negated maximum here, -720 to 720 for
        // example.
        model->Properties()->SetRange("clipRotationY", PropertyValue(-c.maximum), PropertyValue(c.maximum));
        const auto clip = PropertyGroupFactory::Model3DLayerClipWindowGroup(model);
        const auto rotation = boost::any_cast<AngleEditor>(TreeItem::FindByKey(clip, "clipRotationY")->Editor());
        EXPECT_EQ(rotation.showTurns, c.turns) << c.maximum;
        EXPECT_EQ(rotation.maximum, c.maximum);

        // The same limit holds for the cone angle, with a minimum of zero. The light table expects
        // plain "Angle", so turns appear here only because the range was widened.
        const auto light = std::static_pointer_cast<LightLayer>(MakeLight(LightType_Spot)());
        light->Properties()->SetRange("spotlightAngle", PropertyValue(0.0f), PropertyValue(c.maximum));
        const auto group = PropertyGroupFactory::LightLayerLightGroup(light);
        EXPECT_EQ(boost::any_cast<AngleEditor>(TreeItem::FindByKey(group, "spotlightAngle")->Editor()).showTurns,
                  c.turns)
            << c.maximum;
    }
}

// The rows hidden by flag 8 are in the group and found by their key.
TEST(LayerGroupRows, HiddenRowsAreFoundByTheirKey)
{
    const auto group = PropertyGroupFactory::Model3DLayerClipWindowGroup(MakeModel());
    for (const char* key : {"clipScaleLinked", "clipWindowParentLayerID"}) {
        const auto row = TreeItem::FindByKey(group, key);
        ASSERT_TRUE(row) << key;
        // Masked, so that only the hidden flag is tested: 11 & 8 gives 8.
        EXPECT_EQ(row->ItemFlags() & TreeItem::ItemHidden, TreeItem::ItemHidden) << key;
    }
    // Every other row must have exactly 3, which leaves no room for the hidden flag.
    for (const auto& row : group->Children())
        if (row->PropertyKey() != "clipScaleLinked" && row->PropertyKey() != "clipWindowParentLayerID") {
            EXPECT_EQ(row->ItemFlags(), 3) << row->PropertyKey();
        }
}

// ---- Translation ----

TEST(LayerGroupTranslation, LabelsAndUnitsAreTranslatedInTheirClassAndPercentNever)
{
    // The percent sign is listed on purpose: if a factory asked for its translation in one of
    // these classes, the suffix would come back as "<%>". A text not listed for its context is
    // left as it is.
    grouptest::MarkingTranslator translator({
        {"AssetLayerGroupFactory", "dB"},
        {"AssetLayerGroupFactory", "Level"},
        {"AssetLayerGroupFactory", "Scale Linked"},
        {"Effect3DLayerGroupFactory", "Clip Window"},
        {"Effect3DLayerGroupFactory", "Anchor Point"},
        {"LightLayerGroupFactory", "px"},
        {"LightLayerGroupFactory", "Directional"},
        {"LightLayerGroupFactory", "%"},
        {"CameraLayerGroupFactory", "%"},
        {"CameraLayerGroupFactory", "Blur"},
    });
    // Installed before the first group is built. Without a QCoreApplication instance the call has
    // no effect and the marked texts would not appear.
    QCoreApplication::installTranslator(&translator);
    using F = PropertyGroupFactory;
    const auto label = [](const std::shared_ptr<TreeItem>& group, const char* key) {
        return TreeItem::FindByKey(group, key)->Label().toStdString();
    };
    // Only for rows with a FloatEditor; the value form of any_cast throws for any other
    // descriptor.
    const auto suffix = [](const std::shared_ptr<TreeItem>& group, const char* key) {
        return boost::any_cast<FloatEditor>(TreeItem::FindByKey(group, key)->Editor()).suffix.toStdString();
    };

    const auto audio = F::AssetLayerAudioGroup(As<AssetLayer>(MakeClip()));
    EXPECT_EQ(label(audio, "audioLevel"), "<Level>");
    EXPECT_EQ(suffix(audio, "audioLevel"), "<dB>");

    const auto lens = F::CameraLayerLensGroup(As<CameraLayer>(MakeCamera()));
    // The marked label shows that this class's context is in use, so the plain percent sign below
    // cannot come from a context that failed to match.
    EXPECT_EQ(label(lens, "blurDoF"), "<Blur>");
    EXPECT_EQ(suffix(lens, "blurDoF"), "%") << "the percent sign is never translated";

    const auto light = F::LightLayerLightGroup(As<LightLayer>(MakeLight(LightType_Point)()));
    EXPECT_EQ(suffix(light, "reach"), "<px>");
    EXPECT_EQ(suffix(light, "spotlightFeather"), "%");
    // The Type row has no property key to search for, so it is taken by its place as the first
    // row.
    const auto type = boost::any_cast<kivo::IntegerListEditor>(light->Children().front()->Editor());
    EXPECT_EQ(type.entries.back().text.toStdString(), "<Directional>");
    EXPECT_EQ(type.entries.back().value, 4);

    // The two clip windows: the same rows, each labelled in its own class.
    const auto model = F::Model3DLayerClipWindowGroup(MakeModel());
    const auto effect = F::Effect3DLayerClipWindowGroup(As<Effect3DLayer>(MakeEffect()));
    // The model's group is translated in the context of AssetLayerGroupFactory, where "Clip
    // Window" is not listed, so it stays plain; "Scale Linked" is listed there and is marked. For
    // the effect layer it is the other way round.
    EXPECT_EQ(model->Label().toStdString(), "Clip Window");
    EXPECT_EQ(effect->Label().toStdString(), "<Clip Window>");
    EXPECT_EQ(label(model, "clipScaleLinked"), "<Scale Linked>");
    EXPECT_EQ(label(effect, "clipScaleLinked"), "Scale Linked");
    EXPECT_EQ(label(model, "clipAnchorPoint"), "Anchor Point");
    EXPECT_EQ(label(effect, "clipAnchorPoint"), "<Anchor Point>");
    // Removed so that later tests in the same process read the untranslated texts their tables
    // expect.
    QCoreApplication::removeTranslator(&translator);
}

// The classes' older names build the same groups.
TEST(LayerGroupNames, TheOlderNamesBuildTheSameGroups)
{
    // Compares label, kind and key of the two groups, then each direct row with its full key. The
    // keys contain the owner's identifier, so both groups must be built from the same layer.
    const auto same = [](const std::shared_ptr<TreeItem>& a, const std::shared_ptr<TreeItem>& b) {
        std::vector<std::string> left, right;
        left.push_back(a->Label().toStdString() + std::to_string(a->Kind()) + a->Key());
        right.push_back(b->Label().toStdString() + std::to_string(b->Kind()) + b->Key());
        for (const auto& row : a->Children())
            left.push_back(RowLine(row) + row->Key());
        for (const auto& row : b->Children())
            right.push_back(RowLine(row) + row->Key());
        return left == right;
    };
    using F = PropertyGroupFactory;
    // One layer per pair, passed to both names; two separate layers would give different keys.
    const LayerPtr model = MakeModel(), effect = MakeEffect(), clip = MakeClip(), camera = MakeCamera();
    const LayerPtr light = MakeLight(LightType_Spot)();
    // The older names take the base pointer for every kind of layer, so only the newer ones need a
    // cast here.
    EXPECT_TRUE(same(AssetLayerGroupFactory::ClipWindowGroup(model), F::Model3DLayerClipWindowGroup(model)));
    EXPECT_TRUE(same(Effect3DLayerGroupFactory::ClipWindowGroup(effect),
                     F::Effect3DLayerClipWindowGroup(As<Effect3DLayer>(effect))));
    EXPECT_TRUE(same(AssetLayerGroupFactory::AudioGroup(clip), F::AssetLayerAudioGroup(As<AssetLayer>(clip))));
    EXPECT_TRUE(same(CameraLayerGroupFactory::LensGroup(camera), F::CameraLayerLensGroup(As<CameraLayer>(camera))));
    EXPECT_TRUE(same(LightLayerGroupFactory::LightGroup(light), F::LightLayerLightGroup(As<LightLayer>(light))));
}
