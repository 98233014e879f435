/*
 * Holds a 3D model as a file name, editable materials, a tree of groups and, when imported, its
 * geometry. The Create that takes options imports the file and fills the materials and groups from
 * it; the other only names an empty asset. Two sets of import options are kept: the session
 * options are edited and saved, while the geometry options are those in force, and
 * PostProcessGeometryBatches brings the second in line with the first. Changes are tracked through
 * a counter common to all models, which SharesContentWith compares with its value at the time of
 * the copy.
 */
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/XmlFields.h"

#include "engines/ledra/assets/Model3DChangeCounter.h"
#include "engines/ledra/project/CopyOptions.h"
#include "engines/ledra/xml/XmlHelper.h"

#include "engines/ledra/model3d/Model3DGeometry.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace kesp::ledra {

// Works on the path text alone, so the file need not exist. The asset has no geometry yet and its
// bounding box is all zeros.
std::shared_ptr<Model3DAsset> Model3DAsset::Create(const std::wstring& path)
{
    std::shared_ptr<Model3DAsset> asset(new Model3DAsset());
    asset->AssignNewID();
    asset->m_filename = path;
    asset->SetName(QFileInfo(QString::fromStdWString(path)).fileName().toStdWString());
    return asset;
}

namespace {

/// A texture named in a model file: backslashes taken as separators, a relative name looked up
/// in the model's folder, and, when no file has exactly that name, a file of the same name in
/// another case (files written on systems that ignore case).
QString TexturePath(const QDir& folder, const std::string& name)
{
    QString path = QString::fromUtf8(name.c_str()).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty() || path.startsWith(QLatin1Char('*')))
        return QString(); // embedded textures have no file
    const QString joined = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : folder.filePath(path));
    // An absolute name is returned even when no such file exists; only relative names go on to the
    // search that ignores case.
    if (QFileInfo::exists(joined) || QDir::isAbsolutePath(path))
        return joined;
    // Each part of the name in turn, in any case, from the model's folder down.
    QString found = QDir::cleanPath(folder.path());
    // For "tex\Wood.PNG" in the folder /m, where the disk holds /m/tex/wood.png: "tex" exists and
    // is entered, then "Wood.PNG" matches the entry "wood.png", and /m/tex/wood.png is returned.
    for (const QString& part : QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QDir at(found);
        // An exact name wins over one in another case, and dot parts move through the folders
        // without a lookup.
        if (part == QLatin1String("..") || part == QLatin1String(".") || at.exists(part)) {
            found = QDir::cleanPath(at.filePath(part));
            continue;
        }
        QString match;
        for (const QString& entry : at.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                match = entry;
                break;
            }
        }
        // With no match in any case the plain joined path is returned, so the material still
        // records where the texture was expected.
        if (match.isEmpty())
            return joined;
        found = at.filePath(match);
    }
    return found;
}

KespColor ColourOf(const std::array<float, 4>& c) { return KespColor(c[0], c[1], c[2], c[3], false); }

} // namespace

// Throws std::runtime_error with the importer's message when the file cannot be imported. The
// import comes first, so no asset exists yet at that point.
std::shared_ptr<Model3DAsset> Model3DAsset::Create(const std::wstring& path, const Model3DImportOptions& options)
{
    QString error;
    auto geometry = Model3DGeometry::Import(path, options, &error);
    if (!geometry)
        throw std::runtime_error(error.toStdString());
    auto asset = Create(path);
    *asset->m_sessionOptions = options;
    // Records which options the geometry below was built with, since the session options can be
    // edited afterwards.
    asset->m_geometryOptions = options;
    const QDir folder = QFileInfo(QString::fromStdWString(path)).dir();
    for (const auto& source : geometry->Materials()) {
        auto material = Model3DMaterial::Create(QString::fromStdString(source.name).toStdWString());
        material->SetIlluminationModel(source.illumination);
        // The factors are scaled by 100 on the way in: a metallic value of 0.25 is set as 25.
        material->SetMRMetallicFactor(source.metallic * 100.0f);
        material->SetMRRoughnessFactor(source.roughness * 100.0f);
        material->SetSGGlossinessFactor(source.glossiness * 100.0f);
        // The diffuse alpha is replaced by 1 here because it is multiplied into the opacity below.
        // Passing it on in both places would apply it twice.
        material->SetDiffuseColor(ColourOf({source.diffuse[0], source.diffuse[1], source.diffuse[2], 1.0f}));
        material->SetSpecularColor(ColourOf(source.specular));
        material->SetAmbientColor(ColourOf(source.ambient));
        material->SetEmissiveColor(ColourOf(source.emissive));
        material->SetShininess(source.shininess);
        // An opacity of 0.5 with a diffuse alpha of 0.5 gives 25.
        material->SetOpacity(source.opacity * source.diffuse[3] * 100.0f);
        // The slot number indexes the imported maps and is also cast to TextureMap, so both must
        // keep the same order.
        for (int slot = 0; slot < Model3DMaterial::TextureMapCount; ++slot) {
            const QString file = TexturePath(folder, source.maps[std::size_t(slot)]);
            if (!file.isEmpty())
                material->SetTextureMapFilename(Model3DMaterial::TextureMap(slot), file.toStdWString());
        }
        asset->m_materials.push_back(material);
    }
    // Only the direct children of the root node become groups; nodes further down get none here.
    for (const auto& node : geometry->Root().children) {
        auto group = Model3DGroup::Create(QString::fromStdString(node.name).toStdWString());
        group->SetUseIndividualTransform(true);
        asset->m_rootGroup->AppendChildGroup(group);
    }
    // Moved last, because the loops above still read materials and nodes through `geometry`.
    asset->m_geometry = std::move(geometry);
    return asset;
}

std::array<float, 6> Model3DAsset::BoundingBox() const
{
    return m_geometry ? m_geometry->BoundingBox() : std::array<float, 6>{0, 0, 0, 0, 0, 0};
}

Model3DAsset::Model3DAsset()
    : m_rootGroup(Model3DGroup::Create(L"Root"))
{
}

// Materials, groups and session options are duplicated, so editing the copy leaves the source
// alone. The geometry is taken over by pointer; a later re-import replaces the pointer in one
// asset and leaves the other with the old geometry.
Model3DAsset::Model3DAsset(const Model3DAsset& source, unsigned options)
    : AbstractAsset(source, options)
    , m_filename(source.m_filename)
    , m_rootGroup(Model3DGroup::Copy(*source.m_rootGroup, (options & CopyOption_KeepIdentifiers) != 0))
    , m_sessionOptions(std::make_shared<Model3DImportOptions>(*source.m_sessionOptions))
    , m_geometryOptions(source.m_geometryOptions)
    , m_geometry(source.m_geometry)
{
    m_materials.reserve(source.m_materials.size());
    for (const auto& material : source.m_materials)
        m_materials.push_back(Model3DMaterial::Copy(*material));
    // Copying changes nothing, so it does not move the counter.
    m_copiedAtChange = Model3DChangeCounter::Value();
}

void Model3DAsset::SetFilename(const std::wstring& path)
{
    // Only the path changes: the asset's name, materials and loaded geometry stay as they were.
    m_filename = path;
    Model3DChangeCounter::Bump();
}

void Model3DAsset::AppendMaterial(const std::shared_ptr<Model3DMaterial>& material)
{
    m_materials.push_back(material);
    Model3DChangeCounter::Bump();
}

// A copy made when the counter stood at 7 answers true while it stays at 7, and false once it has
// moved to 8.
bool Model3DAsset::SharesContentWith(const AbstractAsset&, unsigned) const
{
    // Materials and groups are objects of their own that callers change in place; every such
    // change, here or in any other model, moves the counter on.
    return m_copiedAtChange != 0 && m_copiedAtChange == Model3DChangeCounter::Value();
}

QString Model3DAsset::ElementName() const { return QStringLiteral("Model3DAsset"); }

std::shared_ptr<AbstractAsset> Model3DAsset::Copy(const std::shared_ptr<AbstractMediaBackend>&, unsigned options) const
{
    return std::shared_ptr<Model3DAsset>(new Model3DAsset(*this, options));
}

void Model3DAsset::WriteContent(XmlNode& element) const
{
    XmlHelper::Append(element, QStringLiteral("Filename"), m_filename);
    XmlNode materials = element.AppendElementNode(QStringLiteral("Materials"));
    for (const auto& material : m_materials)
        material->Serialize(materials);
    XmlNode root = element.AppendElementNode(QStringLiteral("RootGroup"));
    m_rootGroup->Serialize(root);
    // The options are written straight into the asset's own element, and ReadContent reads them
    // from there. Geometry and the options in force are not saved.
    m_sessionOptions->Serialize(element);
}

void Model3DAsset::ReadContent(const XmlNode& element, const std::shared_ptr<AbstractMediaBackend>&,
                               const std::shared_ptr<AbstractPluginManager>&,
                               const std::shared_ptr<AbstractEffect3DEngine>&, int)
{
    const XmlFields fields(element);
    m_filename = fields.ReadWString("Filename");
    const XmlNode materials = fields.Required("Materials");
    // Materials are added to whatever the list already holds, so this expects a newly made asset
    // with none.
    for (XmlNode material = materials.ChildNode("Material"); !material.IsNull();
         material = material.NextSiblingNode("Material"))
        m_materials.push_back(Model3DMaterial::CreateFromXml(material));
    const XmlNode root = fields.Required("RootGroup");
    m_rootGroup = Model3DGroup::CreateFromXml(XmlHelper::RequiredChild(root, QStringLiteral("Model3DGroup")));
    m_sessionOptions = Model3DImportOptions::CreateFromXml(element);
    // The file is not imported while loading, so the saved options count as those in force from
    // the start.
    m_geometryOptions = *m_sessionOptions;
}

void Model3DAsset::PostProcessGeometryBatches()
{
    // Done before the early return, so edited options come into force even for an asset that holds
    // no geometry of its own.
    m_geometryOptions = *m_sessionOptions;
    if (!m_geometry)
        return; // the renderer reads the file under the new options
    // A file that went missing since keeps the geometry it had; the renderer's copy still shows.
    if (auto geometry = Model3DGeometry::Import(m_filename, m_geometryOptions))
        m_geometry = std::move(geometry);
}

} // namespace kesp::ledra
