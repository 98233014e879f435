#include "engines/ledra/assets/Model3DAnimationAsset.h"

#include "engines/ledra/assets/OptionalValueXml.h"
#include "engines/ledra/xml/XmlHelper.h"

#include <QFileInfo>

namespace kesp::ledra {

std::shared_ptr<Model3DAnimationAsset> Model3DAnimationAsset::Create(const std::wstring& path, int)
{
    std::shared_ptr<Model3DAnimationAsset> asset(new Model3DAnimationAsset());
    asset->AssignNewID();
    asset->m_data.Mutable().filename = path;
    asset->SetName(QFileInfo(QString::fromStdWString(path)).fileName().toStdWString());
    return asset;
}

Model3DAnimationAsset::Model3DAnimationAsset(const Model3DAnimationAsset& source, unsigned options)
    : AbstractAsset(source, options)
    , m_data(source.m_data)
    , m_importFailed(source.m_importFailed)
{
}

void Model3DAnimationAsset::SetTiming(double frameRate, int frameCount)
{
    Data& data = m_data.Mutable();
    data.frameRate = frameRate;
    data.frameCount = frameCount;
}

double Model3DAnimationAsset::FrameRate() const
{
    return m_data->frameRateOverridden ? m_data->overriddenFrameRate : m_data->frameRate;
}

void Model3DAnimationAsset::SetOverriddenFrameRate(double frameRate)
{
    Data& data = m_data.Mutable();
    data.overriddenFrameRate = frameRate;
    data.frameRateOverridden = true;
}

bool Model3DAnimationAsset::SharesContentWith(const AbstractAsset& source, unsigned) const
{
    return m_data.SharesWith(static_cast<const Model3DAnimationAsset&>(source).m_data);
}

QString Model3DAnimationAsset::ElementName() const { return QStringLiteral("Model3DAnimationAsset"); }

std::shared_ptr<AbstractAsset> Model3DAnimationAsset::Copy(const std::shared_ptr<AbstractMediaBackend>&,
                                                           unsigned options) const
{
    return std::shared_ptr<Model3DAnimationAsset>(new Model3DAnimationAsset(*this, options));
}

void Model3DAnimationAsset::WriteContent(XmlNode& element) const
{
    XmlHelper::Append(element, QStringLiteral("Filename"), m_data->filename);
    XmlHelper::Append(element, QStringLiteral("FrameRate"), m_data->frameRate);
    XmlHelper::Append(element, QStringLiteral("FrameCount"), m_data->frameCount);
    OptionalValueXml::Append(element, QStringLiteral("FrameRateOverridden"), m_data->frameRateOverridden, false);
    OptionalValueXml::Append(element, QStringLiteral("OverriddenFrameRate"), m_data->overriddenFrameRate, 0.0);
}

void Model3DAnimationAsset::ReadContent(const XmlNode& element, const std::shared_ptr<AbstractMediaBackend>&,
                                        const std::shared_ptr<AbstractPluginManager>&,
                                        const std::shared_ptr<AbstractEffect3DEngine>&, int)
{
    Data& data = m_data.Mutable();
    data.filename = XmlHelper::ReadWString(element, QStringLiteral("Filename"));
    data.frameRate = XmlHelper::ReadDouble(element, QStringLiteral("FrameRate"));
    data.frameCount = XmlHelper::ReadInt(element, QStringLiteral("FrameCount"));
    data.frameRateOverridden = OptionalValueXml::ReadBool(element, QStringLiteral("FrameRateOverridden"), false);
    data.overriddenFrameRate = OptionalValueXml::ReadDouble(element, QStringLiteral("OverriddenFrameRate"), 0.0);
}

int Model3DAnimationAsset::Status() const
{
    const std::wstring& name = m_data->filename;
    if (name.empty() || !QFileInfo(QString::fromStdWString(name)).isFile())
        return Status_Missing;
    return m_importFailed ? Status_NotImportable : Status_Found;
}

} // namespace kesp::ledra
