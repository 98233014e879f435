#pragma once

#include <QDir>
#include <QString>

#include <memory>

namespace kesp::ledra {
class Project;
class XmlDocument;
class XmlNode;
} // namespace kesp::ledra

namespace kesp::ui::common::ProjectIO {

/// How the file names inside asset elements are rewritten.
enum class PathRewriteMode {
    /// Saving with relative paths: a folder macro where one applies (not when the file itself lies
    /// inside that content folder), else the path relative to the file's folder.
    Relative,
    /// Reading: a folder macro expanded, else the path taken against the file's folder.
    Resolve,
    /// Saving with absolute paths: a folder macro where one applies, else the cleaned path.
    Absolute,
    /// Writing a package: the named file is copied to the package's Media folder.
    Package,
};

/// `path` with an installed content folder replaced by its macro ("%EnvironmentMaps%",
/// "%Textures%", "%Objects%"), or the cleaned native path when none applies. With
/// `keepWhenFileFolderInside`, a content folder that also holds `fileFolder` is not replaced.
QString ToMacroPath(const QDir& fileFolder, const QString& path, bool keepWhenFileFolderInside);
/// `path` with a leading folder macro expanded to this machine's folder; other paths unchanged.
QString FromMacroPath(const QString& path);

/// Rewrites the text of `element`'s child `childName` (nothing when the child is missing).
void RewritePathElement(const QDir& fileFolder, PathRewriteMode mode, const QString& childName,
                        ledra::XmlDocument& document, ledra::XmlNode element);
/// Rewrites the file names of one asset element against the folder of `filePath`.
void RewriteAssetPaths(PathRewriteMode mode, const QString& filePath, ledra::XmlDocument& document,
                       ledra::XmlNode assetElement);
/// Rewrites every asset of a "Project" element; throws the data model's parse exception when
/// the element or its "AssetList"/"Assets" is missing.
void RewriteProjectAssetPaths(PathRewriteMode mode, const QString& filePath, ledra::XmlDocument& document,
                              ledra::XmlNode projectElement);
/// Resolves the media file name of a "ProjectRef" element against the folder of `filePath`.
void RelinkProjectRefMedia(const QString& filePath, ledra::XmlDocument& document, ledra::XmlNode refElement);

/// The largest texture side the renderer accepts, never above 8192.
constexpr int kMaxTextureSizeCap = 8192;
/// True when a frame of that size fits the given renderer limits, each capped at 8192.
bool FitsTextureLimits(int width, int height, int maxTextureWidth, int maxTextureHeight);
/// True when a frame of that size fits the renderer's texture limits (capped at 8192).
bool FitsMaxTextureSize(int width, int height);
/// The widest and the highest frame the renderer takes: its texture limit capped at 8192, and
/// 8192 while the limit is not known yet (before graphics start-up).
int MaxFrameWidth();
int MaxFrameHeight();
/// Fits a frame size to the renderer: each side at least 1, and a size above the texture limit
/// (capped at 8192; an unknown limit counts as 8192) scaled down keeping its aspect ratio.
void ClampToMaxTextureSize(int& width, int& height);
/// True when the editing sequence and every composite shot fit the texture limits.
bool ProjectFitsMaxTextureSize(const std::shared_ptr<ledra::Project>& project);

/// The number before the first period of a version text ("5.0.1.2" gives 5). Throws
/// std::runtime_error when the text has no period or its first piece is no number.
unsigned MajorAppVersion(const QString& versionText);

} // namespace kesp::ui::common::ProjectIO
