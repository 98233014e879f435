#include "engines/ledra/assets/Model3DAnimationAsset.h"

#include "engines/ledra/xml/XmlHelper.h"

#include <QFileInfo>

namespace kesp::ledra {

std::shared_ptr<Model3DAnimationAsset> Model3DAnimationAsset::Create(const std::wstring& path, int)
{
    std::shared_ptr<Model3DAnimationAsset> asset(new Model3DAnimationAsset());
    asset->AssignNewID();
    asset->m_filename = path;
    asset->SetName(QFileInfo(QString::fromStdWString(path)).fileName().toStdWString());
    return asset;
}

Model3DAnimationAsset::Model3DAnimationAsset(const Model3DAnimationAsset& source, unsigned options)
    : AbstractAsset(source, options)
    , m_filename(source.m_filename)
    , m_frameRate(source.m_frameRate)
    , m_frameCount(source.m_frameCount)
{
}

QString Model3DAnimationAsset::ElementName() const
{
    return QStringLiteral("Model3DAnimationAsset");
}

std::shared_ptr<AbstractAsset> Model3DAnimationAsset::Copy(const std::shared_ptr<AbstractMediaBackend>&,
                                                           unsigned options) const
{
    return std::shared_ptr<Model3DAnimationAsset>(new Model3DAnimationAsset(*this, options));
}

void Model3DAnimationAsset::WriteContent(XmlNode& element) const
{
    XmlHelper::Append(element, QStringLiteral("Filename"), m_filename);
    XmlHelper::Append(element, QStringLiteral("FrameRate"), m_frameRate);
    XmlHelper::Append(element, QStringLiteral("FrameCount"), m_frameCount);
}

void Model3DAnimationAsset::ReadContent(const XmlNode& element, const std::shared_ptr<AbstractMediaBackend>&,
                                        const std::shared_ptr<AbstractPluginManager>&,
                                        const std::shared_ptr<AbstractEffect3DEngine>&, int)
{
    m_filename = XmlHelper::ReadWString(element, QStringLiteral("Filename"));
    m_frameRate = XmlHelper::ReadDouble(element, QStringLiteral("FrameRate"));
    m_frameCount = XmlHelper::ReadInt(element, QStringLiteral("FrameCount"));
}

} // namespace kesp::ledra
