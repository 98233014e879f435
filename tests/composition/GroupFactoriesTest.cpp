// The row factories of layers, their groups, masks, effect instances, tracking points and the
// parts of 3D models, each checked against the table of rows it must build.
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/rows/EditorDescriptors.h"
#include "common/rows/TreeItem.h"
#include "composition/groups/AssetLayerGroupFactory.h"
#include "composition/groups/CompositionFactory.h"
#include "composition/groups/EditorBuilders.h"
#include "composition/groups/Model3DFactory.h"
#include "composition/groups/RowTable.h"
#include "composition/groups/TrackingPointFactory.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/kivo/Scale3DLinkedEditor.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/effects/Abstract3DEffect.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/layers/GradeLayer.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/PointLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/model3d/Model3DMaterialOverride.h"
#include "engines/ledra/model3d/Model3DTransformNode.h"
#include "engines/ledra/testing/SampleProject.h"
#include "engines/ledra/tracking/Tracker.h"
#include "engines/ledra/tracking/TrackingPoint.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/EffectTypes.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include <boost/variant/get.hpp>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace kesp::ui::common;
using namespace kesp::ledra;
namespace kivo = kesp::ui::kivo;
using Lines = std::vector<std::string>;

namespace {

// ---- Reading a built subtree as text ----

/// One line per row, depth first: indentation, label, DataType, the key with the owners'
/// identifier texts replaced by their names, and the item flags.
class Dump {
public:
    // Registers one owner's identifier text and the short name that stands for it in the dumped
    // keys. Identifiers differ from run to run, so the expected tables can only be written with
    // names. It returns the object itself so that several owners can be chained, as the 3D effect
    // test does with L for the layer and E for the effect.
    Dump& Name(const qvtl::QvID& id, const std::string& name)
    {
        m_names.emplace_back(id.ToStdString(), name);
        return *this;
    }
    // Gives the whole subtree as lines, the row itself first. Two dumps are equal only if labels,
    // kinds, keys, flags, order and nesting all agree, which is why most tests compare one dump
    // instead of probing row by row.
    Lines operator()(const std::shared_ptr<TreeItem>& row, int depth = 0) const
    {
        Lines lines;
        Walk(row, depth, lines);
        return lines;
    }
    /// Only the rows directly below `row`.
    Lines Children(const std::shared_ptr<TreeItem>& row) const
    {
        // Grandchildren are left out and the lines have no indentation, so a caller can check the
        // order of a row's groups without listing the fields inside them.
        Lines lines;
        for (const auto& child : row->Children())
            lines.push_back(Line(child, 0));
        return lines;
    }
    std::string Line(const std::shared_ptr<TreeItem>& row, int depth) const
    {
        // The key is copied because the replacement below edits it. For a layer named L, the
        // opacity row of a Transform group comes out as "  Opacity 2111 L_opacity 3" at depth 1.
        std::string key = row->Key();
        // Replacements run in the order the names were registered, and the search restarts at the
        // beginning of the key after each one. A name must therefore not contain the identifier
        // text it replaces, and that text must not be empty, or the inner loop would not end.
        for (const auto& name : m_names)
            for (std::size_t at = key.find(name.first); at != std::string::npos; at = key.find(name.first))
                key.replace(at, name.first.size(), name.second);
        return std::string(2 * depth, ' ') + row->Label().toStdString() + " " + std::to_string(row->Kind()) + " " + key
            + " " + std::to_string(row->ItemFlags());
    }

private:
    // Writes the row before its children, so a parent's line stands directly above its first child
    // and the two spaces per level show the nesting.
    void Walk(const std::shared_ptr<TreeItem>& row, int depth, Lines& lines) const
    {
        lines.push_back(Line(row, depth));
        for (const auto& child : row->Children())
            Walk(child, depth + 1, lines);
    }
    std::vector<std::pair<std::string, std::string>> m_names;
};

// The cast is by exact type: a row whose editor is empty or of another type throws
// boost::bad_any_cast. Tests that only wrap this call in EXPECT_NO_THROW are therefore checking
// the editor's type.
template <typename T>
T EditorOf(const std::shared_ptr<TreeItem>& row)
{
    return boost::any_cast<T>(row->Editor());
}

// Looks only at direct children and returns the first one with this label, or null. Callers use
// the null as "this layer type has no such row". Labels are compared as shown, so under a
// translator the translated text has to be asked for.
std::shared_ptr<TreeItem> Child(const std::shared_ptr<TreeItem>& row, const std::string& label)
{
    for (const auto& child : row->Children())
        if (child->Label().toStdString() == label)
            return child;
    return nullptr;
}

// Keeps the order of the list, so a comparison with the result checks the order in which the
// choices are shown as well as the value behind each text.
std::vector<std::pair<std::string, int>> Entries(const kivo::IntegerListEditor& list)
{
    std::vector<std::pair<std::string, int>> entries;
    for (const auto& entry : list.entries)
        entries.emplace_back(entry.text.toStdString(), entry.value);
    return entries;
}

// ---- The objects ----

LayerPtr MakeLayer(int type)
{
    // Tests also pass plain numbers: 0 is the asset layer, 1 the 3D effect, 2 the camera, 3 the
    // light, 4 the grade, 5 the point and 6 the text layer. Anything else, 7 included, falls to
    // the default and gives a 3D model layer.
    switch (type) {
    // The null identifier means this layer shows no asset. Tests whose result depends on the
    // asset's type take their layer from AssetCase instead.
    case LayerType_Asset: return AssetLayer::Create(qvtl::QvID::Null(), L"Clip", 0, 100, true, true);
    case LayerType_Effect3D:
        // The particle library's kinds, as the engine registers them at start-up.
        kesp::pyxa::EffectTypes::Register();
        return Effect3DLayer::Create(L"Sparks", Abstract3DEffect::Create(kesp::pyxa::EffectGUID::Sparks3DEffect, L"S"),
                                     640, 360, 0, 100);
    case LayerType_Camera: return CameraLayer::Create(L"Camera", 0, 100);
    case LayerType_Light: return LightLayer::Create(L"Spot", LightType_Spot, 0, 100);
    case LayerType_Grade: return GradeLayer::Create(L"Grade", 640, 360, 0, 100);
    case LayerType_Point: return PointLayer::Create(L"Point", 0, 100);
    case LayerType_Text: return TextLayer::Create(L"Title", 100.0f, 20.0f, 0, 100);
    default: return Model3DLayer::Create(L"Model", 640, 360, 0, 100);
    }
}

/// A project with an asset of every kind and an asset layer showing one of them.
struct AssetCase {
    // Tests hand the factories a plain pointer to this project's asset list, so the AssetCase must
    // outlive the calls that use it. Holding the project here keeps the list alive for the whole
    // test.
    std::shared_ptr<Project> project = testkit::SampleProject::Create();

    // Finds an asset of the wanted type and makes a layer showing it. The two flags say whether
    // the layer has video and audio, and they decide much of its row set.
    std::shared_ptr<AssetLayer> Layer(int assetType, bool video, bool audio) const
    {
        // Stays null if the project has no asset of this type, and the layer is then still
        // created. With several assets of one type the last in the list wins, because the loop
        // does not stop at a match.
        qvtl::QvID asset = qvtl::QvID::Null();
        for (const auto& each : project->Assets().All())
            if (each->Type() == assetType)
                asset = each->ID();
        return AssetLayer::Create(asset, L"Clip", 0, 100, video, audio);
    }
};

// ---- Editor builders ----

PropertyValueRange FloatRange(float minimum, float maximum) { return {PropertyValue(minimum), PropertyValue(maximum)}; }

} // namespace

// Only the maximum decides whether turns are shown, with the border at exactly 360: 359.9 gives
// false and 360 gives true. The NaN case fixes the form of the test. NaN compares false with
// everything, so "maximum >= 360" would hide the turns, while "not (maximum < 360)" shows them.
TEST(EditorBuilders, AnglesShowTurnsFromAFullCircleOnAndWhenTheMaximumIsNotANumber)
{
    const struct {
        float maximum;
        bool turns;
    } cases[] = {{359.9f, false},
                 {360.0f, true},
                 {720.0f, true},
                 {std::numeric_limits<float>::quiet_NaN(), true},
                 {359.0f, false}};
    for (const auto& c : cases) {
        const AngleEditor editor = PropertyGroupFactory::MakeAngleEditor(FloatRange(-360.0f, c.maximum));
        EXPECT_EQ(editor.showTurns, c.turns) << c.maximum;
        // The minimum goes through as given for every maximum in the table, the NaN one included.
        EXPECT_EQ(editor.minimum, -360.0f);
    }
}

TEST(EditorBuilders, RangesAreCopiedUnchangedWithTheBuildersConstants)
{
    // The two texts are the prefix and then the suffix. Only the suffix is given here, with a
    // leading space that must survive, because the builder stores texts as they are.
    const FloatEditor f = PropertyGroupFactory::MakeFloatEditor(FloatRange(0.0f, 100.0f), QString(), " %");
    EXPECT_EQ(f.minimum, 0.0f);
    EXPECT_EQ(f.maximum, 100.0f);
    // The display limits take the same values as the hard limits, so a slider covers the full
    // range of the property.
    EXPECT_EQ(f.displayMinimum, 0.0f);
    EXPECT_EQ(f.displayMaximum, 100.0f);
    EXPECT_EQ(f.decimalPlaces, 1);
    EXPECT_TRUE(f.showSlider);
    EXPECT_EQ(f.suffix, " %") << "stored as given; the delegate trims it";

    // An inverted range stays inverted.
    const IntegerEditor i =
        PropertyGroupFactory::MakeIntegerEditor({PropertyValue(50), PropertyValue(-5)}, "x ", QString());
    // The builder neither swaps nor clamps: the range 50 to -5 gives a minimum of 50 and a maximum
    // of -5, in the display limits too.
    EXPECT_EQ(i.minimum, 50);
    EXPECT_EQ(i.maximum, -5);
    EXPECT_EQ(i.displayMinimum, 50);
    EXPECT_EQ(i.displayMaximum, -5);
    EXPECT_EQ(i.prefix, "x ");
    EXPECT_TRUE(i.showSlider);

    // The u on the literals matters. It makes the variant hold an unsigned value, which is the
    // alternative this builder reads.
    const UnsignedIntegerEditor u =
        PropertyGroupFactory::MakeUnsignedIntegerEditor({PropertyValue(2u), PropertyValue(9u)}, "", "px");
    EXPECT_EQ(u.minimum, 2u);
    EXPECT_EQ(u.displayMaximum, 9u);
    EXPECT_EQ(u.suffix, "px");

    using P3 = qvtl::matl::QvPoint<3, float>;
    const Point3DEditor p =
        PropertyGroupFactory::MakePoint3DEditor({PropertyValue(P3{-1, -2, -3}), PropertyValue(P3{1, 2, 3})});
    EXPECT_EQ(p.showZ, 1);
    EXPECT_EQ(p.maximum.z, 3.0f);
    using V3 = qvtl::matl::QvVector<3, float>;
    const Vector3DEditor v =
        PropertyGroupFactory::MakeVector3DEditor({PropertyValue(V3{0, 0, -1}), PropertyValue(V3{0, 0, 1})});
    EXPECT_EQ(v.minimum.z, -1.0f);
}

// The builders read one exact alternative of the variant and convert nothing. Even a range of the
// integers 0 and 1, which would fit into floats, is refused by the float and angle builders. A
// property whose value type changes must therefore change its row's editor as well.
TEST(EditorBuilders, ARangeOfAnotherAlternativeFailsWithBadGet)
{
    const PropertyValueRange floats = FloatRange(0.0f, 1.0f);
    EXPECT_THROW(PropertyGroupFactory::MakeIntegerEditor(floats, "", ""), boost::bad_get);
    EXPECT_THROW(PropertyGroupFactory::MakeUnsignedIntegerEditor(floats, "", ""), boost::bad_get);
    EXPECT_THROW(PropertyGroupFactory::MakePoint3DEditor(floats), boost::bad_get);
    EXPECT_THROW(PropertyGroupFactory::MakeVector3DEditor(floats), boost::bad_get);
    EXPECT_THROW(PropertyGroupFactory::MakePoint2DEditor(floats), boost::bad_get);
    const PropertyValueRange ints{PropertyValue(0), PropertyValue(1)};
    EXPECT_THROW(PropertyGroupFactory::MakeFloatEditor(ints, "", ""), boost::bad_get);
    EXPECT_THROW(PropertyGroupFactory::MakeAngleEditor(ints), boost::bad_get);
}

// A layer whose property holds a range of another kind than its row reads fails the whole call.
TEST(EditorBuilders, AFactoryReadingABadRangeFailsAndReturnsNothing)
{
    // The cases cover a point row, an integer row in a nested group, and a float row reached
    // through the whole layer row. The last one shows that an error deep in the Material group
    // passes out of LayerItem and is not swallowed on the way.
    const struct {
        int type;
        const char* key;
        std::function<std::shared_ptr<TreeItem>(const LayerPtr&)> build;
    } cases[] = {
        {LayerType_Grade, "anchorPoint", [](const LayerPtr& l) { return AssetLayerGroupFactory::TransformGroup(l); }},
        {LayerType_Text, "aoSamples", [](const LayerPtr& l) { return AssetLayerGroupFactory::MaterialGroup(l); }},
        {LayerType_Text, "matAmbient", [](const LayerPtr& l) { return CompositionFactory::LayerItem(l); }},
    };
    for (const auto& c : cases) {
        // Each case gets a new layer, because the property is replaced in place and would spoil a
        // shared one.
        const LayerPtr layer = MakeLayer(c.type);
        // The property holds booleans where its row reads numbers or points.
        layer->Properties()->RemoveProperty(c.key);
        layer->Properties()->CreateProperty(c.key, PropertyValue(false), 0);
        std::shared_ptr<TreeItem> built;
        // The assignment sits inside the checked expression. As the exception leaves before a
        // value is assigned, the pointer stays null, which the next check confirms: the caller
        // never gets a half-built group.
        EXPECT_THROW(built = c.build(layer), boost::bad_get) << c.key;
        EXPECT_FALSE(built);
    }
}

// ---- Conventions ----

namespace {

/// Translates one text per context with a mark, and nothing else.
class MarkingTranslator : public QTranslator {
public:
    // The base class calls a translator without loaded data empty, and
    // QCoreApplication::installTranslator returns false for an empty one and announces no language
    // change. This class makes its texts in code, so it has to say that it is not empty.
    bool isEmpty() const override { return false; }
    // Looks up the pair of context and text, not the text alone. "Shape" is therefore marked as
    // "<Shape>" for CompositionFactory and unknown for AssetLayerGroupFactory, which lets a test
    // see the context a label was asked for in.
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        static const std::set<std::pair<std::string, std::string>> known = {
            {"AssetLayerGroupFactory", "Layer Properties"},
            {"CompositionFactory", "Shape"},
            {"TrackingPointFactory", "Tracking Point"},
            {"Model3DFactory", "Animations"},
            {"CameraLayerGroupFactory", "Lens"},
            {"AssetLayerGroupFactory", "Clip"},
            {"CompositionFactory", "Clip"},
        };
        if (known.count({context, source}) != 0)
            return QStringLiteral("<%1>").arg(QString::fromUtf8(source));
        // A null string means "not found" to Qt, which then falls back to the source text. That is
        // why unknown labels appear unmarked in the tests instead of blank.
        return QString();
    }
};

} // namespace

// Uses the marks to tell two kinds of label apart: fixed texts, which go through the translator in
// the context of the class that builds the row, and names of objects, which must be shown exactly
// as the user's data has them.
TEST(FactoryConventions, LabelsAreTranslatedInTheirClasssContextAndObjectRowsShowTheObjectsName)
{
    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // The layer is called "Clip", and the translator knows that text in two contexts. If a factory
    // sent the name through translation, the label would turn into "<Clip>" and the check below
    // would fail.
    const auto clip = std::static_pointer_cast<AssetLayer>(MakeLayer(LayerType_Asset));
    const auto layerRow = CompositionFactory::AssetLayerItem(clip);
    EXPECT_EQ(layerRow->Label(), "Clip") << "the layer's own name, never translated";
    EXPECT_EQ(layerRow->Children().front()->Label(), "<Layer Properties>");
    EXPECT_TRUE(Child(layerRow, "Masks")) << "no translation in this context: the text stays";

    const auto mask = Mask::Create(clip->ID(), L"Clip");
    const auto maskRow = CompositionFactory::MaskItem(mask);
    EXPECT_EQ(maskRow->Label(), "Clip");
    EXPECT_TRUE(Child(maskRow, "<Shape>"));
    EXPECT_TRUE(Child(maskRow, "Transform")) << "the same text of another context is not translated";

    const auto tracker = Tracker::Create(clip->ID(), L"T", 20.0f, 40.0f);
    EXPECT_EQ(TrackingPointFactory::TrackingPointItem(tracker->PrimaryTrackingPoint())->Label(), "<Tracking Point>");

    const auto instance = Model3DAssetInstance::Create(qvtl::QvID::Generate(), L"Robot", qvtl::QvID::Generate(), L"r");
    EXPECT_EQ(Model3DFactory::ModelInstanceItem(instance)->Children().front()->Label(), "<Animations>");

    const auto camera = std::static_pointer_cast<CameraLayer>(MakeLayer(LayerType_Camera));
    EXPECT_TRUE(Child(CompositionFactory::CameraLayerItem(camera), "<Lens>"));
    // The translator is installed for the whole application, and other tests compare the plain
    // English labels, so it has to be gone before this test ends.
    QCoreApplication::removeTranslator(&translator);
}

TEST(FactoryConventions, RowsBuiltAfterATranslatorComesOrGoesShowItsLanguage)
{
    const auto clip = std::static_pointer_cast<AssetLayer>(MakeLayer(LayerType_Asset));
    // Builds a new row at each call and reads the label of its first group. The label comes from
    // the factory each time and not from a row built earlier.
    const auto firstLabel = [&clip] { return CompositionFactory::AssetLayerItem(clip)->Children().front()->Label(); };
    ASSERT_EQ(firstLabel(), "Layer Properties");
    ASSERT_EQ(firstLabel(), "Layer Properties") << "built twice, the same text";
    {
        // The inner block bounds the translator's life. It is removed before it is destroyed, and
        // the check after the block shows that the marked text is forgotten too, just as the plain
        // one was when the translator came.
        MarkingTranslator translator;
        QCoreApplication::installTranslator(&translator);
        EXPECT_EQ(firstLabel(), "<Layer Properties>") << "the label shown before the translator came is not kept";
        EXPECT_EQ(firstLabel(), "<Layer Properties>");
        QCoreApplication::removeTranslator(&translator);
    }
    EXPECT_EQ(firstLabel(), "Layer Properties") << "the translator has gone";
}

// Guards the memory of translated labels. An address alone does not identify a text, so a
// remembered answer may be used only while the context, the label and the installed translators
// are all what they were when it was stored.
TEST(FactoryConventions, ALabelReadFromAnAddressSeenBeforeIsTranslatedFromTheTextItHoldsNow)
{
    // Labels are remembered by their addresses; one buffer holding text after text must not
    // be answered with an earlier text's translation, in either the label or its context.
    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    struct Case {
        const char* context;
        const char* text;
        const char* shown;
    };
    // Each step changes something a careless memory would miss: first the text under one context,
    // then a text unknown there, then only the context under the same text. The last case returns
    // to the first pair after both buffers have held other words.
    const Case cases[] = {
        {"AssetLayerGroupFactory", "Clip", "<Clip>"},
        {"AssetLayerGroupFactory", "Layer Properties", "<Layer Properties>"},
        {"AssetLayerGroupFactory", "Shape", "Shape"},
        {"CompositionFactory", "Shape", "<Shape>"},
        {"TrackingPointFactory", "Shape", "Shape"},
        {"AssetLayerGroupFactory", "Clip", "<Clip>"},
    };
    // 32 bytes hold every text used here: the longest, "AssetLayerGroupFactory", needs 22
    // characters and the terminator. A longer one would be cut by snprintf and then missed by the
    // translator's table.
    char context[32];
    char label[32];
    // The row is built once, and the expected answers change as the buffer is rewritten. It must
    // therefore keep the address of the context and read the text at each call, and the buffer has
    // to outlive the row.
    const RowContext row(qvtl::QvID::Generate(), nullptr, context);
    for (const Case& c : cases) {
        std::snprintf(context, sizeof context, "%s", c.context);
        std::snprintf(label, sizeof label, "%s", c.text);
        EXPECT_EQ(row.Translate(label), QString::fromUtf8(c.shown)) << c.context << " " << c.text;
        // The second question repeats the first with nothing changed, so it also covers an answer
        // taken from memory.
        EXPECT_EQ(row.Translate(label), QString::fromUtf8(c.shown)) << "asked again: " << c.context << " " << c.text;
    }
    QCoreApplication::removeTranslator(&translator);
    // This pair was answered with "<Shape>" from the same two addresses while the translator was
    // installed. Writing the same text back makes sure that only the translator's removal can
    // account for the plain answer.
    std::snprintf(context, sizeof context, "%s", "CompositionFactory");
    std::snprintf(label, sizeof label, "%s", "Shape");
    EXPECT_EQ(row.Translate(label), QStringLiteral("Shape")) << "the translator has gone";
}

// Checks which parts of a row are stable. Keys come from the owning objects and must be equal in
// two builds of the same layer, while the identifiers of rows that stand for no object are made
// anew each time. Anything that has to find a row again after a rebuild must go by its key.
TEST(FactoryConventions, RebuildingGivesTheSameKeysAndFreshIdentifiersBelowTheObjectRow)
{
    for (int type = 0; type < 8; ++type) {
        const LayerPtr layer = MakeLayer(type);
        const auto first = CompositionFactory::LayerItem(layer);
        const auto second = CompositionFactory::LayerItem(layer);
        // No names are registered, so the real identifier texts are compared. A key made from a
        // row's own fresh identifier would differ between the two builds and fail here.
        const Dump dump;
        EXPECT_EQ(dump(first), dump(second)) << type;
        EXPECT_EQ(first->ID(), layer->ID());
        EXPECT_EQ(first->Key(), layer->ID().ToStdString());
        // Declared as a std::function and not with auto because the lambda calls itself by this
        // name to go down a level.
        std::function<void(const std::shared_ptr<TreeItem>&, const std::shared_ptr<TreeItem>&)> compare =
            [&](const std::shared_ptr<TreeItem>& a, const std::shared_ptr<TreeItem>& b) {
                // Must stop this level on a mismatch, since the loop indexes both child lists with
                // one counter. Inside the lambda it leaves only the current call, not the whole
                // test.
                ASSERT_EQ(a->Children().size(), b->Children().size());
                for (std::size_t i = 0; i < a->Children().size(); ++i) {
                    const auto& x = a->Children()[i];
                    const auto& y = b->Children()[i];
                    // An object row, such as the effect below a 3D effect layer, carries the
                    // identifier of its object and so has the same one in both builds. Every other
                    // row must have a new one.
                    if (x->RowKindOf() == TreeItem::RowObject) {
                        EXPECT_EQ(x->ID(), y->ID()) << x->Label().toStdString();
                    } else {
                        EXPECT_NE(x->ID(), y->ID()) << x->Label().toStdString();
                    }
                    if (x->RowKindOf() == TreeItem::RowGroup) {
                        // Searching backwards from position 0 can match only at the start, so this
                        // asks whether the group's key begins with its owner's identifier.
                        EXPECT_EQ(x->Key().rfind(x->OwnerID().ToStdString(), 0), 0u) << x->Key();
                    }
                    compare(x, y);
                }
            };
        compare(first, second);
    }
}

// ---- Layer Properties ----

namespace {

/// The rows of the "Layer Properties" group, numbered as they are appended.
const std::map<int, std::string>& LayerPropertiesTable()
{
    // Built on the first call and then shared. Cases name rows by number, and rows 11, 12, 14 and
    // 16 show why: they share the label "Include in Depth Map" and differ only in the key. A
    // number that is not in the table makes the lookup throw instead of passing unnoticed.
    static const std::map<int, std::string> rows = {
        {1, "Visible 2110 L_3001 2050"},
        {2, "Mute 2110 L_3002 2"},
        {3, "Show Waveform 2110 L_3105 2"},
        {4, "Dimension 2110 L_3007 2"},
        {5, "Alignment 2110 L_3011 2"},
        {6, "Alignment Axis 2110 L_3012 2"},
        {7, "Alignment Layer 2110 L_3013 2"},
        {8, "Blend 2110 L_3009 2050"},
        {9, "Motion Blur 2110 L_3008 2"},
        {10, "Parent 2110 L_3004 2"},
        {11, "Include in Depth Map 2110 L_3103 2"},
        {12, "Include in Depth Map 2110 L_9800 2"},
        {13, "Depth Source Layer 2110 L_9801 2"},
        {14, "Include in Depth Map 2110 L_9900 2"},
        {15, "Depth Source Layer 2110 L_9901 2"},
        {16, "Include in Depth Map 2110 L_3405 2"},
    };
    return rows;
}

} // namespace

TEST(LayerPropertiesGroup, EachLayerTypeGetsItsRowSet)
{
    // The lambdas in the cases hold this object by reference, so it has to be declared before them
    // and live until the loop ends.
    AssetCase assets;
    // For asset layers the two flags pick the rows: row 1 and rows 4 to 10 come with video, rows 2
    // and 3 with audio, and row 11 is there even with neither. The dimension list gains "3D
    // Unrolled" for composite shots, 3D effects and 3D models.
    const struct {
        const char* name;
        std::function<LayerPtr()> make;
        std::vector<int> rows;
        std::vector<std::pair<std::string, int>> dimensions;
    } cases[] = {
        {"asset, video and audio",
         [&] { return assets.Layer(AssetType_Media, true, true); },
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         {{"2D", 0}, {"3D", 1}}},
        {"composite shot",
         [&] { return assets.Layer(AssetType_Composition, true, false); },
         {1, 4, 5, 6, 7, 8, 9, 10, 11},
         {{"2D", 0}, {"3D", 1}, {"3D Unrolled", 2}}},
        {"audio only", [&] { return assets.Layer(AssetType_Media, false, true); }, {2, 3, 11}, {}},
        {"neither", [&] { return assets.Layer(AssetType_Media, false, false); }, {11}, {}},
        {"3D effect",
         [] { return MakeLayer(1); },
         {1, 4, 8, 9, 10, 12, 13},
         {{"2D", 0}, {"3D", 1}, {"3D Unrolled", 2}}},
        {"camera", [] { return MakeLayer(2); }, {1, 5, 6, 7, 10}, {}},
        {"light", [] { return MakeLayer(3); }, {1, 5, 6, 7, 10}, {}},
        {"grade", [] { return MakeLayer(4); }, {1, 4, 8, 9, 10}, {{"2D", 0}, {"3D", 1}}},
        {"point", [] { return MakeLayer(5); }, {1, 4, 5, 6, 7, 10}, {{"2D", 0}, {"3D", 1}}},
        {"text", [] { return MakeLayer(6); }, {1, 4, 8, 9, 10, 16}, {{"2D", 0}, {"3D", 1}}},
        {"3D model", [] { return MakeLayer(7); }, {1, 4, 8, 9, 10, 14, 15}, {{"2D", 0}, {"3D", 1}, {"3D Unrolled", 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LayerPtr layer = c.make();
        const auto group = AssetLayerGroupFactory::LayerPropertiesGroup(layer, &assets.project->Assets());
        // A group's key is the owner's identifier joined directly with a word, as in Lproperties.
        // A field's key has an underscore between them, as in L_3001. The whole expected text is
        // put together from the row numbers of the case.
        Lines expected{"Layer Properties 2101 Lproperties 4098"};
        for (int n : c.rows)
            expected.push_back("  " + LayerPropertiesTable().at(n));
        EXPECT_EQ(Dump().Name(layer->ID(), "L")(group), expected);
        EXPECT_EQ(group->OwnerID(), layer->ID());
        for (const auto& row : group->Children()) {
            EXPECT_EQ(row->OwnerID(), layer->ID());
        }
        // Layers without this row skip the check. That hides no missing row, because the dump
        // above has already compared the complete row set. The same holds for the other optional
        // rows below.
        if (const auto dimension = Child(group, "Dimension")) {
            EXPECT_EQ(Entries(EditorOf<kivo::IntegerListEditor>(dimension)), c.dimensions);
        }
        // The axis and layer rows are used without a null check of their own, which works because
        // rows 5, 6 and 7 appear together in every case that has one of them.
        if (const auto alignment = Child(group, "Alignment")) {
            EXPECT_TRUE(EditorOf<kivo::IntegerListEditor>(alignment).entries.empty());
            EXPECT_TRUE(EditorOf<kivo::IntegerListEditor>(Child(group, "Alignment Axis")).entries.empty());
            const auto aligned = EditorOf<LayerListEditor>(Child(group, "Alignment Layer"));
            // The camera is the one type whose alignment list leaves out 2D children. The light
            // has the same rows but not this limit.
            EXPECT_EQ(aligned.exclude2DChildren, layer->Type() == LayerType_Camera);
            EXPECT_EQ(aligned.layerTypes, (std::set<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
            EXPECT_EQ(aligned.dimensions, (std::set<int32_t>{0, 1, 2}));
        }
        if (const auto parent = Child(group, "Parent")) {
            const auto list = EditorOf<LayerListEditor>(parent);
            EXPECT_EQ(list.layerTypes.size(), 8u);
            EXPECT_FALSE(list.exclude2DChildren || list.excludeCompositeShotsAndDepthUsers || list.onlyAfterGradeLayer);
        }
        if (const auto depth = Child(group, "Depth Source Layer")) {
            const auto list = EditorOf<LayerListEditor>(depth);
            // Only asset, 3D effect and 3D model layers may serve as a depth source, and only in
            // the 2D or 3D dimension. The value 2, "3D Unrolled", is left out.
            EXPECT_EQ(list.layerTypes, (std::set<int32_t>{0, 1, 7}));
            EXPECT_EQ(list.dimensions, (std::set<int32_t>{0, 1}));
            EXPECT_TRUE(list.excludeCompositeShotsAndDepthUsers);
            EXPECT_FALSE(list.exclude2DChildren || list.onlyAfterGradeLayer);
        }
        for (const char* flag : {"Visible", "Mute", "Show Waveform", "Motion Blur", "Include in Depth Map"})
            if (const auto row = Child(group, flag)) {
                // Any other editor type would make the cast throw, so this is a check that each
                // flag row is edited as a boolean.
                EXPECT_NO_THROW(EditorOf<kivo::BooleanEditor>(row)) << flag;
            }
    }
}

TEST(LayerPropertiesGroup, BlendListsTwentyModesNormalFirstThenAlphabetically)
{
    const auto group = AssetLayerGroupFactory::LayerPropertiesGroup(MakeLayer(LayerType_Grade));
    const auto blend = Child(group, "Blend");
    ASSERT_TRUE(blend);
    EXPECT_EQ(blend->Key(), group->OwnerID().ToStdString() + "_3009");
    // The position in the list is not the value: "Add" stands second and has the value 2,
    // "Dissolve" stands eighth and has the value 1. The values 0 to 19 each occur once. Sorting
    // the texts must move the values with them, or a choice would set another mode.
    const std::vector<std::pair<std::string, int>> expected = {
        {"Normal", 0},     {"Add", 2},         {"Color", 18},   {"Color Burn", 12}, {"Color Dodge", 5},
        {"Darken", 11},    {"Difference", 14}, {"Dissolve", 1}, {"Divide", 10},     {"Exclusion", 15},
        {"Hard Light", 8}, {"Hue", 16},        {"Lighten", 3},  {"Luminosity", 19}, {"Multiply", 9},
        {"Overlay", 6},    {"Saturation", 17}, {"Screen", 4},   {"Soft Light", 7},  {"Subtract", 13}};
    EXPECT_EQ(Entries(EditorOf<kivo::IntegerListEditor>(blend)), expected);
}

// ---- Transform and World Transform ----

TEST(TransformGroups, EachLayerTypeGetsItsTransformRows)
{
    static const std::map<int, std::string> table = {
        {1, "Opacity 2111 L_opacity 3"},
        {2, "Anchor Point 2111 L_anchorPoint 3"},
        {3, "Position 2111 L_position 3"},
        {4, "Target 2111 L_target 3"},
        {5, "Scale 2111 L_scale 3"},
        {6, "Scale Linked 2111 L_scaleLinked 11"},
        {7, "Orientation 2111 L_orientation 3"},
        {8, "Rotation (X) 2111 L_rotationX 3"},
        {9, "Rotation (Y) 2111 L_rotationY 3"},
        {10, "Rotation (Z) 2111 L_rotationZ 3"},
    };
    // Maps a layer type to row numbers. Camera and light have a target but no opacity, anchor
    // point or scale. The point layer has everything except opacity. The other types have
    // everything except the target. Type 7 is missing because its group has another label and key
    // and is checked below.
    const std::map<int, std::vector<int>> rows = {
        {0, {1, 2, 3, 5, 6, 7, 8, 9, 10}}, {1, {1, 2, 3, 5, 6, 7, 8, 9, 10}}, {2, {3, 4, 7, 8, 9, 10}},
        {3, {3, 4, 7, 8, 9, 10}},          {4, {1, 2, 3, 5, 6, 7, 8, 9, 10}}, {5, {2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {6, {1, 2, 3, 5, 6, 7, 8, 9, 10}},
    };
    for (const auto& entry : rows) {
        const LayerPtr layer = MakeLayer(entry.first);
        const auto group = AssetLayerGroupFactory::TransformGroup(layer);
        Lines expected{"Transform 2102 Ltransform 4099"};
        for (int n : entry.second)
            expected.push_back("  " + table.at(n));
        EXPECT_EQ(Dump().Name(layer->ID(), "L")(group), expected) << entry.first;
    }

    // A 3D model has the same nine rows as an ordinary layer, but under the key word
    // worldTransform. The row keys still begin with the layer's identifier and not with the
    // group's key.
    const LayerPtr model = MakeLayer(LayerType_Model3D);
    Lines world{"World Transform 2102 LworldTransform 4099"};
    for (int n : {1, 2, 3, 5, 6, 7, 8, 9, 10})
        world.push_back("  " + table.at(n));
    EXPECT_EQ(Dump().Name(model->ID(), "L")(AssetLayerGroupFactory::WorldTransformGroup(model)), world);
}

TEST(TransformGroups, DescriptorsComeFromTheLayersRanges)
{
    const LayerPtr layer = MakeLayer(LayerType_Asset);
    // A maximum of 359 lies below a full circle, so the Y row must lose its turns while X, whose
    // range is untouched, keeps them. This shows that each row reads the range of its own
    // property. The range has to be set before the group is built, because the editor holds a copy
    // of it.
    layer->Properties()->SetRange("rotationY", PropertyValue(0.0f), PropertyValue(359.0f));
    const auto group = AssetLayerGroupFactory::TransformGroup(layer);
    const auto opacity = EditorOf<FloatEditor>(Child(group, "Opacity"));
    EXPECT_EQ(opacity.suffix, "%");
    EXPECT_TRUE(opacity.prefix.isEmpty());
    EXPECT_EQ(opacity.maximum, 100.0f);
    const auto scale = EditorOf<kivo::Scale3DLinkedEditor>(Child(group, "Scale"));
    EXPECT_EQ(scale.LinkKey(), "scaleLinked");
    EXPECT_TRUE(scale.is3D);
    EXPECT_NO_THROW(EditorOf<kivo::BooleanEditor>(Child(group, "Scale Linked")));
    EXPECT_NO_THROW(EditorOf<kivo::OrientationEditor>(Child(group, "Orientation")));
    EXPECT_EQ(EditorOf<Point3DEditor>(Child(group, "Position")).showZ, 1);
    EXPECT_TRUE(EditorOf<AngleEditor>(Child(group, "Rotation (X)")).showTurns);
    EXPECT_FALSE(EditorOf<AngleEditor>(Child(group, "Rotation (Y)")).showTurns);
    // A mask's "Scale Linked" row is joined to its scale row as an item. Here there is no such
    // link, and the editor finds its partner through the property name it carries.
    EXPECT_TRUE(Child(group, "Scale")->LinkedItems().empty()) << "the scale reaches its link by key only";
}

// ---- Material ----

TEST(MaterialGroup, EachLitLayerTypeGetsItsMaterialRows)
{
    // Keyed by text so that the rows inside the Ambient Occlusion group can be numbered 13a to
    // 13h. Their lines start with two spaces, and the loop below adds two more, which gives the
    // four spaces a dump has at depth 2.
    static const std::map<std::string, std::string> table = {
        {"1", "Illuminated 2111 L_illuminated 3"},
        {"2", "Receives Shadows 2111 L_receiveShadows 3"},
        {"3", "Casts Shadows 2111 L_castShadows 3"},
        {"4", "Cast Shadows If Visibility Is Off 2111 L_castShadowsIfLayerDisabled 3"},
        {"5", "Self Shadow Bias 2111 L_selfShadowBias 3"},
        {"6", "Receives Reflections 2111 L_receiveReflections 3"},
        {"7", "Casts Reflections 2111 L_castReflections 3"},
        {"8", "Cast Reflections If Visibility Is Off 2111 L_castReflectionsIfLayerDisabled 3"},
        {"9", "Environment Map 2111 L_environmentMapType 3"},
        {"10", "Layer 2111 L_environmentMapLayerID 3"},
        {"11", "Receives Ambient Occlusion 2111 L_receiveAmbientOcclusion 3"},
        {"12", "Casts Ambient Occlusion 2111 L_castAmbientOcclusion 3"},
        {"13", "Ambient Occlusion 2102 LmaterialAmbientOcclusion 4099"},
        {"13a", "  Samples 2111 L_aoSamples 3"},
        {"13b", "  Sample Radius 2111 L_aoSampleRadius 3"},
        {"13c", "  Intensity 2111 L_aoIntensity 3"},
        {"13d", "  Depth Scale 2111 L_aoDepthScale 3"},
        {"13e", "  Bias 2111 L_aoBias 3"},
        {"13f", "  Blur Radius 2111 L_aoBlurRadius 3"},
        {"13g", "  Depth Falloff 2111 L_aoDepthFallOff 3"},
        {"13h", "  Include Semi Transparent Triangles 2111 L_includeSemiTransparentTriangles 3"},
        {"14", "Billboarded Lights 2111 L_billboardedLights 3"},
        {"15", "Billboarded Shadows 2111 L_billboardedShadows 3"},
        {"16", "Ambient 2111 L_matAmbient 3"},
        {"17", "Diffuse 2111 L_matDiffuse 3"},
        {"18", "Specular 2111 L_matSpecular 3"},
        {"19", "Shininess 2111 L_matShininess 3"},
        {"20", "Emissive 2111 L_matEmissiveColor 3"},
        {"21", "Specular Reflectivity 2111 L_specularReflectivity 3"},
        {"22", "Diffuse Reflectivity 2111 L_diffuseReflectivity 3"},
    };
    // Row 13h is left out because only the 3D model has it. Appended directly after this list, it
    // becomes the last row inside the group.
    const std::vector<std::string> occlusion = {"13", "13a", "13b", "13c", "13d", "13e", "13f", "13g"};
    // Takes its first list by value and returns it extended, so the shared occlusion list stays
    // unchanged and the calls can be nested.
    auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // A 3D effect layer has the rows for casting (3, 4, 7, 8, 12) but none for receiving (2, 6,
    // 11) and no occlusion group. Text alone has rows 9, 10 and 22. The 3D model alone has rows 5
    // and 13h, and it has none of the surface rows from 16 on.
    const std::map<int, std::vector<std::string>> rows = {
        {0,
         join(join({"1", "2", "3", "4", "6", "7", "8", "11", "12"}, occlusion),
              {"14", "15", "16", "17", "18", "19", "20", "21"})},
        {1, {"1", "3", "4", "7", "8", "12", "14", "15", "16", "17", "18", "19", "20"}},
        {6,
         join(join({"1", "2", "3", "4", "6", "7", "8", "9", "10", "11", "12"}, occlusion),
              {"16", "17", "18", "19", "20", "21", "22"})},
        {7, join(join({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}, occlusion), {"13h"})},
    };
    for (const auto& entry : rows) {
        const LayerPtr layer = MakeLayer(entry.first);
        Lines expected{"Material 2102 Lmaterial 4099"};
        for (const std::string& n : entry.second)
            expected.push_back("  " + table.at(n));
        EXPECT_EQ(Dump().Name(layer->ID(), "L")(AssetLayerGroupFactory::MaterialGroup(layer)), expected) << entry.first;
    }
}

TEST(MaterialGroup, DescriptorsFollowTheirRows)
{
    const LayerPtr text = MakeLayer(LayerType_Text);
    const auto material = AssetLayerGroupFactory::MaterialGroup(text);
    const auto occlusion = Child(material, "Ambient Occlusion");
    ASSERT_TRUE(occlusion);
    // The nested group takes its key and its owner from the layer, not from the Material group
    // around it. Moving it to another parent would therefore leave its key as it is.
    EXPECT_EQ(occlusion->Key(), text->ID().ToStdString() + "materialAmbientOcclusion");
    EXPECT_EQ(occlusion->OwnerID(), text->ID());
    for (const char* label : {"Samples", "Sample Radius", "Blur Radius"}) {
        const auto editor = EditorOf<IntegerEditor>(Child(occlusion, label));
        EXPECT_TRUE(editor.prefix.isEmpty() && editor.suffix.isEmpty()) << label;
    }
    EXPECT_EQ(EditorOf<IntegerEditor>(Child(occlusion, "Samples")).maximum, 256);
    EXPECT_TRUE(EditorOf<FloatEditor>(Child(occlusion, "Bias")).suffix.isEmpty());
    for (const char* label : {"Intensity", "Depth Scale", "Depth Falloff"}) {
        EXPECT_EQ(EditorOf<FloatEditor>(Child(occlusion, label)).suffix, "%") << label;
    }
    for (const char* label :
         {"Ambient", "Diffuse", "Specular", "Shininess", "Specular Reflectivity", "Diffuse Reflectivity"})
        EXPECT_EQ(EditorOf<FloatEditor>(Child(material, label)).suffix, "%") << label;
    const auto emissive = EditorOf<kivo::ColorEditor>(Child(material, "Emissive"));
    EXPECT_FALSE(emissive.showAlpha || emissive.floatingPoint || emissive.onlyShowPipette);
    // The values of this list start at 1000, not at 0, so a position in the list cannot be used as
    // the value.
    EXPECT_EQ(
        Entries(EditorOf<kivo::IntegerListEditor>(Child(material, "Environment Map"))),
        (std::vector<std::pair<std::string, int>>{{"None", 1000}, {"Use Composite Shot", 1001}, {"Use Layer", 1002}}));
    const auto layerList = EditorOf<LayerListEditor>(Child(material, "Layer"));
    // Types 0 and 6 are asset and text layers, the only ones offered as the source of an
    // environment map.
    EXPECT_EQ(layerList.layerTypes, (std::set<int32_t>{0, 6}));
    EXPECT_EQ(layerList.dimensions, (std::set<int32_t>{0, 1}));
    EXPECT_FALSE(layerList.exclude2DChildren || layerList.excludeCompositeShotsAndDepthUsers
                 || layerList.onlyAfterGradeLayer);

    const LayerPtr model = MakeLayer(LayerType_Model3D);
    EXPECT_EQ(EditorOf<FloatEditor>(Child(AssetLayerGroupFactory::MaterialGroup(model), "Self Shadow Bias")).suffix,
              "%");
}

// ---- Behaviors, Masks, Dazezov ----

TEST(ContainerGroups, StartEmptyKeyedByTheLayer)
{
    // A grade layer is enough here, since the three groups are built directly and not through the
    // layer's own row.
    const LayerPtr layer = MakeLayer(LayerType_Grade);
    const struct {
        std::function<std::shared_ptr<TreeItem>(const LayerPtr&)> build;
        std::string line;
    } cases[] = {
        {[](const LayerPtr& l) { return AssetLayerGroupFactory::BehaviorsGroup(l); }, "Behaviors 2113 Lbehaviors 4099"},
        {[](const LayerPtr& l) { return AssetLayerGroupFactory::MasksGroup(l); }, "Masks 2103 Lmasks 4099"},
        {[](const LayerPtr& l) { return AssetLayerGroupFactory::DazezovGroup(l); }, "Dazezov 2104 Ldazezov 4099"},
    };
    for (const auto& c : cases) {
        const auto group = c.build(layer);
        // The expected text has a single line. Any child row would add another, so this also
        // proves that the group starts empty.
        EXPECT_EQ(Dump().Name(layer->ID(), "L")(group), Lines{c.line});
        EXPECT_EQ(group->OwnerID(), layer->ID());
        EXPECT_EQ(group->RowKindOf(), TreeItem::RowGroup);
    }
}

// ---- Layer rows ----

TEST(LayerRows, EachLayerTypeGetsItsGroupsInOrder)
{
    AssetCase assets;
    // The order differs by type. Asset layers with video put Masks and Dazezov before Transform,
    // while grade, text and 3D model layers end with them, and point, camera and light layers have
    // neither. An asset layer with audio only loses every group that needs a picture.
    const struct {
        const char* name;
        std::function<LayerPtr()> make;
        Lines groups;
        Lines extraFields;
    } cases[] = {
        {"media with video and audio",
         [&] { return assets.Layer(AssetType_Media, true, true); },
         {"Layer Properties", "Tracks", "Masks", "Dazezov", "Transform", "Material", "Behaviors", "Audio"},
         {"Use Proxy"}},
        {"media with audio only",
         [&] { return assets.Layer(AssetType_Media, false, true); },
         {"Layer Properties", "Dazezov", "Audio"},
         {"Use Proxy"}},
        {"still image",
         [&] { return assets.Layer(AssetType_Image, true, false); },
         {"Layer Properties", "Masks", "Dazezov", "Transform", "Material", "Behaviors"},
         {}},
        {"composite shot",
         [&] { return assets.Layer(AssetType_Composition, true, false); },
         {"Layer Properties", "Masks", "Dazezov", "Transform", "Material", "Behaviors"},
         {"Promote Lights"}},
        {"grade", [] { return MakeLayer(4); }, {"Layer Properties", "Transform", "Behaviors", "Masks", "Dazezov"}, {}},
        {"text",
         [] { return MakeLayer(6); },
         {"Layer Properties", "Transform", "Behaviors", "Material", "Geometry", "Masks", "Dazezov"},
         {}},
        {"point", [] { return MakeLayer(5); }, {"Layer Properties", "Transform", "Behaviors"}, {}},
        {"camera",
         [] { return MakeLayer(2); },
         {"Layer Properties", "Lens", "Transform", "Behaviors"},
         {"Depth of Field", "Focus Distance Layer"}},
        {"light", [] { return MakeLayer(3); }, {"Layer Properties", "Light", "Transform", "Behaviors"}, {}},
        {"3D model",
         [] { return MakeLayer(7); },
         {"Layer Properties", "World Transform", "Behaviors", "Material", "Models", "Clip Window", "Masks", "Dazezov"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LayerPtr layer = c.make();
        const auto row = CompositionFactory::LayerItem(layer, &assets.project->Assets());
        // The row's kind follows from the layer's type, so a camera of type 2 gives 1502 and a 3D
        // model of type 7 gives 1507. A new layer type needs a matching row kind at that offset.
        EXPECT_EQ(row->Kind(), 1500 + layer->Type());
        // Text layers carry one more flag than the others: 6147 is 4099 plus 2048.
        EXPECT_EQ(row->ItemFlags(), layer->Type() == LayerType_Text ? 6147 : 4099);
        Lines groups;
        for (const auto& child : row->Children())
            groups.push_back(child->Label().toStdString());
        EXPECT_EQ(groups, c.groups);
        // This factory's own field rows end the "Layer Properties" group.
        const auto& fields = row->Children().front()->Children();
        // The subtraction in the loop below is unsigned. With fewer fields than expected it would
        // wrap to a huge start index, so the test has to stop here first. With no extra fields the
        // loop starts at the end and the list stays empty.
        ASSERT_GE(fields.size(), c.extraFields.size());
        Lines last;
        for (std::size_t i = fields.size() - c.extraFields.size(); i < fields.size(); ++i)
            last.push_back(fields[i]->Label().toStdString());
        EXPECT_EQ(last, c.extraFields);
        // The comparison above sees only the end of the group. This looks through all of its rows,
        // so a field that belongs to another layer type is found wherever it stands.
        for (const char* other : {"Use Proxy", "Promote Lights", "Depth of Field"})
            if (std::find(c.extraFields.begin(), c.extraFields.end(), other) == c.extraFields.end()) {
                EXPECT_FALSE(Child(row->Children().front(), other)) << other;
            }
    }
}

TEST(LayerRows, OwnRowsAndGroupsFollowTheirTable)
{
    AssetCase assets;
    const auto media = assets.Layer(AssetType_Media, true, false);
    const auto mediaRow = CompositionFactory::AssetLayerItem(media, &assets.project->Assets());
    const Dump dump = Dump().Name(media->ID(), "L");
    // A single line is taken at depth 0, so the expected text has no indentation although the row
    // sits two levels below the layer.
    EXPECT_EQ(dump.Line(Child(mediaRow->Children().front(), "Use Proxy"), 0), "Use Proxy 2110 L_3050 2");
    EXPECT_EQ(dump(Child(mediaRow, "Tracks")), Lines{"Tracks 2402 Ltracks 4099"});

    const auto camera = std::static_pointer_cast<CameraLayer>(MakeLayer(LayerType_Camera));
    const auto properties = CompositionFactory::CameraLayerItem(camera)->Children().front();
    const Dump cameraDump = Dump().Name(camera->ID(), "C");
    const auto& fields = properties->Children();
    // The two camera fields are taken from the end because the shared layer rows come before them.
    // Their order counts: the switch first, then the layer it focuses on.
    EXPECT_EQ(cameraDump.Line(fields[fields.size() - 2], 0), "Depth of Field 2110 C_3201 2");
    EXPECT_EQ(cameraDump.Line(fields.back(), 0), "Focus Distance Layer 2110 C_3204 2");
    const auto focus = EditorOf<LayerListEditor>(fields.back());
    EXPECT_EQ(focus.layerTypes.size(), 8u);
    EXPECT_EQ(focus.dimensions, (std::set<int32_t>{0, 1, 2}));
    EXPECT_FALSE(focus.onlyAfterGradeLayer || focus.excludeCompositeShotsAndDepthUsers || focus.exclude2DChildren);

    const auto text = std::static_pointer_cast<TextLayer>(MakeLayer(LayerType_Text));
    EXPECT_EQ(Dump().Name(text->ID(), "T")(Child(CompositionFactory::TextLayerItem(text), "Geometry")),
              Lines{"Geometry 2112 Tgeometry 4099"});
    const auto model = std::static_pointer_cast<Model3DLayer>(MakeLayer(LayerType_Model3D));
    const auto modelRow = CompositionFactory::Model3DLayerItem(model);
    EXPECT_EQ(Dump().Name(model->ID(), "M")(Child(modelRow, "Models")), Lines{"Models 2701 Mmodels 4099"});
    // The same label has another kind in a 3D effect layer, 1713 instead of 2703, although both
    // keys end in clipWindow. Code that looks for the clip window by its kind must know both.
    EXPECT_EQ(Child(modelRow, "Clip Window")->Kind(), 2703);
    EXPECT_EQ(Child(modelRow, "Clip Window")->Key(), model->ID().ToStdString() + "clipWindow");
}

TEST(LayerRows, A3DEffectLayerGetsItsEffectRowAndTheGroupsOfItsKind)
{
    using G = kesp::pyxa::EffectGUID;
    // The particle library's kinds, as the engine registers them at start-up.
    kesp::pyxa::EffectTypes::Register();
    // The kind's identifier decides which groups are built. The last entry has no kind and stands
    // for an effect nobody registered, which must give a valid row without groups of its own
    // instead of failing.
    const struct {
        const qvtl::QvID* kind;
        Lines groups;
    } kinds[] = {
        {&G::Particle3DEffect,
         {"General 2102 Egeneral", "Emitters 2105 ErootEmitters", "Deflectors 2106 Edeflectors",
          "Forces 2107 Eforces"}},
        {&G::MuzzleFlash3DEffect,
         {"Appearance 2102 Eappearance", "Core Flare 2102 EcoreFlare", "Side Flares 2102 EsideFlares"}},
        {&G::Smoke3DEffect, {"General 2102 Egeneral", "Smoke 2102 Esmoke"}},
        {&G::Bonfire3DEffect, {"General 2102 Egeneral", "Fire 2102 Efire", "Smoke 2102 Esmoke", "Embers 2102 Eembers"}},
        {&G::FlameExplosion3DEffect, {"General 2102 Egeneral", "Fire Explosion 2102 EfireExplosion"}},
        {&G::SciFiShockwave3DEffect, {"General 2102 Egeneral", "Band 2102 Eband", "Trail 2102 Etrail"}},
        {&G::FallingDebris3DEffect, {"General 2102 Egeneral", "Debris 2102 Edebris", "Dust 2102 Edust"}},
        {&G::Sparks3DEffect, {"General 2102 Egeneral", "Sparks 2102 Esparks"}},
        {&G::FluffyCloud3DEffect, {"Cloud 2102 Ecloud"}},
        {&G::StormCloud3DEffect, {"Cloud 2102 Ecloud"}},
        {&G::Rain3DEffect, {"Rain 2102 Erain"}},
        {&G::MissileSmoke3DEffect, {"General 2102 Egeneral", "Smoke 2102 Esmoke"}},
        {nullptr, {}},
    };
    for (const auto& k : kinds) {
        const auto effect = Abstract3DEffect::Create(k.kind ? *k.kind : qvtl::QvID::Generate(), L"Effect");
        const auto layer = Effect3DLayer::Create(L"FX", effect, 640, 360, 0, 100);
        const auto row = CompositionFactory::Effect3DLayerItem(layer);
        // Two owners are named because one level mixes them. The groups of the layer have keys
        // that start with L, while those of the effect start with E, although all of them are
        // children of the layer's row.
        const Dump dump = Dump().Name(layer->ID(), "L").Name(effect->ID(), "E");
        Lines expected{"Layer Properties 2101 Lproperties 4098", "Transform 2102 Ltransform 4099",
                       "Behaviors 2113 Lbehaviors 4099",         "Material 2102 Lmaterial 4099",
                       "Clip Window 1713 LclipWindow 4099",      "Effect3D 1603 E 27"};
        // The table leaves out the flags, since every group of an effect has the same ones, and
        // they are added here. These groups must stand between the effect's row and Masks.
        for (const std::string& group : k.groups)
            expected.push_back(group + " 4099");
        expected.push_back("Masks 2103 Lmasks 4099");
        expected.push_back("Dazezov 2104 Ldazezov 4099");
        EXPECT_EQ(dump.Children(row), expected) << (k.kind ? k.kind->ToStdString() : "unknown kind");
        // Five layer groups, from Layer Properties to Clip Window, come first, so the effect's row
        // has index 5. It is owned by the layer but has the effect's own identifier.
        const auto effectRow = row->Children()[5];
        EXPECT_EQ(effectRow->ID(), effect->ID());
        EXPECT_EQ(effectRow->OwnerID(), layer->ID());
        EXPECT_TRUE(effectRow->Children().empty()) << "the effect's groups are its siblings";
    }
}

TEST(EffectRows, TheRowsTypeFollowsThePluginTypeAndParametersComeFromTheBuilder)
{
    const struct {
        int pluginType;
        int dataType;
    } cases[] = {{0, 1900}, {1, 1901}, {4, 1904}, {5, 1905}};
    int calls = 0;
    // The builder is set for the whole factory and not for one call. This one holds the local
    // counter by reference, so it has to be taken out again before the test ends.
    CompositionFactory::SetParameterRowBuilder(
        [&calls](const std::shared_ptr<TreeItem>& row, const std::shared_ptr<EffectInstance>& effect, int options) {
            ++calls;
            EXPECT_EQ(options, 0);
            // The row is given the effect as its owner and "amount" as its property name, which
            // together make the key E_amount in the dump below.
            row->AppendChild(TreeItem::CreatePropertyItem(effect->ID(), "Amount", "amount", boost::any(), 3));
        });
    for (const auto& c : cases) {
        const auto effect = EffectInstance::Create(qvtl::QvID::Generate(), c.pluginType, 1, L"Glow");
        const auto row = CompositionFactory::EffectItem(effect);
        EXPECT_EQ(Dump().Name(effect->ID(), "E")(row),
                  (Lines{"Glow " + std::to_string(c.dataType) + " E 4099", "  Amount 2111 E_amount 3"}));
    }
    // One call for each of the four effects: a row is filled once, not again for its children or
    // its label.
    EXPECT_EQ(calls, 4);
    // Passing null brings back the built-in builder, which the following lines rely on, and drops
    // the lambda while its counter still exists.
    CompositionFactory::SetParameterRowBuilder(nullptr);

    // The built-in builder lists the effect's properties.
    const auto effect = EffectInstance::Create(qvtl::QvID::Generate(), 0, 1, L"Glow");
    effect->Properties()->CreateProperty("amount", PropertyValue(0.5f));
    EXPECT_EQ(CompositionFactory::EffectItem(effect)->Children().back()->Key(),
              TreeItem::MakePropertyKey(effect->ID(), "amount"));

    // Transitions are typed by the same mapping; a type it does not know fails with its text.
    EXPECT_EQ(DataUtilities::PluginDataType(2), 1205);
    EXPECT_EQ(DataUtilities::PluginDataType(3), 1205);
    // Written out with try and catch because the message is checked as well as the type. If
    // nothing is thrown, the line after the call records the failure.
    try {
        DataUtilities::PluginDataType(7);
        ADD_FAILURE() << "an unknown plug-in type has no row type";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Unknown plugin type");
    }
    EXPECT_THROW(CompositionFactory::EffectItem(nullptr), std::invalid_argument);
}

// ---- Masks ----

TEST(MaskRows, HiddenRowsOnTheMaskRowThenShapeAndTransform)
{
    // A mask row has two layers of rows: three hidden ones directly on it, then the Shape and
    // Transform groups with the rows that are edited in place.
    const auto mask = Mask::Create(qvtl::QvID::Generate(), L"Mask 1");
    const auto row = CompositionFactory::MaskItem(mask);
    const Lines expected = {
        "Mask 1 1600 M 4099",
        "  Color 2111 M_color 40",
        "  Inverted 2111 M_inverted 8",
        "  Blend 2111 M_blendMode 8",
        "  Shape 2102 Mshape 4099",
        "    Expansion 2111 M_expansion 3",
        "    Feather 2111 M_featherMode 3",
        "    Feather Strength 2111 M_feather 3",
        "    Roundness 2111 M_roundness 3",
        "  Transform 2102 Mtransform 4099",
        "    Path 2111 M_motionPath 3",
        "    Opacity 2111 M_opacity 3",
        "    Anchor Point 2111 M_anchorPoint 3",
        "    Position 2111 M_position 3",
        "    Scale 2111 M_scale 3",
        "    Scale Linked 2111 M_scaleLinked 11",
        "    Rotation (Z) 2111 M_rotationZ 3",
        "    Extra Transform 2111 M_extraTransform 3",
    };
    EXPECT_EQ(Dump().Name(mask->ID(), "M")(row), expected);
    // Color is hidden as well but is not among the search terms, so searching for that word is not
    // expected to lead to the mask row.
    EXPECT_EQ(row->SearchTerms(), (QStringList{"Inverted", "Blend"}));
    for (int i = 0; i < 3; ++i) {
        const auto& hidden = row->Children()[static_cast<std::size_t>(i)];
        // A hidden row has no editor of its own. It is linked to the mask's row and the mask's row
        // to it, so the values can be shown there and a change can be passed on.
        EXPECT_TRUE(hidden->Editor().empty());
        const auto links = hidden->LinkedItems();
        ASSERT_EQ(links.size(), 1u);
        EXPECT_EQ(links.front(), row);
    }
    EXPECT_EQ(row->LinkedItems().size(), 3u);

    const auto shape = Child(row, "Shape");
    EXPECT_EQ(Entries(EditorOf<kivo::IntegerListEditor>(Child(shape, "Feather"))),
              (std::vector<std::pair<std::string, int>>{{"Both", 2}, {"Out", 1}, {"In", 0}}));
    EXPECT_EQ(EditorOf<FloatEditor>(Child(shape, "Expansion")).suffix, "px");
    const auto transform = Child(row, "Transform");
    EXPECT_EQ(EditorOf<MotionPathEditor>(Child(transform, "Path")).path, mask->Path());
    EXPECT_EQ(EditorOf<FloatEditor>(Child(transform, "Opacity")).suffix, "%");
    EXPECT_NO_THROW(EditorOf<Point2DEditor>(Child(transform, "Position")));
    const auto scale = EditorOf<kivo::Scale3DLinkedEditor>(Child(transform, "Scale"));
    // A mask lies in a plane, so its scale has no third component, unlike the scale of a layer,
    // and only the rotation about Z is offered.
    EXPECT_FALSE(scale.is3D);
    EXPECT_EQ(scale.LinkKey(), "scaleLinked");
    const auto linked = Child(transform, "Scale Linked")->LinkedItems();
    ASSERT_EQ(linked.size(), 1u);
    EXPECT_EQ(linked.front(), Child(transform, "Scale"));
    EXPECT_NO_THROW(EditorOf<kivo::Matrix4x4Editor>(Child(transform, "Extra Transform")));

    // The range reaches a maximum of 360, the first value that shows turns. The mask row is built
    // again because the rows made earlier keep the editors they were given.
    mask->Properties()->SetRange("rotationZ", PropertyValue(-360.0f), PropertyValue(360.0f));
    EXPECT_TRUE(
        EditorOf<AngleEditor>(Child(Child(CompositionFactory::MaskItem(mask), "Transform"), "Rotation (Z)")).showTurns);
    // The new property holds a single number where the Position row reads a two-dimensional point.
    // The whole mask row fails then, not just that one row.
    mask->Properties()->RemoveProperty("position");
    mask->Properties()->CreateProperty("position", PropertyValue(0.0f));
    EXPECT_THROW(CompositionFactory::MaskItem(mask), boost::bad_get);
}

// ---- Tracking points ----

TEST(TrackingPointRows, FivePointRowsDirectlyBelowTheTrackingPoint)
{
    const auto tracker = Tracker::Create(qvtl::QvID::Generate(), L"Tracker", 20.0f, 40.0f);
    const auto point = tracker->PrimaryTrackingPoint();
    const auto row = TrackingPointFactory::TrackingPointItem(point);
    // The five rows hang directly on the tracking point without a group between them. The label is
    // a fixed text and not a name, and the flags are those of other object rows plus 16.
    const Lines expected = {
        "Tracking Point 2401 P 4115",
        "  Feature Offset 2111 P_featureOffset 3",
        "  Feature Position 2111 P_featurePosition 3",
        "  Feature Dimensions 2111 P_featureDimensions 3",
        "  Search Position 2111 P_searchPosition 3",
        "  Search Dimensions 2111 P_searchDimensions 3",
    };
    EXPECT_EQ(Dump().Name(point->ID(), "P")(row), expected);
    for (const auto& child : row->Children()) {
        const auto editor = EditorOf<Point2DEditor>(child);
        // The property key is the part after the owner's identifier, such as featureOffset, so it
        // can be used to look up the range the editor should have copied. This way the test needs
        // no numbers of its own.
        const auto range = point->Properties()->Range(child->PropertyKey());
        using P2 = qvtl::matl::QvPoint<2, float>;
        EXPECT_TRUE(editor.minimum == boost::get<P2>(range.minimum)) << child->PropertyKey();
        EXPECT_TRUE(editor.maximum == boost::get<P2>(range.maximum)) << child->PropertyKey();
    }
}

// ---- 3D models ----

TEST(Model3DRows, InstancesNodesAnimationsAndOverridesFollowTheirTables)
{
    // One model instance supplies the root node used further down, and animation and material
    // override are made on their own, since each has a factory method that needs no parent row.
    const auto instance =
        Model3DAssetInstance::Create(qvtl::QvID::Generate(), L"Robot", qvtl::QvID::Generate(), L"root");
    EXPECT_EQ(Dump().Name(instance->ID(), "I")(Model3DFactory::ModelInstanceItem(instance)),
              (Lines{"Robot 2700 I 4099", "  Animations 3101 Ianimations 4099",
                     "  Override Materials 3151 IoverriddenMaterials 4099"}));

    // Written without indentation because the root and the child node share these rows. The loops
    // below add the two spaces.
    const Lines nodeRows = {
        "Anchor Point 2111 N_anchorPoint 3",  "Anchor Point Orientation 2111 N_anchorPointOrientation 3",
        "Position 2111 N_position 3",         "Scale 2111 N_scale 3",
        "Scale Linked 2111 N_scaleLinked 11", "Orientation 2111 N_orientation 3",
        "Rotation (X) 2111 N_rotationX 3",    "Rotation (Y) 2111 N_rotationY 3",
        "Rotation (Z) 2111 N_rotationZ 3",    "Parent Layer 2111 N_parentLayerID 11",
    };
    const auto root = instance->TransformNode();
    const auto arm = Model3DTransformNode::Create(qvtl::QvID::Generate(), L"arm");
    // The arm is attached before any row is built. The node with a parent gets its own name as
    // label and a leading Transform row, while the root is just called Transform. The root's dump
    // has no line for the arm, so the factory method does not add child nodes itself.
    root->AppendChildNode(arm);
    const auto rootRow = Model3DFactory::TransformNodeItem(root);
    Lines expectedRoot{"Transform 2702 N 4099"};
    for (const auto& line : nodeRows)
        expectedRoot.push_back("  " + line);
    EXPECT_EQ(Dump().Name(root->ID(), "N")(rootRow), expectedRoot);
    const auto armRow = Model3DFactory::TransformNodeItem(arm);
    Lines expectedArm{"arm 2702 N 4099", "  Transform 2102 Ntransform 8"};
    for (const auto& line : nodeRows)
        expectedArm.push_back("  " + line);
    EXPECT_EQ(Dump().Name(arm->ID(), "N")(armRow), expectedArm);
    // The leading Transform row is empty. The node's properties are its siblings, not its
    // children, so code looking for them must search the node's row.
    EXPECT_TRUE(armRow->Children().front()->Children().empty());
    EXPECT_TRUE(EditorOf<kivo::Scale3DLinkedEditor>(Child(armRow, "Scale")).is3D);
    const auto parent = EditorOf<LayerListEditor>(Child(armRow, "Parent Layer"));
    EXPECT_EQ(parent.layerTypes.size(), 8u);
    EXPECT_EQ(parent.dimensions, (std::set<int32_t>{0, 1, 2}));

    const auto walk = Model3DAnimationAssetInstance::Create(qvtl::QvID::Generate(), L"Walk");
    const auto walkRow = Model3DFactory::AnimationInstanceItem(walk);
    EXPECT_EQ(Dump().Name(walk->ID(), "A")(walkRow),
              (Lines{"Walk 3100 A 4099", "  Strength 2111 A_strength 3", "  Custom Playback 2111 A_customPlayback 3",
                     "  Loop 2111 A_loop 3", "  Playback 2111 A_playback 3"}));
    EXPECT_EQ(EditorOf<FloatEditor>(Child(walkRow, "Strength")).suffix, "%");
    EXPECT_EQ(EditorOf<FloatEditor>(Child(walkRow, "Playback")).suffix, "%");

    const auto steel = Model3DMaterialOverride::Create(qvtl::QvID::Generate(), qvtl::QvID::Generate(), L"Steel");
    const auto steelRow = Model3DFactory::MaterialOverrideItem(steel);
    Lines expectedSteel{"Steel 3150 O 4099"};
    // Each map gives a source row and a layer row, in this order. The second text is the stem of
    // the property names, so sgSpecular leads to sgSpecularMapSource and sgSpecularMapLayerID.
    for (const auto& map : std::vector<std::pair<std::string, std::string>>{{"Diffuse", "diffuse"},
                                                                            {"Specular", "specular"},
                                                                            {"Normal", "normal"},
                                                                            {"Bump", "bump"},
                                                                            {"Emissive", "emissive"},
                                                                            {"Occlusion", "occlusion"},
                                                                            {"Metallic", "metallic"},
                                                                            {"Roughness", "roughness"},
                                                                            {"SG Specular", "sgSpecular"},
                                                                            {"SG Glossiness", "sgGlossiness"}}) {
        expectedSteel.push_back("  " + map.first + " Map Source 2111 O_" + map.second + "MapSource 3");
        expectedSteel.push_back("  " + map.first + " Map Layer 2111 O_" + map.second + "MapLayerID 3");
        // Only the bump map has a third row, which comes directly after its pair and before the
        // next map.
        if (map.second == "bump")
            expectedSteel.push_back("  Bump Map Scale 2111 O_bumpMapScale 3");
    }
    EXPECT_EQ(Dump().Name(steel->ID(), "O")(steelRow), expectedSteel);
    // Ten maps with two rows each and the one bump scale make 21. Stopping on another count keeps
    // the loop below from passing over a list that lacks rows.
    ASSERT_EQ(steelRow->Children().size(), 21u);
    for (const auto& row : steelRow->Children()) {
        const std::string& key = row->PropertyKey();
        // The length is checked first because the subtraction is unsigned and would wrap for a
        // shorter key. The ending sorts the rows: diffuseMapSource is a source, diffuseMapLayerID
        // a layer, and bumpMapScale matches neither and is skipped.
        if (key.size() > 6 && key.compare(key.size() - 6, 6, "Source") == 0) {
            EXPECT_EQ(Entries(EditorOf<kivo::IntegerListEditor>(row)),
                      (std::vector<std::pair<std::string, int>>{{"None", 0}, {"From File", 1}, {"Use Layer", 2}}));
        } else if (key.size() > 7 && key.compare(key.size() - 7, 7, "LayerID") == 0) {
            const auto list = EditorOf<LayerListEditor>(row);
            // Only asset layers can supply a map, in the 2D or 3D dimension. That is narrower than
            // the environment map of a text layer, which also accepts text layers.
            EXPECT_EQ(list.layerTypes, std::set<int32_t>{0});
            EXPECT_EQ(list.dimensions, (std::set<int32_t>{0, 1}));
        }
    }
}
