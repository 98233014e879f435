#include "engines/ledra/assets/Model3DAsset.h"

#include "engines/ledra/assets/Model3DChangeCounter.h"
#include "engines/ledra/project/CopyOptions.h"
#include "engines/ledra/xml/XmlHelper.h"

#include <QFileInfo>

namespace kesp::ledra {

std::shared_ptr<Model3DAsset> Model3DAsset::Create(const std::wstring& path)
{
    std::shared_ptr<Model3DAsset> asset(new Model3DAsset());
    asset->AssignNewID();
    asset->m_filename = path;
    asset->SetName(QFileInfo(QString::fromStdWString(path)).fileName().toStdWString());
    return asset;
}

Model3DAsset::Model3DAsset()
    : m_rootGroup(Model3DGroup::Create(L"Root"))
{
}

Model3DAsset::Model3DAsset(const Model3DAsset& source, unsigned options)
    : AbstractAsset(source, options)
    , m_filename(source.m_filename)
    , m_rootGroup(Model3DGroup::Copy(*source.m_rootGroup, (options & CopyOption_KeepIdentifiers) != 0))
    , m_sessionOptions(std::make_shared<Model3DImportOptions>(*source.m_sessionOptions))
    , m_geometryOptions(source.m_geometryOptions)
{
    m_materials.reserve(source.m_materials.size());
    for (const auto& material : source.m_materials)
        m_materials.push_back(Model3DMaterial::Copy(*material));
    // Copying changes nothing, so it does not move the counter.
    m_copiedAtChange = Model3DChangeCounter::Value();
}

void Model3DAsset::SetFilename(const std::wstring& path)
{
    m_filename = path;
    Model3DChangeCounter::Bump();
}

void Model3DAsset::AppendMaterial(const std::shared_ptr<Model3DMaterial>& material)
{
    m_materials.push_back(material);
    Model3DChangeCounter::Bump();
}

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
    m_sessionOptions->Serialize(element);
}

void Model3DAsset::ReadContent(const XmlNode& element, const std::shared_ptr<AbstractMediaBackend>&,
                               const std::shared_ptr<AbstractPluginManager>&,
                               const std::shared_ptr<AbstractEffect3DEngine>&, int)
{
    m_filename = XmlHelper::ReadWString(element, QStringLiteral("Filename"));
    const XmlNode materials = XmlHelper::RequiredChild(element, QStringLiteral("Materials"));
    for (XmlNode material = materials.ChildNode(QStringLiteral("Material")); !material.IsNull();
         material = material.NextSiblingNode(QStringLiteral("Material")))
        m_materials.push_back(Model3DMaterial::CreateFromXml(material));
    const XmlNode root = XmlHelper::RequiredChild(element, QStringLiteral("RootGroup"));
    m_rootGroup = Model3DGroup::CreateFromXml(XmlHelper::RequiredChild(root, QStringLiteral("Model3DGroup")));
    m_sessionOptions = Model3DImportOptions::CreateFromXml(element);
    m_geometryOptions = *m_sessionOptions;
}

void Model3DAsset::PostProcessGeometryBatches() { m_geometryOptions = *m_sessionOptions; }

} // namespace kesp::ledra
