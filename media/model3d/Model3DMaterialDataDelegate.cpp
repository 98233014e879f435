/*
 * Drives the editing of one material from constant tables: one gives each field's id, label and
 * kind, one says which rows each illumination model shows, and one holds the missing-file message
 * of each texture slot. Reads go from Data or Default through Private::Read to the field's getter
 * and differ just in which material is passed, the live one or the snapshot. Writes go through
 * SetData, which picks the setter by the field's kind. Selection flags, row visibility and the
 * file lookup cache live in Private and belong to neither material. RootItem has to run before
 * VisibleRole is read, because it fills the map of rows that role looks in.
 */
#include "media/model3d/Model3DMaterialDataDelegate.h"

#include "commands/RelinkAssetCmd.h"
#include "common/CommonModel.h"
#include "common/RelinkFile.h"
#include "common/application/KespDocument.h"
#include "common/rows/EditorDescriptors.h"
#include "common/rows/TreeItem.h"
#include "dialogs/RelinkUtilities.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "projectio/KespFileFilter.h"
#include "projectio/MediaHandler.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QtDebug>

#include <array>
#include <stdexcept>

namespace kesp::ui::common {
namespace {

using ledra::Model3DMaterial;
using Roles = Model3DMaterialItemModel::Roles;
using Value = Model3DMaterialItemModel::Value;
using Map = Model3DMaterial::TextureMap;

// Has to equal the context spelled out in the QT_TRANSLATE_NOOP literals below: translations are
// looked up by context and source text together, and a mismatch would show the untranslated text.
constexpr const char* Context = "kesp::ui::common::Model3DMaterialDataDelegate";

// Translates when called, so the tables can hold plain source strings and still follow the
// translator installed at the time the rows or messages are built.
QString Tr(const char* text) { return QCoreApplication::translate(Context, text); }

// The kinds of value a material field holds and the editor its row carries.
enum class Kind { Path, Color, Float, Percent, Illumination, AlphaMode, Reflection, Fresnel, Flag };

// One line of the field table. The kind decides which of the later members matter: the range and
// precision are read for Kind::Float, the slot for Kind::Path.
struct Field {
    int id;
    const char* label;
    Kind kind;
    // Range handed to the editor. ReadValue and WriteFloat do not clamp to it, so a value set by
    // other means can lie outside.
    float minimum = 0.0f;
    float maximum = 0.0f;
    int precision = 0;
    // The TextureMap value of a Path field, stored as int; -1 marks a field without a texture.
    // Because it is the last member, Path entries have to spell out the three zeros before it.
    int slot = -1;
};

// The rows in the order they are built; the override flag (9521) last, as it has no row.
const std::array<Field, 38> Fields = {{
    {9501, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Diffuse Map"), Kind::Path, 0, 0, 0,
     Map::Diffuse},
    {9502, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Specular Map"), Kind::Path, 0, 0, 0,
     Map::Specular},
    {9512, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Normal Map"), Kind::Path, 0, 0, 0,
     Map::Normal},
    {9511, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Bump Map"), Kind::Path, 0, 0, 0,
     Map::Bump},
    {9513, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Max Bump Depth"), Kind::Float, 0, 100,
     1},
    {9522, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Emissive Map"), Kind::Path, 0, 0, 0,
     Map::Emissive},
    {9523, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Occlusion Map"), Kind::Path, 0, 0, 0,
     Map::Occlusion},
    {9524, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Occlusion Strength"), Kind::Percent},
    {9525, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Metallic Map"), Kind::Path, 0, 0, 0,
     Map::Metallic},
    {9526, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Roughness Map"), Kind::Path, 0, 0, 0,
     Map::Roughness},
    {9536, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "SG Specular Map"), Kind::Path, 0, 0, 0,
     Map::SG_Specular},
    {9537, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "SG Glossiness Map"), Kind::Path, 0, 0, 0,
     Map::SG_Glossiness},
    {9503, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Diffuse Color"), Kind::Color},
    {9504, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Specular Color"), Kind::Color},
    {9505, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Ambient Color"), Kind::Color},
    {9506, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Emissive Color"), Kind::Color},
    {9516, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Illumination Model"),
     Kind::Illumination},
    {9507, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Shininess"), Kind::Float, 1, 1000, 1},
    {9517, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Fresnel"), Kind::Fresnel},
    {9518, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Roughness"), Kind::Percent},
    {9519, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Specular Reflectance"), Kind::Percent},
    {9527, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Roughness Strength"), Kind::Percent},
    {9528, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Metallic Strength"), Kind::Percent},
    {9538, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "SG Glossiness Strength"), Kind::Percent},
    {9529, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Alpha Cut Off"), Kind::Percent},
    {9530, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Alpha Mode"), Kind::AlphaMode},
    {9531, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Clear Coat Strength"), Kind::Percent},
    {9532, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Clear Coat Intensity Map"), Kind::Path,
     0, 0, 0, Map::ClearCoatIntensity},
    {9533, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Clear Coat Roughness Strength"),
     Kind::Percent},
    {9534, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Clear Coat Roughness Map"), Kind::Path,
     0, 0, 0, Map::ClearCoatRoughness},
    {9535, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Clear Coat Normal Map"), Kind::Path, 0,
     0, 0, Map::ClearCoatNormal},
    {9508, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Diffuse Reflectivity"), Kind::Percent},
    {9509, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Specular Reflectivity"), Kind::Percent},
    {9520, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Reflection Mode"), Kind::Reflection},
    {9514, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Index of Refraction"), Kind::Float, 1,
     3.55f, 2},
    {9515, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Refraction Amount"), Kind::Percent},
    {9510, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Opacity"), Kind::Percent},
    {9521, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Override Material"), Kind::Flag},
}};

// The rows whose visibility follows the illumination model: shown under Phong, Cook-Torrance,
// metallic-roughness and specular-glossiness.
struct Visibility {
    int id;
    // Indexed by the illumination model number, 0 to 3, in the same order as the choices EditorOf
    // offers. The specular color (9504), for example, has true, true, false, true, so it is hidden
    // just for model 2, metallic-roughness.
    std::array<bool, 4> shown;
};
// A field without an entry here keeps its row visible under every model, as the diffuse map (9501)
// and normal map (9512) do. VisibleRole can be read just for the ids listed here.
const std::array<Visibility, 23> VisibilityTable = {{
    {9502, {true, true, false, false}},  {9504, {true, true, false, true}},   {9505, {true, true, false, false}},
    {9507, {true, false, false, false}}, {9511, {true, true, false, false}},  {9513, {true, true, false, false}},
    {9517, {false, true, false, false}}, {9518, {false, true, false, false}}, {9519, {false, true, false, false}},
    {9525, {false, false, true, false}}, {9526, {false, false, true, false}}, {9527, {false, false, true, false}},
    {9528, {false, false, true, false}}, {9529, {false, false, true, true}},  {9530, {false, false, true, true}},
    {9531, {false, false, true, false}}, {9532, {false, false, true, false}}, {9533, {false, false, true, false}},
    {9534, {false, false, true, false}}, {9535, {false, false, true, false}}, {9536, {false, false, false, true}},
    {9537, {false, false, false, true}}, {9538, {false, false, false, true}},
}};

// The slots in the order the checks report them, with their messages.
struct Check {
    Map slot;
    // Untranslated source text; Validate passes it through Tr when it reports the slot.
    const char* message;
};
// Covers the same 13 slots as the Path entries of the field table, so a new texture field needs an
// entry in both. The order differs from the rows: bump comes before normal here.
const std::array<Check, 13> Checks = {{
    {Map::Diffuse, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Diffuse map cannot be found")},
    {Map::Specular, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Specular map cannot be found")},
    {Map::Bump, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Bump map cannot be found")},
    {Map::Normal, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Normal map cannot be found")},
    {Map::Emissive, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Emissive map cannot be found")},
    {Map::Occlusion,
     QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Occlusion map cannot be found")},
    {Map::Metallic, QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Metallic map cannot be found")},
    {Map::Roughness,
     QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Roughness map cannot be found")},
    {Map::SG_Specular,
     QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "SGSpecular map cannot be found")},
    {Map::SG_Glossiness,
     QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "SGGlossiness map cannot be found")},
    {Map::ClearCoatIntensity,
     QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "ClearCoatIntensity map cannot be found")},
    {Map::ClearCoatNormal,
     QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "ClearCoatNormal map cannot be found")},
    {Map::ClearCoatRoughness,
     QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "ClearCoatRoughness map cannot be found")},
}};

// Returns a reference into the constant table, so it stays valid for the whole run. An id without
// an entry throws instead of yielding a default, which makes a field missing from the table show
// up at once.
const Field& FieldOf(int id)
{
    if (id >= Model3DMaterialItemModel::FirstField && id <= Model3DMaterialItemModel::LastField) {
        // A linear search, because the table is sorted by row position and not by id: 9512 stands
        // before 9511, for example.
        for (const Field& field : Fields) {
            if (field.id == id)
                return field;
        }
    }
    throw std::runtime_error("unknown type");
}

// Builds the editor description that RootItem attaches to a field's row. The concrete type inside
// the boost::any varies with the kind.
boost::any EditorOf(const Field& field)
{
    using kivo::IntegerListEditor;
    // Turns label and number pairs into a list editor. The labels are translated here; the numbers
    // are what SetData later receives as an int and casts to the material's enum.
    const auto choices = [](std::initializer_list<std::pair<const char*, int>> entries) {
        IntegerListEditor editor;
        for (const auto& [text, value] : entries)
            editor.entries.push_back({Tr(text), value});
        return boost::any(editor);
    };
    switch (field.kind) {
    case Kind::Path: {
        kivo::FilePathEditor editor;
        editor.mode = 1;
        editor.filter = KespFileFilter::ImageFilter();
        // The folder the file dialog remembers.
        editor.text = QStringLiteral("Model3DMaterial");
        return editor;
    }
    case Kind::Color: return kivo::ColorEditor{true, false, false};
    // The same limits are passed twice, followed by the precision. The index of refraction gets 1
    // to 3.55 with precision 2, shininess 1 to 1000 with precision 1.
    case Kind::Float:
        return FloatEditor(field.minimum, field.maximum, field.minimum, field.maximum, field.precision, QString(),
                           QString(), true);
    // Values are edited on a 0 to 100 scale and are not converted on the way: ReadValue and
    // WriteFloat pass the material's number through unchanged, so 50 % is stored as 50 and not as
    // 0.5.
    case Kind::Percent: return FloatEditor(0.0f, 100.0f, 0.0f, 100.0f, 1, QString(), QStringLiteral("%"), true);
    // These numbers do double duty: they go to SetIlluminationModel and also index
    // Visibility::shown. Renumbering or reordering them without the table columns would show the
    // wrong rows.
    case Kind::Illumination:
        return choices(
            {{QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Phong"), 0},
             {QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Cook-Torrance"), 1},
             {QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Metallic-Roughness"), 2},
             {QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Specular-Glossiness"), 3}});
    case Kind::AlphaMode:
        return choices({{QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Guess"), 0},
                        {QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Opaque"), 1},
                        {QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Blend"), 2},
                        {QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Mask"), 3}});
    case Kind::Reflection:
        return choices({{QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Spherical"),
                         ledra::ReflectionType_Spherical},
                        {QT_TRANSLATE_NOOP("kesp::ui::common::Model3DMaterialDataDelegate", "Planar"),
                         ledra::ReflectionType_Planar}});
    case Kind::Fresnel: return FresnelEditor{};
    case Kind::Flag: break;
    }
    // Reached for Kind::Flag, which has no editor; RootItem skips that kind before it would ask
    // for one.
    return {};
}

QString Text(const std::wstring& text) { return QString::fromStdWString(text); }

// Reads one field from whichever material is passed, live or snapshot. The type stored in the
// Value depends on the field, so a caller has to fetch the matching alternative.
Value ReadValue(const Model3DMaterial& m, const Field& field)
{
    // Texture fields share one getter and differ just in their slot, so they are handled before
    // the switch and have no case in it.
    if (field.kind == Kind::Path)
        return Text(m.TextureMapFilename(static_cast<Map>(field.slot)));
    switch (field.id) {
    case 9503: return m.DiffuseColor();
    case 9504: return m.SpecularColor();
    case 9505: return m.AmbientColor();
    case 9506: return m.EmissiveColor();
    case 9507: return m.Shininess();
    case 9508: return m.DiffuseReflectivity();
    case 9509: return m.SpecularReflectivity();
    case 9510: return m.Opacity();
    case 9513: return m.MaxBumpDepth();
    case 9514: return m.RefractionIndex();
    case 9515: return m.RefractionAmount();
    // Enum values are handed out as int, the type SetData expects back for the list fields.
    case 9516: return int(m.IlluminationModel());
    case 9517: return m.GetCookTorranceSettings().fresnel;
    case 9518: return m.GetCookTorranceSettings().roughness;
    case 9519: return m.GetCookTorranceSettings().specularReflectance;
    case 9520: return int(m.ReflectionMode());
    case 9521: return m.OverrideMaterial() ? 1 : 0;
    case 9524: return m.OcclusionStrength();
    case 9527: return m.GetMetallicRoughnessSettings().roughnessFactor;
    case 9528: return m.GetMetallicRoughnessSettings().metallicFactor;
    case 9529: return m.GetAlphaCutOff();
    case 9530: return int(m.GetAlphaMode());
    case 9531: return m.GetMetallicRoughnessSettings().clearCoatFactor;
    case 9533: return m.GetMetallicRoughnessSettings().clearCoatRoughnessFactor;
    case 9538: return m.GetSpecularGlossinessSettings().glossinessFactor;
    default: break;
    }
    // A field added to the table without a getter case ends up here, unless it is a Path field.
    throw std::runtime_error("unknown type");
}

// Writes a float field; the value must hold a float.
void WriteFloat(Model3DMaterial& m, int id, float v)
{
    // Has to list each id of kind Float or Percent in the field table; one left out can be read
    // but throws when it is edited.
    switch (id) {
    case 9507: m.SetShininess(v); break;
    case 9508: m.SetDiffuseReflectivity(v); break;
    case 9509: m.SetSpecularReflectivity(v); break;
    case 9510: m.SetOpacity(v); break;
    case 9513: m.SetMaxBumpDepth(v); break;
    case 9514: m.SetRefractionIndex(v); break;
    case 9515: m.SetRefractionAmount(v); break;
    case 9518: m.SetCookTorranceRoughness(v); break;
    case 9519: m.SetCookTorranceSpecularReflectance(v); break;
    case 9524: m.SetOcclusionStrength(v); break;
    case 9527: m.SetMRRoughnessFactor(v); break;
    case 9528: m.SetMRMetallicFactor(v); break;
    case 9529: m.SetAlphaCutOff(v); break;
    case 9531: m.SetMRClearCoatFactor(v); break;
    case 9533: m.SetMRClearCoatRoughnessFactor(v); break;
    case 9538: m.SetSGGlossinessFactor(v); break;
    default: throw std::runtime_error("unknown type");
    }
}

} // namespace

struct Model3DMaterialDataDelegate::Private {
    // Weak, so the delegate does not keep a closed model alive; RelinkTextureMap locks it for the
    // length of one edit.
    std::weak_ptr<CommonModel> model;
    // Whether a model was given: one that is gone since is told apart from none at all.
    bool hadModel = false;
    std::shared_ptr<ledra::Model3DAsset> asset;
    std::shared_ptr<Model3DMaterial> material;
    // Copy of the material made in the constructor and not touched by later edits. Default reads
    // from it and IsModified compares against it.
    std::shared_ptr<Model3DMaterial> snapshot;
    // Selection flag per row id, with the material's own row included.
    std::unordered_map<int, bool> selected;
    // The rows of the latest RootItem call whose ids are in the visibility table. It is empty
    // until that call.
    std::map<int, std::shared_ptr<TreeItem>> visibilityRows;
    // Results of earlier file lookups, keyed by slot number. SetData drops a slot's entry when its
    // file name is written.
    std::map<int, bool> textureFound;

    Value Read(const Model3DMaterial& m, int field, int role) const;
    void UpdateVisibility(int illuminationModel);
    void RelinkTextureMap(Map slot, const QString& text);
    bool IsTextureMapFound(Map slot);
};

// Common reader behind Data and Default. Selection and row visibility come from Private and not
// from m, so both callers get the same answer for those two roles.
Value Model3DMaterialDataDelegate::Private::Read(const Model3DMaterial& m, int field, int role) const
{
    switch (role) {
    case Roles::SelectedRole: {
        const auto it = selected.find(field);
        return it != selected.end() && it->second;
    }
    case Roles::MaterialIdRole: return m.ID();
    case Roles::NameRole:
        // The material's own row shows the name, which the user can change. It has to be caught
        // before FieldOf, which knows just the fields with a table entry.
        if (field == Model3DMaterialItemModel::MaterialField)
            return Text(m.Name());
        return Tr(FieldOf(field).label);
    case Roles::ValueRole: return ReadValue(m, FieldOf(field));
    // Throws std::out_of_range for a field that does not depend on the illumination model, and for
    // any field before RootItem has built the rows.
    case Roles::VisibleRole: return visibilityRows.at(field)->IsVisible();
    case Roles::OverrideRole: return m.OverrideMaterial();
    default: return 0.0f;
    }
}

// Shows and hides the rows already built. For model 1 (Cook-Torrance) it hides shininess (9507)
// and shows Fresnel, roughness and specular reflectance (9517 to 9519).
void Model3DMaterialDataDelegate::Private::UpdateVisibility(int illuminationModel)
{
    // An unknown model number leaves the rows as they are. The check also guards the array index
    // below.
    if (illuminationModel < 0 || illuminationModel > 3)
        return;
    for (const Visibility& row : VisibilityTable) {
        const auto it = visibilityRows.find(row.id);
        if (it != visibilityRows.end())
            it->second->SetVisible(row.shown[std::size_t(illuminationModel)], nullptr);
    }
}

// Puts a new file, or none if the text is empty, into one slot, then lets the other missing
// textures be searched with the help of the old and new location.
void Model3DMaterialDataDelegate::Private::RelinkTextureMap(Map slot, const QString& text)
{
    // A copy, taken before the relink replaces the name in the material; the old path is still
    // needed after that.
    const std::wstring oldName = material->TextureMapFilename(slot);
    const ledra::MediaPath oldPath = oldName.empty() ? ledra::MediaPath() : ledra::MediaPath::CreateFilePath(oldName);
    RelinkFile entry;
    entry.asset = asset;
    entry.path = oldPath;
    entry.fileIndex = 0;
    entry.material = material;
    entry.textureKind = unsigned(slot);
    entry.undoable = false;
    // Has to be worked out before the relink. It is true just when a file name was set, that file
    // is gone and a replacement was given; clearing the slot or filling an empty one counts as not
    // missing.
    const bool oldMissing = !text.isEmpty() && !oldName.empty() && !QFileInfo::exists(Text(oldName));
    const ledra::MediaPath newPath =
        text.isEmpty() ? ledra::MediaPath() : ledra::MediaPath::CreateFilePath(text.toStdWString());

    // The locked pointer keeps the model alive through both relink steps below.
    const std::shared_ptr<CommonModel> owner = model.lock();
    if (!owner) {
        // Without a model (or after it closed) the slot still takes the file, but there is no
        // project to look for the other missing maps in.
        if (hadModel)
            qWarning("A texture of a 3D model was changed after its model was closed; the other missing "
                     "textures were not looked for.");
        RelinkAssetCmd::Relink(nullptr, asset, 0, unsigned(slot), material, newPath);
        return;
    }
    // A model may have no document. The slot is then relinked with a null media handler, as in the
    // branch above, but the search for other textures still runs.
    const auto document = owner->Document();
    RelinkAssetCmd::Relink(document ? document->MediaHandler().get() : nullptr, asset, 0, unsigned(slot), material,
                           newPath);
    // Runs after the edited slot has its new file. The first argument is 1 when the replaced file
    // was missing and 0 otherwise.
    RelinkUtilities::RelinkAsset(oldMissing ? 1 : 0, *owner, asset, oldPath, newPath);
}

// Answers from the cache where it can, so repeated validation does not go to the disk for each
// slot again. A file that appears or vanishes later is not noticed while the slot's entry stands.
bool Model3DMaterialDataDelegate::Private::IsTextureMapFound(Map slot)
{
    const auto it = textureFound.find(int(slot));
    if (it != textureFound.end())
        return it->second;
    const std::wstring& name = material->TextureMapFilename(slot);
    // An empty slot counts as found, since a material need not have every map. A name that leads
    // to a folder does not.
    const bool found = name.empty() || QFileInfo(Text(name)).isFile();
    textureFound.emplace(int(slot), found);
    return found;
}

// The material must not be null, as it is copied here. Edits made before construction are part of
// the snapshot and so do not count as modifications.
Model3DMaterialDataDelegate::Model3DMaterialDataDelegate(const std::shared_ptr<CommonModel>& model,
                                                         const std::shared_ptr<ledra::Model3DAsset>& asset,
                                                         const std::shared_ptr<ledra::Model3DMaterial>& material)
    : d(std::make_unique<Private>())
{
    d->model = model;
    d->hadModel = model != nullptr;
    d->asset = asset;
    d->material = material;
    d->snapshot = Model3DMaterial::Copy(*material);
    d->selected.emplace(Model3DMaterialItemModel::MaterialField, false);
    // Gives each field an unselected entry up front.
    for (int id = Model3DMaterialItemModel::FirstField; id <= Model3DMaterialItemModel::LastField; ++id)
        d->selected.emplace(id, false);
}

Model3DMaterialDataDelegate::~Model3DMaterialDataDelegate() = default;

// Hands out the live material, not a copy. Changes made through it show up in Data and IsModified,
// but no signal of this class is emitted for them.
const std::shared_ptr<ledra::Model3DMaterial>& Model3DMaterialDataDelegate::Material() const { return d->material; }

const std::vector<int>& Model3DMaterialDataDelegate::ModelDependentFields()
{
    // Built once on the first call, in the order of the visibility table; later calls return the
    // same vector.
    static const std::vector<int> ids = [] {
        std::vector<int> out;
        for (const Visibility& row : VisibilityTable)
            out.push_back(row.id);
        return out;
    }();
    return ids;
}

// Creates a new tree on each call and makes its rows the ones that visibility changes act on. Rows
// from an earlier call are no longer updated.
std::shared_ptr<TreeItem> Model3DMaterialDataDelegate::RootItem()
{
    const auto group = TreeItem::CreateGroupItem(Text(d->material->Name()), 2101, 4099);
    // Needed because emplace below does not replace an existing key: without it a second call
    // would keep the old rows, and the new tree would not follow the illumination model.
    d->visibilityRows.clear();
    for (const Field& field : Fields) {
        if (field.kind == Kind::Flag)
            continue;
        const auto row = TreeItem::CreateFieldItem(group->ID(), Tr(field.label), field.id, EditorOf(field), 2);
        group->AppendChild(row);
        // Remembers the row if its visibility can change. The map shares ownership, so the row
        // stays valid for UpdateVisibility even if the tree is released.
        for (const Visibility& dependent : VisibilityTable) {
            if (dependent.id == field.id)
                d->visibilityRows.emplace(field.id, row);
        }
    }
    // Done last, when all rows exist, so that the tree is returned with the right rows hidden for
    // the current model.
    d->UpdateVisibility(int(d->material->IlluminationModel()));
    return group;
}

Model3DMaterialDataDelegate::Value Model3DMaterialDataDelegate::Data(int field, int role)
{
    return d->Read(*d->material, field, role);
}

// Gives the value from the time of construction, which lets a view compare or restore a field.
// Selected and visible still report the current state.
Model3DMaterialDataDelegate::Value Model3DMaterialDataDelegate::Default(int field, int role)
{
    return d->Read(*d->snapshot, field, role);
}

// Writes one value and reports whether the role can be written. The Value has to hold the type
// that belongs to the role or field; std::get throws otherwise. Range and actual change are not
// checked, so writing an equal value signals as well.
bool Model3DMaterialDataDelegate::SetData(int field, int role, const Value& value)
{
    Model3DMaterial& m = *d->material;
    switch (role) {
    // Touches no material data, so it emits no signal and does not affect IsModified.
    case Roles::SelectedRole: d->selected[field] = std::get<bool>(value); return true;
    case Roles::NameRole:
        // Renames the material whatever field id is passed; field labels come from the table and
        // cannot be changed.
        m.SetName(std::get<QString>(value).toStdWString());
        emit UpdateView();
        return true;
    case Roles::OverrideRole:
        // Announced by its own signal and returns at once, so UpdateView is not emitted for this
        // role.
        m.SetOverrideMaterial(std::get<bool>(value));
        emit SignalMaterialOverrideChanged();
        return true;
    case Roles::ValueRole: break;
    default: return false;
    }

    // Just ValueRole gets this far. An id without a table entry throws before anything is changed.
    const Field& row = FieldOf(field);
    switch (row.kind) {
    case Kind::Path: {
        const QString& text = std::get<QString>(value);
        d->RelinkTextureMap(static_cast<Map>(row.slot), text);
        // The cached answer belongs to the old file name. Without this step Validate would go on
        // reporting a slot as missing after the user has picked an existing file.
        d->textureFound.erase(row.slot);
        emit UpdateEditors();
        break;
    }
    case Kind::Illumination: {
        const int model = std::get<int>(value);
        m.SetIlluminationModel(model);
        // Comes before the signal, so that a listener reading VisibleRole in response already gets
        // the new state.
        d->UpdateVisibility(model);
        emit VisibilityChanged();
        break;
    }
    case Kind::Color: {
        const ledra::KespColor& color = std::get<ledra::KespColor>(value);
        switch (field) {
        case 9503: m.SetDiffuseColor(color); break;
        case 9504: m.SetSpecularColor(color); break;
        case 9505: m.SetAmbientColor(color); break;
        // The fourth and last color field, emissive (9506). A further color field needs its own
        // case, or it would overwrite this one.
        default: m.SetEmissiveColor(color); break;
        }
        break;
    }
    case Kind::AlphaMode: m.SetAlphaMode(static_cast<Model3DMaterial::AlphaMode>(std::get<int>(value))); break;
    case Kind::Reflection: m.SetReflectionMode(static_cast<ledra::ReflectionType>(std::get<int>(value))); break;
    case Kind::Fresnel: m.SetCookTorranceFresnel(std::get<qvtl::matl::QvPoint3_32f>(value)); break;
    case Kind::Flag: m.SetOverrideMaterial(std::get<bool>(value)); break;
    case Kind::Float:
    // Both kinds store a plain float; they differ just in the editor.
    case Kind::Percent: WriteFloat(m, field, std::get<float>(value)); break;
    }
    // Reached by all value writes, after the more specific signals of the texture and illumination
    // cases.
    emit UpdateView();
    return true;
}

// Compares values instead of keeping a flag that edits would have to set.
bool Model3DMaterialDataDelegate::IsModified() { return !d->material->HasSameValues(*d->snapshot); }

// Checks all slots without stopping at the first miss, so the user sees every problem at once.
// With the diffuse and bump files gone it appends those two messages in that order and returns
// false. Maps whose rows are hidden under the current illumination model are checked too.
bool Model3DMaterialDataDelegate::Validate(QStringList* warnings)
{
    bool complete = true;
    for (const Check& check : Checks) {
        if (d->IsTextureMapFound(check.slot))
            continue;
        complete = false;
        // The list is optional and is not cleared first, so messages add to what the caller
        // already collected; with null just the result is returned.
        if (warnings)
            warnings->append(Tr(check.message));
    }
    return complete;
}

} // namespace kesp::ui::common
