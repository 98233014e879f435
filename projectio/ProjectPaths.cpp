/*
 * Rewrites the file names held in a project's XML between the forms used for saving, reading and
 * packaging, and checks frame sizes against the renderer's texture limits. Rewriting starts at the
 * Project element, walks its assets, and ends in RewritePathElement, which computes the new text
 * for the chosen mode and swaps the child element only when that text is non-empty and different.
 * Content folders are exchanged for macros so that a file can name installed content without this
 * machine's folder. The size checks share one rule: a limit is capped, and an unknown one counts
 * as the cap.
 */
#include "projectio/ProjectPaths.h"

#include "common/application/KespApplication.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "engines/ledra/project/FilePathHelper.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlNode.h"
#include "projectio/ProjectIO.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace kesp::ui::common::ProjectIO {
namespace {

struct FolderMacro {
    const char* macro;
    int folderType; ///< of KespApplication::DataFolder
};

// Tried in this order.
constexpr std::array<FolderMacro, 3> kMacros{{{"%EnvironmentMaps%", 2}, {"%Textures%", 7}, {"%Objects%", 9}}};

// Normalises purely by text, without looking at the disk: "." and ".." steps and doubled
// separators disappear. Folder and path both pass through here before their prefixes are compared,
// so spelling differences of that kind do not hide a match.
QString CleanNative(const QString& path) { return QDir::toNativeSeparators(QDir::cleanPath(path)); }

QString MacroFolder(const FolderMacro& macro)
{
    return CleanNative(KespApplication::DataFolder(macro.folderType, false));
}

// Backslashes are turned into slashes first because outside Windows Qt treats a backslash as an
// ordinary character. "%Textures%\wood\a.png" written on Windows therefore still expands to a path
// with real folder levels elsewhere.
QString Finish(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return CleanNative(path);
}

/// A path written on another system that names a drive or a network share ("C:\...",
/// "\\server\..."): it cannot be resolved here and stays as it is (its asset is offline).
bool IsForeignAbsolutePath(const QString& path)
{
    if (path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).isLetter())
        return true;
    return path.startsWith(QLatin1String("\\\\"));
}

QString ResolvePath(const QDir& fileFolder, const QString& old)
{
    // The order matters: a macro is expanded first, and a changed text is the sign that one
    // applied. Drive and share names must be caught before the backslashes are replaced below,
    // since "\\server" would no longer be recognised after that.
    const QString expanded = FromMacroPath(old);
    if (expanded != old)
        return expanded;
    if (IsForeignAbsolutePath(old))
        return old;
    QString path = old;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return ledra::FilePathHelper::NativeAbsolutePath(path, fileFolder.absolutePath());
}

// Compares sizes first, so most differing files are told apart without reading them. A file that
// cannot be opened counts as different, which makes PackageName go on to another name instead of
// reusing that one.
bool SameContent(const QString& a, const QString& b)
{
    QFile first(a);
    QFile second(b);
    if (first.size() != second.size() || !first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly))
        return false;
    // Reading 65536 bytes at a time keeps large media files from being held in memory whole.
    constexpr qint64 kChunk = 1 << 16;
    while (!first.atEnd()) {
        if (first.read(kChunk) != second.read(kChunk))
            return false;
    }
    return true;
}

/// The name under which `source` lives in `folder`: its own name when that is free or already
/// holds the same bytes, else the first free "name (2).ext", "name (3).ext", ...
QString PackageName(const QString& folder, const QFileInfo& source)
{
    const QString name = source.fileName();
    // Only the last suffix is split off, so the number goes before it: "clip.v1.mov" becomes
    // "clip.v1 (2).mov". A name without a suffix gets no trailing period.
    const QString base = source.completeBaseName();
    const QString suffix = source.suffix().isEmpty() ? QString() : QStringLiteral(".") + source.suffix();
    for (int n = 1;; ++n) {
        const QString candidate = n == 1 ? name : QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
        const QString target = folder + QLatin1Char('/') + candidate;
        // Accepting a target with the same bytes lets several assets share one copy, and packaging
        // again into the same folder adds no numbered duplicates.
        if (!QFileInfo::exists(target) || SameContent(source.absoluteFilePath(), target))
            return candidate;
    }
}

// Returns the name relative to the file's folder. The result is empty for an empty name or one
// that is no existing file, and RewritePathElement then leaves the old text in place.
QString PackagePath(const QDir& fileFolder, const QString& old)
{
    const QFileInfo source(old);
    if (old.isEmpty() || !source.isFile())
        return QString();
    // Only the last component of the name is joined to the package's folder, so a name that
    // climbs out of the folder ("..") cannot make the copy land elsewhere. Two different files
    // of one name both get a copy: the second under a free name.
    const QString mediaFolder = fileFolder.absolutePath() + QStringLiteral("/Media");
    QDir().mkpath(mediaFolder);
    const QString name = PackageName(mediaFolder, source);
    const QString target = mediaFolder + QLatin1Char('/') + name;
    // A target that exists here was found by PackageName to hold the same bytes, so no copy is
    // needed.
    if (!QFileInfo::exists(target))
        QFile::copy(source.absoluteFilePath(), target);
    return CleanNative(QStringLiteral("Media/") + name);
}

} // namespace

// With a content folder "/data/Textures", the path "/data/Textures/wood/a.png" loses its first 14
// characters and becomes "%Textures%/wood/a.png". The first folder in table order that matches
// wins.
QString ToMacroPath(const QDir& fileFolder, const QString& path, bool keepWhenFileFolderInside)
{
    const QString cleaned = CleanNative(path);
    for (const FolderMacro& macro : kMacros) {
        const QString folder = MacroFolder(macro);
        // Every string starts with the empty string, so without the emptiness check an unset
        // folder would match all paths.
        if (folder.isEmpty() || !cleaned.startsWith(folder))
            continue;
        if (keepWhenFileFolderInside && CleanNative(fileFolder.absolutePath()).startsWith(folder))
            continue;
        return Finish(QLatin1String(macro.macro) + cleaned.mid(folder.size()));
    }
    return cleaned;
}

QString FromMacroPath(const QString& path)
{
    for (const FolderMacro& macro : kMacros) {
        const QLatin1String name(macro.macro);
        if (path.startsWith(name))
            return Finish(MacroFolder(macro) + path.mid(name.size()));
    }
    return path;
}

void RewritePathElement(const QDir& fileFolder, PathRewriteMode mode, const QString& childName,
                        ledra::XmlDocument& document, ledra::XmlNode element)
{
    ledra::XmlNode child = element.ChildNode(childName);
    if (child.IsNull())
        return;
    const QString old = child.Text();
    QString text;
    switch (mode) {
    case PathRewriteMode::Relative:
        // A file saved in "/data/Textures/demo" gets no macro for "/data/Textures/wood/a.png",
        // because its own folder lies inside that content folder. The unchanged text then leads to
        // the path relative to the file's folder.
        text = ToMacroPath(fileFolder, old, true);
        if (text == old)
            text = ledra::FilePathHelper::NativeRelativePath(old, fileFolder.absolutePath());
        break;
    case PathRewriteMode::Resolve: text = ResolvePath(fileFolder, old); break;
    case PathRewriteMode::Absolute: text = ToMacroPath(fileFolder, old, false); break;
    case PathRewriteMode::Package: text = PackagePath(fileFolder, old); break;
    }
    (void)document;
    // An unchanged name keeps its element and position. An empty result also stops here, so a
    // rewrite never blanks a name.
    if (text.isEmpty() || text == old)
        return;
    // The replacement is appended, so the child moves behind its siblings. Code walking the
    // children of this same element must not rely on their order across the call.
    element.RemoveChildNode(child);
    element.AppendTextElementNode(childName, text);
}

// Element names are matched exactly, and an asset of any other kind passes through untouched.
// Absent children are skipped, except that a Model3DAsset must have a "Materials" element or
// ExpectNode throws.
void RewriteAssetPaths(PathRewriteMode mode, const QString& filePath, ledra::XmlDocument& document,
                       ledra::XmlNode assetElement)
{
    const QDir folder = QFileInfo(filePath).absoluteDir();
    const QString name = assetElement.Name();
    auto rewrite = [&](ledra::XmlNode element, const char* child) {
        RewritePathElement(folder, mode, QLatin1String(child), document, element);
    };
    if (name == QLatin1String("MediaAsset")) {
        rewrite(assetElement, "Filename");
        rewrite(assetElement, "MergedAudioFilename");
    } else if (name == QLatin1String("ImageAsset") || name == QLatin1String("Model3DAnimationAsset")) {
        rewrite(assetElement, "Filename");
    } else if (name == QLatin1String("Model3DAsset")) {
        const ledra::XmlNode materials = assetElement.ChildNode(QStringLiteral("Materials"));
        ExpectNode(materials, QStringLiteral("Materials"));
        for (ledra::XmlNode material = materials.ChildNode(QStringLiteral("Material")); !material.IsNull();
             material = material.NextSiblingNode(QStringLiteral("Material"))) {
            // Every texture slot is tried by its element name; slots the material does not use
            // have no child and are skipped.
            for (int map = 0; map < ledra::Model3DMaterial::TextureMapCount; ++map)
                RewritePathElement(folder, mode,
                                   ledra::Model3DMaterial::TextureElementName(ledra::Model3DMaterial::TextureMap(map)),
                                   document, material);
        }
    } else if (name == QLatin1String("CompositionAsset")) {
        rewrite(assetElement, "ThumbnailPath");
    }
}

void RewriteProjectAssetPaths(PathRewriteMode mode, const QString& filePath, ledra::XmlDocument& document,
                              ledra::XmlNode projectElement)
{
    ExpectNodeName(projectElement, QStringLiteral("Project"));
    const ledra::XmlNode assetList = projectElement.ChildNode(QStringLiteral("AssetList"));
    // The list elements are required even for a project without assets: an empty "Assets" passes
    // and rewrites nothing, a missing one throws.
    ExpectNode(assetList, QStringLiteral("AssetList"));
    const ledra::XmlNode assets = assetList.ChildNode(QStringLiteral("Assets"));
    ExpectNode(assets, QStringLiteral("Assets"));
    // Rewriting moves the rewritten children to the end of their asset, never the asset itself,
    // so the walk over the assets stays in place.
    for (ledra::XmlNode asset = assets.FirstChildNode(); !asset.IsNull(); asset = asset.NextSiblingNode())
        RewriteAssetPaths(mode, filePath, document, asset);
}

void RelinkProjectRefMedia(const QString& filePath, ledra::XmlDocument& document, ledra::XmlNode refElement)
{
    ExpectNodeName(refElement, QStringLiteral("ProjectRef"));
    const ledra::XmlNode media = refElement.ChildNode(QStringLiteral("Media"));
    ExpectNode(media, QStringLiteral("Media"));
    RewritePathElement(QFileInfo(filePath).absoluteDir(), PathRewriteMode::Resolve, QStringLiteral("Filename"),
                       document, media);
}

// Limits are inclusive: with a renderer limit of 16384 the cap decides, so a width of 8192 fits
// and 8193 does not. A limit of 0 would refuse every real size, which is why FitsMaxTextureSize
// passes its limits through KnownLimit first.
bool FitsTextureLimits(int width, int height, int maxTextureWidth, int maxTextureHeight)
{
    return width <= std::min(maxTextureWidth, kMaxTextureSizeCap)
        && height <= std::min(maxTextureHeight, kMaxTextureSizeCap);
}

namespace {

// Before the renderer has met a context the limit is unknown (0); the cap stands for it rather
// than refusing every timeline or shrinking every frame to nothing.
int KnownLimit(int limit) { return limit > 0 ? std::min(limit, kMaxTextureSizeCap) : kMaxTextureSizeCap; }

} // namespace

bool FitsMaxTextureSize(int width, int height)
{
    return FitsTextureLimits(width, height, KnownLimit(glarn::GlarnOpenGLInfo::MaxTextureWidth()),
                             KnownLimit(glarn::GlarnOpenGLInfo::MaxTextureHeight()));
}

int MaxFrameWidth() { return KnownLimit(glarn::GlarnOpenGLInfo::MaxTextureWidth()); }

int MaxFrameHeight() { return KnownLimit(glarn::GlarnOpenGLInfo::MaxTextureHeight()); }

void ClampToMaxTextureSize(int& width, int& height)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    const int maxWidth = KnownLimit(glarn::GlarnOpenGLInfo::MaxTextureWidth());
    const int maxHeight = KnownLimit(glarn::GlarnOpenGLInfo::MaxTextureHeight());
    if (width <= maxWidth && height <= maxHeight)
        return;
    // The tighter side sets one scale for both. With limits of 8192, 10000 x 5000 gives
    // min(0.8192, 1.6384) and becomes 8192 x 4096. Sizes that fit have already returned, so
    // nothing is enlarged.
    const double scale = std::min(double(maxWidth) / width, double(maxHeight) / height);
    width = std::clamp(static_cast<int>(std::lround(width * scale)), 1, maxWidth);
    // A very flat frame can round to zero: 100000 x 1 scales to a height of 0.08, which the clamp
    // lifts back to 1.
    height = std::clamp(static_cast<int>(std::lround(height * scale)), 1, maxHeight);
}

// A null project counts as fitting, and a project without a sequence is judged by its composite
// shots alone.
bool ProjectFitsMaxTextureSize(const std::shared_ptr<ledra::Project>& project)
{
    if (!project)
        return true;
    if (const auto& sequence = project->Sequence()) {
        const ledra::AudioVideoSettings& settings = sequence->Settings();
        if (!FitsMaxTextureSize(settings.Width(), settings.Height()))
            return false;
    }
    for (const auto& asset : project->Assets().GetByType(ledra::AssetType_Composition)) {
        if (!FitsMaxTextureSize(asset->Width(), asset->Height()))
            return false;
    }
    return true;
}

unsigned MajorAppVersion(const QString& versionText)
{
    const QStringList pieces = versionText.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (pieces.contains(versionText))
        throw std::runtime_error("App version does not contain period separators.");
    bool ok = false;
    const unsigned major = pieces.first().toUInt(&ok, 10);
    // Reached by texts such as "v5.0" or ".5", whose first piece is not a plain decimal number.
    if (!ok)
        throw std::runtime_error("Major app version could not be converted to an integer.");
    return major;
}

} // namespace kesp::ui::common::ProjectIO
