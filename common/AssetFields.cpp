#include "common/AssetFields.h"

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

#include <string>

namespace kesp::ui::common {

namespace {

using namespace kesp::ledra;

// Rows of one asset class: the object is held as AbstractAsset and narrowed by the kind code.
template <typename Derived>
Derived& As(AbstractAsset& asset)
{
    return static_cast<Derived&>(asset);
}

FieldTable<AbstractAsset> CommonAssetRows()
{
    FieldTable<AbstractAsset> t;
    t.Add<std::wstring>(2505, QT_TRANSLATE_NOOP("DataUtilities", "Set Asset Name"),
                        [](AbstractAsset& a) { return a.Name(); },
                        [](AbstractAsset& a, const std::wstring& v) { a.SetName(v); });
    return t;
}

const FieldTable<AbstractAsset>& MediaTable()
{
    static const FieldTable<AbstractAsset> table = [] {
        FieldTable<AbstractAsset> t = CommonAssetRows();
        t.Add<int>(2805, QT_TRANSLATE_NOOP("DataUtilities", "Set Trimmer In Point"),
                   [](AbstractAsset& a) { return As<MediaAsset>(a).TrimmerInPoint(); },
                   [](AbstractAsset& a, int v) { As<MediaAsset>(a).SetTrimmerInPoint(v); });
        t.Add<int>(2806, QT_TRANSLATE_NOOP("DataUtilities", "Set Trimmer Out Point"),
                   [](AbstractAsset& a) { return As<MediaAsset>(a).TrimmerOutPoint(); },
                   [](AbstractAsset& a, int v) { As<MediaAsset>(a).SetTrimmerOutPoint(v); });
        // A placeholder for a choice of video stream: reads 0, stores nothing.
        t.Add<int>(2811, QT_TRANSLATE_NOOP("DataUtilities", "Set Media Video Stream"),
                   [](AbstractAsset&) { return 0; }, [](AbstractAsset&, int) {});
        return t;
    }();
    return table;
}

const FieldTable<AbstractAsset>& ImageTable()
{
    static const FieldTable<AbstractAsset> table = CommonAssetRows();
    return table;
}

const FieldTable<AbstractAsset>& SolidTable()
{
    static const FieldTable<AbstractAsset> table = [] {
        FieldTable<AbstractAsset> t = CommonAssetRows();
        t.Add<int>(2506, QT_TRANSLATE_NOOP("DataUtilities", "Set Plane Asset Width"),
                   [](AbstractAsset& a) { return a.Width(); },
                   [](AbstractAsset& a, int v) { As<SolidAsset>(a).SetWidth(v); });
        t.Add<int>(2507, QT_TRANSLATE_NOOP("DataUtilities", "Set Plane Asset Height"),
                   [](AbstractAsset& a) { return a.Height(); },
                   [](AbstractAsset& a, int v) { As<SolidAsset>(a).SetHeight(v); });
        t.Add<KespColor>(2701, QT_TRANSLATE_NOOP("DataUtilities", "Set Plane Asset Color"),
                         [](AbstractAsset& a) { return As<SolidAsset>(a).Color(); },
                         [](AbstractAsset& a, const KespColor& v) { As<SolidAsset>(a).SetColor(v); });
        return t;
    }();
    return table;
}

const FieldTable<AbstractAsset>& CompositionTable()
{
    static const FieldTable<AbstractAsset> table = [] {
        FieldTable<AbstractAsset> t = CommonAssetRows();
        t.Add<int>(2506, QT_TRANSLATE_NOOP("DataUtilities", "Set Composite Shot Asset Width"),
                   [](AbstractAsset& a) { return a.Width(); },
                   [](AbstractAsset& a, int v) { As<CompositionAsset>(a).Settings().SetWidth(v); });
        t.Add<int>(2507, QT_TRANSLATE_NOOP("DataUtilities", "Set Composite Shot Asset Height"),
                   [](AbstractAsset& a) { return a.Height(); },
                   [](AbstractAsset& a, int v) { As<CompositionAsset>(a).Settings().SetHeight(v); });
        t.Add<int>(2601, QT_TRANSLATE_NOOP("DataUtilities", "Set Composite Shot Duration"),
                   [](AbstractAsset& a) { return As<CompositionAsset>(a).Settings().FrameCount(); },
                   [](AbstractAsset& a, int v) { As<CompositionAsset>(a).Settings().SetFrameCount(v); });
        t.Add<double>(2604, QT_TRANSLATE_NOOP("DataUtilities", "Set Composite Shot Asset Frame Rate"),
                      [](AbstractAsset& a) { return As<CompositionAsset>(a).Settings().FrameRate(); },
                      [](AbstractAsset& a, double v) { As<CompositionAsset>(a).Settings().SetFrameRate(v); });
        t.Add<PAR>(2605, QT_TRANSLATE_NOOP("DataUtilities", "Set Composite Shot Asset Pixel Aspect Ratio"),
                   [](AbstractAsset& a) { return As<CompositionAsset>(a).Settings().PixelAspectRatio(); },
                   [](AbstractAsset& a, PAR v) { As<CompositionAsset>(a).Settings().SetPixelAspectRatio(v); });
        t.Add<AudioSamplingRate>(
            2606, QT_TRANSLATE_NOOP("DataUtilities", "Set Composite Shot Audio Sample Rate"),
            [](AbstractAsset& a) { return As<CompositionAsset>(a).Settings().AudioSampleRate(); },
            [](AbstractAsset& a, AudioSamplingRate v) { As<CompositionAsset>(a).Settings().SetAudioSampleRate(v); });
        return t;
    }();
    return table;
}

const FieldTable<AbstractAsset>& Model3DTable()
{
    static const FieldTable<AbstractAsset> table = CommonAssetRows();
    return table;
}

const FieldTable<AbstractAsset>& Model3DAnimationTable()
{
    static const FieldTable<AbstractAsset> table = CommonAssetRows();
    return table;
}

void AddTextureRow(FieldTable<Model3DMaterial>& t, int field, const char* text, Model3DMaterial::TextureMap map)
{
    t.Add<std::wstring>(field, text, [map](Model3DMaterial& m) { return m.TextureMapFilename(map); },
                        [map](Model3DMaterial& m, const std::wstring& v) { m.SetTextureMapFilename(map, v); });
}

const FieldTable<Model3DMaterial>& MaterialTable()
{
    static const FieldTable<Model3DMaterial> table = [] {
        FieldTable<Model3DMaterial> t;
        t.Add<std::wstring>(9500, QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Name"),
                            [](Model3DMaterial& m) { return m.Name(); },
                            [](Model3DMaterial& m, const std::wstring& v) { m.SetName(v); });
        AddTextureRow(t, 9501, QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Diffuse Texture Filename"),
                      Model3DMaterial::Diffuse);
        AddTextureRow(t, 9502, QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Specular Texture Filename"),
                      Model3DMaterial::Specular);
        AddTextureRow(t, 9511, QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Bump Texture Filename"),
                      Model3DMaterial::Bump);
        AddTextureRow(t, 9512, QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Normal Texture Filename"),
                      Model3DMaterial::Normal);
        AddTextureRow(t, 9522, QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Emissive Texture Filename"),
                      Model3DMaterial::Emissive);
        AddTextureRow(t, 9523, QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Occlusion Texture Filename"),
                      Model3DMaterial::Occlusion);
        AddTextureRow(t, 9525, QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Metallic Texture Filename"),
                      Model3DMaterial::Metallic);
        AddTextureRow(t, 9526, QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Roughness Texture Filename"),
                      Model3DMaterial::Roughness);
        AddTextureRow(t, 9532,
                      QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Clear Coat Intensity Texture Filename"),
                      Model3DMaterial::ClearCoatIntensity);
        AddTextureRow(t, 9534,
                      QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Clear Coat Roughness Texture Filename"),
                      Model3DMaterial::ClearCoatRoughness);
        AddTextureRow(t, 9535,
                      QT_TRANSLATE_NOOP("DataUtilities", "Set 3D Model Material Clear Coat Normal Texture Filename"),
                      Model3DMaterial::ClearCoatNormal);
        AddTextureRow(t, 9536,
                      QT_TRANSLATE_NOOP("DataUtilities",
                                        "Set 3D Model Material Specular-Glossiness Specular Texture Filename"),
                      Model3DMaterial::SG_Specular);
        AddTextureRow(t, 9537,
                      QT_TRANSLATE_NOOP("DataUtilities",
                                        "Set 3D Model Material Specular-Glossiness Glossiness Texture Filename"),
                      Model3DMaterial::SG_Glossiness);
        return t;
    }();
    return table;
}

const FieldTable<AbstractAsset>* AssetTable(int type)
{
    switch (type) {
    case 1401: return &MediaTable();
    case 1402: return &ImageTable();
    case 1403: return &SolidTable();
    case 1404: return &CompositionTable();
    case 1405: return &Model3DTable();
    case 1408: return &Model3DAnimationTable();
    default: return nullptr;
    }
}

} // namespace

bool AssetFields::Handles(int type)
{
    return type == 1407 || AssetTable(type) != nullptr;
}

boost::any AssetFields::Get(int type, const boost::any& object, int field)
{
    if (type == 1407)
        return MaterialTable().Get(object, field);
    if (const FieldTable<AbstractAsset>* table = AssetTable(type))
        return table->Get(object, field);
    throw std::invalid_argument("Unknown object type or field");
}

const char* AssetFields::Set(int type, const boost::any& object, int field, const boost::any& value)
{
    if (type == 1407)
        return MaterialTable().Set(object, field, value);
    if (const FieldTable<AbstractAsset>* table = AssetTable(type))
        return table->Set(object, field, value);
    throw std::invalid_argument("Unknown object type");
}

} // namespace kesp::ui::common
