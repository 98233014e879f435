/*
 * Makes animation assets from a model file read with Assimp, and saves and restores their timing.
 * Both factories end in FromScene, which also accepts a null scene and then leaves the default
 * timing. The saved fields live in m_data, where every change goes through Mutable() and where
 * SharesContentWith looks to compare two assets. The import-failed flag and the animation count
 * sit outside that block and are not written to XML.
 */
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/XmlFields.h"

#include "engines/ledra/assets/OptionalValueXml.h"
#include "engines/ledra/xml/XmlHelper.h"

#include <QFile>
#include <QFileInfo>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>

namespace kesp::ledra {

namespace {

/// The rate an animation's frames are counted at: the file's ticks per second when they read as
/// a frame rate (up to 120), else the default 30 (glTF counts its ticks in milliseconds).
double AnimationFrameRate(double ticksPerSecond)
{
    // 24 ticks per second stay 24; 1000, 0 or a negative number give 30.
    return ticksPerSecond > 0.0 && ticksPerSecond <= 120.0 ? ticksPerSecond : 30.0;
}

} // namespace

std::shared_ptr<Model3DAnimationAsset> Model3DAnimationAsset::Create(const std::wstring& path, int index)
{
    // The file's animations, when it is there and the importer reads it; otherwise the record
    // keeps its defaults and the file is read again when it is relinked or drawn.
    const QString file = QString::fromStdWString(path);
    // A negative index skips the reading altogether, and the asset reports an animation count of
    // 0.
    if (index < 0 || !QFileInfo(file).isFile())
        return FromScene(path, nullptr, index);
    // The importer owns the scene it returns and frees it when destroyed, so it must live until
    // FromScene is done. ReadFile returns null on failure, which FromScene takes as an unread
    // file.
    Assimp::Importer importer;
    return FromScene(path, importer.ReadFile(QFile::encodeName(file).constData(), 0), index);
}

std::vector<std::shared_ptr<Model3DAnimationAsset>> Model3DAnimationAsset::CreateAll(const std::wstring& path)
{
    const QString file = QString::fromStdWString(path);
    if (!QFileInfo(file).isFile())
        return {FromScene(path, nullptr, 0)};
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(QFile::encodeName(file).constData(), 0);
    std::vector<std::shared_ptr<Model3DAnimationAsset>> animations{FromScene(path, scene, 0)};
    // The first asset carries the file's animation count. It is 0 when nothing was read, so the
    // loop does not run and the single default asset is returned.
    for (int index = 1; index < animations.front()->AnimationCount(); ++index)
        animations.push_back(FromScene(path, scene, index));
    return animations;
}

std::shared_ptr<Model3DAnimationAsset> Model3DAnimationAsset::FromScene(const std::wstring& path, const aiScene* scene,
                                                                        int index)
{
    std::shared_ptr<Model3DAnimationAsset> asset(new Model3DAnimationAsset());
    asset->AssignNewID();
    asset->m_data.Mutable().filename = path;
    QString name = QFileInfo(QString::fromStdWString(path)).fileName();
    if (index >= 0 && scene && scene->mNumAnimations > 0) {
        asset->m_animationCount = int(scene->mNumAnimations);
        // An index past the end keeps the default timing and the plain file name, though the count
        // above is already recorded.
        if (unsigned(index) < scene->mNumAnimations) {
            const aiAnimation* animation = scene->mAnimations[index];
            // The tick rate that measures the length is kept apart from the rate that counts
            // frames. 2000 ticks at 1000 per second last 2 seconds, which at the fallback rate of
            // 30 makes 60 frames. A file that gives no tick rate is measured at 25 ticks per
            // second but still counted at 30 frames.
            const double ticks = animation->mTicksPerSecond > 0.0 ? animation->mTicksPerSecond : 25.0;
            const double rate = AnimationFrameRate(animation->mTicksPerSecond);
            // Negative lengths become 0, and so does NaN, because std::max returns its first
            // argument when the comparison fails.
            const double seconds = std::max(0.0, animation->mDuration / ticks);
            const double frames = std::round(seconds * rate);
            // The limit keeps the conversion to int in range. A longer or infinite length is
            // recorded as 0 frames, which HasVideo() answers as nothing to show.
            asset->SetTiming(rate, frames < 1.0e9 ? int(frames) : 0);
            // The second animation of walk.fbx is named "walk.fbx (Run)", or "walk.fbx (2)" when
            // it has no name of its own. A file with a single animation keeps the bare file name.
            if (scene->mNumAnimations > 1) {
                const QString label = QString::fromUtf8(animation->mName.C_Str());
                name += QStringLiteral(" (%1)").arg(label.isEmpty() ? QString::number(index + 1) : label);
            }
        }
    }
    asset->SetName(name.toStdWString());
    return asset;
}

Model3DAnimationAsset::Model3DAnimationAsset(const Model3DAnimationAsset& source, unsigned options)
    : AbstractAsset(source, options)
    , m_data(source.m_data)
    , m_importFailed(source.m_importFailed)
    , m_animationCount(source.m_animationCount)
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
    // Turning the override off later leaves this rate stored, so turning it on again brings the
    // same rate back.
    Data& data = m_data.Mutable();
    data.overriddenFrameRate = frameRate;
    data.frameRateOverridden = true;
}

bool Model3DAnimationAsset::SharesContentWith(const AbstractAsset& source, unsigned) const
{
    // The cast is unchecked, so `source` must be a Model3DAnimationAsset.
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
    // The defaults given here must match those in ReadContent, since a value equal to its default
    // is left out.
    OptionalValueXml::Append(element, QStringLiteral("FrameRateOverridden"), m_data->frameRateOverridden, false);
    OptionalValueXml::Append(element, QStringLiteral("OverriddenFrameRate"), m_data->overriddenFrameRate, 0.0);
}

void Model3DAnimationAsset::ReadContent(const XmlNode& element, const std::shared_ptr<AbstractMediaBackend>&,
                                        const std::shared_ptr<AbstractPluginManager>&,
                                        const std::shared_ptr<AbstractEffect3DEngine>&, int)
{
    // Timing comes from the XML without opening the animation file, so the asset has its saved
    // length even when the file is gone.
    Data& data = m_data.Mutable();
    const XmlFields fields(element);
    data.filename = fields.ReadWString("Filename");
    data.frameRate = fields.ReadDouble("FrameRate");
    data.frameCount = fields.ReadInt("FrameCount");
    data.frameRateOverridden = fields.BoolOr("FrameRateOverridden", false);
    data.overriddenFrameRate = fields.DoubleOr("OverriddenFrameRate", 0.0);
}

int Model3DAnimationAsset::Status() const
{
    // The disk is asked at each call, so a file deleted or restored meanwhile shows at once.
    // Missing takes precedence over a failed import.
    const std::wstring& name = m_data->filename;
    if (name.empty() || !QFileInfo(QString::fromStdWString(name)).isFile())
        return Status_Missing;
    return m_importFailed ? Status_NotImportable : Status_Found;
}

} // namespace kesp::ledra
