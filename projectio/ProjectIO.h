#pragma once

#include "projectio/ProjectLoadResult.h"

#include <QString>

#include <memory>

class QWidget;

namespace kesp::ledra {
class AbstractEffect3DEngine;
class AbstractPluginManager;
class Project;
class XmlException;
class XmlNode;
} // namespace kesp::ledra

namespace kesp::ui::common {

class AsyncProgressDialog;
class KespDocument;
class MediaHandler;

/// The editor's side of project files: the root element around the data model's "Project", the
/// checks made when a file is opened, the texts every failure is told with, and the small XML
/// readers that the readers of project, composite-shot, preset and template files share.
///
///   <?xml version="1.0" encoding="UTF-8"?>
///   <ZavoraDazezovProject Version="0" AppEdition="5000" AppVersion="5.0.2.0" CurrentScreen="2">
///     <Project> ... </Project>          (or, only when reading, <ProjectRef> ... </ProjectRef>)
///     <OpenCompositeShots> ... </OpenCompositeShots>        (optional)
///     <Screens> <Screen Type="Dazezov"> ... </Screen> </Screens>
///   </ZavoraDazezovProject>
///
/// The sibling edition writes "KespProject" as the root; either root opens in either edition.
namespace ProjectIO {

/// The highest root `Version` this program reads.
constexpr unsigned kProjectFileVersion = 0;

enum class FailureKind { FileNotFound, FileNotReadable, DimensionsTooLarge, Unreadable };
enum class FileContext { OpeningProject, ImportingFromProject, ImportingCompositeShot };

// XML reading. Every failure is a data-model exception; none of their texts reaches the user.

/// Throws `XmlParseException` code 4 when the node's name differs from `name` (case ignored).
void ExpectNodeName(const ledra::XmlNode& node, const QString& name);
/// Throws `XmlParseException` code 5 when the node is null.
void ExpectNode(const ledra::XmlNode& node, const QString& name);
/// The attribute as an unsigned decimal (other text reads as 0). Throws
/// `InvalidProjectVersionException` above `maxVersion` and `XmlParseException` code 6 when the
/// attribute is missing.
unsigned ReadVersion(const ledra::XmlNode& node, unsigned maxVersion, const QString& attributeName);
/// True for "KespProject" and "ZavoraDazezovProject", case ignored.
bool IsProjectRootTag(const QString& name);

// User texts; %1 of each is the application name.

/// `detail` and `extra` are used only for `Unreadable`; a null string means none.
QString ErrorText(FailureKind kind, FileContext context, const QString& path, const QString& detail = QString(),
                  const QString& extra = QString());
/// The explanation of a refused newer file or plug-in; null for every other failure.
QString NewerVersionText(int edition, const ledra::XmlException& e);
QString MissingPluginsWarning(FileContext context, const QString& path);
/// Returns once the plug-in manager has come to the end of its loading (at once without one),
/// so that a file read next finds every installed plug-in it uses rather than reporting it
/// missing. On the GUI thread the events other than the user's input are served meanwhile: the
/// loading thread has the GUI thread initialise each plug-in it offers.
void WaitForPluginLoading(const std::shared_ptr<ledra::AbstractPluginManager>& plugins);

// Opening and saving.

/// Opens a project file behind a modal progress dialog ("Open Project") whose worker runs
/// `LoadProjectTask`. GUI thread; returns once the load has ended. The document's current
/// project is not touched: installing the result is the caller's step.
ProjectLoadResult OpenProject(const QString& path, const std::shared_ptr<KespDocument>& document, QWidget* caller);
/// As above, for an explicit edition and set of services.
ProjectLoadResult OpenProject(const QString& path, int edition,
                              const std::shared_ptr<ledra::AbstractPluginManager>& plugins,
                              const std::shared_ptr<ledra::AbstractEffect3DEngine>& effects,
                              const std::shared_ptr<MediaHandler>& mediaHandler, QWidget* caller);
/// The load itself, run on the dialog's worker thread; fills `result`. `dialog` may be null.
void LoadProjectTask(const QString& path, const std::shared_ptr<ledra::AbstractPluginManager>& plugins,
                     const std::shared_ptr<ledra::AbstractEffect3DEngine>& effects,
                     const std::shared_ptr<MediaHandler>& mediaHandler, int edition, ProjectLoadResult& result,
                     AsyncProgressDialog* dialog);
/// Attaches the frame-rate cache of every media asset of a freshly loaded project, with progress.
void LoadMediaWithProgress(const std::shared_ptr<MediaHandler>& mediaHandler,
                           const std::shared_ptr<ledra::Project>& project, AsyncProgressDialog* dialog);
/// Writes the project file through a temporary file that replaces `path` only when complete, so
/// a failed or interrupted save leaves the old file as it was. False when nothing was written.
/// `keepAssetPaths` (autosave) writes the asset paths as the project holds them. When the file
/// cannot be written, `errorText` (if given) receives the system's reason.
bool SaveProject(int edition, const QString& path, const std::shared_ptr<ledra::Project>& project, int currentScreen,
                 const QString& openCompositeShotsXml, const QString& screenXml, bool keepAssetPaths,
                 QString* errorText = nullptr);
/// Reads only the project's name; true when a non-empty name was found.
bool ReadProjectName(QString& name, const QString& path);

} // namespace ProjectIO
} // namespace kesp::ui::common
