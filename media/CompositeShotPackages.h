#pragma once

#include <QString>

#include <memory>
#include <vector>

class QWidget;

namespace kesp::ledra {
class AbstractPluginUITreeNode;
class CompositionAsset;
} // namespace kesp::ledra

namespace kesp::ui::common {
class KespDocument;
} // namespace kesp::ui::common

namespace kesp::ui::media {

/// One installed template: the composite-shot file, its name (the file name without its last
/// extension), its group (the package it came in, or empty), its thumbnail (empty when none).
struct InstalledTemplateData {
    QString filePath;
    QString name;
    QString group;
    QString thumbnailPath;
    bool selected = false;
};

/// What the template save dialog commits: the package to write, an optional picture and the
/// published properties' controls with the names the user gave them (a copy of the shot's).
struct TemplateSaveInfo {
    QString filePath;
    QString thumbnailPath;
    std::shared_ptr<ledra::AbstractPluginUITreeNode> publishedProperties;
};

/// The composite-shot extension of an edition with its dot (".zavpxcs", ".cvcs"); only the dot
/// for other editions.
QString CompositeShotExtension(int edition);

/// `folder` + `name` + the edition's extension, or with " [2]", " [3]" ... before the extension
/// while a file or folder of that path exists.
QString FreePackagePath(const QString& folder, const QString& name, int edition);

enum CompressResult { CompressDone = 0, CompressFailed = 1, CompressCancelled = 2 };

/// Writes `source` (a folder) and everything in it as a stored zip at `archive`, entries named
/// relative to the folder's parent ("Name/", "Name/file" ...), on the worker of a modal progress
/// dialog over `parent`. A failed or cancelled run leaves no archive.
CompressResult CompressFolderToZip(const QString& source, const QString& archive, QWidget* parent);

/// Whether the folder holds a composite-shot file of the edition at any depth; false for a path
/// of fewer than 8 characters or one that does not exist. Folders that cannot be listed are
/// skipped.
bool ContainsCompositeShotFiles(const QString& path, int edition);

/// The folders installed templates are read from: the installation's "Objects" folder and the
/// user's own, where packages are unpacked (each once, existing ones only).
std::vector<QString> TemplateFolders();

/// Whether any template folder holds a composite-shot file of the edition.
bool ObjectsFolderHasCompositeShots(int edition);

/// Appends the composite-shot files under `folder` in listing order. A file inside an unpacked
/// package (a folder with the extension) met under an empty category takes the package's stem
/// as category; a picture "<stem>.png" beside a file is its thumbnail.
void CollectInstalledTemplates(int edition, const QString& folder, std::vector<InstalledTemplateData>& list,
                               const QString& category);

/// Writes the composite shot as a package at `info.filePath`: its file, "Media", "Fonts" and the
/// thumbnail (256 pixels high at most) are put together in a fresh folder beside the target,
/// compressed from there, and the finished archive replaces the target; the work folder goes.
/// An existing folder at the target is refused and left alone. A failure shows its message over
/// `parent` and leaves what was at the target; a cancellation says nothing.
/// Returns the compression's result (`CompressFailed` also for a refused or failed write).
CompressResult SaveCompositeShotTemplate(const TemplateSaveInfo& info, int edition,
                                         const std::shared_ptr<common::KespDocument>& document,
                                         const std::shared_ptr<ledra::CompositionAsset>& composite, QWidget* parent);

} // namespace kesp::ui::media
