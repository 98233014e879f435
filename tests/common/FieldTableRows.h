#pragma once

// The rows of the field tables: per kind and field an object maker, a value that differs from the
// made object's current one and the command text of a write (null for read-only fields).

#include "common/DataUtilities.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "engines/ledra/assets/SolidAsset.h"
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
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/model3d/Model3DMaterialOverride.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/tracking/Tracker.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"
#include "engines/pyxa/parts/DeflectorShape.h"
#include "engines/pyxa/parts/EmitterShape.h"
#include "engines/pyxa/parts/ForceShape.h"
#include "qvtl/gl/QvAntialiasingMode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace kesp::ui::common;
using namespace kesp::ledra;
namespace pyxa = kesp::pyxa;
using qvtl::QvID;

namespace {

/// An object as the field operations take it: the declared class of its kind in the any.
template <typename Declared, typename Made>
boost::any Hold(const std::shared_ptr<Made>& object)
{
    return std::shared_ptr<Declared>(object);
}

boost::any MakeProject() { return Project::Create(AudioVideoSettings()); }
boost::any MakeSequence() { return EditorSequence::Create(L"Sequence", AudioVideoSettings()); }
boost::any MakeCustomRatioSequence()
{
    AudioVideoSettings settings;
    settings.SetPixelAspectRatio(PAR_Custom);
    return EditorSequence::Create(L"Sequence", settings);
}
boost::any MakeVideoTrack() { return Hold<AbstractSequenceTrack>(VideoTrack::Create(L"V1")); }
boost::any MakeAudioTrack() { return Hold<AbstractSequenceTrack>(AudioTrack::Create(L"A1")); }
std::shared_ptr<AbstractAsset> MediaFile()
{
    auto media = MediaAsset::Create(L"/media/clip.mov");
    media->SetMediaInfo(true, true, 1920, 1080, 25.0, 250);
    return media;
}
boost::any MakeVisualClip()
{
    auto clip = AssetVisualObject::Create(MediaFile());
    clip->SetFrames(10, 60);
    return Hold<AbstractSequenceObject>(clip);
}
boost::any MakeAudioClip()
{
    auto clip = AssetAudioObject::Create(MediaFile());
    clip->SetFrames(10, 60);
    return Hold<AbstractSequenceObject>(clip);
}
boost::any MakeTransition() { return Transition::Create(QvID(), Transition::VideoTransition, 10, -5); }
boost::any MakeTextBox() { return TextBox::Create(); }
boost::any MakeBinFolder() { return BinFolder::Create(L"Footage"); }
boost::any MakeMedia() { return MediaFile(); }
boost::any MakeImage() { return Hold<AbstractAsset>(ImageAsset::Create(L"/media/still.png")); }
boost::any MakeSolid() { return Hold<AbstractAsset>(SolidAsset::Create(L"Plane", KespColor(), 640, 480, 1.0)); }
boost::any MakeComposition() { return Hold<AbstractAsset>(CompositionAsset::Create(L"Shot", AudioVideoSettings())); }
boost::any MakeModel() { return Hold<AbstractAsset>(Model3DAsset::Create(L"/media/model.obj")); }
boost::any MakeAnimation() { return Hold<AbstractAsset>(Model3DAnimationAsset::Create(L"/media/walk.fbx")); }
boost::any MakeMaterial() { return Model3DMaterial::Create(L"Steel"); }
boost::any MakeAssetLayer() { return Hold<AbstractLayer>(AssetLayer::Create(QvID(), L"Layer", 0, 100, true, true)); }
boost::any MakeEffect3DLayer()
{
    return Hold<AbstractLayer>(
        Effect3DLayer::Create(L"Fx", Abstract3DEffect::Create(QvID(), L"Effect"), 640, 480, 0, 100));
}
boost::any MakeCameraLayer() { return Hold<AbstractLayer>(CameraLayer::Create(L"Camera", 0, 100)); }
boost::any MakeLightLayer() { return Hold<AbstractLayer>(LightLayer::Create(L"Light", LightType_Point, 0, 100)); }
boost::any MakeGradeLayer() { return Hold<AbstractLayer>(GradeLayer::Create(L"Grade", 640, 480, 0, 100)); }
boost::any MakePointLayer() { return Hold<AbstractLayer>(PointLayer::Create(L"Point", 0, 100)); }
boost::any MakeTextLayer() { return Hold<AbstractLayer>(TextLayer::Create(L"Text", 640.0f, 480.0f, 0, 100)); }
boost::any MakeModelLayer() { return Hold<AbstractLayer>(Model3DLayer::Create(L"Model", 640, 480, 0, 100)); }
boost::any MakeMask() { return Mask::Create(QvID(), L"Mask 1"); }
boost::any MakePathPoint() { return PathPoint::Create(QvID(), qvtl::matl::QvPoint<2, float>{1.0f, 2.0f}); }
boost::any MakeMotionPath() { return MotionPath::Create(MotionPath::Curve, QvID()); }
boost::any MakeEffect(int pluginType) { return EffectInstance::Create(QvID(), pluginType, 1, L"Blur"); }
boost::any MakeKeyFrame() { return KeyFrame::Create(0, PropertyValue(1.5f), KeyFrame::TemporalLinear); }
boost::any MakeTracker() { return Tracker::Create(QvID(), L"Tracker 1", 20.0f, 40.0f); }
boost::any MakeModelInstance() { return Model3DAssetInstance::Create(QvID(), L"Instance", QvID(), L"Root"); }
boost::any MakeAnimationInstance() { return Model3DAnimationAssetInstance::Create(QvID(), L"Walk"); }
boost::any MakeMaterialOverride() { return Model3DMaterialOverride::Create(QvID(), QvID(), L"Override"); }
boost::any MakeEmitter() { return pyxa::RootEmitterSystem::Create(L"Emitter"); }
boost::any MakeMobileEmitter() { return pyxa::FreeEmitterSystem::Create(L"Mobile"); }
boost::any MakeParticleSystem() { return pyxa::ParticleSystem::Create(L"Particles"); }
boost::any MakeDeflector() { return pyxa::Deflector::Create(L"Deflector"); }
boost::any MakeForce() { return pyxa::Force::Create(L"Force"); }

struct FieldRow {
    int kind = 0;
    int field = 0;
    std::function<boost::any()> make;
    boost::any value; // a value of the row's type that differs from the object's current one
    const char* text = nullptr; // null: read-only
    std::function<bool(const boost::any&, const boost::any&)> equal;
};

template <typename T>
FieldRow Row(int kind, int field, std::function<boost::any()> make, T value, const char* text)
{
    FieldRow row;
    row.kind = kind;
    row.field = field;
    row.make = std::move(make);
    row.value = value;
    row.text = text;
    row.equal = [](const boost::any& a, const boost::any& b) {
        if constexpr (std::is_same_v<T, PropertyValue>)
            return PropertyValuesEqual(boost::any_cast<T>(a), boost::any_cast<T>(b));
        else
            return boost::any_cast<T>(a) == boost::any_cast<T>(b);
    };
    return row;
}

const QvID kOtherLayer(L"0a1b2c3d-0000-4000-8000-00000000abcd");
const KespColor kRed(1.0f, 0.0f, 0.0f, 1.0f, false);
using Vector2 = qvtl::matl::QvVector<2, float>;
using Vector3 = qvtl::matl::QvVector<3, float>;

std::vector<FieldRow> Rows()
{
    std::vector<FieldRow> rows = {
        // Project.
        Row(1100, 1101, MakeProject, BPC_32BitFloat, "Set Color Bit Depth"),
        Row(1100, 1102, MakeProject, qvtl::gl::QvAntialiasingMode::MSAA8x, "Set Antialiasing"),
        Row(1100, 1103, MakeProject, 1024, "Set Reflection Map Size"),
        Row(1100, 1104, MakeProject, 2048, "Set Model Texture Max Size"),
        Row(1100, 1105, MakeProject, 4096, "Set Shadow Map Size"),
        Row(1100, 1106, MakeProject, true, "Set Use Linear Color"),
        // Editing sequence.
        Row(1200, 1200, MakeSequence, std::wstring(L"Edit"), "Set Sequence Name"),
        Row(1200, 1201, MakeSequence, 12, "Set Sequence In Point"),
        Row(1200, 1202, MakeSequence, 90, "Set Sequence Out Point"),
        Row(1200, 1203, MakeSequence, 33, "Set Sequence CTI"),
        Row(1200, 1204, MakeSequence, 25.0, "Set Sequence Frame Rate"),
        Row(1200, 1205, MakeSequence, 1234, "Set Sequence Length"),
        Row(1200, 1206, MakeSequence, 1280, "Set Sequence Width"),
        Row(1200, 1207, MakeSequence, 720, "Set Sequence Height"),
        Row(1200, 1208, MakeSequence, PAR_DVPAL, "Set Sequence Pixel Aspect Ratio"),
        Row(1200, 1209, MakeSequence, AudioSamplingRate_44100, "Set Sequence Audio Sample Rate"),
        // The ratio in force reads back what was written while the code is the custom one.
        Row(1200, 1217, MakeCustomRatioSequence, 1.5, "Set Sequence Custom Pixel Aspect Ratio"),
        // Tracks.
        Row(1201, 2050, MakeVideoTrack, std::wstring(L"Video 9"), "Set Track Name"),
        Row(1202, 2050, MakeAudioTrack, std::wstring(L"Audio 9"), "Set Track Name"),
        Row(1201, 1901, MakeVideoTrack, false, "Set Video Track Visible"),
        Row(1202, 2001, MakeAudioTrack, true, "Set Audio Track Muted"),
        Row(1202, 2002, MakeAudioTrack, true, "Set Audio Track Solo"),
        // Clips.
        Row(1203, 2250, MakeVisualClip, std::wstring(L"Shot A"), "Set Clip Name"),
        Row(1204, 2250, MakeAudioClip, std::wstring(L"Dialogue"), "Set Clip Name"),
        Row(1203, 2251, MakeVisualClip, 10, nullptr),
        Row(1204, 2251, MakeAudioClip, 10, nullptr),
        Row(1203, 2252, MakeVisualClip, 80, "Set Clip End"),
        Row(1204, 2252, MakeAudioClip, 80, "Set Clip End"),
        Row(1203, 2253, MakeVisualClip, 17, "Set Clip Instance Start"),
        Row(1204, 2253, MakeAudioClip, 17, "Set Clip Instance Start"),
        Row(1203, 2256, MakeVisualClip, Blend_Screen, "Set Clip Blend Mode"),
        Row(1203, 2257, MakeVisualClip, true, "Set Clip Motion Blur"),
        Row(1203, 2259, MakeVisualClip, LabelNumber_7, "Set Clip Label"),
        Row(1204, 2259, MakeAudioClip, LabelNumber_7, "Set Clip Label"),
        Row(1203, 2270, MakeVisualClip, false, "Set Clip Use Proxy Media"),
        // Transitions and text boxes.
        Row(1205, 2300, MakeTransition, 24, "Set Transition Length"),
        Row(1205, 2301, MakeTransition, -12, "Set Transition Relative Start Frame"),
        Row(1208, 3401, MakeTextBox, -0.25f, "Set Text Box MinX"),
        Row(1208, 3402, MakeTextBox, 0.75f, "Set Text Box MaxX"),
        Row(1208, 3403, MakeTextBox, -0.5f, "Set Text Box MinY"),
        Row(1208, 3404, MakeTextBox, 0.25f, "Set Text Box MaxY"),
        Row(1208, 3406, MakeTextBox, true, "Set Text Box Enable"),
        Row(1208, 3410, MakeTextBox, true, "Set Text Box Unlinked"),
        Row(1400, 2401, MakeBinFolder, std::wstring(L"Renamed"), "Set Folder Name"),
        // Assets.
        Row(1401, 2505, MakeMedia, std::wstring(L"Clip"), "Set Asset Name"),
        Row(1402, 2505, MakeImage, std::wstring(L"Still"), "Set Asset Name"),
        Row(1403, 2505, MakeSolid, std::wstring(L"Red"), "Set Asset Name"),
        Row(1404, 2505, MakeComposition, std::wstring(L"Shot 2"), "Set Asset Name"),
        Row(1405, 2505, MakeModel, std::wstring(L"Robot"), "Set Asset Name"),
        Row(1408, 2505, MakeAnimation, std::wstring(L"Run"), "Set Asset Name"),
        Row(1401, 2801, MakeMedia, std::make_pair(true, 24.0), "Set Media Frame Rate"),
        Row(1401, 2802, MakeMedia, std::make_pair(true, PAR_DVPAL), "Set Media Pixel Aspect Ratio"),
        Row(1401, 2805, MakeMedia, 5, "Set Trimmer In Point"),
        Row(1401, 2806, MakeMedia, 50, "Set Trimmer Out Point"),
        Row(1401, 2807, MakeMedia, std::make_pair(true, AlphaMode_Premultiplied), "Set Media Alpha"),
        Row(1401, 2809, MakeMedia, std::make_pair(true, YUVColorLevels_Full), "Set Media Color Levels"),
        Row(1401, 2810, MakeMedia, false, "Set Media Hardware Acceleration"),
        Row(1401, 2812, MakeMedia, std::uint64_t(2), "Set Media Audio Stream"),
        Row(1401, 2813, MakeMedia, std::make_pair(true, ColorSpaceStd_Rec709), "Set Media Color Space"),
        Row(1402, 2901, MakeImage, PAR_DVPAL, "Set Image Pixel Aspect Ratio"),
        Row(1402, 2903, MakeImage, std::make_pair(true, AlphaMode_Premultiplied), "Set Image Alpha"),
        Row(1403, 2506, MakeSolid, 1024, "Set Plane Asset Width"),
        Row(1403, 2507, MakeSolid, 768, "Set Plane Asset Height"),
        Row(1403, 2701, MakeSolid, kRed, "Set Plane Asset Color"),
        Row(1403, 2704, MakeSolid, PAR_Anamorphic2To1, "Set Plane Pixel Aspect Ratio"),
        Row(1404, 2506, MakeComposition, 1280, "Set Composite Shot Asset Width"),
        Row(1404, 2507, MakeComposition, 720, "Set Composite Shot Asset Height"),
        Row(1404, 2601, MakeComposition, 480, "Set Composite Shot Duration"),
        Row(1404, 2604, MakeComposition, 24.0, "Set Composite Shot Asset Frame Rate"),
        Row(1404, 2605, MakeComposition, PAR_Anamorphic2To1, "Set Composite Shot Asset Pixel Aspect Ratio"),
        Row(1404, 2606, MakeComposition, AudioSamplingRate_96000, "Set Composite Shot Audio Sample Rate"),
        Row(1404, 2607, MakeComposition, 12, "Set Composite Shot In Point"),
        Row(1404, 2608, MakeComposition, 96, "Set Composite Shot Out Point"),
        Row(1404, 2609, MakeComposition, 40, "Set Composite Shot CTI"),
        Row(1404, 2610, MakeComposition, true, "Set Composite Shot Asset Fog Enabled"),
        Row(1404, 2611, MakeComposition, 10.0f, "Set Composite Shot Asset Fog Near Distance"),
        Row(1404, 2612, MakeComposition, 500.0f, "Set Composite Shot Asset Fog Far Distance"),
        Row(1404, 2613, MakeComposition, 0.5f, "Set Composite Shot Asset Fog Density"),
        Row(1404, 2614, MakeComposition, CompositionRenderSettings::Exponential,
            "Set Composite Shot Asset Fog FallOff"),
        Row(1404, 2615, MakeComposition, true, "Set Composite Shot Asset Motion Blur Enabled"),
        Row(1404, 2616, MakeComposition, 90.0f, "Set Composite Shot Asset Shutter Angle"),
        Row(1404, 2617, MakeComposition, -45.0f, "Set Composite Shot Asset Shutter Phase"),
        Row(1404, 2620, MakeComposition, kRed, "Set Composite Shot Asset Fog Color"),
        Row(1404, 2621, MakeComposition, 32, "Set Composite Shot Asset Maximum Number of Samples"),
        Row(1404, 2622, MakeComposition, false, "Set Composite Shot Asset Use Adaptive Samples"),
        Row(1404, 2624, MakeComposition, true, "Set Composite Shot Asset Primary"),
        Row(1408, 9301, MakeAnimation, 24.0, "Set 3D Model Animation Frame Rate"),
        Row(1408, 9302, MakeAnimation, true, "Set 3D Model Animation Frame Rate Overridden"),
        // Materials of 3D models.
        Row(1407, 9500, MakeMaterial, std::wstring(L"Chrome"), "Set 3D Model Material Name"),
        Row(1407, 9501, MakeMaterial, std::wstring(L"d.png"), "Set 3D Model Material Diffuse Texture Filename"),
        Row(1407, 9502, MakeMaterial, std::wstring(L"s.png"), "Set 3D Model Material Specular Texture Filename"),
        Row(1407, 9511, MakeMaterial, std::wstring(L"b.png"), "Set 3D Model Material Bump Texture Filename"),
        Row(1407, 9512, MakeMaterial, std::wstring(L"n.png"), "Set 3D Model Material Normal Texture Filename"),
        Row(1407, 9522, MakeMaterial, std::wstring(L"e.png"), "Set 3D Model Material Emissive Texture Filename"),
        Row(1407, 9523, MakeMaterial, std::wstring(L"o.png"), "Set 3D Model Material Occlusion Texture Filename"),
        Row(1407, 9525, MakeMaterial, std::wstring(L"m.png"), "Set 3D Model Material Metallic Texture Filename"),
        Row(1407, 9526, MakeMaterial, std::wstring(L"r.png"), "Set 3D Model Material Roughness Texture Filename"),
        Row(1407, 9532, MakeMaterial, std::wstring(L"ci.png"),
            "Set 3D Model Material Clear Coat Intensity Texture Filename"),
        Row(1407, 9534, MakeMaterial, std::wstring(L"cr.png"),
            "Set 3D Model Material Clear Coat Roughness Texture Filename"),
        Row(1407, 9535, MakeMaterial, std::wstring(L"cn.png"),
            "Set 3D Model Material Clear Coat Normal Texture Filename"),
        Row(1407, 9536, MakeMaterial, std::wstring(L"sgs.png"),
            "Set 3D Model Material Specular-Glossiness Specular Texture Filename"),
        Row(1407, 9537, MakeMaterial, std::wstring(L"sgg.png"),
            "Set 3D Model Material Specular-Glossiness Glossiness Texture Filename"),
        // Layers: the common rows under every layer kind, then each kind's own.
        Row(1500, 3050, MakeAssetLayer, true, "Set Layer Use Proxy Media"),
        Row(1500, 3100, MakeAssetLayer, true, "Set Asset Layer Promote Lights"),
        Row(1500, 3102, MakeAssetLayer, 42, "Set Asset Layer Start"),
        Row(1500, 3103, MakeAssetLayer, false, "Set Asset Layer Include in Depth Map"),
        Row(1500, 3105, MakeAssetLayer, true, "Set Asset Layer Show Waveform"),
        Row(1501, 9800, MakeEffect3DLayer, false, "Set 3D Effect Layer Include in Depth Map"),
        Row(1501, 9801, MakeEffect3DLayer, kOtherLayer, "Set 3D Effect Layer Depth Layer"),
        Row(1502, 3201, MakeCameraLayer, true, "Set Camera Layer Depth of Field"),
        Row(1502, 3202, MakeCameraLayer, 2.5f, "Set Camera Layer Near Clip Distance"),
        Row(1502, 3203, MakeCameraLayer, 9000.0f, "Set Camera Layer Far Clip Distance"),
        Row(1502, 3204, MakeCameraLayer, kOtherLayer, "Set Focus Distance Layer"),
        Row(1503, 3301, MakeLightLayer, LightLayer::LightType(LightType_Spot), "Set Light Layer Type"),
        Row(1506, 3405, MakeTextLayer, false, "Set Text Layer Include in Depth Map"),
        Row(1507, 9900, MakeModelLayer, false, "Set 3D Model Layer Include in Depth Map"),
        Row(1507, 9901, MakeModelLayer, kOtherLayer, "Set 3D Model Layer Depth Layer"),
        // Masks and paths.
        Row(1600, 3500, MakeMask, std::wstring(L"Matte"), "Set Mask Name"),
        Row(1600, 3501, MakeMask, false, "Set Mask Visible"),
        Row(1602, 3700, MakePathPoint, false, "Set PathPoint Linear"),
        Row(1602, 3701, MakePathPoint, false, "Set PathPoint Locked"),
        Row(1604, 3600, MakeMotionPath, true, "Set Path Closed"),
        // Particle objects.
        Row(1700, 4100, MakeEmitter, std::wstring(L"Sparks"), "Set Emitter System Name"),
        Row(1700, 4101, MakeEmitter, pyxa::EmitterShapeType(2), "Set Emitter System Shape Type"),
        Row(1712, 4100, MakeMobileEmitter, std::wstring(L"Trail"), "Set Mobile Emitter Name"),
        Row(1712, 4101, MakeMobileEmitter, pyxa::EmitterShapeType(2), "Set Mobile Emitter Shape Type"),
        Row(1703, 4400, MakeParticleSystem, std::wstring(L"Dust"), "Set Particle System Name"),
        Row(1705, 4200, MakeDeflector, std::wstring(L"Wall"), "Set Deflector Name"),
        Row(1705, 4201, MakeDeflector, pyxa::DeflectorShapeCuboid, nullptr),
        Row(1706, 4300, MakeForce, std::wstring(L"Wind"), "Set Force Name"),
        Row(1706, 4301, MakeForce, pyxa::ForceShapeGlobal, nullptr),
        // Key frames.
        Row(2300, 4001, MakeKeyFrame, PropertyValue(std::wstring(L"text")), "Set Keyframe Value"),
        Row(2300, 4002, MakeKeyFrame, Vector2{-3.0f, 0.5f}, "Set Keyframe Incoming Control Point"),
        Row(2300, 4003, MakeKeyFrame, Vector2{4.0f, -0.5f}, "Set Keyframe Outgoing Control Point"),
        Row(2300, 4004, MakeKeyFrame, KeyFrame::TemporalSmooth, "Set Keyframe Type"),
        Row(2300, 4005, MakeKeyFrame, true, "Set Keyframe Control Points Locked"),
        Row(2300, 4006, MakeKeyFrame, KeyFrame::SpatialManualBezier, "Set Keyframe Spatial Type"),
        Row(2300, 4007, MakeKeyFrame, true, "Set Keyframe Spatial Control Points Locked"),
        Row(2300, 4008, MakeKeyFrame, Vector3{1.0f, 2.0f, 3.0f}, "Set Keyframe Spatial Incoming Control Point"),
        Row(2300, 4009, MakeKeyFrame, Vector3{-1.0f, -2.0f, -3.0f}, "Set Keyframe Spatial Outgoing Control Point"),
        // Trackers and the parts of 3D model layers.
        Row(2400, 7000, MakeTracker, std::wstring(L"Corner"), "Set Tracker Name"),
        Row(2400, 7001, MakeTracker, Tracker::DoublePoints, "Set Tracker Type"),
        Row(2400, 7002, MakeTracker, Tracker::TemplateMatch, "Set Tracker Method"),
        Row(2400, 7003, MakeTracker, Tracker::Transform, "Set Tracker Purpose"),
        Row(2400, 7004, MakeTracker, kOtherLayer, "Set Tracker Destination Layer"),
        Row(2400, 7005, MakeTracker, 5u, "Set Tracker Transformation Options"),
        Row(2700, 9401, MakeModelInstance, std::wstring(L"Robot 2"), "Set 3D Model Instance Name"),
        Row(3100, 9701, MakeAnimationInstance, std::wstring(L"Jump"), "Set 3D Model Animation Instance Name"),
        Row(3150, 9751, MakeMaterialOverride, std::wstring(L"Gold"), "Set 3D Model Material Override Name"),
    };

    // The import options of 3D model assets.
    rows.push_back(Row(1405, 9203, MakeModel, true, "Set 3D Model Asset Flip ZY Axis"));
    rows.push_back(Row(1405, 9204, MakeModel, false, "Set 3D Model Asset Center Anchor Point"));
    rows.push_back(Row(1405, 9205, MakeModel, false, "Set 3D Model Asset Auto Normalize"));
    rows.push_back(Row(1405, 9206, MakeModel, 2.5f, "Set 3D Model Asset Model Scale"));
    rows.push_back(Row(1405, 9207, MakeModel, LinearType_Centimeter, "Set 3D Model Asset Model Units"));
    rows.push_back(
        Row(1405, 9208, MakeModel, Model3DImportOptions::GenerateFaceted, "Set 3D Model Asset Normal Generation Mode"));
    rows.push_back(Row(1405, 9209, MakeModel, 45.0f, "Set 3D Model Asset Auto Smoothing Angle"));
    rows.push_back(Row(1405, 9210, MakeModel, true, "Set 3D Model Asset Flip Normals"));
    rows.push_back(Row(1405, 9211, MakeModel, true, "Set 3D Model Asset Flip UV Coordinates"));
    rows.push_back(Row(1405, 9212, MakeModel, true, "Set 3D Model Asset Unify Normals"));

    // Colours, factors and settings of materials.
    const auto material = [&rows](int field, auto value, const char* text) {
        rows.push_back(Row(1407, field, MakeMaterial, value, text));
    };
    material(9503, kRed, "Set 3D Model Material Diffuse Color");
    material(9504, kRed, "Set 3D Model Material Specular Color");
    material(9505, kRed, "Set 3D Model Material Ambient Color");
    material(9506, kRed, "Set 3D Model Material Emissive Color");
    material(9507, 64.0f, "Set 3D Model Material Shininess");
    material(9508, 75.0f, "Set 3D Model Material Diffuse Reflectivity");
    material(9509, 25.0f, "Set 3D Model Material Specular Reflectivity");
    material(9510, 60.0f, "Set 3D Model Material Opacity");
    material(9513, 5.0f, "Set 3D Model Material Maximum Bump Depth");
    material(9514, 1.5f, "Set 3D Model Material Refraction Index");
    material(9515, 40.0f, "Set 3D Model Material Refraction Amount");
    material(9516, IlluminationType_CookTorrance, "Set 3D Model Material Illumination Model");
    material(9517, qvtl::matl::QvPoint3_32f{0.5f, 0.25f, 0.125f}, "Set 3D Model Material Fresnel");
    material(9518, 80.0f, "Set 3D Model Material Roughness");
    material(9519, 20.0f, "Set 3D Model Material Specular Reflectance");
    material(9520, ReflectionType_Planar, "Set 3D Model Material Reflection Mode");
    material(9521, true, "Set 3D Model Material Override");
    material(9524, 30.0f, "Set 3D Model Material Occlusion strength");
    material(9527, 45.0f, "Set 3D Model Material Metallic-Roughness Roughness Factor");
    material(9528, 55.0f, "Set 3D Model Material Metallic-Roughness Metallic Factor");
    material(9529, 10.0f, "Set 3D Model Material Alpha Cut Off");
    material(9530, Model3DMaterial::Blend, "Set 3D Model Material Alpha Mode");
    material(9531, 65.0f, "Set 3D Model Material Metallic-Roughness Clear Coat Factor");
    material(9533, 35.0f, "Set 3D Model Material Metallic-Roughness Clear Coat Roughness Factor");
    material(9538, 15.0f, "Set 3D Model Material Specular-Glossiness Glossiness Factor");

    // The common layer rows, under every layer kind.
    const std::vector<std::pair<int, std::function<boost::any()>>> layers = {
        {1500, MakeAssetLayer}, {1501, MakeEffect3DLayer}, {1502, MakeCameraLayer}, {1503, MakeLightLayer},
        {1504, MakeGradeLayer}, {1505, MakePointLayer},    {1506, MakeTextLayer},   {1507, MakeModelLayer}};
    for (const auto& [kind, make] : layers) {
        rows.push_back(Row(kind, 3000, make, std::wstring(L"Renamed"), "Set Layer Name"));
        rows.push_back(Row(kind, 3001, make, false, "Set Layer Visibility"));
        rows.push_back(Row(kind, 3002, make, true, "Set Layer Muting"));
        rows.push_back(Row(kind, 3004, make, QvID::Null(), nullptr));
        rows.push_back(Row(kind, 3005, make, 7, "Set Layer Start"));
        rows.push_back(Row(kind, 3006, make, 77, "Set Layer End"));
        // Cameras, lights, 3D effect and 3D model layers start unrolled in 3D.
        const bool startsIn3D = kind == 1501 || kind == 1502 || kind == 1503 || kind == 1507;
        rows.push_back(Row(kind, 3007, make, startsIn3D ? LayerDimensions_3DPlane : LayerDimensions_3DUnrolled,
                           "Set Layer Dimensions"));
        rows.push_back(Row(kind, 3008, make, true, "Set Layer Motion Blur"));
        rows.push_back(Row(kind, 3009, make, Blend_Multiply, "Set Layer Blend Mode"));
        rows.push_back(Row(kind, 3011, make, AutoOrient_TowardsLayer, "Set Layer Alignment"));
        rows.push_back(Row(kind, 3012, make, AutoOrientPathAxis_Z, "Set Layer Alignment Axis"));
        rows.push_back(Row(kind, 3013, make, kOtherLayer, "Set Layer Alignment Layer"));
        rows.push_back(Row(kind, 3014, make, LabelNumber_12, "Set Layer Label"));
    }

    // Effects of every kind that has fields.
    for (const auto& [kind, pluginType] :
         std::vector<std::pair<int, int>>{{1900, 0}, {1901, 1}, {1902, 0}, {1904, 4}, {1905, 5}}) {
        const int type = pluginType;
        rows.push_back(Row(
            kind, 3800, [type] { return MakeEffect(type); }, std::wstring(L"Glow"), "Set Effect Name"));
        rows.push_back(Row(
            kind, 3801, [type] { return MakeEffect(type); }, false, "Set Effect Enabled"));
    }

    // The colour rows of particle systems and mobile emitters, each with its own texts.
    struct ColorRow {
        int field;
        const char* particleText;
        const char* mobileText;
    };
    const ColorRow colorRows[] = {
        {4402, "Set Particle System Color Type", "Set Mobile Emitter Color Type"},
        {4403, "Set Particle System Alpha Type", "Set Mobile Emitter Alpha Type"},
        {4404, "Set Particle System Color Mix", "Set Mobile Emitter Color Mix"},
        {4405, "Set Particle System Alpha Mix", "Set Mobile Emitter Alpha Mix"},
        {4406, "Set Particle System Color Loops", "Set Mobile Emitter Color Loops"},
        {4407, "Set Particle System Alpha Loops", "Set Mobile Emitter Alpha Loops"},
        {4408, "Set Particle System Color Use Keyframes", "Set Mobile Emitter Color Use Keyframes"},
        {4409, "Set Particle System Alpha Use Keyframes", "Set Mobile Emitter Alpha Use Keyframes"},
    };
    for (const ColorRow& c : colorRows) {
        for (int kind : {1703, 1712}) {
            const auto make = kind == 1703 ? std::function<boost::any()>(MakeParticleSystem)
                                           : std::function<boost::any()>(MakeMobileEmitter);
            const char* text = kind == 1703 ? c.particleText : c.mobileText;
            switch (c.field) {
            case 4402:
            case 4403: rows.push_back(Row(kind, c.field, make, pyxa::ColorSettings::Random, text)); break;
            case 4404:
            case 4405: rows.push_back(Row(kind, c.field, make, pyxa::ColorSettings::MixLastKeyFrame, text)); break;
            case 4406:
            case 4407: rows.push_back(Row(kind, c.field, make, 4u, text)); break;
            default: rows.push_back(Row(kind, c.field, make, true, text)); break;
            }
        }
    }
    return rows;
}

} // namespace
