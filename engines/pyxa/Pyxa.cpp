#include "engines/pyxa/Pyxa.h"
#include "qvtl/NaturalOrder.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace kesp::pyxa {

namespace {

qvtl::QvList<std::shared_ptr<InstallerTexture>> ReadTextures(const QString& folder, const QStringList& patterns)
{
    QFileInfoList files = QDir(folder).entryInfoList(patterns, QDir::Files | QDir::Readable);
    std::sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return qvtl::NaturalLess(a.completeBaseName(), b.completeBaseName());
    });
    qvtl::QvList<std::shared_ptr<InstallerTexture>> textures;
    for (const QFileInfo& file : files)
        textures.push_back(std::make_shared<InstallerTexture>(file.completeBaseName().toStdWString(),
                                                              file.absoluteFilePath().toStdWString()));
    return textures;
}

} // namespace

InstallerTexture::InstallerTexture(std::wstring displayName, std::wstring filePath)
    : m_displayName(std::move(displayName))
    , m_filePath(std::move(filePath))
{
}

std::shared_ptr<Pyxa> Pyxa::Create(const std::vector<std::wstring>& imagePatterns, const std::wstring& texturesFolder)
{
    std::shared_ptr<Pyxa> engine(new Pyxa());
    engine->m_texturesFolder = texturesFolder;
    QStringList patterns;
    for (const std::wstring& pattern : imagePatterns)
        patterns << QString::fromStdWString(pattern);
    const QString folder = QString::fromStdWString(texturesFolder);
    if (folder.isEmpty() || patterns.isEmpty())
        return engine;
    const QDir root(folder);
    engine->m_particleTextures = ReadTextures(root.filePath(QStringLiteral("Particles")), patterns);
    engine->m_muzzleFlashTextures = ReadTextures(root.filePath(QStringLiteral("MuzzleFlash")), patterns);
    return engine;
}

} // namespace kesp::pyxa
