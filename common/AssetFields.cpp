/*
 * Reads and writes the properties of assets and 3D model materials by number, so that generic code
 * can get, set and undo a property without knowing the class. Each object class has a table whose
 * rows tie a field code to a value type, a command text, a getter and a setter. Get and Set pick
 * the table by the type code and hand it the object and the field, so the type code must match the
 * object passed. The tables are built on first use, then shared unchanged by later calls.
 */
#include "common/AssetFields.h"

#include "common/DataField.h"
#include "common/DataType.h"
#include "common/FieldTable.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "engines/ledra/assets/SolidAsset.h"

#include <QtGlobal>

#include <cstdint>
#include <string>
#include <utility>

namespace kesp::ui::common {

namespace {

using namespace kesp::ledra;

// Rows of one asset class: the object is held as AbstractAsset and narrowed by the kind code.
template <typename Derived>
Derived& As(AbstractAsset& asset)
{
    // static_cast does no check at run time: if `asset` is not a Derived, the behaviour is
    // undefined. The cast holds because AssetTable chooses the table by the type code, so a row
    // for MediaAsset must stay out of the tables of other classes.
    return static_cast<Derived&>(asset);
}

// Returns a reference, so a setter called on the result changes the settings object itself and not
// a copy. The fog, motion blur and sampling rows go through here, while size, rate and duration go
// through Settings().
CompositionRenderSettings& Render(AbstractAsset& asset) { return As<CompositionAsset>(asset).RenderSettings(); }

Model3DImportOptions& Options(AbstractAsset& asset) { return As<Model3DAsset>(asset).SessionOptions(); }

// Builds a fresh table by value, so that each asset table extends its own copy. A row added here
// appears in all six asset tables at once; the material table does not start from it.
FieldTable<AbstractAsset> CommonAssetRows()
{
    FieldTable<AbstractAsset> t;
    // QT_TRANSLATE_NOOP only marks the text for the translation tools and yields the untranslated
    // literal. Whoever shows it has to translate it with the same context, "DataUtilities", which
    // every row of this file uses.
    t.Add<std::wstring>(
        FieldAssetName, QT_TRANSLATE_NOOP("DataUtilities", "Set Asset Name"), [](AbstractAsset& a) { return a.Name(); },
        [](AbstractAsset& a, const std::wstring& v) { a.SetName(v); });
    return t;
}

// Rows for TypeMediaAsset. Some act on the object returned by Override(), others on the MediaAsset
// itself, so a new row has to read and write in the same place.
const FieldTable<AbstractAsset>& MediaTable()
{
    // The lambda is called on the spot, which lets the table be filled row by row and still be
    // const. As a function-local static it is built on the first call, once even with several
    // threads, and the returned reference stays valid until static objects are destroyed at exit.
    // The other table functions follow the same pattern.
    static const FieldTable<AbstractAsset> table = [] {
        FieldTable<AbstractAsset> t = CommonAssetRows();
        // Flag and rate travel as one pair, so one edit changes both. Setting {true, 25.0} over
        // {false, 0.0} hands the setter the whole pair, and writing the old pair back restores
        // both parts. Model3DAnimationTable splits its rate and flag into two fields instead.
        t.Add<std::pair<bool, double>>(
            FieldMediaFrameRate, QT_TRANSLATE_NOOP("DataUtilities", "Set Media Frame Rate"),
            [](AbstractAsset& a) { return As<MediaAsset>(a).Override().FrameRate(); },
            [](AbstractAsset& a, const std::pair<bool, double>& v) { As<MediaAsset>(a).Override().SetFrameRate(v); });
        t.Add<std::pair<bool, PAR>>(
            FieldMediaPixelAspectRatio, QT_TRANSLATE_NOOP("DataUtilities", "Set Media Pixel Aspect Ratio"),
            [](AbstractAsset& a) { return As<MediaAsset>(a).Override().PixelAspectRatio(); },
            [](AbstractAsset& a, const std::pair<bool, PAR>& v) {
                As<MediaAsset>(a).Override().SetPixelAspectRatio(v);
            });
        // The in and out points are two fields. This row passes the value straight on without
        // comparing it with the out point, and a caller that moves both makes two edits.
        t.Add<int>(
            FieldTrimmerInPoint, QT_TRANSLATE_NOOP("DataUtilities", "Set Trimmer In Point"),
            [](AbstractAsset& a) { return As<MediaAsset>(a).TrimmerInPoint(); },
            [](AbstractAsset& a, int v) { As<MediaAsset>(a).SetTrimmerInPoint(v); });
        t.Add<int>(
            FieldTrimmerOutPoint, QT_TRANSLATE_NOOP("DataUtilities", "Set Trimmer Out Point"),
            [](AbstractAsset& a) { return As<MediaAsset>(a).TrimmerOutPoint(); },
            [](AbstractAsset& a, int v) { As<MediaAsset>(a).SetTrimmerOutPoint(v); });
        t.Add<std::pair<bool, AlphaMode>>(
            FieldMediaAlpha, QT_TRANSLATE_NOOP("DataUtilities", "Set Media Alpha"),
            [](AbstractAsset& a) { return As<MediaAsset>(a).Override().Alpha(); },
            [](AbstractAsset& a, const std::pair<bool, AlphaMode>& v) { As<MediaAsset>(a).Override().SetAlpha(v); });
        t.Add<std::pair<bool, YUVColorLevels>>(
            FieldMediaColorLevels, QT_TRANSLATE_NOOP("DataUtilities", "Set Media Color Levels"),
            [](AbstractAsset& a) { return As<MediaAsset>(a).Override().ColorLevels(); },
            [](AbstractAsset& a, const std::pair<bool, YUVColorLevels>& v) {
                As<MediaAsset>(a).Override().SetColorLevels(v);
            });
        t.Add<bool>(
            FieldMediaHardwareAcceleration, QT_TRANSLATE_NOOP("DataUtilities", "Set Media Hardware Acceleration"),
            [](AbstractAsset& a) { return As<MediaAsset>(a).HardwareAccelerationPermitted(); },
            [](AbstractAsset& a, bool v) { As<MediaAsset>(a).SetHardwareAccelerationPermitted(v); });
        // A placeholder for a choice of video stream: reads 0, stores nothing.
        t.Add<int>(
            FieldMediaVideoStream, QT_TRANSLATE_NOOP("DataUtilities", "Set Media Video Stream"),
            [](AbstractAsset&) { return 0; }, [](AbstractAsset&, int) {});
        // The index is a std::uint64_t here, while the video stream row above uses int, so the two
        // stream fields do not share a value type.
        t.Add<std::uint64_t>(
            FieldMediaAudioStream, QT_TRANSLATE_NOOP("DataUtilities", "Set Media Audio Stream"),
            [](AbstractAsset& a) { return As<MediaAsset>(a).AudioStreamIndex(); },
            [](AbstractAsset& a, std::uint64_t v) { As<MediaAsset>(a).SetAudioStreamIndex(v); });
        t.Add<std::pair<bool, ColorSpaceStd>>(
            FieldMediaColorSpace, QT_TRANSLATE_NOOP("DataUtilities", "Set Media Color Space"),
            [](AbstractAsset& a) { return As<MediaAsset>(a).Override().ColorSpace(); },
            [](AbstractAsset& a, const std::pair<bool, ColorSpaceStd>& v) {
                As<MediaAsset>(a).Override().SetColorSpace(v);
            });
        return t;
    }();
    return table;
}

// Rows for TypeImageAsset. The pixel aspect ratio has its own field code and a bare PAR, where the
// media row takes a flag and a PAR, so a value read from one does not fit the other as it is.
const FieldTable<AbstractAsset>& ImageTable()
{
    static const FieldTable<AbstractAsset> table = [] {
        FieldTable<AbstractAsset> t = CommonAssetRows();
        t.Add<PAR>(
            FieldImagePixelAspectRatio, QT_TRANSLATE_NOOP("DataUtilities", "Set Image Pixel Aspect Ratio"),
            [](AbstractAsset& a) { return As<ImageAsset>(a).PixelAspectRatio(); },
            [](AbstractAsset& a, PAR v) { As<ImageAsset>(a).SetPixelAspectRatio(v); });
        t.Add<std::pair<bool, AlphaMode>>(
            FieldImageAlpha, QT_TRANSLATE_NOOP("DataUtilities", "Set Image Alpha"),
            [](AbstractAsset& a) { return As<ImageAsset>(a).OverriddenAlpha(); },
            [](AbstractAsset& a, const std::pair<bool, AlphaMode>& v) { As<ImageAsset>(a).SetOverriddenAlpha(v); });
        return t;
    }();
    return table;
}

// Rows for TypeSolidAsset. The command texts call the same objects planes, as do some of the field
// names.
const FieldTable<AbstractAsset>& SolidTable()
{
    static const FieldTable<AbstractAsset> table = [] {
        FieldTable<AbstractAsset> t = CommonAssetRows();
        // Width is read through AbstractAsset but written through the narrowed type.
        // FieldAssetWidth is also used in CompositionTable with another setter and text, so a
        // field code means something only together with the type code.
        t.Add<int>(
            FieldAssetWidth, QT_TRANSLATE_NOOP("DataUtilities", "Set Plane Asset Width"),
            [](AbstractAsset& a) { return a.Width(); }, [](AbstractAsset& a, int v) { As<SolidAsset>(a).SetWidth(v); });
        t.Add<int>(
            FieldAssetHeight, QT_TRANSLATE_NOOP("DataUtilities", "Set Plane Asset Height"),
            [](AbstractAsset& a) { return a.Height(); },
            [](AbstractAsset& a, int v) { As<SolidAsset>(a).SetHeight(v); });
        t.Add<KespColor>(
            FieldPlaneAssetColor, QT_TRANSLATE_NOOP("DataUtilities", "Set Plane Asset Color"),
            [](AbstractAsset& a) { return As<SolidAsset>(a).Color(); },
            [](AbstractAsset& a, const KespColor& v) { As<SolidAsset>(a).SetColor(v); });
        // Media, images, planes and composite shots each have their own field code for this ratio;
        // this table holds a row for the plane code alone.
        t.Add<PAR>(
            FieldPlanePixelAspectRatio, QT_TRANSLATE_NOOP("DataUtilities", "Set Plane Pixel Aspect Ratio"),
            [](AbstractAsset& a) { return As<SolidAsset>(a).PixelAspectRatio(); },
            [](AbstractAsset& a, PAR v) { As<SolidAsset>(a).SetPixelAspectRatio(v); });
        return t;
    }();
    return table;
}

// Rows for TypeCompositionAsset, drawn from three places: Settings() for size, rate, duration and
// audio, RenderSettings() for fog, motion blur and sampling, and the asset itself for the in and
// out points, the current frame and the primary flag. A new row has to use the place that holds
// its value.
const FieldTable<AbstractAsset>& CompositionTable()
{
    static const FieldTable<AbstractAsset> table = [] {
        FieldTable<AbstractAsset> t = CommonAssetRows();
        // The getter asks the asset and the setter goes to Settings(), so the row depends on
        // Width() reporting the width kept there. If they differed, the old value read before an
        // edit would not be the one the edit overwrites. Height works the same way.
        t.Add<int>(
            FieldAssetWidth, QT_TRANSLATE_NOOP("DataUtilities", "Set Composite Shot Asset Width"),
            [](AbstractAsset& a) { return a.Width(); },
            [](AbstractAsset& a, int v) { As<CompositionAsset>(a).Settings().SetWidth(v); });
        t.Add<int>(
            FieldAssetHeight, QT_TRANSLATE_NOOP("DataUtilities", "Set Composite Shot Asset Height"),
            [](AbstractAsset& a) { return a.Height(); },
            [](AbstractAsset& a, int v) { As<CompositionAsset>(a).Settings().SetHeight(v); });
        // Counted in frames, so the length in seconds depends on the frame rate as well: 240
        // frames last 10 seconds at 24 frames per second and 8 seconds at 30.
        t.Add<int>(
            FieldCompositeShotDuration, QT_TRANSLATE_NOOP("DataUtilities", "Set Composite Shot Duration"),
            [](AbstractAsset& a) { return As<CompositionAsset>(a).Settings().FrameCount(); },
            [](AbstractAsset& a, int v) { As<CompositionAsset>(a).Settings().SetFrameCount(v); });
        // A double, so that rates such as 23.976 fit. Duration, in point, out point and current
        // frame are frame numbers in other fields, and this row converts none of them.
        t.Add<double>(
            FieldCompositeShotAssetFrameRate, QT_TRANSLATE_NOOP("DataUtilities", "Set Composite Shot Asset Frame Rate"),
            [](AbstractAsset& a) { return As<CompositionAsset>(a).Settings().FrameRate(); },
            [](AbstractAsset& a, double v) { As<CompositionAsset>(a).Settings().SetFrameRate(v); });
        t.Add<PAR>(
            FieldCompositeShotAssetPixelAspectRatio,
            QT_TRANSLATE_NOOP("DataUtilities", "Set Composite Shot Asset Pixel Aspect Ratio"),
            [](AbstractAsset& a) { return As<CompositionAsset>(a).Settings().PixelAspectRatio(); },
            [](AbstractAsset& a, PAR v) { As<CompositionAsset>(a).Settings().SetPixelAspectRatio(v); });
        t.Add<AudioSamplingRate>(
            FieldCompositeShotAudioSampleRate,
            QT_TRANSLATE_NOOP("DataUtilities", "Set Composite Shot Audio Sample Rate"),
            [](AbstractAsset& a) { return As<CompositionAsset>(a).Settings().AudioSampleRate(); },
            [](AbstractAsset& a, AudioSamplingRate v) { As<CompositionAsset>(a).Settings().SetAudioSampleRate(v); });
        // In and out points sit on the asset, not in Settings() with the frame count. The row
        // itself does not check the value against the duration or the out point.
        t.Add<int>(
            FieldCompositeShotInPoint, QT_TRANSLATE_NOOP("DataUtilities", "Set Composite Shot In Point"),
            [](AbstractAsset& a) { return As<CompositionAsset>(a).InPoint(); },
            [](AbstractAsset& a, int v) { As<CompositionAsset>(a).SetInPoint(v); });
        t.Add<int>(
            FieldCompositeShotOutPoint, QT_TRANSLATE_NOOP("DataUtilities", "Set Composite Shot Out Point"),
            [](AbstractAsset& a) { return As<CompositionAsset>(a).OutPoint(); },
            [](AbstractAsset& a, int v) { As<CompositionAsset>(a).SetOutPoint(v); });
        // Backed by the asset's CurrentFrame, although field and text say CTI. It makes the
        // current frame a field like any other, read and set by the same calls.
        t.Add<int>(
            FieldCompositeShotCTI, QT_TRANSLATE_NOOP("DataUtilities", "Set Composite Shot CTI"),
            [](AbstractAsset& a) { return As<CompositionAsset>(a).CurrentFrame(); },
            [](AbstractAsset& a, int v) { As<CompositionAsset>(a).SetCurrentFrame(v); });
        // The switch is a field of its own, and this row touches none of the distances, density,
        // falloff or colour.
        t.Add<bool>(
            FieldCompositeShotAssetFogEnabled,
            QT_TRANSLATE_NOOP("DataUtilities", "Set Composite Shot Asset Fog Enabled"),
            [](AbstractAsset& a) { return Render(a).FogEnabled(); },
            [](AbstractAsset& a, bool v) { Render(a).SetFogEnabled(v); });
        // Near and far distance are set one at a time, and neither row compares them. Going from
        // 100 and 200 to 300 and 400 with near first passes through near 300, far 200.
        t.Add<float>(
            FieldCompositeShotAssetFogNearDistance,
            QT_TRANSLATE_NOOP("DataUtilities", "Set Composite Shot Asset Fog Near Distance"),
            [](AbstractAsset& a) { return Render(a).FogNearDistance(); },
            [](AbstractAsset& a, float v) { Render(a).SetFogNearDistance(v); });
        t.Add<float>(
            FieldCompositeShotAssetFogFarDistance,
            QT_TRANSLATE_NOOP("DataUtilities", "Set Composite Shot Asset Fog Far Distance"),
            [](AbstractAsset& a) { return Render(a).FogFarDistance(); },
            [](AbstractAsset& a, float v) { Render(a).SetFogFarDistance(v); });
        t.Add<float>(
            FieldCompositeShotAssetFogDensity,
            QT_TRANSLATE_NOOP("DataUtilities", "Set Composite Shot Asset Fog Density"),
            [](AbstractAsset& a) { return Render(a).FogDensity(); },
            [](AbstractAsset& a, float v) { Render(a).SetFogDensity(v); });
        t.Add<CompositionRenderSettings::FalloffType>(
            FieldCompositeShotAssetFogFallOff,
            QT_TRANSLATE_NOOP("DataUtilities", "Set Composite Shot Asset Fog FallOff"),
            [](AbstractAsset& a) { return Render(a).FogFalloff(); },
            [](AbstractAsset& a, CompositionRenderSettings::FalloffType v) { Render(a).SetFogFalloff(v); });
        // As with fog, the switch is apart from the shutter angle and phase, which this row does
        // not write.
        t.Add<bool>(
            FieldCompositeShotAssetMotionBlurEnabled,
            QT_TRANSLATE_NOOP("DataUtilities", "Set Composite Shot Asset Motion Blur Enabled"),
            [](AbstractAsset& a) { return Render(a).MotionBlurEnabled(); },
            [](AbstractAsset& a, bool v) { Render(a).SetMotionBlurEnabled(v); });
        t.Add<float>(
            FieldCompositeShotAssetShutterAngle,
            QT_TRANSLATE_NOOP("DataUtilities", "Set Composite Shot Asset Shutter Angle"),
            [](AbstractAsset& a) { return Render(a).ShutterAngle(); },
            [](AbstractAsset& a, float v) { Render(a).SetShutterAngle(v); });
        t.Add<float>(
            FieldCompositeShotAssetShutterPhase,
            QT_TRANSLATE_NOOP("DataUtilities", "Set Composite Shot Asset Shutter Phase"),
            [](AbstractAsset& a) { return Render(a).ShutterPhase(); },
            [](AbstractAsset& a, float v) { Render(a).SetShutterPhase(v); });
        t.Add<KespColor>(
            FieldCompositeShotAssetFogColor, QT_TRANSLATE_NOOP("DataUtilities", "Set Composite Shot Asset Fog Color"),
            [](AbstractAsset& a) { return Render(a).FogColor(); },
            [](AbstractAsset& a, const KespColor& v) { Render(a).SetFogColor(v); });
        t.Add<int>(
            FieldCompositeShotAssetMaximumNumberOfSamples,
            QT_TRANSLATE_NOOP("DataUtilities", "Set Composite Shot Asset Maximum Number of Samples"),
            [](AbstractAsset& a) { return Render(a).MaxNumOfSamples(); },
            [](AbstractAsset& a, int v) { Render(a).SetMaxNumOfSamples(v); });
        t.Add<bool>(
            FieldCompositeShotAssetUseAdaptiveSamples,
            QT_TRANSLATE_NOOP("DataUtilities", "Set Composite Shot Asset Use Adaptive Samples"),
            [](AbstractAsset& a) { return Render(a).UseAdaptiveSamples(); },
            [](AbstractAsset& a, bool v) { Render(a).SetUseAdaptiveSamples(v); });
        // Changes this one composition and looks at no other. If only one composition may be
        // primary, that has to be arranged outside this row.
        t.Add<bool>(
            FieldCompositeShotAssetPrimary, QT_TRANSLATE_NOOP("DataUtilities", "Set Composite Shot Asset Primary"),
            [](AbstractAsset& a) { return As<CompositionAsset>(a).IsPrimary(); },
            [](AbstractAsset& a, bool v) { As<CompositionAsset>(a).SetPrimary(v); });
        return t;
    }();
    return table;
}

// Rows for TypeModel3DAsset. Apart from the name they all edit the object returned by
// SessionOptions(), one option per row, and nothing in the rows themselves reloads the model.
const FieldTable<AbstractAsset>& Model3DTable()
{
    static const FieldTable<AbstractAsset> table = [] {
        FieldTable<AbstractAsset> t = CommonAssetRows();
        t.Add<bool>(
            FieldModel3DAssetFlipZYAxis, QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Asset Flip ZY Axis"),
            [](AbstractAsset& a) { return Options(a).FlipZYAxis(); },
            [](AbstractAsset& a, bool v) { Options(a).SetFlipZYAxis(v); });
        t.Add<bool>(
            FieldModel3DAssetCenterAnchorPoint,
            QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Asset Center Anchor Point"),
            [](AbstractAsset& a) { return Options(a).CenterAnchorPoint(); },
            [](AbstractAsset& a, bool v) { Options(a).SetCenterAnchorPoint(v); });
        t.Add<bool>(
            FieldModel3DAssetAutoNormalize, QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Asset Auto Normalize"),
            [](AbstractAsset& a) { return Options(a).AutoNormalize(); },
            [](AbstractAsset& a, bool v) { Options(a).SetAutoNormalize(v); });
        t.Add<float>(
            FieldModel3DAssetModelScale, QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Asset Model Scale"),
            [](AbstractAsset& a) { return Options(a).ModelScale(); },
            [](AbstractAsset& a, float v) { Options(a).SetModelScale(v); });
        t.Add<LinearType>(
            FieldModel3DAssetModelUnits, QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Asset Model Units"),
            [](AbstractAsset& a) { return Options(a).ModelUnits(); },
            [](AbstractAsset& a, LinearType v) { Options(a).SetModelUnits(v); });
        // Generation mode, smoothing angle, flip and unify are four fields for normals. The angle
        // row writes its value whatever the mode is, since neither row looks at the other.
        t.Add<Model3DImportOptions::NormalGenerationType>(
            FieldModel3DAssetNormalGenerationMode,
            QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Asset Normal Generation Mode"),
            [](AbstractAsset& a) { return Options(a).NormalGenerationMode(); },
            [](AbstractAsset& a, Model3DImportOptions::NormalGenerationType v) {
                Options(a).SetNormalGenerationMode(v);
            });
        t.Add<float>(
            FieldModel3DAssetAutoSmoothingAngle,
            QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Asset Auto Smoothing Angle"),
            [](AbstractAsset& a) { return Options(a).AutoSmoothingAngle(); },
            [](AbstractAsset& a, float v) { Options(a).SetAutoSmoothingAngle(v); });
        t.Add<bool>(
            FieldModel3DAssetFlipNormals, QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Asset Flip Normals"),
            [](AbstractAsset& a) { return Options(a).FlipNormals(); },
            [](AbstractAsset& a, bool v) { Options(a).SetFlipNormals(v); });
        t.Add<bool>(
            FieldModel3DAssetFlipUVCoordinates,
            QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Asset Flip UV Coordinates"),
            [](AbstractAsset& a) { return Options(a).FlipUVCoordinates(); },
            [](AbstractAsset& a, bool v) { Options(a).SetFlipUVCoordinates(v); });
        t.Add<bool>(
            FieldModel3DAssetUnifyNormals, QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Asset Unify Normals"),
            [](AbstractAsset& a) { return Options(a).UnifyNormals(); },
            [](AbstractAsset& a, bool v) { Options(a).SetUnifyNormals(v); });
        return t;
    }();
    return table;
}

// Rows for TypeModel3DAnimationAsset. The frame rate and its override flag are two fields here, so
// the setter of one has to leave the other as it found it.
const FieldTable<AbstractAsset>& Model3DAnimationTable()
{
    static const FieldTable<AbstractAsset> table = [] {
        FieldTable<AbstractAsset> t = CommonAssetRows();
        t.Add<double>(
            FieldModel3DAnimationFrameRate, QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Animation Frame Rate"),
            // The override's rate, apart from its flag (9302): read and written alike, so that
            // undo gives back what was there.
            [](AbstractAsset& a) { return As<Model3DAnimationAsset>(a).OverriddenFrameRate(); },
            [](AbstractAsset& a, double v) {
                auto& animation = As<Model3DAnimationAsset>(a);
                // Saved before the write, so that whatever SetOverriddenFrameRate does to the flag
                // can be reversed. With a rate of 24 and the flag off, writing 30 has to end with
                // 30 and the flag still off; reading the flag after the write would keep whatever
                // the write had made of it.
                const bool overridden = animation.IsFrameRateOverridden();
                animation.SetOverriddenFrameRate(v);
                animation.SetFrameRateOverridden(overridden);
            });
        // Writes the flag alone. Turning the override on with a new rate therefore takes two
        // edits, one for each field.
        t.Add<bool>(
            FieldModel3DAnimationFrameRateOverridden,
            QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Animation Frame Rate Overridden"),
            [](AbstractAsset& a) { return As<Model3DAnimationAsset>(a).IsFrameRateOverridden(); },
            [](AbstractAsset& a, bool v) { As<Model3DAnimationAsset>(a).SetFrameRateOverridden(v); });
        return t;
    }();
    return table;
}

// Adds one filename row for a texture slot of the material; the thirteen calls in MaterialTable
// differ only in field code, text and slot. The caller wraps `text` in QT_TRANSLATE_NOOP, because
// the translation tools look for the literal in the source and could not follow a variable here.
void AddTextureRow(FieldTable<Model3DMaterial>& t, int field, const char* text, Model3DMaterial::TextureMap map)
{
    // `map` is captured by value: the lambdas stay in the table after this function has returned,
    // and a captured reference would dangle. Since they carry state, Add has to accept more than
    // plain function pointers.
    t.Add<std::wstring>(
        field, text, [map](Model3DMaterial& m) { return m.TextureMapFilename(map); },
        [map](Model3DMaterial& m, const std::wstring& v) { m.SetTextureMapFilename(map, v); });
}

// Rows for TypeModel3DMaterial. The objects are Model3DMaterial and not AbstractAsset, so the
// table has another type, needs no narrowing and does not take the common name row; a material
// brings its own name field.
const FieldTable<Model3DMaterial>& MaterialTable()
{
    static const FieldTable<Model3DMaterial> table = [] {
        FieldTable<Model3DMaterial> t;
        t.Add<std::wstring>(
            FieldModel3DMaterialName, QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Name"),
            [](Model3DMaterial& m) { return m.Name(); },
            [](Model3DMaterial& m, const std::wstring& v) { m.SetName(v); });
        t.Add<KespColor>(
            FieldModel3DMaterialDiffuseColor, QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Diffuse Color"),
            [](Model3DMaterial& m) { return m.DiffuseColor(); },
            [](Model3DMaterial& m, const KespColor& v) { m.SetDiffuseColor(v); });
        t.Add<KespColor>(
            FieldModel3DMaterialSpecularColor,
            QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Specular Color"),
            [](Model3DMaterial& m) { return m.SpecularColor(); },
            [](Model3DMaterial& m, const KespColor& v) { m.SetSpecularColor(v); });
        t.Add<KespColor>(
            FieldModel3DMaterialAmbientColor, QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Ambient Color"),
            [](Model3DMaterial& m) { return m.AmbientColor(); },
            [](Model3DMaterial& m, const KespColor& v) { m.SetAmbientColor(v); });
        t.Add<KespColor>(
            FieldModel3DMaterialEmissiveColor,
            QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Emissive Color"),
            [](Model3DMaterial& m) { return m.EmissiveColor(); },
            [](Model3DMaterial& m, const KespColor& v) { m.SetEmissiveColor(v); });
        t.Add<float>(
            FieldModel3DMaterialShininess, QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Shininess"),
            [](Model3DMaterial& m) { return m.Shininess(); }, [](Model3DMaterial& m, float v) { m.SetShininess(v); });
        t.Add<float>(
            FieldModel3DMaterialDiffuseReflectivity,
            QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Diffuse Reflectivity"),
            [](Model3DMaterial& m) { return m.DiffuseReflectivity(); },
            [](Model3DMaterial& m, float v) { m.SetDiffuseReflectivity(v); });
        t.Add<float>(
            FieldModel3DMaterialSpecularReflectivity,
            QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Specular Reflectivity"),
            [](Model3DMaterial& m) { return m.SpecularReflectivity(); },
            [](Model3DMaterial& m, float v) { m.SetSpecularReflectivity(v); });
        t.Add<float>(
            FieldModel3DMaterialOpacity, QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Opacity"),
            [](Model3DMaterial& m) { return m.Opacity(); }, [](Model3DMaterial& m, float v) { m.SetOpacity(v); });
        t.Add<float>(
            FieldModel3DMaterialMaximumBumpDepth,
            QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Maximum Bump Depth"),
            [](Model3DMaterial& m) { return m.MaxBumpDepth(); },
            [](Model3DMaterial& m, float v) { m.SetMaxBumpDepth(v); });
        t.Add<float>(
            FieldModel3DMaterialRefractionIndex,
            QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Refraction Index"),
            [](Model3DMaterial& m) { return m.RefractionIndex(); },
            [](Model3DMaterial& m, float v) { m.SetRefractionIndex(v); });
        t.Add<float>(
            FieldModel3DMaterialRefractionAmount,
            QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Refraction Amount"),
            [](Model3DMaterial& m) { return m.RefractionAmount(); },
            [](Model3DMaterial& m, float v) { m.SetRefractionAmount(v); });
        t.Add<IlluminationType>(
            FieldModel3DMaterialIlluminationModel,
            QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Illumination Model"),
            [](Model3DMaterial& m) { return m.IlluminationModel(); },
            [](Model3DMaterial& m, IlluminationType v) { m.SetIlluminationModel(v); });
        // Read from the result of GetCookTorranceSettings(), but written through a setter for this
        // one member, so that roughness and specular reflectance, which have fields of their own,
        // need not be passed along. The metallic-roughness and specular-glossiness factors are
        // handled the same way.
        t.Add<qvtl::matl::QvPoint3_32f>(
            FieldModel3DMaterialFresnel, QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Fresnel"),
            [](Model3DMaterial& m) { return m.GetCookTorranceSettings().fresnel; },
            [](Model3DMaterial& m, const qvtl::matl::QvPoint3_32f& v) { m.SetCookTorranceFresnel(v); });
        // One of three roughness numbers in this table, along with the metallic-roughness factor
        // and the clear coat factor. Each has its own settings member and field code, and a value
        // set here does not go to the others.
        t.Add<float>(
            FieldModel3DMaterialRoughness, QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Roughness"),
            [](Model3DMaterial& m) { return m.GetCookTorranceSettings().roughness; },
            [](Model3DMaterial& m, float v) { m.SetCookTorranceRoughness(v); });
        t.Add<float>(
            FieldModel3DMaterialSpecularReflectance,
            QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Specular Reflectance"),
            [](Model3DMaterial& m) { return m.GetCookTorranceSettings().specularReflectance; },
            [](Model3DMaterial& m, float v) { m.SetCookTorranceSpecularReflectance(v); });
        t.Add<ReflectionType>(
            FieldModel3DMaterialReflectionMode,
            QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Reflection Mode"),
            [](Model3DMaterial& m) { return m.ReflectionMode(); },
            [](Model3DMaterial& m, ReflectionType v) { m.SetReflectionMode(v); });
        t.Add<bool>(
            FieldModel3DMaterialOverride, QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Override"),
            [](Model3DMaterial& m) { return m.OverrideMaterial(); },
            [](Model3DMaterial& m, bool v) { m.SetOverrideMaterial(v); });
        t.Add<float>(
            FieldModel3DMaterialOcclusionStrength,
            QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Occlusion strength"),
            [](Model3DMaterial& m) { return m.OcclusionStrength(); },
            [](Model3DMaterial& m, float v) { m.SetOcclusionStrength(v); });
        t.Add<float>(
            FieldModel3DMaterialMetallicRoughnessRoughnessFactor,
            QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Metallic-Roughness Roughness Factor"),
            [](Model3DMaterial& m) { return m.GetMetallicRoughnessSettings().roughnessFactor; },
            [](Model3DMaterial& m, float v) { m.SetMRRoughnessFactor(v); });
        t.Add<float>(
            FieldModel3DMaterialMetallicRoughnessMetallicFactor,
            QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Metallic-Roughness Metallic Factor"),
            [](Model3DMaterial& m) { return m.GetMetallicRoughnessSettings().metallicFactor; },
            [](Model3DMaterial& m, float v) { m.SetMRMetallicFactor(v); });
        t.Add<float>(
            FieldModel3DMaterialAlphaCutOff, QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Alpha Cut Off"),
            [](Model3DMaterial& m) { return m.GetAlphaCutOff(); },
            [](Model3DMaterial& m, float v) { m.SetAlphaCutOff(v); });
        // Model3DMaterial::AlphaMode has to be qualified: the plain name AlphaMode in this file is
        // the type of the media and image alpha rows.
        t.Add<Model3DMaterial::AlphaMode>(
            FieldModel3DMaterialAlphaMode, QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Alpha Mode"),
            [](Model3DMaterial& m) { return m.GetAlphaMode(); },
            [](Model3DMaterial& m, Model3DMaterial::AlphaMode v) { m.SetAlphaMode(v); });
        t.Add<float>(
            FieldModel3DMaterialMetallicRoughnessClearCoatFactor,
            QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Metallic-Roughness Clear Coat Factor"),
            [](Model3DMaterial& m) { return m.GetMetallicRoughnessSettings().clearCoatFactor; },
            [](Model3DMaterial& m, float v) { m.SetMRClearCoatFactor(v); });
        t.Add<float>(
            FieldModel3DMaterialMetallicRoughnessClearCoatRoughnessFactor,
            QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Metallic-Roughness Clear Coat Roughness Factor"),
            [](Model3DMaterial& m) { return m.GetMetallicRoughnessSettings().clearCoatRoughnessFactor; },
            [](Model3DMaterial& m, float v) { m.SetMRClearCoatRoughnessFactor(v); });
        // The only number this table takes from the specular-glossiness settings; the matching
        // textures are the last two rows.
        t.Add<float>(
            FieldModel3DMaterialSpecularGlossinessGlossinessFactor,
            QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Specular-Glossiness Glossiness Factor"),
            [](Model3DMaterial& m) { return m.GetSpecularGlossinessSettings().glossinessFactor; },
            [](Model3DMaterial& m, float v) { m.SetSGGlossinessFactor(v); });
        // Field code and slot are paired by hand in these calls. The field is a plain int, so a
        // wrong code still compiles, and the edit would then reach another texture than the one
        // its text names.
        AddTextureRow(t, FieldModel3DMaterialDiffuseTextureFilename,
                      QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Diffuse Texture Filename"),
                      Model3DMaterial::Diffuse);
        AddTextureRow(t, FieldModel3DMaterialSpecularTextureFilename,
                      QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Specular Texture Filename"),
                      Model3DMaterial::Specular);
        AddTextureRow(t, FieldModel3DMaterialBumpTextureFilename,
                      QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Bump Texture Filename"),
                      Model3DMaterial::Bump);
        AddTextureRow(t, FieldModel3DMaterialNormalTextureFilename,
                      QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Normal Texture Filename"),
                      Model3DMaterial::Normal);
        AddTextureRow(t, FieldModel3DMaterialEmissiveTextureFilename,
                      QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Emissive Texture Filename"),
                      Model3DMaterial::Emissive);
        AddTextureRow(t, FieldModel3DMaterialOcclusionTextureFilename,
                      QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Occlusion Texture Filename"),
                      Model3DMaterial::Occlusion);
        AddTextureRow(t, FieldModel3DMaterialMetallicTextureFilename,
                      QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Metallic Texture Filename"),
                      Model3DMaterial::Metallic);
        AddTextureRow(t, FieldModel3DMaterialRoughnessTextureFilename,
                      QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Roughness Texture Filename"),
                      Model3DMaterial::Roughness);
        AddTextureRow(t, FieldModel3DMaterialClearCoatIntensityTextureFilename,
                      QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Clear Coat Intensity Texture Filename"),
                      Model3DMaterial::ClearCoatIntensity);
        AddTextureRow(t, FieldModel3DMaterialClearCoatRoughnessTextureFilename,
                      QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Clear Coat Roughness Texture Filename"),
                      Model3DMaterial::ClearCoatRoughness);
        AddTextureRow(t, FieldModel3DMaterialClearCoatNormalTextureFilename,
                      QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Clear Coat Normal Texture Filename"),
                      Model3DMaterial::ClearCoatNormal);
        // SG_Specular is a slot apart from Specular, which has its own row above, so the two
        // filenames are set separately.
        AddTextureRow(
            t, FieldModel3DMaterialSpecularGlossinessSpecularTextureFilename,
            QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Specular-Glossiness Specular Texture Filename"),
            Model3DMaterial::SG_Specular);
        AddTextureRow(
            t, FieldModel3DMaterialSpecularGlossinessGlossinessTextureFilename,
            QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Specular-Glossiness Glossiness Texture Filename"),
            Model3DMaterial::SG_Glossiness);
        return t;
    }();
    return table;
}

// Maps a type code to its table; null means that the type has none here. The pointer leads to a
// static table, so callers must not delete it. A new asset type needs a case here, and Handles,
// Get and Set then follow without change. Materials cannot be listed, as their table has another
// element type, so callers test for them first.
const FieldTable<AbstractAsset>* AssetTable(int type)
{
    switch (type) {
    case TypeMediaAsset: return &MediaTable();
    case TypeImageAsset: return &ImageTable();
    case TypeSolidAsset: return &SolidTable();
    case TypeCompositionAsset: return &CompositionTable();
    case TypeModel3DAsset: return &Model3DTable();
    case TypeModel3DAnimationAsset: return &Model3DAnimationTable();
    default: return nullptr;
    }
}

} // namespace

// Tells whether Get and Set have a table for `type`; it says nothing about a single field. For an
// asset type the first call also builds its table.
bool AssetFields::Handles(int type) { return type == TypeModel3DMaterial || AssetTable(type) != nullptr; }

// Returns the field's value wrapped in boost::any. `object` has to hold an object of the class
// that `type` names: the code alone picks the table, and the casts in its rows rely on it.
boost::any AssetFields::Get(int type, const boost::any& object, int field)
{
    if (type == TypeModel3DMaterial)
        return MaterialTable().Get(object, field);
    if (const FieldTable<AbstractAsset>* table = AssetTable(type))
        return table->Get(object, field);
    // Reached for a type without a table, that is when Handles(type) is false. An unknown field of
    // a known type does not get here; it is left to the table's own Get.
    throw std::invalid_argument("Unknown object type or field");
}

// Same dispatch as Get, so a type and field go to the same table for reading and writing. `value`
// has to suit the type the row was added with, for example std::wstring for a name or the whole
// pair for a media frame rate. The table's result is passed on as it is.
const char* AssetFields::Set(int type, const boost::any& object, int field, const boost::any& value)
{
    if (type == TypeModel3DMaterial)
        return MaterialTable().Set(object, field, value);
    if (const FieldTable<AbstractAsset>* table = AssetTable(type))
        return table->Set(object, field, value);
    // An unknown type throws before anything is changed.
    throw std::invalid_argument("Unknown object type");
}

} // namespace kesp::ui::common
