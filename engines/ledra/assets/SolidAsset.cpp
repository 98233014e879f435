/*
 * Implements the single-colour asset on top of a copy-on-write data block. Copies share the block
 * with their source until a setter, Create or ReadContent asks for it through Mutable. Size,
 * colour and aspect live in that block, so sharing it means having the same content.
 */
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/assets/XmlFields.h"

#include "engines/ledra/xml/ValueXml.h"
#include "engines/ledra/xml/XmlHelper.h"

namespace kesp::ledra {

std::shared_ptr<SolidAsset> SolidAsset::Create(const std::wstring& name, const KespColor& color, int width, int height,
                                               double pixelAspectRatio)
{
    // The constructor is private, so std::make_shared could not reach it.
    std::shared_ptr<SolidAsset> asset(new SolidAsset());
    asset->AssignNewID();
    asset->SetName(name);
    // The reference is good for this run of changes only: once the asset is copied, writing
    // through it would change the copy as well.
    Data& data = asset->m_data.Mutable();
    data.color = color;
    data.width = width;
    data.height = height;
    data.aspect.SetRatio(pixelAspectRatio);
    return asset;
}

SolidAsset::SolidAsset(const SolidAsset& source, unsigned options)
    : AbstractAsset(source, options)
    , m_data(source.m_data)
{
}

bool SolidAsset::SharesContentWith(const AbstractAsset& source, unsigned) const
{
    // Compares block identity, not values: two solids set separately to the same colour and size
    // give false. The cast needs `source` to be a solid asset.
    return m_data.SharesWith(static_cast<const SolidAsset&>(source).m_data);
}

void SolidAsset::SetPixelAspectRatio(double ratio) { m_data.Mutable().aspect.SetRatio(ratio); }

void SolidAsset::SetPixelAspectRatio(PAR par) { m_data.Mutable().aspect.SetCode(par); }

QString SolidAsset::ElementName() const { return QStringLiteral("SolidAsset"); }

std::shared_ptr<AbstractAsset> SolidAsset::Copy(const std::shared_ptr<AbstractMediaBackend>&, unsigned options) const
{
    // A solid reads no media, so the backend is ignored.
    return std::shared_ptr<SolidAsset>(new SolidAsset(*this, options));
}

void SolidAsset::WriteContent(XmlNode& element) const
{
    ValueXml::Append(element, QStringLiteral("Color"), m_data->color);
    XmlHelper::Append(element, QStringLiteral("Width"), m_data->width);
    XmlHelper::Append(element, QStringLiteral("Height"), m_data->height);
    m_data->aspect.Write(element);
}

void SolidAsset::ReadContent(const XmlNode& element, const std::shared_ptr<AbstractMediaBackend>&,
                             const std::shared_ptr<AbstractPluginManager>&,
                             const std::shared_ptr<AbstractEffect3DEngine>&, int)
{
    // Values are assigned one by one, so when a later read throws, the earlier ones are already
    // replaced.
    Data& data = m_data.Mutable();
    // Gathers the children once for all the reads below, which follow the order WriteContent uses,
    // so that each look-up continues where the last one stopped.
    const XmlFields fields(element);
    data.color = fields.ReadColor("Color");
    data.width = fields.ReadInt("Width");
    data.height = fields.ReadInt("Height");
    data.aspect = PixelAspect::Read(fields);
}

} // namespace kesp::ledra
