/*
 * Builds ready-made effects, masks, trackers, model instances and layers, so that tests share the
 * same known key frames and sub-objects. Populate ties most of it together: it keys a layer's
 * position, then hangs masks, trackers and effects on it, passing the layer's identifier to each
 * so that they point back to their owner. The other builders return free objects that the caller
 * attaches. TestLayerContainer answers layer lookups, frame rate and playhead from plain members
 * that a test sets directly.
 */
#pragma once

// Populated composition objects shared by the layer, mask and transform tests.

#include "engines/ledra/effects/Abstract3DEffect.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/LayerContainer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/tracking/Tracker.h"

#include <memory>
#include <vector>

namespace zdtest::ledra {

using namespace kesp::ledra;

/// A float property "amount" with two key frames.
inline EffectInstancePtr MakeEffect(int pluginType)
{
    // The name ends in a letter outside ASCII, so text that is narrowed on the way through a save
    // or copy no longer matches.
    EffectInstancePtr effect = EffectInstance::Create(qvtl::QvID::Generate(), pluginType, 3, L"Glow \u00e9");
    effect->Properties()->CreateProperty("amount", PropertyValue(0.5f));
    // The two key frames differ in time, value and temporal type, so dropping or swapping either
    // is noticeable.
    effect->Properties()->KeyFrames("amount").Add(KeyFrame::Create(0, PropertyValue(0.0f), KeyFrame::TemporalLinear));
    effect->Properties()->KeyFrames("amount").Add(KeyFrame::Create(400, PropertyValue(1.0f), KeyFrame::TemporalSmooth));
    // The picker property has to exist before it is listed by name below; its null identifier
    // means no layer is chosen yet.
    effect->Properties()->CreateProperty("sourceLayer", PropertyValue(qvtl::QvID::Null()), 0);
    effect->SetPickerPropertyNames({"sourceLayer"}, {});
    effect->SetEnabled(false);
    return effect;
}

// Point i lies at (10 * i, i * i), so three points give (0, 0), (10, 1) and (20, 4). A count of
// zero or less leaves the path without added points.
inline MaskPtr MakeMask(const qvtl::QvID& parentId, int points)
{
    MaskPtr mask = Mask::Create(parentId, L"Mask 1");
    for (int i = 0; i < points; ++i) {
        PathPointPtr point = PathPoint::Create(mask->Path()->ID(), {float(10 * i), float(i * i)});
        // Even points are linear and odd ones are not, so one path holds both kinds.
        point->SetLinear(i % 2 == 0);
        mask->Path()->Points().PushBack(point);
    }
    mask->SetColor(KespColor(0.25f, 0.5f, 0.75f, 1.0f, false));
    mask->Properties()->KeyFrames("rotationZ").Add(KeyFrame::Create(0, PropertyValue(0.0f), KeyFrame::TemporalLinear));
    mask->Properties()
        ->KeyFrames("rotationZ")
        .Add(KeyFrame::Create(1000, PropertyValue(90.0f), KeyFrame::TemporalLinear));
    return mask;
}

inline TrackerPtr MakeTracker(const qvtl::QvID& layerId)
{
    TrackerPtr tracker = Tracker::Create(layerId, L"Tracker 1", 60.0f, 30.0f);
    tracker->SetType(Tracker::DoublePoints);
    tracker->SetPurpose(Tracker::Transform);
    tracker->SetDestinationLayerID(qvtl::QvID::Generate());
    // The options are bit flags joined with OR: X position and rotation are applied, Y position is
    // not named.
    tracker->SetTransformationOptions(Tracker::ApplyPositionX | Tracker::ApplyRotation);
    tracker->PrimaryTrackingPoint()
        ->Properties()
        ->KeyFrames("featurePosition")
        .Add(KeyFrame::Create(40, PropertyValue(qvtl::matl::QvPoint<2, float>{3.0f, 4.0f}), KeyFrame::TemporalLinear));
    return tracker;
}

// The node tree is three deep, root over arm over hand, so code that walks it has to recurse.
inline Model3DAssetInstancePtr MakeModelInstance()
{
    Model3DAssetInstancePtr instance =
        Model3DAssetInstance::Create(qvtl::QvID::Generate(), L"Robot", qvtl::QvID::Generate(), L"root");
    Model3DTransformNodePtr arm = Model3DTransformNode::Create(qvtl::QvID::Generate(), L"arm");
    arm->AppendChildNode(Model3DTransformNode::Create(qvtl::QvID::Generate(), L"hand"));
    instance->TransformNode()->AppendChildNode(arm);
    Model3DAnimationAssetInstancePtr walk = Model3DAnimationAssetInstance::Create(qvtl::QvID::Generate(), L"Walk");
    // The animation refers to its model by identifier, which therefore must be the identifier of
    // the instance it is added to.
    walk->SetParentInstanceID(instance->ID());
    instance->AnimationInstances().PushBack(walk);
    instance->OverriddenModel3DMaterialList().PushBack(
        Model3DMaterialOverride::Create(instance->AssetID(), qvtl::QvID::Generate(), L"Steel"));
    return instance;
}

/// Gives a layer every kind of sub-object that its type walks.
inline void Populate(AbstractLayer& layer)
{
    layer.SetLabel(LabelNumber_3);
    layer.SetBlendMode(Blend_Screen);
    layer.SetMotionBlur(true);
    // This parent is a fresh identifier that belongs to no layer. A test that needs a real parent
    // must set it after calling Populate.
    layer.SetParentLayerID(qvtl::QvID::Generate());
    // Position runs from x 1 to x 5 over 800 ms, linearly: at 200 ms x is 1 + 4 * 200 / 800 = 2.
    layer.Properties()
        ->KeyFrames("position")
        .Add(KeyFrame::Create(0, PropertyValue(qvtl::matl::QvPoint<3, float>{1.0f, 2.0f, 3.0f}),
                              KeyFrame::TemporalLinear));
    layer.Properties()
        ->KeyFrames("position")
        .Add(KeyFrame::Create(800, PropertyValue(qvtl::matl::QvPoint<3, float>{5.0f, 6.0f, 7.0f}),
                              KeyFrame::TemporalLinear));
    // Different point counts tell the two masks apart although they share a name.
    layer.Masks().PushBack(MakeMask(layer.ID(), 3));
    layer.Masks().PushBack(MakeMask(layer.ID(), 4));
    if (layer.SupportsTrackers())
        layer.Trackers().PushBack(MakeTracker(layer.ID()));
    // The parent is set before the effect enters the list, since MakeEffect does not know the
    // layer.
    const auto addEffect = [&layer](AbstractLayer::EffectList& list, int pluginType) {
        EffectInstancePtr effect = MakeEffect(pluginType);
        effect->SetParentID(layer.ID());
        list.PushBack(effect);
    };
    addEffect(layer.Dazezov(), EffectInstance::VisualEffect);
    addEffect(layer.GeometryDazezov(), EffectInstance::GeometryEffect);
    addEffect(layer.BehaviorDazezov(), EffectInstance::BehaviorEffect);
}

/// A composite shot stand-in: a list of layers at a frame rate.
class TestLayerContainer : public LayerContainer {
public:
    explicit TestLayerContainer(double frameRate)
        : m_frameRate(frameRate)
    {
    }

    // Returns the first match, or nullptr if no layer has the identifier. Each entry is
    // dereferenced, so the list must hold no null pointers.
    LayerPtr FindLayerByID(const qvtl::QvID& id) const override
    {
        for (const LayerPtr& layer : layers) {
            if (layer->ID() == id)
                return layer;
        }
        return nullptr;
    }
    double LayerFrameRate() const override { return m_frameRate; }
    FrameNumber LayerPlayheadFrame() const override { return playhead; }

    std::vector<LayerPtr> layers;
    FrameNumber playhead = 0;

private:
    double m_frameRate;
};

} // namespace zdtest::ledra
