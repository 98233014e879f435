// The depth-first walk of objects and their children, and property references.

#include "common/DataUtilities.h"
#include "common/PropertyReference.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/effects/Abstract3DEffect.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/model3d/Model3DTransformNode.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/tracking/Tracker.h"
#include "engines/ledra/tracking/TrackingPoint.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/EffectTypes.h"
#include "engines/pyxa/effects/MuzzleFlash3DEffect.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/ParticleTexture.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"
#include "engines/pyxa/parts/DeflectorShape.h"
#include "engines/pyxa/parts/DirectionStrategy.h"
#include "engines/pyxa/parts/EmitterShape.h"
#include "engines/pyxa/parts/ForceShape.h"
#include "engines/pyxa/parts/ForceStrategy.h"
#include "engines/pyxa/parts/FrameStrategy.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace kesp::ui::common;
using namespace kesp::ledra;
namespace pyxa = kesp::pyxa;
using qvtl::QvID;

namespace {

using Visit = std::pair<int, QvID>;

/// The kinds and identifiers that the walk reports, in order; checks that each report carries
/// the manager that DataUtilities gives for the object.
std::vector<Visit> Walk(int kind, boost::any object)
{
    // The object is taken by value because the walk wants a boost::any it may refer to as
    // non-const. The type held must be exactly the one that the walk casts to for this kind.
    std::vector<Visit> visits;
    DataUtilities::ForEachChild(
        kind, object, [&visits](DataType type, boost::any& child, const std::shared_ptr<PropertyManager>& pm) {
            EXPECT_EQ(pm, DataUtilities::PropertyManager(type, child)) << type;
            visits.emplace_back(type, DataUtilities::ObjectID(type, child));
        });
    return visits;
}

EffectInstancePtr Effect(int pluginType) { return EffectInstance::Create(QvID(), pluginType, 1, L"Effect"); }

// Expects 17 visits: three for the root emitter, three for each of its two particle systems, five
// for the mobile emitter with its texture, and three for the system inside it.
TEST(ObjectWalk, EmitterSubtreeInOrder)
{
    auto emitter = pyxa::RootEmitterSystem::Create(L"Emitter");
    auto first = pyxa::ParticleSystem::Create(L"First");
    auto second = pyxa::ParticleSystem::Create(L"Second");
    auto mobile = pyxa::FreeEmitterSystem::Create(L"Mobile");
    auto mobileSystem = pyxa::ParticleSystem::Create(L"Mobile system");
    emitter->ParticleSystems().PushBack(first);
    emitter->ParticleSystems().PushBack(second);
    mobile->ParticleSystems().PushBack(mobileSystem);
    emitter->FreeEmitterSystems().PushBack(mobile);

    // Each texture is followed at once by its frame strategy, before anything else at the
    // texture's level.
    auto textureVisits = [](const std::shared_ptr<pyxa::ParticleTexture>& texture) {
        return std::vector<Visit>{{TypeParticleTexture, texture->ID()},
                                  {TypeTextureFrame, texture->FrameStrategy()->ID()}};
    };
    std::vector<Visit> expected = {{TypeEmitter, emitter->ID()},
                                   {TypeEmitterShape, emitter->Shape()->ID()},
                                   {TypeEmitterTrajectory, emitter->DirectionStrategy()->ID()}};
    // A system's texture is walked before the next system starts, which is what makes the order
    // depth-first.
    for (const auto& system : {first, second}) {
        expected.emplace_back(TypeParticleSystem, system->ID());
        for (const Visit& v : textureVisits(system->Texture()))
            expected.push_back(v);
    }
    // Mobile emitters follow all the particle systems of the root. Their shape and trajectory are
    // reported under the same kinds as the root's.
    expected.emplace_back(TypeMobileEmitter, mobile->ID());
    expected.emplace_back(TypeEmitterShape, mobile->Shape()->ID());
    expected.emplace_back(TypeEmitterTrajectory, mobile->DirectionStrategy()->ID());
    // Stops the test here if there is no texture, because the lines below dereference it.
    ASSERT_NE(mobile->Texture(), nullptr) << "a new mobile emitter has a texture";
    for (const Visit& v : textureVisits(mobile->Texture()))
        expected.push_back(v);
    // The mobile emitter's own texture comes before the particle systems it holds.
    expected.emplace_back(TypeParticleSystem, mobileSystem->ID());
    for (const Visit& v : textureVisits(mobileSystem->Texture()))
        expected.push_back(v);

    EXPECT_EQ(Walk(TypeEmitter, emitter), expected);
}

// The effect gets an identifier that belongs to none of the particle or flash effects, so the walk
// reports the effect and stops there.
TEST(ObjectWalk, ThreeDEffectOfAnotherKindHasNoChildren)
{
    auto effect = Abstract3DEffect::Create(QvID(), L"Plain");
    EXPECT_EQ(Walk(TypeEffect3D, effect), (std::vector<Visit>{{TypeEffect3D, effect->ID()}}));
}

TEST(ObjectWalk, ParticleEffectReachesItsEmitters)
{
    // Must come before Create, which can only give the particle class for this identifier once the
    // types are registered. Several tests call it in one process, so repeated registration has to
    // be harmless.
    pyxa::EffectTypes::Register();
    const auto effect = Abstract3DEffect::Create(pyxa::EffectGUID::Particle3DEffect, L"Particles");
    // The walk is given the base pointer, while the derived one is needed here only to fill the
    // lists.
    const auto particles = std::dynamic_pointer_cast<pyxa::Particle3DEffect>(effect);
    ASSERT_NE(particles, nullptr);

    auto first = pyxa::RootEmitterSystem::Create(L"First");
    auto second = pyxa::RootEmitterSystem::Create(L"Second");
    auto deflector = pyxa::Deflector::Create(L"Wall");
    auto force = pyxa::Force::Create(L"Wind");
    particles->RootEmitterSystems().PushBack(first);
    particles->RootEmitterSystems().PushBack(second);
    particles->Deflectors().PushBack(deflector);
    particles->Forces().PushBack(force);

    std::vector<Visit> expected = {{TypeEffect3D, effect->ID()}};
    // Reuses the walk of a single emitter, so this test checks where the subtrees are placed,
    // while EmitterSubtreeInOrder checks what is in them. With no particle systems added, each
    // emitter gives three visits: itself, its shape and its trajectory.
    for (const auto& emitter : {first, second}) {
        const std::vector<Visit> below = Walk(TypeEmitter, emitter);
        expected.insert(expected.end(), below.begin(), below.end());
    }
    // Deflectors follow the emitters and forces come last. A force is followed by its shape and
    // then its strategy, which is reported as TypeForceType. That makes 12 visits in all: one,
    // six, two and three.
    expected.emplace_back(TypeDeflector, deflector->ID());
    expected.emplace_back(TypeDeflectorShape, deflector->Shape()->ID());
    expected.emplace_back(TypeForce, force->ID());
    expected.emplace_back(TypeForceShape, force->Shape()->ID());
    expected.emplace_back(TypeForceType, force->Strategy()->ID());
    EXPECT_EQ(Walk(TypeEffect3D, effect), expected);
}

// The texture hangs directly from the effect here, with no emitter between them, and still brings
// its frame strategy along.
TEST(ObjectWalk, MuzzleFlashReachesItsTexture)
{
    pyxa::EffectTypes::Register();
    const auto effect = Abstract3DEffect::Create(pyxa::EffectGUID::MuzzleFlash3DEffect, L"Flash");
    const auto flash = std::dynamic_pointer_cast<pyxa::MuzzleFlash3DEffect>(effect);
    ASSERT_NE(flash, nullptr);
    const auto texture = flash->Texture();
    ASSERT_NE(texture, nullptr) << "a new muzzle flash has a texture";
    std::vector<Visit> expected = {{TypeEffect3D, effect->ID()},
                                   {TypeParticleTexture, texture->ID()},
                                   {TypeTextureFrame, texture->FrameStrategy()->ID()}};
    EXPECT_EQ(Walk(TypeEffect3D, effect), expected);
}

// A registered effect whose kind the walk does not look into gives the same single visit as an
// unknown one.
TEST(ObjectWalk, AnotherBuiltInEffectHasNoChildren)
{
    pyxa::EffectTypes::Register();
    const auto effect = Abstract3DEffect::Create(pyxa::EffectGUID::Smoke3DEffect, L"Smoke");
    EXPECT_EQ(Walk(TypeEffect3D, effect), (std::vector<Visit>{{TypeEffect3D, effect->ID()}}));
}

TEST(ObjectWalk, AssetLayerWithoutTrackers)
{
    // Declared as a pointer to the base class on purpose. boost::any keeps the exact type it is
    // given, and the walk casts to this one; with auto it would hold a pointer to AssetLayer and
    // the cast would throw.
    std::shared_ptr<AbstractLayer> layer = AssetLayer::Create(QvID(), L"Layer", 0, 10, true, true);
    auto mask = Mask::Create(layer->ID(), L"Mask");
    auto visual = Effect(0);
    auto audio = Effect(1);
    layer->Masks().PushBack(mask);
    // Two different plugin types go into one list; both are reported as TypeAnyEffect, in list
    // order.
    layer->Dazezov().PushBack(visual);
    layer->Dazezov().PushBack(audio);
    layer->GeometryDazezov().PushBack(Effect(4)); // not walked for asset layers

    EXPECT_EQ(Walk(TypeAssetLayer, layer),
              (std::vector<Visit>{{TypeAssetLayer, layer->ID()},
                                  {TypeMask, mask->ID()},
                                  {TypeAnyEffect, visual->ID()},
                                  {TypeAnyEffect, audio->ID()}}));
}

// A tracker itself is not reported. Its two points stand in its place, primary first, ahead of the
// layer's masks.
TEST(ObjectWalk, AssetLayerTrackingPointsComeFirst)
{
    std::shared_ptr<AbstractLayer> layer = AssetLayer::Create(QvID(), L"Layer", 0, 10, true, false);
    auto tracker = Tracker::Create(layer->ID(), L"Tracker", 10.0f, 20.0f);
    layer->Trackers().PushBack(tracker);
    auto mask = Mask::Create(layer->ID(), L"Mask");
    layer->Masks().PushBack(mask);

    // Without this check a missing second point would be dereferenced while the expected list is
    // built.
    ASSERT_NE(tracker->SecondaryTrackingPoint(), nullptr) << "a new tracker has both points";
    const std::vector<Visit> expected = {{TypeAssetLayer, layer->ID()},
                                         {TypeTrackingPoint, tracker->PrimaryTrackingPoint()->ID()},
                                         {TypeTrackingPoint, tracker->SecondaryTrackingPoint()->ID()},
                                         {TypeMask, mask->ID()}};
    EXPECT_EQ(Walk(TypeAssetLayer, layer), expected);
}

// Unlike an asset layer, a text layer has its geometry and behaviour effects walked too. The lists
// come one after another: ordinary effects, geometry, behaviour.
TEST(ObjectWalk, TextLayerReportsEveryEffectListUnderTheAnyEffectKind)
{
    std::shared_ptr<AbstractLayer> layer = TextLayer::Create(L"Text", 100.0f, 50.0f, 0, 10);
    auto mask = Mask::Create(layer->ID(), L"Mask");
    auto effect = Effect(0);
    auto geometry = Effect(4);
    auto behavior = Effect(5);
    layer->Masks().PushBack(mask);
    layer->Dazezov().PushBack(effect);
    layer->GeometryDazezov().PushBack(geometry);
    layer->BehaviorDazezov().PushBack(behavior);

    EXPECT_EQ(Walk(TypeTextLayer, layer),
              (std::vector<Visit>{{TypeTextLayer, layer->ID()},
                                  {TypeMask, mask->ID()},
                                  {TypeAnyEffect, effect->ID()},
                                  {TypeAnyEffect, geometry->ID()},
                                  {TypeAnyEffect, behavior->ID()}}));
}

// The mask is added to show the order: the layer's 3D effect comes straight after the layer and
// before the masks.
TEST(ObjectWalk, EffectLayerReportsItsEffectFirst)
{
    auto effect3D = Abstract3DEffect::Create(QvID(), L"Effect");
    std::shared_ptr<AbstractLayer> layer = Effect3DLayer::Create(L"Fx", effect3D, 64, 64, 0, 10);
    auto mask = Mask::Create(layer->ID(), L"Mask");
    layer->Masks().PushBack(mask);
    EXPECT_EQ(
        Walk(TypeEffect3DLayer, layer),
        (std::vector<Visit>{{TypeEffect3DLayer, layer->ID()}, {TypeEffect3D, effect3D->ID()}, {TypeMask, mask->ID()}}));
}

// The tree is Root with children Arm and Leg, and Hand below Arm. Depth-first gives Root, Arm,
// Hand, Leg; a walk level by level would give Leg before Hand.
TEST(ObjectWalk, ModelLayerReportsNodesDepthFirstThenAnimations)
{
    // Keeps the derived type, because the list of model instances is reached through it; the call
    // to Walk converts it to the base pointer that the cast needs.
    auto layer = Model3DLayer::Create(L"Model", 64, 64, 0, 10);
    auto instance = Model3DAssetInstance::Create(QvID(), L"Instance", QvID(), L"Root");
    auto child = Model3DTransformNode::Create(QvID(), L"Arm");
    auto grandChild = Model3DTransformNode::Create(QvID(), L"Hand");
    auto sibling = Model3DTransformNode::Create(QvID(), L"Leg");
    child->AppendChildNode(grandChild);
    instance->TransformNode()->AppendChildNode(child);
    instance->TransformNode()->AppendChildNode(sibling);
    auto animation = Model3DAnimationAssetInstance::Create(QvID(), L"Walk");
    instance->AnimationInstances().PushBack(animation);
    layer->Model3DAssetInstances().PushBack(instance);

    // The instance has no visit of its own: its root node follows the layer, and its animations
    // come after the whole node tree.
    EXPECT_EQ(Walk(TypeModel3DLayer, std::shared_ptr<AbstractLayer>(layer)),
              (std::vector<Visit>{{TypeModel3DLayer, layer->ID()},
                                  {TypeModel3DTransformNode, instance->TransformNode()->ID()},
                                  {TypeModel3DTransformNode, child->ID()},
                                  {TypeModel3DTransformNode, grandChild->ID()},
                                  {TypeModel3DTransformNode, sibling->ID()},
                                  {TypeModel3DAnimationInstance, animation->ID()}}));
}

TEST(ObjectWalk, TracksCameraLayersAndScopeEffects)
{
    std::shared_ptr<AbstractSequenceTrack> video = VideoTrack::Create(L"V1");
    std::shared_ptr<AbstractSequenceTrack> audio = AudioTrack::Create(L"A1");
    // The two track kinds differ: a video track yields no visit at all, not even itself, while an
    // audio track yields itself.
    EXPECT_TRUE(Walk(TypeVideoTrack, video).empty());
    EXPECT_EQ(Walk(TypeAudioTrack, audio), (std::vector<Visit>{{TypeAudioTrack, audio->ID()}}));

    std::shared_ptr<AbstractLayer> camera = CameraLayer::Create(L"Camera", 0, 10);
    // Gives the camera something that could be walked, so the single visit below shows that a
    // camera's masks are left out.
    camera->Masks().PushBack(Mask::Create(camera->ID(), L"Mask"));
    EXPECT_EQ(Walk(TypeCameraLayer, camera), (std::vector<Visit>{{TypeCameraLayer, camera->ID()}}));
    // The general layer kind still gives one visit, but the identifier found for that kind is null
    // and not the camera's own.
    EXPECT_EQ(Walk(TypeAnyLayer, camera), (std::vector<Visit>{{TypeAnyLayer, QvID::Null()}}));

    // No visit at all for this kind, although a real effect is passed.
    EXPECT_TRUE(Walk(TypeScopeEffect, Effect(0)).empty());
}

TEST(ObjectWalk, ClipsReportTheirEffectsButNotTheAnyClipKind)
{
    // Held by the base pointer for the same reason as the layers: the cast inside the walk needs
    // this exact type.
    std::shared_ptr<AbstractSequenceObject> clip =
        AssetVisualObject::Create(SolidAsset::Create(L"Plane", KespColor(), 8, 8, 1.0));
    auto first = Effect(0);
    auto second = Effect(0);
    clip->Dazezov().PushBack(first);
    clip->Dazezov().PushBack(second);
    EXPECT_EQ(Walk(TypeVisualClip, clip),
              (std::vector<Visit>{
                  {TypeVisualClip, clip->ID()}, {TypeAnyEffect, first->ID()}, {TypeAnyEffect, second->ID()}}));
    // The same clip under the general kind is reported with its real identifier, unlike a layer
    // under TypeAnyLayer, but its two effects are not walked.
    EXPECT_EQ(Walk(TypeSequenceObject, clip), (std::vector<Visit>{{TypeSequenceObject, clip->ID()}}));
}

// The cast to the holder's type must fail before the first visit, so that a visitor never sees
// part of a walk. One counter covers both calls and has to stay at zero.
TEST(ObjectWalk, WrongHolderFailsBeforeTheVisitor)
{
    int calls = 0;
    // Here auto is the point: the boost::any holds a pointer to AssetLayer, not the pointer to
    // AbstractLayer that the walk asks for.
    boost::any derived = AssetLayer::Create(QvID(), L"Layer", 0, 10, true, true);
    EXPECT_THROW(DataUtilities::ForEachChild(
                     TypeAssetLayer, derived,
                     [&calls](DataType, boost::any&, const std::shared_ptr<PropertyManager>&) { ++calls; }),
                 boost::bad_any_cast);
    // An empty holder fails in the same way, even for the general layer kind.
    boost::any empty;
    EXPECT_THROW(
        DataUtilities::ForEachChild(
            TypeAnyLayer, empty, [&calls](DataType, boost::any&, const std::shared_ptr<PropertyManager>&) { ++calls; }),
        boost::bad_any_cast);
    EXPECT_EQ(calls, 0);
}

// Gives each test a new project and a layer with two animatable properties of its own, so the
// tests do not depend on the properties that layers come with.
class PropertyReferenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        project = Project::Create(AudioVideoSettings());
        layer = AssetLayer::Create(QvID(), L"Layer", 0, 100, true, false);
        properties = layer->Properties();
        // The value given here becomes the default that the reference reports later, 2.0.
        properties->CreateProperty("Test.Amount", PropertyValue(2.0f), PropertyManager::Flag_CanAnimate);
        properties->CreateProperty("Test.Tint", PropertyValue(KespColor(1.0f, 0.0f, 0.0f, 1.0f, false)),
                                   PropertyManager::Flag_CanAnimate);
    }

    // Converts the layer to the base pointer before it is stored, since the reference has to find
    // that exact type for this kind.
    PropertyReference Reference(const std::string& name) const
    {
        return PropertyReference(project, TypeAssetLayer, std::shared_ptr<AbstractLayer>(layer), name);
    }

    std::shared_ptr<Project> project;
    std::shared_ptr<AssetLayer> layer;
    std::shared_ptr<PropertyManager> properties;
};

TEST_F(PropertyReferenceTest, ReadsThroughTheObjectsManager)
{
    const PropertyReference amount = Reference("Test.Amount");
    EXPECT_TRUE(amount.CanAnimate());
    EXPECT_TRUE(amount.IsStatic());
    EXPECT_TRUE(amount.KeyFrameVector().empty());
    EXPECT_EQ(boost::get<float>(amount.DefaultValue()), 2.0f);
    // Written through the manager after the reference was made. Reading 3.0 back shows that the
    // reference looks the value up on each call and keeps no copy.
    properties->SetStaticValue("Test.Amount", PropertyValue(3.0f));
    EXPECT_EQ(boost::get<float>(amount.StaticValue()), 3.0f);
    EXPECT_EQ(amount.Range().Minimum().which(), PropertyValueType_Float);
    // Compares addresses, not contents: key frames added through the reference land in the layer's
    // own list.
    EXPECT_EQ(&amount.KeyFrames(), &properties->KeyFrames("Test.Amount"));
}

TEST_F(PropertyReferenceTest, KeyFramesInListOrderAndValuesAtTimes)
{
    const PropertyReference amount = Reference("Test.Amount");
    auto late = KeyFrame::Create(1000, PropertyValue(10.0f), KeyFrame::TemporalLinear);
    auto early = KeyFrame::Create(0, PropertyValue(0.0f), KeyFrame::TemporalLinear);
    // Added in the wrong order on purpose; the list has to sort by time, so that early comes out
    // first.
    amount.KeyFrames().Add(late);
    amount.KeyFrames().Add(early);
    EXPECT_EQ(amount.KeyFrameVector(), (std::vector<std::shared_ptr<KeyFrame>>{early, late}));
    EXPECT_FALSE(amount.IsStatic());
    // Halfway between the keys at 0 and 1000, the linear mix of 0.0 and 10.0 is 5.0.
    EXPECT_EQ(boost::get<float>(amount.ValueAtTime(500)), 5.0f);
}

TEST_F(PropertyReferenceTest, ValuesFollowTheProjectsLinearColourSetting)
{
    const PropertyReference tint = Reference("Test.Tint");
    // Red and blue at the two ends make the halfway colour depend on the space in which the mix is
    // done.
    tint.KeyFrames().Add(KeyFrame::Create(0, PropertyValue(KespColor(1.0f, 0.0f, 0.0f, 1.0f, false)), 1));
    tint.KeyFrames().Add(KeyFrame::Create(1000, PropertyValue(KespColor(0.0f, 0.0f, 1.0f, 1.0f, false)), 1));

    project->Settings().SetUseLinearColor(true);
    // Kept so that it can be compared with the mix made after the setting is switched off. The
    // reference must read the setting at each call, since it was made before either change.
    const PropertyValue linear = tint.ValueAtTime(500);
    EXPECT_TRUE(PropertyValuesEqual(linear, properties->ValueAtTime("Test.Tint", true, 500)));
    project->Settings().SetUseLinearColor(false);
    EXPECT_TRUE(PropertyValuesEqual(tint.ValueAtTime(500), properties->ValueAtTime("Test.Tint", false, 500)));
    // Without this difference the two comparisons with the manager would pass even if the setting
    // were ignored.
    EXPECT_FALSE(PropertyValuesEqual(tint.ValueAtTime(500), linear)) << "the setting changes the mix";

    // Once the project is gone, colours mix as stored.
    const PropertyReference orphan = tint;
    project.reset();
    EXPECT_TRUE(PropertyValuesEqual(orphan.ValueAtTime(500), properties->ValueAtTime("Test.Tint", false, 500)));
}

TEST_F(PropertyReferenceTest, CopiesShareTheObject)
{
    // Tells whether the layer lives on without adding an owner that would keep it alive.
    std::weak_ptr<AssetLayer> watch = layer;
    const PropertyReference reference = Reference("Test.Amount");
    const PropertyReference copy = reference;
    // Drops the fixture's own pointers, so that the references are what keeps the layer and,
    // through it, the property manager.
    layer.reset();
    properties.reset();
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(copy.property, "Test.Amount");
    EXPECT_EQ(copy.kind, TypeAssetLayer);
    // Goes through the copy to the layer's manager, so it would fail if copying had lost the
    // object.
    EXPECT_TRUE(copy.CanAnimate());
}

} // namespace
