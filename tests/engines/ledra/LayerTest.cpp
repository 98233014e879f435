/*
 * Checks how layers of each type, and the objects they own, survive being written to XML, read
 * back, copied, renewed in place and remapped to other layers. MakeLayer builds a populated layer,
 * Write serialises it and keeps the document for reading, and Text gives the serialised form as a
 * string, so that two objects can be compared by their whole text. Many tests loop over
 * kLayerTypes, while the round trip and the bad input run from tables of rows. The later tests
 * build their own small objects for presets, film gates, text composition and media. Each test
 * makes its own layers, so their order does not matter.
 */
#include "CompositionFixtures.h"

#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/effects/DazezovHelper.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/layers/GradeLayer.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/PointLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/project/CopyOptions.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextToken.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlHelper.h"
#include "engines/ledra/xml/XmlParseException.h"

#include "support/RenewedIdentifiers.h"

#include <gtest/gtest.h>

#include <boost/variant/get.hpp>

#include <functional>
#include <set>

using namespace kesp::ledra;
using namespace zdtest::ledra;

namespace {

/// Serialises `write` into a fresh document and returns its text.
QString Text(const std::function<void(XmlNode&)>& write)
{
    XmlDocument document;
    // The root has the same name as the one in Write. The round trip compares a text made here
    // with one made there, and a different root name would make the two differ for a reason that
    // has nothing to do with the object.
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
    write(root);
    return document.ToXmlString();
}

/// The first element below the root of a document made by `write`, kept alive with its document.
struct Written {
    // Declared before the element so that it is destroyed after it: members go in reverse order,
    // and the node belongs to this document.
    XmlDocument document;
    XmlNode element;
};

std::unique_ptr<Written> Write(const std::function<void(XmlNode&)>& write)
{
    // The document is created in its final place on the heap and is not moved when the pointer is
    // returned, so the node stored next to it stays with the same document object.
    auto written = std::make_unique<Written>();
    XmlNode root = written->document.AppendRootElementNode(QStringLiteral("Root"));
    write(root);
    // The object under test has to be the first thing that `write` appends, since later siblings
    // are not looked at.
    written->element = root.FirstChildNode();
    return written;
}

// Makes the part that differs by type, then lets Populate add what the tests expect on every
// layer: two masks with three and four path points, two "position" key frames, a label and a blend
// mode, trackers and effects. The spans differ from type to type, and some tests work from them,
// such as frames 5 to 105 of the asset layer. Identifiers are generated, so two calls do not give
// the same text.
LayerPtr MakeLayer(LayerType type)
{
    LayerPtr layer;
    // A new type needs a case here before it joins kLayerTypes: the pointer starts out null and
    // Populate is handed the layer by reference.
    switch (type) {
    case LayerType_Asset: layer = AssetLayer::Create(qvtl::QvID::Generate(), L"Clip", 5, 105, true, true); break;
    case LayerType_Effect3D:
        layer = Effect3DLayer::Create(L"Sparks", Abstract3DEffect::Create(qvtl::QvID::Generate(), L"Sparks"), 1920,
                                      1080, 0, 50);
        break;
    case LayerType_Camera: layer = CameraLayer::Create(L"Camera", 0, 250); break;
    case LayerType_Light: layer = LightLayer::Create(L"Spot", LightType_Spot, 10, 20); break;
    case LayerType_Grade: layer = GradeLayer::Create(L"Grade", 1280, 720, 0, 10); break;
    case LayerType_Point: layer = PointLayer::Create(L"Point", 3, 4); break;
    case LayerType_Text: layer = TextLayer::Create(L"Title", 412.5f, 80.25f, 0, 100); break;
    case LayerType_Model3D: {
        auto model = Model3DLayer::Create(L"Model", 800, 600, 0, 100);
        Model3DAssetInstancePtr instance = MakeModelInstance();
        // The instance must name its layer as the owner, and that identifier exists once the layer
        // has been made, hence the order: layer, instance, parent, list.
        instance->SetParentLayerID(model->ID());
        model->Model3DAssetInstances().PushBack(instance);
        layer = model;
        break;
    }
    }
    Populate(*layer);
    return layer;
}

// The loops below take their types from here, so a type missing from this list goes untested by
// them even when MakeLayer can build it.
const LayerType kLayerTypes[] = {LayerType_Asset, LayerType_Effect3D, LayerType_Camera, LayerType_Light,
                                 LayerType_Grade, LayerType_Point,    LayerType_Text,   LayerType_Model3D};

// ---- Serialize -> CreateFromXml -> Serialize gives the same text, one row per class ----

struct RoundTripRow {
    const char* name;
    const char* elementName;
    /// Writes a populated object into the parent.
    std::function<void(XmlNode&)> write;
    /// Reads the element back and writes the result into the parent.
    std::function<void(const XmlNode&, XmlNode&)> reread;
};

// Wraps a class's own reader and writer in one function type, so that classes without a common
// base fit in one table. The layer rows pass AbstractLayer, whose reader picks the concrete class
// from the element, so they test that choice too.
template <typename T>
std::function<void(const XmlNode&, XmlNode&)> Reread()
{
    return [](const XmlNode& element, XmlNode& parent) { T::CreateFromXml(element)->Serialize(parent); };
}

std::function<void(XmlNode&)> WriteLayer(LayerType type)
{
    // The type is captured by value because the returned function outlives this call. The layer
    // itself is built when a row runs, not when the table is made.
    return [type](XmlNode& parent) { MakeLayer(type)->Serialize(parent); };
}

// Parts are taken out of a populated owner, such as the path out of a mask or the transform node
// out of a model instance. A part that loses data then fails in its own row as well as in the rows
// of the objects that contain it.
std::vector<RoundTripRow> RoundTripRows()
{
    return {
        {"PathPoint", "PathPoint",
         [](XmlNode& p) {
             PathPoint::Create(qvtl::QvID::Generate(), {1.5f, -2.0f})->Serialize(p);
         },
         Reread<PathPoint>()},
        {"MotionPath", "MotionPath", [](XmlNode& p) { MakeMask(qvtl::QvID::Generate(), 5)->Path()->Serialize(p); },
         Reread<MotionPath>()},
        {"Mask", "Mask", [](XmlNode& p) { MakeMask(qvtl::QvID::Generate(), 3)->Serialize(p); }, Reread<Mask>()},
        {"TrackingPoint", "TrackingPoint",
         [](XmlNode& p) { MakeTracker(qvtl::QvID::Generate())->PrimaryTrackingPoint()->Serialize(p); },
         Reread<TrackingPoint>()},
        {"Tracker", "Tracker", [](XmlNode& p) { MakeTracker(qvtl::QvID::Generate())->Serialize(p); },
         Reread<Tracker>()},
        {"EffectInstance", "EffectInstance", [](XmlNode& p) { MakeEffect(EffectInstance::AudioEffect)->Serialize(p); },
         Reread<EffectInstance>()},
        {"Abstract3DEffect", "Effect3D",
         [](XmlNode& p) {
             Abstract3DEffectPtr effect = Abstract3DEffect::Create(qvtl::QvID::Generate(), L"Rain");
             effect->Properties()->CreateProperty("density", PropertyValue(3.0));
             // Serialize returns the element it has just appended, which lets the row add children
             // to it afterwards. These two exist in the XML alone and were never set on the
             // effect, so the reader has to carry them over as they are.
             XmlNode element = effect->Serialize(p);
             // Content of a kind this library does not know comes back unchanged.
             XmlNode content = element.ChildNode(QStringLiteral("Content"));
             XmlHelper::Append(content, QStringLiteral("Emitter"), 7);
             XmlHelper::Append(content, QStringLiteral("Wind"), L"north");
         },
         Reread<Abstract3DEffect>()},
        {"Model3DTransformNode", "Model3DTransformNode",
         [](XmlNode& p) { MakeModelInstance()->TransformNode()->Serialize(p); }, Reread<Model3DTransformNode>()},
        {"Model3DMaterialOverride", "Model3DMaterialOverride",
         [](XmlNode& p) { MakeModelInstance()->OverriddenModel3DMaterialList().At(0)->Serialize(p); },
         Reread<Model3DMaterialOverride>()},
        {"Model3DAnimationAssetInstance", "Model3DAnimationAssetInstance",
         [](XmlNode& p) { MakeModelInstance()->AnimationInstances().At(0)->Serialize(p); },
         Reread<Model3DAnimationAssetInstance>()},
        {"Model3DAssetInstance", "Model3DAssetInstance", [](XmlNode& p) { MakeModelInstance()->Serialize(p); },
         Reread<Model3DAssetInstance>()},
        {"AssetLayer", "AssetLayer", WriteLayer(LayerType_Asset), Reread<AbstractLayer>()},
        {"Effect3DLayer", "Effect3DLayer", WriteLayer(LayerType_Effect3D), Reread<AbstractLayer>()},
        {"CameraLayer", "CameraLayer", WriteLayer(LayerType_Camera), Reread<AbstractLayer>()},
        {"LightLayer", "LightLayer", WriteLayer(LayerType_Light), Reread<AbstractLayer>()},
        {"GradeLayer", "GradeLayer", WriteLayer(LayerType_Grade), Reread<AbstractLayer>()},
        {"PointLayer", "PointLayer", WriteLayer(LayerType_Point), Reread<AbstractLayer>()},
        {"TextLayer", "TextLayer", WriteLayer(LayerType_Text), Reread<AbstractLayer>()},
        {"Model3DLayer", "Model3DLayer", WriteLayer(LayerType_Model3D), Reread<AbstractLayer>()},
    };
}

class CompositionRoundTripTest : public ::testing::TestWithParam<RoundTripRow> { };

TEST_P(CompositionRoundTripTest, SerializeReadSerializeGivesTheSameText)
{
    // The row writes its object once, because a second call would generate other identifiers. The
    // second text comes from the object read out of the first, so equal texts mean that reading
    // kept every written value, identifiers included.
    const RoundTripRow& row = GetParam();
    const std::unique_ptr<Written> first = Write(row.write);
    // The name is checked before reading, so that a wrong element stops the test here and is not
    // reported as a difference in content. The class and element names can differ:
    // Abstract3DEffect writes "Effect3D".
    ASSERT_EQ(first->element.Name(), QString::fromLatin1(row.elementName));
    const QString second = Text([&](XmlNode& parent) { row.reread(first->element, parent); });
    EXPECT_EQ(first->document.ToXmlString(), second);
}

// The row's name becomes the last part of the test's name. GoogleTest wants these unique and made
// of letters, digits and underscores, so a new row's name must have no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(CompositionObjects, CompositionRoundTripTest, ::testing::ValuesIn(RoundTripRows()),
                         [](const ::testing::TestParamInfo<RoundTripRow>& info) { return info.param.name; });

// ---- Layers ----

TEST(LayerTest, ReadLayersKeepTheirTypeAndContent)
{
    // The round trip cannot see a value that Serialize leaves out, as it is missing from both
    // texts. Here the layer read back is compared with the one in memory, which does show such a
    // loss.
    for (LayerType type : kLayerTypes) {
        SCOPED_TRACE(static_cast<int>(type));
        const LayerPtr layer = MakeLayer(type);
        const std::unique_ptr<Written> written = Write([&](XmlNode& p) { layer->Serialize(p); });
        const LayerPtr read = AbstractLayer::CreateFromXml(written->element);
        EXPECT_EQ(read->Type(), type);
        EXPECT_EQ(read->ID(), layer->ID());
        EXPECT_EQ(read->StartFrame(), layer->StartFrame());
        EXPECT_EQ(read->EndFrame(), layer->EndFrame());
        EXPECT_EQ(read->ParentLayerID(), layer->ParentLayerID());
        EXPECT_EQ(read->Label(), LabelNumber_3);
        EXPECT_EQ(read->BlendMode(), Blend_Screen);
        // An ASSERT, because the next lines index into the list and must not run when it is
        // shorter.
        ASSERT_EQ(read->Masks().Count(), 2u);
        EXPECT_EQ(read->Masks().At(0)->ID(), layer->Masks().At(0)->ID());
        EXPECT_EQ(read->Masks().At(1)->Path()->Points().Count(), 4u);
        EXPECT_EQ(read->Trackers().Count(), layer->Trackers().Count());
        EXPECT_EQ(read->Properties()->PropertyNames(), layer->Properties()->PropertyNames());
        EXPECT_EQ(read->Properties()->KeyFrames("position").Count(), 2);
    }
}

TEST(LayerTest, TransformPropertiesFollowTheLayerType)
{
    struct Row {
        LayerType type;
        bool opacity, anchor, target, scale;
    };
    // Reading the table: cameras and lights have a target but no opacity, anchor point or scale. A
    // point has a target together with an anchor point and scale. The remaining types have
    // opacity, anchor point and scale, and no target. "scaleLinked" goes with "scale", so it has
    // no column of its own.
    const Row rows[] = {
        {LayerType_Asset, true, true, false, true},    {LayerType_Effect3D, true, true, false, true},
        {LayerType_Camera, false, false, true, false}, {LayerType_Light, false, false, true, false},
        {LayerType_Grade, true, true, false, true},    {LayerType_Point, false, true, true, true},
        {LayerType_Text, true, true, false, true},     {LayerType_Model3D, true, true, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.type));
        const LayerPtr layer = MakeLayer(row.type);
        const PropertyManager& p = *layer->Properties();
        EXPECT_EQ(p.HasProperty("opacity"), row.opacity);
        EXPECT_EQ(p.HasProperty("anchorPoint"), row.anchor);
        EXPECT_EQ(p.HasProperty("target"), row.target);
        EXPECT_EQ(p.HasProperty("scale"), row.scale);
        EXPECT_EQ(p.HasProperty("scaleLinked"), row.scale);
        for (const char* key : {"position", "orientation", "rotationX", "rotationY", "rotationZ"})
            EXPECT_TRUE(p.HasProperty(key)) << key;
        // The editors read these ranges as floats and 3D points.
        EXPECT_NO_THROW(boost::get<float>(p.Range("rotationZ").Maximum()));
        using Point3 = qvtl::matl::QvPoint<3, float>;
        // boost::get by reference throws bad_get when the variant holds another type, so not
        // throwing is the whole check: a range stored as doubles, or as 2D points, would fail.
        EXPECT_NO_THROW(boost::get<Point3>(p.Range("position").Minimum()));
    }
}

TEST(LayerTest, CopiesGetFreshIdentifiersEverywhereAndIndependentProperties)
{
    for (LayerType type : kLayerTypes) {
        SCOPED_TRACE(static_cast<int>(type));
        const LayerPtr source = MakeLayer(type);
        // Options 0 ask for an independent duplicate with new identifiers. The test after this one
        // passes 2 and gets them kept.
        const LayerPtr copy = AbstractLayer::Copy(*source, 0);
        ASSERT_EQ(copy->Type(), type);
        EXPECT_NE(copy->ID(), source->ID());
        EXPECT_EQ(copy->Name(), source->Name());
        EXPECT_EQ(copy->ParentLayerID(), source->ParentLayerID());

        // Every identifier that appears in the copy's text is new, apart from the references
        // to other objects (parent layer, plug-in, asset, group and destination identifiers).
        const QString sourceText = Text([&](XmlNode& p) { source->Serialize(p); });
        const QString copyText = Text([&](XmlNode& p) { copy->Serialize(p); });
        // Collects the identifiers that belong to the layer and its parts, then searches the
        // copy's text for them. The search also finds an old identifier in a place no getter here
        // would show, such as a back reference from a part to its owner. Identifiers of outside
        // objects stay out of the set, because the copy has to keep those.
        std::set<QString> ownIds{source->ID().ToStdString().c_str()};
        for (const MaskPtr& mask : source->Masks()) {
            ownIds.insert(mask->ID().ToStdString().c_str());
            ownIds.insert(mask->Path()->ID().ToStdString().c_str());
            for (const PathPointPtr& point : mask->Path()->Points())
                ownIds.insert(point->ID().ToStdString().c_str());
        }
        for (const TrackerPtr& tracker : source->Trackers()) {
            ownIds.insert(tracker->ID().ToStdString().c_str());
            ownIds.insert(tracker->PrimaryTrackingPoint()->ID().ToStdString().c_str());
        }
        for (const EffectInstancePtr& effect : source->Dazezov())
            ownIds.insert(effect->ID().ToStdString().c_str());
        // Letter case is ignored so that an identifier written in another case in the XML still
        // counts as found.
        for (const QString& id : ownIds)
            EXPECT_FALSE(copyText.contains(id, Qt::CaseInsensitive)) << id.toStdString();
        EXPECT_NE(sourceText, copyText);

        // Sub-objects name the copy as their owner.
        EXPECT_EQ(copy->Masks().At(0)->ParentID(), copy->ID());
        // A point refers to its path by identifier. Once the path has a new one, the reference has
        // to be rewritten too, or it would still name the source's path.
        EXPECT_EQ(copy->Masks().At(0)->Path()->Points().At(0)->ParentPathID(), copy->Masks().At(0)->Path()->ID());
        EXPECT_EQ(copy->Dazezov().At(0)->ParentID(), copy->ID());

        // Independent property managers, down to the key frames.
        ASSERT_NE(copy->Properties(), source->Properties());
        EXPECT_NE(copy->Properties()->KeyFrames("position").At(0)->ID(),
                  source->Properties()->KeyFrames("position").At(0)->ID());
        // Three changes are made to the copy and then looked for in the source. Anything shared
        // would show there: a rotation of 45 in place of 0, a mask opacity of 10 in place of 100,
        // or a fourth path point.
        copy->Properties()->SetStaticValue("rotationZ", PropertyValue(45.0f));
        copy->Masks().At(0)->Properties()->SetStaticValue("opacity", PropertyValue(10.0f));
        copy->Masks().At(0)->Path()->Points().PushBack(PathPoint::Create(copy->Masks().At(0)->Path()->ID(), {}));
        EXPECT_EQ(boost::get<float>(source->Properties()->StaticValue("rotationZ")), 0.0f);
        EXPECT_EQ(boost::get<float>(source->Masks().At(0)->Properties()->StaticValue("opacity")), 100.0f);
        EXPECT_EQ(source->Masks().At(0)->Path()->Points().Count(), 3u);
    }
}

TEST(LayerTest, CopyKeepingIdentifiersWritesTheSameText)
{
    for (LayerType type : kLayerTypes) {
        SCOPED_TRACE(static_cast<int>(type));
        const LayerPtr source = MakeLayer(type);
        // Options 2 keep the identifiers, so the two texts must match completely. Only the last
        // check, on the property managers, tells the copy from the source, and it shows that even
        // this copy does not share its properties.
        const LayerPtr copy = AbstractLayer::Copy(*source, 2u);
        EXPECT_EQ(Text([&](XmlNode& p) { source->Serialize(p); }).toStdString(),
                  Text([&](XmlNode& p) { copy->Serialize(p); }).toStdString());
        EXPECT_NE(copy->Properties(), source->Properties());
    }
}

// A layer just read and renewed in place ends as a copy of it would: the same content, every
// identifier the copy renews renewed (the parts naming the renewed layer, mask path, tracker and
// effect as theirs), the references to other objects kept, and its lists and key frames finding
// their items by the new identifiers only.
TEST(LayerTest, RenewingAReadLayerInPlaceGivesWhatACopyGives)
{
    for (LayerType type : kLayerTypes) {
        SCOPED_TRACE(static_cast<int>(type));
        const LayerPtr source = MakeLayer(type);
        // A Curves effect owns curves of its own; the other effects pick a layer outside.
        const EffectInstancePtr curves =
            EffectInstance::Create(BuiltIn2DPluginQvID::Curves2DPluginID, EffectInstance::VisualEffect, 1, L"Curves");
        // The effect names the layer as its parent, which gives the renewal one more reference
        // that it has to rewrite.
        curves->SetParentID(source->ID());
        // Populate leaves one effect in this list, so the curves land at index 1, where they are
        // looked up below.
        source->Dazezov().PushBack(curves);
        // A reference to a layer outside this one: its identifier has to come through the renewal
        // unchanged, unlike those of the layer's own parts.
        source->Dazezov().At(0)->Properties()->SetStaticValue("sourceLayer", PropertyValue(qvtl::QvID::Generate()));
        const std::unique_ptr<Written> written = Write([&](XmlNode& p) { source->Serialize(p); });
        const QString sourceText = written->document.ToXmlString();

        // The copy is taken from a layer read out of the same element, not from the source, so
        // anything that reading changes affects both sides alike and the comparison is left with
        // copying against renewing.
        const LayerPtr copy = AbstractLayer::Copy(*AbstractLayer::CreateFromXml(written->element), 0);
        const LayerPtr renewed = AbstractLayer::CreateFromXml(written->element);
        renewed->RenewIdentifiers();
        zdtest::ExpectRenewedAsCopied(sourceText, Text([&](XmlNode& p) { copy->Serialize(p); }),
                                      Text([&](XmlNode& p) { renewed->Serialize(p); }));

        const MaskPtr& mask = renewed->Masks().At(1);
        // Renewing changes identifiers of items that are already in their lists. A list that still
        // found items by the identifier they had when added would miss the new one and answer to
        // the old one, so both directions are checked for masks, points and effects.
        EXPECT_EQ(renewed->Masks().GetByID(mask->ID()), mask);
        EXPECT_FALSE(renewed->Masks().Exists(source->Masks().At(1)->ID()));
        const PathPointPtr& point = mask->Path()->Points().At(2);
        EXPECT_EQ(mask->Path()->Points().GetByID(point->ID()), point);
        EXPECT_FALSE(mask->Path()->Points().Exists(source->Masks().At(1)->Path()->Points().At(2)->ID()));
        const EffectInstancePtr& renewedCurves = renewed->Dazezov().At(1);
        EXPECT_EQ(renewed->Dazezov().GetByID(renewedCurves->ID()), renewedCurves);
        EXPECT_FALSE(renewed->Dazezov().Exists(curves->ID()));
        EXPECT_EQ(renewed->BehaviorDazezov().GetByID(renewed->BehaviorDazezov().At(0)->ID()),
                  renewed->BehaviorDazezov().At(0));
        for (const TrackerPtr& tracker : renewed->Trackers())
            EXPECT_EQ(renewed->Trackers().GetByID(tracker->ID()), tracker);
        const KeyFrameList& keys = renewed->Properties()->KeyFrames("position");
        ASSERT_EQ(keys.Count(), 2);
        EXPECT_EQ(keys.GetByID(keys.AtIndex(1)->ID()), keys.AtIndex(1));
        // The old key frame identifier finds nothing, and the list says so with a null pointer.
        EXPECT_EQ(keys.GetByID(source->Properties()->KeyFrames("position").AtIndex(1)->ID()), nullptr);
    }
}

TEST(LayerTest, RemappingFollowsCopiedLayersAndKeepsOthers)
{
    const qvtl::QvID oldParent = qvtl::QvID::Generate();
    const qvtl::QvID newParent = qvtl::QvID::Generate();
    const qvtl::QvID outside = qvtl::QvID::Generate();
    // The map holds the one layer that counts as copied. `outside` is not in it, so a reference to
    // that layer has to stay as it is.
    const LayerIdMap map{{oldParent, newParent}};

    const LayerPtr asset = MakeLayer(LayerType_Asset);
    asset->SetParentLayerID(oldParent);
    asset->SetAutoOrientationLayerID(outside);
    asset->Trackers().At(0)->SetDestinationLayerID(oldParent);
    asset->Dazezov().At(0)->Properties()->SetStaticValue("sourceLayer", PropertyValue(oldParent));
    // One call has to reach references kept in different places: the layer's parent, the
    // destination of a tracker and a property value of an effect. One that was passed over would
    // leave a copied layer tied to the original's parent.
    asset->RemapLayerReferences(map);
    EXPECT_EQ(asset->ParentLayerID(), newParent);
    EXPECT_EQ(asset->AutoOrientationLayerID(), outside);
    EXPECT_EQ(asset->Trackers().At(0)->DestinationLayerID(), newParent);
    EXPECT_EQ(boost::get<qvtl::QvID>(asset->Dazezov().At(0)->Properties()->StaticValue("sourceLayer")), newParent);

    const LayerPtr model = MakeLayer(LayerType_Model3D);
    model->Properties()->SetStaticValue("clipWindowParentLayerID", PropertyValue(oldParent));
    auto& modelLayer = static_cast<Model3DLayer&>(*model);
    // Goes two levels down the transform tree, so the remapping has to walk the tree to its end
    // and not stop at the root node or its children.
    const Model3DTransformNodePtr hand =
        modelLayer.Model3DAssetInstances().At(0)->TransformNode()->ChildNodes().At(0)->ChildNodes().At(0);
    // The node's parent layer is set as a property and read back below through ParentLayerID, so
    // this also checks that the getter follows the property.
    hand->Properties()->SetStaticValue("parentLayerID", PropertyValue(oldParent));
    modelLayer.SetDepthLayer(oldParent);
    model->RemapLayerReferences(map);
    EXPECT_EQ(boost::get<qvtl::QvID>(model->Properties()->StaticValue("clipWindowParentLayerID")), newParent);
    EXPECT_EQ(hand->ParentLayerID(), newParent);
    EXPECT_EQ(modelLayer.DepthLayerID(), newParent);

    const LayerPtr camera = MakeLayer(LayerType_Camera);
    // The focus layer is specific to cameras, so the remapping must go through the camera's own
    // part and not just through what layers have in common.
    static_cast<CameraLayer&>(*camera).SetFocusDistanceLayer(oldParent);
    camera->RemapLayerReferences(map);
    EXPECT_EQ(static_cast<CameraLayer&>(*camera).FocusDistanceLayerID(), newParent);
}

TEST(LayerTest, TypeSpecificPartsAreCopiedDeeply)
{
    const LayerPtr model = MakeLayer(LayerType_Model3D);
    const LayerPtr modelCopy = AbstractLayer::Copy(*model, 0);
    // The casts hold because MakeLayer was asked for this type and a copy has the type of its
    // source.
    const auto& source = static_cast<Model3DLayer&>(*model).Model3DAssetInstances().At(0);
    const auto& copy = static_cast<Model3DLayer&>(*modelCopy).Model3DAssetInstances().At(0);
    EXPECT_NE(copy->ID(), source->ID());
    EXPECT_EQ(copy->ParentLayerID(), modelCopy->ID());
    EXPECT_NE(copy->TransformNode()->ID(), source->TransformNode()->ID());
    EXPECT_NE(copy->TransformNode()->Properties(), source->TransformNode()->Properties());
    ASSERT_EQ(copy->TransformNode()->ChildNodes().Count(), 1u);
    // The copied child must point up to the copied node. Left pointing at the source's node, a
    // walk from child to parent would leave the copy and end in the original tree.
    EXPECT_EQ(copy->TransformNode()->ChildNodes().At(0)->ParentNode(), copy->TransformNode());
    EXPECT_EQ(copy->AnimationInstances().At(0)->ParentInstanceID(), copy->ID());
    EXPECT_NE(copy->OverriddenModel3DMaterialList().At(0)->ID(), source->OverriddenModel3DMaterialList().At(0)->ID());

    const LayerPtr effect = MakeLayer(LayerType_Effect3D);
    const LayerPtr effectCopy = AbstractLayer::Copy(*effect, 0);
    const auto& effectSource = static_cast<Effect3DLayer&>(*effect).Effect();
    const auto& effectCopied = static_cast<Effect3DLayer&>(*effectCopy).Effect();
    EXPECT_NE(effectCopied->ID(), effectSource->ID());
    // The effect gets a new identifier of its own but keeps its type identifier, which tells what
    // kind of effect it is.
    EXPECT_EQ(effectCopied->TypeID(), effectSource->TypeID());
    EXPECT_EQ(effectCopied->ParentLayerID(), effectCopy->ID());
}

TEST(LayerTest, MoveLayerShiftsTheSpanAndTimesConvert)
{
    const LayerPtr layer = MakeLayer(LayerType_Asset); // frames 5 to 105
    layer->MoveLayer(10);
    EXPECT_EQ(layer->StartFrame(), 15);
    EXPECT_EQ(layer->EndFrame(), 115);
    EXPECT_EQ(layer->Length(), 100);
    // Relative time counts from the layer's start, now frame 15: global frame 25 is 10 frames in,
    // and at 25 frames per second a frame lasts 40 ms, which gives 400 ms. The next line goes the
    // same way back, 400 / 40 + 15 = 25.
    EXPECT_EQ(layer->GlobalFrameToRelativeTime(25, 25.0), 400);
    EXPECT_EQ(layer->RelativeTimeToGlobalFrame(400, 25.0), 25);

    auto container = std::make_shared<TestLayerContainer>(25.0);
    container->layers.push_back(layer);
    container->playhead = 20;
    // Without a parent composition there is no playhead to ask, and the answer is 0. Once the
    // container is set, the playhead at frame 20 is 5 frames past the start, 5 * 40 = 200 ms.
    EXPECT_EQ(layer->PlayheadRelativeTime(), 0);
    layer->SetParentComposition(qvtl::QvID::Generate(), container);
    EXPECT_TRUE(layer->HasParentComposition());
    EXPECT_EQ(layer->PlayheadRelativeTime(), 200);
}

// ---- Bad input ----

struct BadLayerRow {
    const char* name;
    const char* child; // element to change, or to remove when `text` is null
    const char* text;
    // The XmlParseException code the reader has to report, which tells a missing element from one
    // with a value it cannot accept.
    int code;
};

class BadLayerTest : public ::testing::TestWithParam<BadLayerRow> { };

TEST_P(BadLayerTest, ReadFailsWithTheParseCode)
{
    const BadLayerRow& row = GetParam();
    // Each row starts from a complete, valid layer and spoils one child, so the code reported can
    // be put down to that child.
    const std::unique_ptr<Written> written = Write([](XmlNode& p) { MakeLayer(LayerType_Asset)->Serialize(p); });
    XmlNode child = written->element.ChildNode(QString::fromLatin1(row.child));
    // If the element had been renamed, the row would otherwise go on with a null node and no
    // longer test what its name says.
    ASSERT_FALSE(child.IsNull());
    if (row.text)
        child.SetText(QString::fromLatin1(row.text));
    else
        written->element.RemoveChildNode(child);
    try {
        AbstractLayer::CreateFromXml(written->element);
        // Reached when the bad layer was accepted. An exception of another type is not caught
        // here; it leaves the test, and GoogleTest reports it as a failure.
        FAIL() << "no exception";
    } catch (const XmlParseException& error) {
        EXPECT_EQ(error.Code(), row.code) << error.NarrowText();
    }
}

// Some values are wrong only in their context. "EndFrame" 1 is a proper number, but the asset
// layer from MakeLayer starts at frame 5, so the row depends on that span.
INSTANTIATE_TEST_SUITE_P(
    Layers, BadLayerTest,
    ::testing::Values(BadLayerRow{"MissingProperties", "PropertyManager", nullptr, XmlParseException::MissingElement},
                      BadLayerRow{"MissingMasks", "Masks", nullptr, XmlParseException::MissingElement},
                      BadLayerRow{"DimensionOutOfRange", "Dimensions", "3", XmlParseException::InvalidValue},
                      BadLayerRow{"UnknownAlignment", "AutoOrient", "3", XmlParseException::InvalidValue},
                      BadLayerRow{"LabelOutOfRange", "Label", "16", XmlParseException::InvalidValue},
                      BadLayerRow{"EndBeforeStart", "EndFrame", "1", XmlParseException::InvalidValue},
                      BadLayerRow{"StartNotANumber", "StartFrame", "ten", XmlParseException::InvalidValue}),
    [](const ::testing::TestParamInfo<BadLayerRow>& info) { return info.param.name; });

TEST(LayerTest, UnknownLayerElementIsRejected)
{
    // The element is empty, so it also lacks everything a layer needs. The code expected below
    // shows that the unknown name is what gets reported, not the first missing child.
    const std::unique_ptr<Written> written = Write([](XmlNode& p) { p.AppendElementNode(QStringLiteral("FogLayer")); });
    try {
        AbstractLayer::CreateFromXml(written->element);
        FAIL() << "no exception";
    } catch (const XmlParseException& error) {
        EXPECT_EQ(error.Code(), XmlParseException::UnexpectedElement);
    }
}

TEST(LayerTest, APropertyOfTheWrongTypeIsABadFile)
{
    // A point layer whose "position" is written as a 2D point.
    const LayerPtr layer = MakeLayer(LayerType_Point);
    // The property is removed and created again under the same key. The file that results is well
    // formed and complete, and only the type of the value is wrong.
    layer->Properties()->RemoveProperty("position");
    layer->Properties()->CreateProperty("position", PropertyValue(qvtl::matl::QvPoint<2, float>{1, 2}));
    const std::unique_ptr<Written> written = Write([&](XmlNode& p) { layer->Serialize(p); });
    try {
        AbstractLayer::CreateFromXml(written->element);
        FAIL() << "no exception";
    } catch (const XmlParseException& error) {
        // The mismatch has to come out as a parse error while reading. A value of the wrong type
        // let through would make a later boost::get for a 3D point throw, far away from the file
        // that caused it.
        EXPECT_EQ(error.Code(), XmlParseException::InvalidValue);
    }
}

TEST(LayerTest, PropertiesMissingFromAFileGetTheirDefaults)
{
    const std::unique_ptr<Written> written = Write([](XmlNode& p) { MakeLayer(LayerType_Camera)->Serialize(p); });
    // Drop the "zoom" property from the file.
    XmlNode manager = written->element.ChildNode(QStringLiteral("PropertyManager"));
    for (XmlNode property = manager.FirstChildNode(); !property.IsNull(); property = property.NextSiblingNode()) {
        if (property.Attribute(QStringLiteral("Key")) == QLatin1String("zoom")) {
            // The loop ends right after the removal, since its next step would ask the removed
            // node for its sibling.
            manager.RemoveChildNode(property);
            break;
        }
    }
    const LayerPtr read = AbstractLayer::CreateFromXml(written->element);
    ASSERT_TRUE(read->Properties()->HasProperty("zoom"));
    // The value comes from the defaults of a camera layer, as the file no longer has one.
    EXPECT_EQ(boost::get<float>(read->Properties()->StaticValue("zoom")), 1000.0f);
}

// A file without any property gets every one of its kind's defaults, read after read: what is
// done to the properties of one layer read (flags, defaults, values, properties removed) reaches
// neither the next layer of that kind nor a layer of another kind read between them.
TEST(LayerTest, EveryReadGetsItsOwnCopyOfItsOwnKindsDefaults)
{
    // Empties the "PropertyManager" element but leaves it in place. A layer without that element
    // is refused with MissingElement, as the bad input rows show, whereas an empty one is valid
    // and filled with defaults.
    const auto withoutProperties = [](LayerType type) {
        std::unique_ptr<Written> written = Write([type](XmlNode& p) { MakeLayer(type)->Serialize(p); });
        XmlNode manager = written->element.ChildNode(QStringLiteral("PropertyManager"));
        // The first child is fetched anew on each pass, so no removed node is used to find the
        // next.
        while (!manager.FirstChildNode().IsNull())
            manager.RemoveChildNode(manager.FirstChildNode());
        return written;
    };
    // The second round reads every kind again after a layer of each kind has been altered, so a
    // change that leaked into another kind's defaults shows even if that kind was read earlier in
    // the first round.
    for (int round = 0; round < 2; ++round) {
        for (const LayerType type : kLayerTypes) {
            SCOPED_TRACE(static_cast<int>(type));
            // The expected names, flags and ranges come from a layer that was built and not read,
            // so they do not pass through the defaults that reading fills in.
            const LayerPtr fresh = MakeLayer(type);
            const PropertyManager& expected = *fresh->Properties();
            const std::unique_ptr<Written> written = withoutProperties(type);
            const LayerPtr first = AbstractLayer::CreateFromXml(written->element);
            PropertyManager& changed = *first->Properties();
            ASSERT_EQ(changed.PropertyNames(), expected.PropertyNames());
            for (const std::string& key : changed.PropertyNames()) {
                // The flag is flipped, not set, so the value differs from the default whichever
                // way it stood.
                changed.SetFlags(key, changed.Flags(key) ^ PropertyManager::Flag_ResetDisabled);
                // The range is collapsed to its maximum at both ends, which changes it wherever
                // the minimum was lower.
                if (changed.HasRange(key))
                    changed.SetRange(key, changed.Range(key).Maximum(), changed.Range(key).Maximum());
                // Only floats are changed, because the new value has to match the property's type.
                if (changed.ValueType(key) == PropertyValueType_Float) {
                    changed.SetDefaultValue(key, PropertyValue(-7.0f));
                    changed.SetStaticValue(key, PropertyValue(-7.0f));
                }
            }
            // Removal waits until the loop over the property names is done, so the set of names
            // does not change while they are being visited.
            changed.RemoveProperty(expected.PropertyNames().front());

            const LayerPtr second = AbstractLayer::CreateFromXml(written->element);
            const PropertyManager& read = *second->Properties();
            ASSERT_EQ(read.PropertyNames(), expected.PropertyNames());
            for (const std::string& key : expected.PropertyNames()) {
                SCOPED_TRACE(key);
                EXPECT_EQ(read.Flags(key), expected.Flags(key));
                EXPECT_TRUE(read.DefaultValue(key) == expected.DefaultValue(key));
                // The static value is compared with the expected default, not with the expected
                // static value. The file gave no value, so the default has to stand in, while the
                // built layer may have had its own set by Populate.
                EXPECT_TRUE(read.StaticValue(key) == expected.DefaultValue(key));
                EXPECT_EQ(read.HasRange(key), expected.HasRange(key));
                if (expected.HasRange(key)) {
                    EXPECT_TRUE(read.Range(key).Minimum() == expected.Range(key).Minimum());
                    EXPECT_TRUE(read.Range(key).Maximum() == expected.Range(key).Maximum());
                }
            }
        }
    }
}

} // namespace

// Both types derive from ClipWindowLayer, so one body tests them through a reference to that base.
// Size, depth map flag and depth layer are set on the base, and the clip parent is a property, so
// a copy has to bring over both kinds of state.
TEST(LayerTest, ClipWindowLayersCopyAndRemapTheirSizeDepthAndClipParent)
{
    const qvtl::QvID oldParent = qvtl::QvID::Generate();
    const qvtl::QvID newParent = qvtl::QvID::Generate();
    const LayerIdMap map{{oldParent, newParent}};
    for (const LayerType type : {LayerType_Effect3D, LayerType_Model3D}) {
        SCOPED_TRACE(static_cast<int>(type));
        const LayerPtr layer = MakeLayer(type);
        auto& clipped = static_cast<ClipWindowLayer&>(*layer);
        clipped.SetWidth(640);
        clipped.SetHeight(360);
        clipped.SetIncludeInDepthMap(false);
        clipped.SetDepthLayer(oldParent);
        layer->Properties()->SetStaticValue("clipWindowParentLayerID", PropertyValue(oldParent));

        // The copy keeps its identifiers, so a changed reference below comes from the remapping
        // and not from the copying.
        const LayerPtr copy = AbstractLayer::Copy(*layer, 2u);
        copy->RemapLayerReferences(map);
        const auto& copied = static_cast<const ClipWindowLayer&>(*copy);
        EXPECT_EQ(copied.Width(), 640);
        EXPECT_EQ(copied.Height(), 360);
        EXPECT_FALSE(copied.IncludeInDepthMap());
        EXPECT_EQ(copied.DepthLayerID(), newParent);
        EXPECT_EQ(boost::get<qvtl::QvID>(copy->Properties()->StaticValue("clipWindowParentLayerID")), newParent);
        // The source still names the old parent, which shows that remapping the copy did not reach
        // back into it.
        EXPECT_EQ(clipped.DepthLayerID(), oldParent);
    }
}

namespace {

TEST(LayerMaskSupportTest, PicturesTakeMasksCamerasLightsAndPointsDoNot)
{
    for (const LayerType type : kLayerTypes) {
        // The layers that make a picture are named by leaving out those that do not, so a type
        // added to kLayerTypes is expected to take masks until it is excluded here.
        const bool pictures = type != LayerType_Camera && type != LayerType_Light && type != LayerType_Point;
        const LayerPtr layer = MakeLayer(type);
        // The answer is the same for either argument: it depends on the layer's type alone for the
        // types listed.
        EXPECT_EQ(layer->SupportsMasks(true), pictures) << type;
        EXPECT_EQ(layer->SupportsMasks(false), pictures) << type;
    }
}

} // namespace

TEST(LayerTest, APresetLayerWrapsItsEffectAndReadsBackUnderItsNewName)
{
    const auto effect = Abstract3DEffect::Create(qvtl::QvID::Generate(), L"Sparks");
    effect->Properties()->CreateProperty("spread", PropertyValue(3.5f));
    const auto layer = Effect3DLayer::Create(L"Sparks", effect, 320, 200, 4, 40);
    XmlDocument document;
    XmlNode holder = document.AppendRootElementNode("Layer");
    // The new name is passed to the call and goes into the XML alone, so a preset can be saved
    // under another name without renaming the layer in the project.
    const XmlNode element = layer->SerializePreset(L"Renamed", holder);
    EXPECT_EQ(element.Name(), "Effect3DLayer");
    EXPECT_TRUE(element.ChildNode("Effect3D").IsNull()) << "the effect sits in its preset element";
    // In a preset the effect is one level deeper, "Effect" and then "Effect3D", where a plain
    // layer has it as a direct child. A reader of presets has to look in the wrapped place.
    ASSERT_FALSE(element.ChildNode("Effect").ChildNode("Effect3D").IsNull());
    EXPECT_EQ(layer->Name(), L"Sparks") << "the saved layer keeps its own name";

    const auto read = Effect3DLayer::CreateFromXml(element, nullptr);
    EXPECT_EQ(read->Name(), L"Renamed");
    EXPECT_EQ(read->Width(), 320);
    EXPECT_EQ(read->EndFrame(), 40);
    // Reading keeps the identifier from the file. New ones come from copying or renewing, not from
    // reading.
    EXPECT_EQ(read->Effect()->ID(), effect->ID());
    EXPECT_EQ(boost::get<float>(read->Effect()->Properties()->StaticValue("spread")), 3.5f);

    // Another kind of layer is refused.
    XmlDocument other;
    XmlNode otherHolder = other.AppendRootElementNode("Layer");
    const XmlNode camera = CameraLayer::Create(L"Camera", 0, 10)->Serialize(otherHolder);
    // The element is a valid layer, but of another kind. Effect3DLayer's own reader refuses it,
    // whereas AbstractLayer's would read it as a camera.
    EXPECT_THROW(Effect3DLayer::CreateFromXml(camera, nullptr), XmlParseException);
}

TEST(LayerTest, ACameraKeepsItsFilmGateThroughFilesAndCopies)
{
    struct Case {
        double width, height;
        bool written;
    };
    // The film size is left out of the file when it is 36 by 24. The last case shows that the pair
    // decides: its height is the usual 24, yet both elements are written because the width
    // differs.
    for (const Case& c : {Case{36.0, 24.0, false}, Case{24.892, 18.669, true}, Case{70.4088, 24.0, true}}) {
        SCOPED_TRACE(c.width);
        auto camera = CameraLayer::Create(L"Camera", 0, 10);
        camera->SetHorizontalFilmSize(c.width);
        camera->SetVerticalFilmSize(c.height);
        XmlDocument document;
        XmlNode holder = document.AppendRootElementNode("Layer");
        const XmlNode element = camera->Serialize(holder);
        // A camera on the usual gate writes what it wrote before the gate was kept.
        EXPECT_EQ(element.ChildNode("HorizontalFilmSize").IsNull(), !c.written);
        EXPECT_EQ(element.ChildNode("VerticalFilmSize").IsNull(), !c.written);
        // For the first case the file has no film size, so the reader has to supply 36 by 24
        // itself. For the others the numbers must survive as text, and EXPECT_DOUBLE_EQ allows a
        // difference of a few units in the last place.
        const auto read = std::dynamic_pointer_cast<CameraLayer>(AbstractLayer::CreateFromXml(element));
        ASSERT_TRUE(read);
        EXPECT_DOUBLE_EQ(read->HorizontalFilmSize(), c.width);
        EXPECT_DOUBLE_EQ(read->VerticalFilmSize(), c.height);
        const auto copy = std::dynamic_pointer_cast<CameraLayer>(AbstractLayer::Copy(*camera, 0));
        ASSERT_TRUE(copy);
        EXPECT_DOUBLE_EQ(copy->HorizontalFilmSize(), c.width);
        EXPECT_DOUBLE_EQ(copy->VerticalFilmSize(), c.height);
    }
}

TEST(LayerTest, SynchronizingPropertiesCopiesOnlyWhatBothSidesHaveAlike)
{
    const auto source = PropertyManager::Create();
    source->CreateProperty("opacity", PropertyValue(40.0f));
    // The key's value differs from the static 40, so the checks below can tell whether the key
    // frame came over as well as the static value.
    source->KeyFrames("opacity").Set(10, PropertyValue(60.0f));
    source->CreateProperty("visible", PropertyValue(1)); // an int here, a bool there
    source->CreateProperty("extra", PropertyValue(2.0f));
    const auto destination = PropertyManager::Create();
    destination->CreateProperty("opacity", PropertyValue(100.0f));
    destination->CreateProperty("visible", PropertyValue(true));
    destination->CreateProperty("own", PropertyValue(5.0f));

    // The destination is the first argument and the source the second, the reverse of the order in
    // the function's name. Swapped, the call would change the manager that is meant to stay as it
    // is.
    DazezovHelper::SynchronizeSourceWithDest(*destination, *source, 0);
    EXPECT_EQ(boost::get<float>(destination->StaticValue("opacity")), 40.0f);
    ASSERT_EQ(destination->KeyFrames("opacity").Count(), 1);
    EXPECT_EQ(boost::get<float>(destination->ValueAtTime("opacity", 10)), 60.0f);
    // Compares addresses: the key frames must be copied into the destination's own list, so that
    // later edits to one side do not show on the other.
    EXPECT_NE(&destination->KeyFrames("opacity"), &source->KeyFrames("opacity"));
    // Both sides have "visible", but with different types, so the destination keeps its own value
    // and type. Copying the int would make this boost::get<bool> throw.
    EXPECT_EQ(boost::get<bool>(destination->StaticValue("visible")), true);
    EXPECT_FALSE(destination->HasProperty("extra"));
    EXPECT_EQ(boost::get<float>(destination->StaticValue("own")), 5.0f);
}

// The render thread's copy of a text layer shows what the input method is composing, at the
// caret's place and in the copy's own format; any other copy leaves the composition behind.
TEST(LayerTest, OnlyTheRenderCopyOfATextLayerTakesTheComposition)
{
    auto layer = TextLayer::Create(L"Text", 10, 10, 0, 50);
    const auto& box = layer->Text();
    box->SetText(L"ab\ncd");
    // The list starts with a token in front of the typed text, so the indices are 0 for that
    // token, 1 and 2 for "a" and "b", 3 for the line break and 4 for "c". Four steps from the head
    // therefore reach "c".
    TextTokenPtr caret = box->Tokens().Head();
    for (int i = 0; i < 4; ++i) // after "c"
        caret = caret->Next();
    box->SetCursor(caret, 0);
    // The composition is given one of the source box's own formats, which the render copy must
    // exchange for its counterpart.
    box->SetPreEdit(L"xy", box->GetTextFormats().front());

    const struct {
        const char* what;
        unsigned options;
        bool composes;
    } cases[] = {{"render copy", CopyOption_RenderCopy, true},
                 {"copy of the same project", CopyOption_KeepIdentifiers, false},
                 {"duplicate", CopyOption_None, false}};
    for (const auto& c : cases) {
        const auto copy = std::static_pointer_cast<TextLayer>(AbstractLayer::Copy(*layer, c.options));
        const auto& copied = copy->Text();
        // Each copy needs a text box of its own. With a shared one, the checks below would be
        // reading the source.
        ASSERT_NE(copied, box) << c.what;
        if (!c.composes) {
            EXPECT_TRUE(copied->PreEdit().empty()) << c.what;
            continue;
        }
        EXPECT_EQ(copied->PreEdit(), L"xy") << c.what;
        ASSERT_TRUE(copied->Cursor()) << c.what;
        EXPECT_EQ(copied->Tokens().IndexOf(copied->Cursor()), 4) << c.what;
        EXPECT_EQ(copied->Cursor()->CodePoint(), U'c') << c.what;
        // The format is compared by identity with the copy's first one. Had the copy kept the
        // source's format, the render thread would be using an object that the editing side can
        // change.
        EXPECT_EQ(copied->PreEditFormat(), copied->GetTextFormats().front()) << "the copy's own format";
    }
}

TEST(LayerMedia, PicturesAndSoundFollowTheAssetTheLayerShows)
{
    AssetList assets;
    const auto movie = MediaAsset::Create(L"/m/movie.mov");
    // The first two arguments say whether the file has a picture and sound, which is what the
    // cases below expect to get back.
    movie->SetMediaInfo(true, true, 320, 240, 25.0, 50, 1.0);
    const auto silent = MediaAsset::Create(L"/m/silent.mov");
    silent->SetMediaInfo(true, false, 320, 240, 25.0, 50, 1.0);
    const auto sound = MediaAsset::Create(L"/m/sound.wav");
    sound->SetMediaInfo(false, true, 0, 0, 30.0, 60, 1.0);
    // A layer holds the identifier of its asset, so the asset has to be in this list for the layer
    // to find it.
    for (const auto& asset : {movie, silent, sound})
        assets.All().PushBack(asset);

    struct Case {
        const char* name;
        LayerPtr layer;
        bool video;
        bool audio;
    };
    // Besides the media files, the table covers layers that show no asset: text always counts as a
    // picture without sound, and a camera as neither.
    const std::vector<Case> cases{
        {"movie with sound", AssetLayer::Create(movie->ID(), L"a", 0, 10, true, true), true, true},
        {"movie without sound", AssetLayer::Create(silent->ID(), L"b", 0, 10, true, false), true, false},
        {"sound file", AssetLayer::Create(sound->ID(), L"c", 0, 10, false, true), false, true},
        // What the layer once knew of its asset does not count once the asset is gone.
        {"asset not in the list", AssetLayer::Create(qvtl::QvID::Generate(), L"d", 0, 10, true, true), false, false},
        {"text", TextLayer::Create(L"t", 100, 100, 0, 10), true, false},
        {"camera", CameraLayer::Create(L"cam", 0, 10), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.layer->HasVideo(assets), c.video) << c.name;
        EXPECT_EQ(c.layer->HasAudio(assets), c.audio) << c.name;
    }
}

// A layer made for an asset is named after it, shows it from the given frame and knows whether it
// has a picture and sound; without an asset it shows nothing.
TEST(LayerTest, ALayerMadeForAnAssetTakesItsNameAndKinds)
{
    using namespace kesp::ledra;
    const AudioVideoSettings preset(0);
    // The rows rely on this: the shot is made from preset 0, so it has the default settings.
    EXPECT_TRUE(preset == AudioVideoSettings()) << "preset 0 is the defaults";
    const std::shared_ptr<AbstractAsset> shot = CompositionAsset::Create(L"Shot", preset);
    const std::shared_ptr<AbstractAsset> still = ImageAsset::Create(L"/stills/one.png");
    const struct {
        const char* name;
        // Held as the base type, so that a shot, a still and no asset at all fit in one table and
        // go through the same overload of Create.
        std::shared_ptr<AbstractAsset> asset;
        std::wstring layerName;
        bool video;
        bool audio;
    } rows[] = {
        {"composite shot", shot, L"Shot", true, true},
        {"still picture", still, still->Name(), true, false},
        {"none", nullptr, L"", false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The layer gets a start but no length: it begins and ends at frame 7, even for the shot,
        // so whoever makes a layer this way has to set its end afterwards.
        const auto layer = AssetLayer::Create(row.asset, 7);
        ASSERT_TRUE(layer);
        // Without an asset the layer is still made and holds the null identifier, so code that
        // uses AssetID has to expect it.
        EXPECT_EQ(layer->AssetID(), row.asset ? row.asset->ID() : qvtl::QvID::Null());
        EXPECT_EQ(layer->Name(), row.layerName);
        EXPECT_EQ(layer->StartFrame(), 7);
        EXPECT_EQ(layer->EndFrame(), 7);
        EXPECT_EQ(layer->AssetHadVideo(), row.video);
        EXPECT_EQ(layer->AssetHadAudio(), row.audio);
        EXPECT_TRUE(layer->Properties()->HasProperty("speed"));
    }
}
