/*
 * Supplies the data for table-driven tests of the generic field operations. The Make functions
 * build objects and hold them in a boost::any, Row() boxes a value and remembers its type in a
 * comparison, and Rows() joins both into one flat vector. A test can therefore loop over unrelated
 * kinds and value types without knowing any of them. Because everything sits in an unnamed
 * namespace, each source file that includes the header gets its own copies.
 */
#pragma once

// The rows of the field tables: per kind and field an object maker, a value that differs from the
// made object's current one and the command text of a write (null for read-only fields).

#include "common/DataField.h"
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
    // boost::any_cast matches the stored type exactly and knows nothing of base classes. A
    // std::shared_ptr<VideoTrack> put in directly could not be taken out as
    // std::shared_ptr<AbstractSequenceTrack>, so the pointer is converted to the declared type
    // first. The converted pointer shares ownership, and the any keeps the object alive after the
    // maker returns. Declared has to be named by the caller, while Made is deduced from the
    // argument.
    return std::shared_ptr<Declared>(object);
}

// Makers without Hold store whatever pointer type Create returns. The object is built when the
// maker is called, so a write made for one row does not touch the objects of other rows.
boost::any MakeProject() { return Project::Create(AudioVideoSettings()); }
boost::any MakeSequence() { return EditorSequence::Create(L"Sequence", AudioVideoSettings()); }
boost::any MakeCustomRatioSequence()
{
    AudioVideoSettings settings;
    // Set before Create, so the sequence starts with the custom code. MakeSequence leaves the
    // settings at their defaults and serves the remaining sequence rows; only
    // FieldSequenceCustomPixelAspectRatio needs this maker.
    settings.SetPixelAspectRatio(PAR_Custom);
    return EditorSequence::Create(L"Sequence", settings);
}
// Video and audio tracks go into the any under one declared class, AbstractSequenceTrack, so a
// row's kind, not the stored type, tells them apart.
boost::any MakeVideoTrack() { return Hold<AbstractSequenceTrack>(VideoTrack::Create(L"V1")); }
boost::any MakeAudioTrack() { return Hold<AbstractSequenceTrack>(AudioTrack::Create(L"A1")); }
// Shared by the media maker and both clip makers. The return type is already the abstract asset
// pointer, which is why MakeMedia can put the result into the any without Hold.
std::shared_ptr<AbstractAsset> MediaFile()
{
    auto media = MediaAsset::Create(L"/media/clip.mov");
    media->SetMediaInfo(true, true, 1920, 1080, 25.0, 250);
    return media;
}
boost::any MakeVisualClip()
{
    auto clip = AssetVisualObject::Create(MediaFile());
    // The start rows are read-only and carry this same 10. The end rows write 80 and the instance
    // start rows 17, both different from the figures given here, so an unchanged field cannot pass
    // for a written one.
    clip->SetFrames(10, 60);
    return Hold<AbstractSequenceObject>(clip);
}
boost::any MakeAudioClip()
{
    auto clip = AssetAudioObject::Create(MediaFile());
    clip->SetFrames(10, 60);
    return Hold<AbstractSequenceObject>(clip);
}
// Starts with 10 and -5, against which the transition rows write 24 and -12. The relative start
// row keeps to a negative number, so the sign is covered too.
boost::any MakeTransition() { return Transition::Create(QvID(), Transition::VideoTransition, 10, -5); }
boost::any MakeTextBox() { return TextBox::Create(); }
boost::any MakeBinFolder() { return BinFolder::Create(L"Footage"); }
boost::any MakeMedia() { return MediaFile(); }
boost::any MakeImage() { return Hold<AbstractAsset>(ImageAsset::Create(L"/media/still.png")); }
// 640 by 480 differs from the 1024 and 768 that the size rows write. FieldAssetWidth and
// FieldAssetHeight also serve compositions, so these rows are told apart by kind and have texts of
// their own.
boost::any MakeSolid() { return Hold<AbstractAsset>(SolidAsset::Create(L"Plane", KespColor(), 640, 480, 1.0)); }
boost::any MakeComposition() { return Hold<AbstractAsset>(CompositionAsset::Create(L"Shot", AudioVideoSettings())); }
boost::any MakeModel() { return Hold<AbstractAsset>(Model3DAsset::Create(L"/media/model.obj")); }
boost::any MakeAnimation() { return Hold<AbstractAsset>(Model3DAnimationAsset::Create(L"/media/walk.fbx")); }
boost::any MakeMaterial() { return Model3DMaterial::Create(L"Steel"); }
// The 0 and 100 recur in every layer maker, which is what allows one loop in Rows() to write start
// 7 and end 77 to all eight kinds.
boost::any MakeAssetLayer() { return Hold<AbstractLayer>(AssetLayer::Create(QvID(), L"Layer", 0, 100, true, true)); }
boost::any MakeEffect3DLayer()
{
    return Hold<AbstractLayer>(
        Effect3DLayer::Create(L"Fx", Abstract3DEffect::Create(QvID(), L"Effect"), 640, 480, 0, 100));
}
boost::any MakeCameraLayer() { return Hold<AbstractLayer>(CameraLayer::Create(L"Camera", 0, 100)); }
// Point is the start type because the type row writes LightType_Spot; making a spot light here
// would leave that write without a visible change.
boost::any MakeLightLayer() { return Hold<AbstractLayer>(LightLayer::Create(L"Light", LightType_Point, 0, 100)); }
boost::any MakeGradeLayer() { return Hold<AbstractLayer>(GradeLayer::Create(L"Grade", 640, 480, 0, 100)); }
boost::any MakePointLayer() { return Hold<AbstractLayer>(PointLayer::Create(L"Point", 0, 100)); }
boost::any MakeTextLayer() { return Hold<AbstractLayer>(TextLayer::Create(L"Text", 640.0f, 480.0f, 0, 100)); }
boost::any MakeModelLayer() { return Hold<AbstractLayer>(Model3DLayer::Create(L"Model", 640, 480, 0, 100)); }
boost::any MakeMask() { return Mask::Create(QvID(), L"Mask 1"); }
// Both path point rows write false, so the table counts on a new point being linear and locked.
boost::any MakePathPoint() { return PathPoint::Create(QvID(), qvtl::matl::QvPoint<2, float>{1.0f, 2.0f}); }
boost::any MakeMotionPath() { return MotionPath::Create(MotionPath::Curve, QvID()); }
// Takes the plugin type as an argument, so it does not fit std::function<boost::any()> by itself;
// Rows() wraps it in a lambda that supplies the number.
boost::any MakeEffect(int pluginType) { return EffectInstance::Create(QvID(), pluginType, 1, L"Blur"); }
// Holds a float and linear timing. The value row replaces the float with a string, so it covers a
// change of the type inside PropertyValue as well as of the value, and the type row writes
// TemporalSmooth.
boost::any MakeKeyFrame() { return KeyFrame::Create(0, PropertyValue(1.5f), KeyFrame::TemporalLinear); }
boost::any MakeTracker() { return Tracker::Create(QvID(), L"Tracker 1", 20.0f, 40.0f); }
boost::any MakeModelInstance() { return Model3DAssetInstance::Create(QvID(), L"Instance", QvID(), L"Root"); }
boost::any MakeAnimationInstance() { return Model3DAnimationAssetInstance::Create(QvID(), L"Walk"); }
boost::any MakeMaterialOverride() { return Model3DMaterialOverride::Create(QvID(), QvID(), L"Override"); }
// Root and free emitters are separate kinds, TypeEmitter and TypeMobileEmitter. They share the
// field numbers for name and shape type but not the command texts, so each needs its own maker and
// rows.
boost::any MakeEmitter() { return pyxa::RootEmitterSystem::Create(L"Emitter"); }
boost::any MakeMobileEmitter() { return pyxa::FreeEmitterSystem::Create(L"Mobile"); }
boost::any MakeParticleSystem() { return pyxa::ParticleSystem::Create(L"Particles"); }
boost::any MakeDeflector() { return pyxa::Deflector::Create(L"Deflector"); }
boost::any MakeForce() { return pyxa::Force::Create(L"Force"); }

// One case of the table. The object and value types are hidden behind boost::any and
// std::function, so rows for floats, enums, strings and ids fit in a single vector. Kind and field
// together identify the case: FieldTrackName, for example, appears once with TypeVideoTrack and
// once with TypeAudioTrack.
struct FieldRow {
    int kind = 0;
    int field = 0;
    // A function and not a finished object, so that building the table creates no projects or
    // layers, and each use of the row can start from a new target.
    std::function<boost::any()> make;
    boost::any value; // a value of the row's type that differs from the object's current one
    const char* text = nullptr; // null: read-only
    // boost::any has no comparison of its own, so the row brings one that knows the value type.
    // Both arguments have to hold exactly that type, otherwise any_cast throws
    // boost::bad_any_cast.
    std::function<bool(const boost::any&, const boost::any&)> equal;
};

// Builds a row and takes its value type T from the argument, so the spelling of each value
// matters. 1.5 gives a double, 2.5f a float, 4u an unsigned int and 12 an int, and a value read
// back has to be of that very type to compare. Names are wrapped in std::wstring because a bare
// literal would make T a const wchar_t*, and equality would then compare addresses. Enum values
// keep their enum type and are not turned into int.
template <typename T>
FieldRow Row(int kind, int field, std::function<boost::any()> make, T value, const char* text)
{
    FieldRow row;
    row.kind = kind;
    row.field = field;
    row.make = std::move(make);
    row.value = value;
    // Only the pointer is kept, which works because the texts are string literals and live as long
    // as the program.
    row.text = text;
    // The lambda captures nothing; T is compiled into it, and this is how the type survives the
    // move into boost::any.
    row.equal = [](const boost::any& a, const boost::any& b) {
        // if constexpr drops the branch that is not taken, so PropertyValue needs no operator==
        // and the other types need not fit PropertyValuesEqual. The other branch compares exactly,
        // also for float and double: a value such as 2.5f must come back unchanged, without
        // rounding on the way.
        if constexpr (std::is_same_v<T, PropertyValue>)
            return PropertyValuesEqual(boost::any_cast<T>(a), boost::any_cast<T>(b));
        else
            return boost::any_cast<T>(a) == boost::any_cast<T>(b);
    };
    return row;
}

// Written by the rows that refer to another layer, such as depth layer, focus distance, alignment
// and tracker destination. No maker passes this id, so a field that holds it got it from the
// write. It and kRed are initialised before anything defined further down in the same source file,
// so a table there may call Rows() during static initialisation.
const QvID kOtherLayer(L"0a1b2c3d-0000-4000-8000-00000000abcd");
// One colour for the solid, the fog and four material colours. The table relies on none of them
// being red at the start.
const KespColor kRed(1.0f, 0.0f, 0.0f, 1.0f, false);
using Vector2 = qvtl::matl::QvVector<2, float>;
using Vector3 = qvtl::matl::QvVector<3, float>;

// Assembles the whole table. Cases with data of their own stand in the literal list, import
// options and materials are appended one by one, and cases that recur over several kinds come from
// loops. No row depends on another, as each brings its own maker. To add a field, add a row whose
// value has the field's own type and differs from what a fresh object holds, since a value equal
// to the current one cannot show that a write took place.
std::vector<FieldRow> Rows()
{
    // Several media fields take a std::pair whose first part is true, for example
    // std::make_pair(true, 24.0) for the frame rate. The whole pair is the value, so both parts
    // are compared. Casts such as std::uint64_t(2) for the audio stream and
    // LightLayer::LightType(LightType_Spot) pick the type that ends up in the any: a plain 2 would
    // be stored as an int. Rows that write false expect the field to start as true, and the other
    // way round.
    std::vector<FieldRow> rows = {
        // Project.
        Row(TypeProject, FieldColorBitDepth, MakeProject, BPC_32BitFloat, "Set Color Bit Depth"),
        Row(TypeProject, FieldAntialiasing, MakeProject, qvtl::gl::QvAntialiasingMode::MSAA8x, "Set Antialiasing"),
        Row(TypeProject, FieldReflectionMapSize, MakeProject, 1024, "Set Reflection Map Size"),
        Row(TypeProject, FieldModelTextureMaxSize, MakeProject, 2048, "Set Model Texture Max Size"),
        Row(TypeProject, FieldShadowMapSize, MakeProject, 4096, "Set Shadow Map Size"),
        Row(TypeProject, FieldUseLinearColor, MakeProject, true, "Set Use Linear Color"),
        // Editing sequence.
        Row(TypeSequence, FieldSequenceName, MakeSequence, std::wstring(L"Edit"), "Set Sequence Name"),
        Row(TypeSequence, FieldSequenceInPoint, MakeSequence, 12, "Set Sequence In Point"),
        Row(TypeSequence, FieldSequenceOutPoint, MakeSequence, 90, "Set Sequence Out Point"),
        Row(TypeSequence, FieldSequenceCTI, MakeSequence, 33, "Set Sequence CTI"),
        Row(TypeSequence, FieldSequenceFrameRate, MakeSequence, 25.0, "Set Sequence Frame Rate"),
        Row(TypeSequence, FieldSequenceLength, MakeSequence, 1234, "Set Sequence Length"),
        Row(TypeSequence, FieldSequenceWidth, MakeSequence, 1280, "Set Sequence Width"),
        Row(TypeSequence, FieldSequenceHeight, MakeSequence, 720, "Set Sequence Height"),
        Row(TypeSequence, FieldSequencePixelAspectRatio, MakeSequence, PAR_DVPAL, "Set Sequence Pixel Aspect Ratio"),
        Row(TypeSequence, FieldSequenceAudioSampleRate, MakeSequence, AudioSamplingRate_44100,
            "Set Sequence Audio Sample Rate"),
        // The ratio in force reads back what was written while the code is the custom one.
        Row(TypeSequence, FieldSequenceCustomPixelAspectRatio, MakeCustomRatioSequence, 1.5,
            "Set Sequence Custom Pixel Aspect Ratio"),
        // Tracks.
        Row(TypeVideoTrack, FieldTrackName, MakeVideoTrack, std::wstring(L"Video 9"), "Set Track Name"),
        Row(TypeAudioTrack, FieldTrackName, MakeAudioTrack, std::wstring(L"Audio 9"), "Set Track Name"),
        Row(TypeVideoTrack, FieldTrackLocked, MakeVideoTrack, true, "Set Track Locked"),
        Row(TypeAudioTrack, FieldTrackLocked, MakeAudioTrack, true, "Set Track Locked"),
        Row(TypeVideoTrack, FieldVideoTrackVisible, MakeVideoTrack, false, "Set Video Track Visible"),
        Row(TypeAudioTrack, FieldAudioTrackMuted, MakeAudioTrack, true, "Set Audio Track Muted"),
        Row(TypeAudioTrack, FieldAudioTrackSolo, MakeAudioTrack, true, "Set Audio Track Solo"),
        // Clips.
        Row(TypeVisualClip, FieldClipName, MakeVisualClip, std::wstring(L"Shot A"), "Set Clip Name"),
        Row(TypeAudioClip, FieldClipName, MakeAudioClip, std::wstring(L"Dialogue"), "Set Clip Name"),
        Row(TypeVisualClip, FieldClipStartFrame, MakeVisualClip, 10, nullptr),
        Row(TypeAudioClip, FieldClipStartFrame, MakeAudioClip, 10, nullptr),
        Row(TypeVisualClip, FieldClipEnd, MakeVisualClip, 80, "Set Clip End"),
        Row(TypeAudioClip, FieldClipEnd, MakeAudioClip, 80, "Set Clip End"),
        Row(TypeVisualClip, FieldClipInstanceStart, MakeVisualClip, 17, "Set Clip Instance Start"),
        Row(TypeAudioClip, FieldClipInstanceStart, MakeAudioClip, 17, "Set Clip Instance Start"),
        Row(TypeVisualClip, FieldClipBlendMode, MakeVisualClip, Blend_Screen, "Set Clip Blend Mode"),
        Row(TypeVisualClip, FieldClipMotionBlur, MakeVisualClip, true, "Set Clip Motion Blur"),
        Row(TypeVisualClip, FieldClipLabel, MakeVisualClip, LabelNumber_7, "Set Clip Label"),
        Row(TypeAudioClip, FieldClipLabel, MakeAudioClip, LabelNumber_7, "Set Clip Label"),
        Row(TypeVisualClip, FieldClipUseProxyMedia, MakeVisualClip, false, "Set Clip Use Proxy Media"),
        // Transitions and text boxes.
        Row(TypeTransition, FieldTransitionLength, MakeTransition, 24, "Set Transition Length"),
        Row(TypeTransition, FieldTransitionRelativeStartFrame, MakeTransition, -12,
            "Set Transition Relative Start Frame"),
        Row(TypeTextBox, FieldTextBoxMinX, MakeTextBox, -0.25f, "Set Text Box MinX"),
        Row(TypeTextBox, FieldTextBoxMaxX, MakeTextBox, 0.75f, "Set Text Box MaxX"),
        Row(TypeTextBox, FieldTextBoxMinY, MakeTextBox, -0.5f, "Set Text Box MinY"),
        Row(TypeTextBox, FieldTextBoxMaxY, MakeTextBox, 0.25f, "Set Text Box MaxY"),
        Row(TypeTextBox, FieldTextBoxEnable, MakeTextBox, true, "Set Text Box Enable"),
        Row(TypeTextBox, FieldTextBoxUnlinked, MakeTextBox, true, "Set Text Box Unlinked"),
        Row(TypeBinFolder, FieldFolderName, MakeBinFolder, std::wstring(L"Renamed"), "Set Folder Name"),
        // Assets.
        Row(TypeMediaAsset, FieldAssetName, MakeMedia, std::wstring(L"Clip"), "Set Asset Name"),
        Row(TypeImageAsset, FieldAssetName, MakeImage, std::wstring(L"Still"), "Set Asset Name"),
        Row(TypeSolidAsset, FieldAssetName, MakeSolid, std::wstring(L"Red"), "Set Asset Name"),
        Row(TypeCompositionAsset, FieldAssetName, MakeComposition, std::wstring(L"Shot 2"), "Set Asset Name"),
        Row(TypeModel3DAsset, FieldAssetName, MakeModel, std::wstring(L"Robot"), "Set Asset Name"),
        Row(TypeModel3DAnimationAsset, FieldAssetName, MakeAnimation, std::wstring(L"Run"), "Set Asset Name"),
        Row(TypeMediaAsset, FieldMediaFrameRate, MakeMedia, std::make_pair(true, 24.0), "Set Media Frame Rate"),
        Row(TypeMediaAsset, FieldMediaPixelAspectRatio, MakeMedia, std::make_pair(true, PAR_DVPAL),
            "Set Media Pixel Aspect Ratio"),
        Row(TypeMediaAsset, FieldTrimmerInPoint, MakeMedia, 5, "Set Trimmer In Point"),
        Row(TypeMediaAsset, FieldTrimmerOutPoint, MakeMedia, 50, "Set Trimmer Out Point"),
        Row(TypeMediaAsset, FieldMediaAlpha, MakeMedia, std::make_pair(true, AlphaMode_Premultiplied),
            "Set Media Alpha"),
        Row(TypeMediaAsset, FieldMediaColorLevels, MakeMedia, std::make_pair(true, YUVColorLevels_Full),
            "Set Media Color Levels"),
        Row(TypeMediaAsset, FieldMediaHardwareAcceleration, MakeMedia, false, "Set Media Hardware Acceleration"),
        Row(TypeMediaAsset, FieldMediaAudioStream, MakeMedia, std::uint64_t(2), "Set Media Audio Stream"),
        Row(TypeMediaAsset, FieldMediaColorSpace, MakeMedia, std::make_pair(true, ColorSpaceStd_Rec709),
            "Set Media Color Space"),
        Row(TypeImageAsset, FieldImagePixelAspectRatio, MakeImage, PAR_DVPAL, "Set Image Pixel Aspect Ratio"),
        Row(TypeImageAsset, FieldImageAlpha, MakeImage, std::make_pair(true, AlphaMode_Premultiplied),
            "Set Image Alpha"),
        Row(TypeSolidAsset, FieldAssetWidth, MakeSolid, 1024, "Set Plane Asset Width"),
        Row(TypeSolidAsset, FieldAssetHeight, MakeSolid, 768, "Set Plane Asset Height"),
        Row(TypeSolidAsset, FieldPlaneAssetColor, MakeSolid, kRed, "Set Plane Asset Color"),
        Row(TypeSolidAsset, FieldPlanePixelAspectRatio, MakeSolid, PAR_Anamorphic2To1, "Set Plane Pixel Aspect Ratio"),
        Row(TypeCompositionAsset, FieldAssetWidth, MakeComposition, 1280, "Set Composite Shot Asset Width"),
        Row(TypeCompositionAsset, FieldAssetHeight, MakeComposition, 720, "Set Composite Shot Asset Height"),
        Row(TypeCompositionAsset, FieldCompositeShotDuration, MakeComposition, 480, "Set Composite Shot Duration"),
        Row(TypeCompositionAsset, FieldCompositeShotAssetFrameRate, MakeComposition, 24.0,
            "Set Composite Shot Asset Frame Rate"),
        Row(TypeCompositionAsset, FieldCompositeShotAssetPixelAspectRatio, MakeComposition, PAR_Anamorphic2To1,
            "Set Composite Shot Asset Pixel Aspect Ratio"),
        Row(TypeCompositionAsset, FieldCompositeShotAudioSampleRate, MakeComposition, AudioSamplingRate_96000,
            "Set Composite Shot Audio Sample Rate"),
        Row(TypeCompositionAsset, FieldCompositeShotInPoint, MakeComposition, 12, "Set Composite Shot In Point"),
        Row(TypeCompositionAsset, FieldCompositeShotOutPoint, MakeComposition, 96, "Set Composite Shot Out Point"),
        Row(TypeCompositionAsset, FieldCompositeShotCTI, MakeComposition, 40, "Set Composite Shot CTI"),
        Row(TypeCompositionAsset, FieldCompositeShotAssetFogEnabled, MakeComposition, true,
            "Set Composite Shot Asset Fog Enabled"),
        Row(TypeCompositionAsset, FieldCompositeShotAssetFogNearDistance, MakeComposition, 10.0f,
            "Set Composite Shot Asset Fog Near Distance"),
        Row(TypeCompositionAsset, FieldCompositeShotAssetFogFarDistance, MakeComposition, 500.0f,
            "Set Composite Shot Asset Fog Far Distance"),
        Row(TypeCompositionAsset, FieldCompositeShotAssetFogDensity, MakeComposition, 0.5f,
            "Set Composite Shot Asset Fog Density"),
        Row(TypeCompositionAsset, FieldCompositeShotAssetFogFallOff, MakeComposition,
            CompositionRenderSettings::Exponential, "Set Composite Shot Asset Fog FallOff"),
        Row(TypeCompositionAsset, FieldCompositeShotAssetMotionBlurEnabled, MakeComposition, true,
            "Set Composite Shot Asset Motion Blur Enabled"),
        Row(TypeCompositionAsset, FieldCompositeShotAssetShutterAngle, MakeComposition, 90.0f,
            "Set Composite Shot Asset Shutter Angle"),
        Row(TypeCompositionAsset, FieldCompositeShotAssetShutterPhase, MakeComposition, -45.0f,
            "Set Composite Shot Asset Shutter Phase"),
        Row(TypeCompositionAsset, FieldCompositeShotAssetFogColor, MakeComposition, kRed,
            "Set Composite Shot Asset Fog Color"),
        Row(TypeCompositionAsset, FieldCompositeShotAssetMaximumNumberOfSamples, MakeComposition, 32,
            "Set Composite Shot Asset Maximum Number of Samples"),
        Row(TypeCompositionAsset, FieldCompositeShotAssetUseAdaptiveSamples, MakeComposition, false,
            "Set Composite Shot Asset Use Adaptive Samples"),
        Row(TypeCompositionAsset, FieldCompositeShotAssetPrimary, MakeComposition, true,
            "Set Composite Shot Asset Primary"),
        Row(TypeModel3DAnimationAsset, FieldModel3DAnimationFrameRate, MakeAnimation, 24.0,
            "Set 3D Model Animation Frame Rate"),
        Row(TypeModel3DAnimationAsset, FieldModel3DAnimationFrameRateOverridden, MakeAnimation, true,
            "Set 3D Model Animation Frame Rate Overridden"),
        // Materials of 3D models.
        Row(TypeModel3DMaterial, FieldModel3DMaterialName, MakeMaterial, std::wstring(L"Chrome"),
            "Set 3D Model Material Name"),
        Row(TypeModel3DMaterial, FieldModel3DMaterialDiffuseTextureFilename, MakeMaterial, std::wstring(L"d.png"),
            "Set 3D Model Material Diffuse Texture Filename"),
        Row(TypeModel3DMaterial, FieldModel3DMaterialSpecularTextureFilename, MakeMaterial, std::wstring(L"s.png"),
            "Set 3D Model Material Specular Texture Filename"),
        Row(TypeModel3DMaterial, FieldModel3DMaterialBumpTextureFilename, MakeMaterial, std::wstring(L"b.png"),
            "Set 3D Model Material Bump Texture Filename"),
        Row(TypeModel3DMaterial, FieldModel3DMaterialNormalTextureFilename, MakeMaterial, std::wstring(L"n.png"),
            "Set 3D Model Material Normal Texture Filename"),
        Row(TypeModel3DMaterial, FieldModel3DMaterialEmissiveTextureFilename, MakeMaterial, std::wstring(L"e.png"),
            "Set 3D Model Material Emissive Texture Filename"),
        Row(TypeModel3DMaterial, FieldModel3DMaterialOcclusionTextureFilename, MakeMaterial, std::wstring(L"o.png"),
            "Set 3D Model Material Occlusion Texture Filename"),
        Row(TypeModel3DMaterial, FieldModel3DMaterialMetallicTextureFilename, MakeMaterial, std::wstring(L"m.png"),
            "Set 3D Model Material Metallic Texture Filename"),
        Row(TypeModel3DMaterial, FieldModel3DMaterialRoughnessTextureFilename, MakeMaterial, std::wstring(L"r.png"),
            "Set 3D Model Material Roughness Texture Filename"),
        Row(TypeModel3DMaterial, FieldModel3DMaterialClearCoatIntensityTextureFilename, MakeMaterial,
            std::wstring(L"ci.png"), "Set 3D Model Material Clear Coat Intensity Texture Filename"),
        Row(TypeModel3DMaterial, FieldModel3DMaterialClearCoatRoughnessTextureFilename, MakeMaterial,
            std::wstring(L"cr.png"), "Set 3D Model Material Clear Coat Roughness Texture Filename"),
        Row(TypeModel3DMaterial, FieldModel3DMaterialClearCoatNormalTextureFilename, MakeMaterial,
            std::wstring(L"cn.png"), "Set 3D Model Material Clear Coat Normal Texture Filename"),
        Row(TypeModel3DMaterial, FieldModel3DMaterialSpecularGlossinessSpecularTextureFilename, MakeMaterial,
            std::wstring(L"sgs.png"), "Set 3D Model Material Specular-Glossiness Specular Texture Filename"),
        Row(TypeModel3DMaterial, FieldModel3DMaterialSpecularGlossinessGlossinessTextureFilename, MakeMaterial,
            std::wstring(L"sgg.png"), "Set 3D Model Material Specular-Glossiness Glossiness Texture Filename"),
        // Layers: the common rows under every layer kind, then each kind's own.
        Row(TypeAssetLayer, FieldLayerUseProxyMedia, MakeAssetLayer, true, "Set Layer Use Proxy Media"),
        Row(TypeAssetLayer, FieldAssetLayerPromoteLights, MakeAssetLayer, true, "Set Asset Layer Promote Lights"),
        Row(TypeAssetLayer, FieldAssetLayerStart, MakeAssetLayer, 42, "Set Asset Layer Start"),
        Row(TypeAssetLayer, FieldAssetLayerIncludeInDepthMap, MakeAssetLayer, false,
            "Set Asset Layer Include in Depth Map"),
        Row(TypeAssetLayer, FieldAssetLayerShowWaveform, MakeAssetLayer, true, "Set Asset Layer Show Waveform"),
        Row(TypeEffect3DLayer, FieldEffect3DLayerIncludeInDepthMap, MakeEffect3DLayer, false,
            "Set 3D Effect Layer Include in Depth Map"),
        Row(TypeEffect3DLayer, FieldEffect3DLayerDepthLayer, MakeEffect3DLayer, kOtherLayer,
            "Set 3D Effect Layer Depth Layer"),
        Row(TypeCameraLayer, FieldCameraLayerDepthOfField, MakeCameraLayer, true, "Set Camera Layer Depth of Field"),
        Row(TypeCameraLayer, FieldCameraLayerNearClipDistance, MakeCameraLayer, 2.5f,
            "Set Camera Layer Near Clip Distance"),
        Row(TypeCameraLayer, FieldCameraLayerFarClipDistance, MakeCameraLayer, 9000.0f,
            "Set Camera Layer Far Clip Distance"),
        Row(TypeCameraLayer, FieldFocusDistanceLayer, MakeCameraLayer, kOtherLayer, "Set Focus Distance Layer"),
        Row(TypeLightLayer, FieldLightLayerType, MakeLightLayer, LightLayer::LightType(LightType_Spot),
            "Set Light Layer Type"),
        Row(TypeTextLayer, FieldTextLayerIncludeInDepthMap, MakeTextLayer, false,
            "Set Text Layer Include in Depth Map"),
        Row(TypeModel3DLayer, FieldModel3DLayerIncludeInDepthMap, MakeModelLayer, false,
            "Set 3D Model Layer Include in Depth Map"),
        Row(TypeModel3DLayer, FieldModel3DLayerDepthLayer, MakeModelLayer, kOtherLayer,
            "Set 3D Model Layer Depth Layer"),
        // Masks and paths.
        Row(TypeMask, FieldMaskName, MakeMask, std::wstring(L"Matte"), "Set Mask Name"),
        Row(TypeMask, FieldMaskVisible, MakeMask, false, "Set Mask Visible"),
        Row(TypePathPoint, FieldPathPointLinear, MakePathPoint, false, "Set PathPoint Linear"),
        Row(TypePathPoint, FieldPathPointLocked, MakePathPoint, false, "Set PathPoint Locked"),
        Row(TypeMotionPath, FieldPathClosed, MakeMotionPath, true, "Set Path Closed"),
        // Particle objects.
        Row(TypeEmitter, FieldEmitterName, MakeEmitter, std::wstring(L"Sparks"), "Set Emitter System Name"),
        Row(TypeEmitter, FieldEmitterShapeType, MakeEmitter, pyxa::EmitterShapeType(2),
            "Set Emitter System Shape Type"),
        Row(TypeMobileEmitter, FieldEmitterName, MakeMobileEmitter, std::wstring(L"Trail"), "Set Mobile Emitter Name"),
        Row(TypeMobileEmitter, FieldEmitterShapeType, MakeMobileEmitter, pyxa::EmitterShapeType(2),
            "Set Mobile Emitter Shape Type"),
        Row(TypeParticleSystem, FieldParticleSystemName, MakeParticleSystem, std::wstring(L"Dust"),
            "Set Particle System Name"),
        Row(TypeDeflector, FieldDeflectorName, MakeDeflector, std::wstring(L"Wall"), "Set Deflector Name"),
        Row(TypeDeflector, FieldDeflectorShapeType, MakeDeflector, pyxa::DeflectorShapeCuboid, nullptr),
        Row(TypeForce, FieldForceName, MakeForce, std::wstring(L"Wind"), "Set Force Name"),
        Row(TypeForce, FieldForceShapeType, MakeForce, pyxa::ForceShapeGlobal, nullptr),
        // Key frames.
        Row(TypeKeyFrame, FieldKeyframeValue, MakeKeyFrame, PropertyValue(std::wstring(L"text")), "Set Keyframe Value"),
        Row(TypeKeyFrame, FieldKeyframeIncomingControlPoint, MakeKeyFrame, Vector2{-3.0f, 0.5f},
            "Set Keyframe Incoming Control Point"),
        Row(TypeKeyFrame, FieldKeyframeOutgoingControlPoint, MakeKeyFrame, Vector2{4.0f, -0.5f},
            "Set Keyframe Outgoing Control Point"),
        Row(TypeKeyFrame, FieldKeyframeType, MakeKeyFrame, KeyFrame::TemporalSmooth, "Set Keyframe Type"),
        Row(TypeKeyFrame, FieldKeyframeControlPointsLocked, MakeKeyFrame, true, "Set Keyframe Control Points Locked"),
        Row(TypeKeyFrame, FieldKeyframeSpatialType, MakeKeyFrame, KeyFrame::SpatialManualBezier,
            "Set Keyframe Spatial Type"),
        Row(TypeKeyFrame, FieldKeyframeSpatialControlPointsLocked, MakeKeyFrame, true,
            "Set Keyframe Spatial Control Points Locked"),
        Row(TypeKeyFrame, FieldKeyframeSpatialIncomingControlPoint, MakeKeyFrame, Vector3{1.0f, 2.0f, 3.0f},
            "Set Keyframe Spatial Incoming Control Point"),
        Row(TypeKeyFrame, FieldKeyframeSpatialOutgoingControlPoint, MakeKeyFrame, Vector3{-1.0f, -2.0f, -3.0f},
            "Set Keyframe Spatial Outgoing Control Point"),
        // Trackers and the parts of 3D model layers.
        Row(TypeTracker, FieldTrackerName, MakeTracker, std::wstring(L"Corner"), "Set Tracker Name"),
        Row(TypeTracker, FieldTrackerType, MakeTracker, Tracker::DoublePoints, "Set Tracker Type"),
        Row(TypeTracker, FieldTrackerMethod, MakeTracker, Tracker::TemplateMatch, "Set Tracker Method"),
        Row(TypeTracker, FieldTrackerPurpose, MakeTracker, Tracker::Transform, "Set Tracker Purpose"),
        Row(TypeTracker, FieldTrackerDestinationLayer, MakeTracker, kOtherLayer, "Set Tracker Destination Layer"),
        Row(TypeTracker, FieldTrackerTransformationOptions, MakeTracker, 5u, "Set Tracker Transformation Options"),
        Row(TypeModel3DInstance, FieldModel3DInstanceName, MakeModelInstance, std::wstring(L"Robot 2"),
            "Set 3D Model Instance Name"),
        Row(TypeModel3DAnimationInstance, FieldModel3DAnimationInstanceName, MakeAnimationInstance,
            std::wstring(L"Jump"), "Set 3D Model Animation Instance Name"),
        Row(TypeModel3DMaterialOverride, FieldModel3DMaterialOverrideName, MakeMaterialOverride, std::wstring(L"Gold"),
            "Set 3D Model Material Override Name"),
    };

    // The import options of 3D model assets.
    rows.push_back(
        Row(TypeModel3DAsset, FieldModel3DAssetFlipZYAxis, MakeModel, true, "Set 3D Model Asset Flip ZY Axis"));
    // False, unlike the flip options around it, because the table expects this option to be on in
    // a new asset.
    rows.push_back(Row(TypeModel3DAsset, FieldModel3DAssetCenterAnchorPoint, MakeModel, false,
                       "Set 3D Model Asset Center Anchor Point"));
    rows.push_back(
        Row(TypeModel3DAsset, FieldModel3DAssetAutoNormalize, MakeModel, false, "Set 3D Model Asset Auto Normalize"));
    // The suffix matters: 2.5f is boxed as a float, and only a float read back will match it in
    // the comparison.
    rows.push_back(
        Row(TypeModel3DAsset, FieldModel3DAssetModelScale, MakeModel, 2.5f, "Set 3D Model Asset Model Scale"));
    rows.push_back(Row(TypeModel3DAsset, FieldModel3DAssetModelUnits, MakeModel, LinearType_Centimeter,
                       "Set 3D Model Asset Model Units"));
    rows.push_back(Row(TypeModel3DAsset, FieldModel3DAssetNormalGenerationMode, MakeModel,
                       Model3DImportOptions::GenerateFaceted, "Set 3D Model Asset Normal Generation Mode"));
    rows.push_back(Row(TypeModel3DAsset, FieldModel3DAssetAutoSmoothingAngle, MakeModel, 45.0f,
                       "Set 3D Model Asset Auto Smoothing Angle"));
    rows.push_back(
        Row(TypeModel3DAsset, FieldModel3DAssetFlipNormals, MakeModel, true, "Set 3D Model Asset Flip Normals"));
    rows.push_back(Row(TypeModel3DAsset, FieldModel3DAssetFlipUVCoordinates, MakeModel, true,
                       "Set 3D Model Asset Flip UV Coordinates"));
    rows.push_back(
        Row(TypeModel3DAsset, FieldModel3DAssetUnifyNormals, MakeModel, true, "Set 3D Model Asset Unify Normals"));

    // Colours, factors and settings of materials.
    const auto material = [&rows](int field, auto value, const char* text) {
        // Kind and maker are the same for all these rows, so the lambda leaves only field, value
        // and text to give. The value parameter is auto and so keeps its type on the way to Row:
        // kRed arrives as a KespColor, 64.0f as a float and true as a bool. The table is captured
        // by reference, so each call adds to the vector being built.
        rows.push_back(Row(TypeModel3DMaterial, field, MakeMaterial, value, text));
    };
    material(FieldModel3DMaterialDiffuseColor, kRed, "Set 3D Model Material Diffuse Color");
    material(FieldModel3DMaterialSpecularColor, kRed, "Set 3D Model Material Specular Color");
    material(FieldModel3DMaterialAmbientColor, kRed, "Set 3D Model Material Ambient Color");
    material(FieldModel3DMaterialEmissiveColor, kRed, "Set 3D Model Material Emissive Color");
    // From here down no two of the plain float rows share a value, for example 75 and 25 for
    // diffuse and specular reflectivity, so two mixed-up fields do not read alike.
    material(FieldModel3DMaterialShininess, 64.0f, "Set 3D Model Material Shininess");
    material(FieldModel3DMaterialDiffuseReflectivity, 75.0f, "Set 3D Model Material Diffuse Reflectivity");
    material(FieldModel3DMaterialSpecularReflectivity, 25.0f, "Set 3D Model Material Specular Reflectivity");
    material(FieldModel3DMaterialOpacity, 60.0f, "Set 3D Model Material Opacity");
    material(FieldModel3DMaterialMaximumBumpDepth, 5.0f, "Set 3D Model Material Maximum Bump Depth");
    material(FieldModel3DMaterialRefractionIndex, 1.5f, "Set 3D Model Material Refraction Index");
    material(FieldModel3DMaterialRefractionAmount, 40.0f, "Set 3D Model Material Refraction Amount");
    material(FieldModel3DMaterialIlluminationModel, IlluminationType_CookTorrance,
             "Set 3D Model Material Illumination Model");
    // Three different components show up a swapped order, and as a half, a quarter and an eighth
    // they are exact in binary, so operator== meets no rounding.
    material(FieldModel3DMaterialFresnel, qvtl::matl::QvPoint3_32f{0.5f, 0.25f, 0.125f},
             "Set 3D Model Material Fresnel");
    material(FieldModel3DMaterialRoughness, 80.0f, "Set 3D Model Material Roughness");
    material(FieldModel3DMaterialSpecularReflectance, 20.0f, "Set 3D Model Material Specular Reflectance");
    material(FieldModel3DMaterialReflectionMode, ReflectionType_Planar, "Set 3D Model Material Reflection Mode");
    material(FieldModel3DMaterialOverride, true, "Set 3D Model Material Override");
    // The small s in strength belongs to the expected text; it differs from the neighbouring texts
    // and is compared as written here.
    material(FieldModel3DMaterialOcclusionStrength, 30.0f, "Set 3D Model Material Occlusion strength");
    material(FieldModel3DMaterialMetallicRoughnessRoughnessFactor, 45.0f,
             "Set 3D Model Material Metallic-Roughness Roughness Factor");
    material(FieldModel3DMaterialMetallicRoughnessMetallicFactor, 55.0f,
             "Set 3D Model Material Metallic-Roughness Metallic Factor");
    material(FieldModel3DMaterialAlphaCutOff, 10.0f, "Set 3D Model Material Alpha Cut Off");
    // This Blend is an alpha mode declared in Model3DMaterial and is separate from the Blend_
    // values that the clip and layer rows write.
    material(FieldModel3DMaterialAlphaMode, Model3DMaterial::Blend, "Set 3D Model Material Alpha Mode");
    material(FieldModel3DMaterialMetallicRoughnessClearCoatFactor, 65.0f,
             "Set 3D Model Material Metallic-Roughness Clear Coat Factor");
    material(FieldModel3DMaterialMetallicRoughnessClearCoatRoughnessFactor, 35.0f,
             "Set 3D Model Material Metallic-Roughness Clear Coat Roughness Factor");
    material(FieldModel3DMaterialSpecularGlossinessGlossinessFactor, 15.0f,
             "Set 3D Model Material Specular-Glossiness Glossiness Factor");

    // The common layer rows, under every layer kind.
    const std::vector<std::pair<int, std::function<boost::any()>>> layers = {
        {TypeAssetLayer, MakeAssetLayer}, {TypeEffect3DLayer, MakeEffect3DLayer}, {TypeCameraLayer, MakeCameraLayer},
        {TypeLightLayer, MakeLightLayer}, {TypeGradeLayer, MakeGradeLayer},       {TypePointLayer, MakePointLayer},
        {TypeTextLayer, MakeTextLayer},   {TypeModel3DLayer, MakeModelLayer}};
    // Gives 8 kinds times 13 fields, 104 rows. The maker from the pair is copied into each row, so
    // the rows stay usable once layers is gone. A new layer kind needs one entry in layers and
    // gets all the common rows with it, provided that its maker starts from values other than
    // those written here.
    for (const auto& [kind, make] : layers) {
        rows.push_back(Row(kind, FieldLayerName, make, std::wstring(L"Renamed"), "Set Layer Name"));
        // Visibility writes false and muting true, the opposite of what a new layer is expected to
        // have.
        rows.push_back(Row(kind, FieldLayerVisibility, make, false, "Set Layer Visibility"));
        rows.push_back(Row(kind, FieldLayerMuting, make, true, "Set Layer Muting"));
        // The null text makes this the one read-only field of the group, with the null id as its
        // value. Code that walks the table has to look at text before it tries a write.
        rows.push_back(Row(kind, FieldLayerParent, make, QvID::Null(), nullptr));
        // 7 stays below the end of 100, and 77 in the next row stays above the start of 0, so
        // neither write alone turns the range round.
        rows.push_back(Row(kind, FieldLayerStart, make, 7, "Set Layer Start"));
        rows.push_back(Row(kind, FieldLayerEnd, make, 77, "Set Layer End"));
        // Cameras, lights, 3D effect and 3D model layers start unrolled in 3D.
        const bool startsIn3D =
            kind == TypeEffect3DLayer || kind == TypeCameraLayer || kind == TypeLightLayer || kind == TypeModel3DLayer;
        // The value depends on the kind, since it must differ from the start state. A camera layer
        // has startsIn3D true and writes LayerDimensions_3DPlane; a grade layer has it false and
        // writes LayerDimensions_3DUnrolled. A new layer kind that starts unrolled has to be added
        // to the condition, otherwise its row would write the value already there.
        rows.push_back(Row(kind, FieldLayerDimensions, make,
                           startsIn3D ? LayerDimensions_3DPlane : LayerDimensions_3DUnrolled, "Set Layer Dimensions"));
        rows.push_back(Row(kind, FieldLayerMotionBlur, make, true, "Set Layer Motion Blur"));
        rows.push_back(Row(kind, FieldLayerBlendMode, make, Blend_Multiply, "Set Layer Blend Mode"));
        // This row sets the mode alone. The layer to turn towards is a separate field with its own
        // row below, so the two are not written together.
        rows.push_back(Row(kind, FieldLayerAlignment, make, AutoOrient_TowardsLayer, "Set Layer Alignment"));
        rows.push_back(Row(kind, FieldLayerAlignmentAxis, make, AutoOrientPathAxis_Z, "Set Layer Alignment Axis"));
        rows.push_back(Row(kind, FieldLayerAlignmentLayer, make, kOtherLayer, "Set Layer Alignment Layer"));
        rows.push_back(Row(kind, FieldLayerLabel, make, LabelNumber_12, "Set Layer Label"));
    }

    // Effects of every kind that has fields.
    for (const auto& [kind, pluginType] : std::vector<std::pair<int, int>>{{TypeVisualEffect, 0},
                                                                           {TypeAudioEffect, 1},
                                                                           {TypeAnyEffect, 0},
                                                                           {TypeGeometryEffect, 4},
                                                                           {TypeBehaviorEffect, 5}}) {
        // Lambdas could not capture a structured binding before C++20, so the plugin type is
        // copied into a plain variable. The lambdas below take it by value because they are called
        // after this loop and its list of pairs are gone.
        const int type = pluginType;
        // Five kinds times two fields give 10 rows. TypeAnyEffect uses plugin type 0, as
        // TypeVisualEffect does, so the same sort of object is reached under two kinds.
        rows.push_back(Row(
            kind, FieldEffectName, [type] { return MakeEffect(type); }, std::wstring(L"Glow"), "Set Effect Name"));
        rows.push_back(Row(
            kind, FieldEffectEnabled, [type] { return MakeEffect(type); }, false, "Set Effect Enabled"));
    }

    // The colour rows of particle systems and mobile emitters, each with its own texts.
    struct ColorRow {
        int field;
        // Two texts because the command names the kind of object, while the field number is common
        // to both.
        const char* particleText;
        const char* mobileText;
    };
    const ColorRow colorRows[] = {
        {FieldColorType, "Set Particle System Color Type", "Set Mobile Emitter Color Type"},
        {FieldAlphaType, "Set Particle System Alpha Type", "Set Mobile Emitter Alpha Type"},
        {FieldColorMix, "Set Particle System Color Mix", "Set Mobile Emitter Color Mix"},
        {FieldAlphaMix, "Set Particle System Alpha Mix", "Set Mobile Emitter Alpha Mix"},
        {FieldColorLoops, "Set Particle System Color Loops", "Set Mobile Emitter Color Loops"},
        {FieldAlphaLoops, "Set Particle System Alpha Loops", "Set Mobile Emitter Alpha Loops"},
        {FieldColorUseKeyFrames, "Set Particle System Color Use Keyframes", "Set Mobile Emitter Color Use Keyframes"},
        {FieldAlphaUseKeyFrames, "Set Particle System Alpha Use Keyframes", "Set Mobile Emitter Alpha Use Keyframes"},
    };
    // Eight fields times two kinds give 16 rows.
    for (const ColorRow& c : colorRows) {
        for (int kind : {TypeParticleSystem, TypeMobileEmitter}) {
            const auto make = kind == TypeParticleSystem ? std::function<boost::any()>(MakeParticleSystem)
                                                         : std::function<boost::any()>(MakeMobileEmitter);
            // Chosen by the same test as the maker, so object and text belong to the same kind:
            // for FieldColorMix and TypeMobileEmitter the row gets MakeMobileEmitter and "Set
            // Mobile Emitter Color Mix".
            const char* text = kind == TypeParticleSystem ? c.particleText : c.mobileText;
            // The value cannot be a plain column of ColorRow, since its type changes with the
            // field: enum values, an unsigned int or a bool. Row is therefore called separately in
            // each case with its own T.
            switch (c.field) {
            case FieldColorType:
            case FieldAlphaType: rows.push_back(Row(kind, c.field, make, pyxa::ColorSettings::Random, text)); break;
            case FieldColorMix:
            case FieldAlphaMix:
                rows.push_back(Row(kind, c.field, make, pyxa::ColorSettings::MixLastKeyFrame, text));
                break;
            case FieldColorLoops:
            case FieldAlphaLoops: rows.push_back(Row(kind, c.field, make, 4u, text)); break;
            // Left for FieldColorUseKeyFrames and FieldAlphaUseKeyFrames, the two on/off fields.
            // Any further entry in colorRows without a case would land here and get a bool, so a
            // field of another type needs a case first.
            default: rows.push_back(Row(kind, c.field, make, true, text)); break;
            }
        }
    }
    // Returned by value; the rows hold copies of their makers and values, so nothing in them
    // points back to locals of this function.
    return rows;
}

} // namespace
