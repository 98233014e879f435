/*
 * Loads a project file into a ProjectLoadResult and writes a project back to XML. OpenProject
 * checks the file format, then shows a modal progress dialog that runs LoadProjectTask. That task
 * waits for the plug-ins, parses the document, builds the project, adjusts it and goes through its
 * media. The result, passed by reference, ends either with succeeded and a project or with an
 * errorText, and failures inside the helpers travel there as exceptions. SaveProject goes the
 * other way and builds the complete document in memory before it touches the file. ReadProjectName
 * stands apart: it streams through a file just far enough to find the name.
 */
#include "projectio/ProjectIO.h"

#include "common/DataType.h"
#include "common/application/KespApplication.h"
#include "common/application/KespDocument.h"
#include "common/settings/EditionConstants.h"
#include "common/settings/KespUserPref.h"
#include "common/settings/ProductConstants.h"
#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/project/ProjectRef.h"
#include "engines/ledra/xml/InvalidProjectVersionException.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlNode.h"
#include "engines/ledra/xml/XmlParseException.h"
#include "engines/pyxa/Pyxa.h"
#include "projectio/KespFileFilter.h"
#include "projectio/MediaHandler.h"
#include "projectio/ProjectPaths.h"
#include "projectio/ProjectUtilities.h"
#include "widgets/AsyncProgressDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <QXmlStreamReader>

#include <exception>

namespace kesp::ui::common::ProjectIO {
namespace {

// These two keys are read and written as a pair, under the project's own ID: the kind of the
// timeline and its identifier.
constexpr int kTimelineKindKey = 11000;
constexpr int kTimelineIdKey = 11001;
// Goes with a null identifier: the pair says that no timeline is named.
constexpr int kNoTimeline = 1000;

// Free functions have no tr() of their own, so the context is spelled out. It has to match the
// context in the translation catalogues, otherwise Qt returns the source text.
QString Tr(const char* text) { return QCoreApplication::translate("kesp::ui::common::ProjectIO", text); }

QString ApplicationName() { return QString::fromLatin1(kApplicationName); }

QString FileName(const QString& path) { return QFileInfo(path).fileName(); }

// The text is empty for an edition other than the two compared here.
QString DownloadSite(int edition)
{
    if (edition != kZavoraEdition && edition != kCorvelEdition)
        return QString();
    return KespApplication::WebPageUrl(edition, QStringLiteral("download")).toString();
}

// Fills what the root element itself carries. A value missing from the file leaves the caller's
// default in place, so appVersion must be set before the call.
void ReadRootAttributes(const ledra::XmlNode& root, QString& appVersion, ProjectLoadResult& result)
{
    // Called for its check alone, the number is dropped: a version above kProjectFileVersion
    // throws and ends the load. A root without the attribute passes.
    if (root.HasAttribute(QStringLiteral("Version")))
        ReadVersion(root, kProjectFileVersion, QStringLiteral("Version"));
    if (root.HasAttribute(QStringLiteral("AppVersion")))
        appVersion = root.Attribute(QStringLiteral("AppVersion"));
    // An empty value keeps the result's default, while text that is not a decimal number becomes
    // 0.
    const QString screen = root.Attribute(QStringLiteral("CurrentScreen"));
    if (!screen.isEmpty())
        result.currentScreen = screen.toInt(nullptr, 10);
}

// Keeps the layout parts as XML text, so they can be used after the document is gone. SaveProject
// takes the same two texts and puts them back through AppendXmlText.
void ReadScreens(const ledra::XmlNode& root, int edition, ProjectLoadResult& result)
{
    const ledra::XmlNode open = root.ChildNode(QStringLiteral("OpenCompositeShots"));
    if (!open.IsNull())
        result.openCompositeShotsXml = open.ToXmlString();
    const ledra::XmlNode screens = root.ChildNode(QStringLiteral("Screens"));
    if (screens.IsNull())
        return;
    for (ledra::XmlNode screen = screens.ChildNode(QStringLiteral("Screen")); !screen.IsNull();
         screen = screen.NextSiblingNode(QStringLiteral("Screen"))) {
        // A screen without a type makes the entire load fail, but just those up to the first match
        // are looked at, because the loop stops there.
        if (!screen.HasAttribute(QStringLiteral("Type")))
            throw ledra::XmlParseException(ledra::XmlParseException::MissingAttribute, "Expected:Type");
        if (screen.Attribute(QStringLiteral("Type")) != QLatin1String("Dazezov"))
            continue;
        if (KespUserPref::SerializeScreenLayout() || KespUserPref::OpenOnboardingProject(edition))
            result.dazezovScreenXml = screen.ToXmlString();
        // Stands outside the condition on purpose of order: the first matching screen ends the
        // search even when the preferences say its layout is not to be used.
        break;
    }
}

// Accepts two forms of content, a full "Project" element or a "ProjectRef" from which a project is
// created. The full form wins when both are present, and a root with neither throws.
std::shared_ptr<ledra::Project> ReadProject(const QString& path, ledra::XmlDocument& document,
                                            const ledra::XmlNode& root,
                                            const std::shared_ptr<ledra::AbstractPluginManager>& plugins,
                                            const std::shared_ptr<ledra::AbstractEffect3DEngine>& effects)
{
    const ledra::XmlNode projectElement = root.ChildNode(QStringLiteral("Project"));
    if (!projectElement.IsNull()) {
        // Changes the paths inside the document, so it has to run before CreateFromXml reads the
        // same element. The other order would build the assets from the paths as stored.
        RewriteProjectAssetPaths(PathRewriteMode::Resolve, path, document, projectElement);
        return ledra::Project::CreateFromXml(projectElement, plugins, effects, 1);
    }
    const ledra::XmlNode refElement = root.ChildNode(QStringLiteral("ProjectRef"));
    if (refElement.IsNull())
        throw ledra::XmlParseException(ledra::XmlParseException::MissingElement, "Project");
    RelinkProjectRefMedia(path, document, refElement);
    return ledra::ProjectRef(refElement).CreateProject(0, 1);
}

// Media for which the handler gives an empty path keep their link. The cast relies on GetByType
// returning nothing but media assets for this type.
void RelinkFolderSequences(const ledra::Project& project)
{
    for (const auto& asset : project.Assets().GetByType(ledra::AssetType_Media)) {
        auto media = std::static_pointer_cast<ledra::MediaAsset>(asset);
        const ledra::MediaPath path = MediaHandler::FolderSequencePath(media);
        if (!path.IsEmpty())
            media->Relink(path.PathName(), path.LastPathName());
    }
}

// Fills in the identifier when the metadata says the timeline is a sequence but names none, using
// the project's own sequence. Other kinds, an identifier already set and a project without a
// sequence are left alone.
void RepairTimelineMetadata(ledra::Project& project)
{
    ledra::ProjectMetadata& metadata = project.Metadata();
    if (metadata.IntegerValue(project.ID(), kTimelineKindKey) == TypeSequence
        && metadata.QvIDValue(project.ID(), kTimelineIdKey).IsNull() && project.Sequence())
        metadata.SetQvIDValue(project.ID(), kTimelineIdKey, project.Sequence()->ID());
}

// Parses the text as a document of its own and hangs its root under the parent. Text that cannot
// be parsed throws, which in SaveProject happens before the file is written.
void AppendXmlText(ledra::XmlNode parent, const QString& text)
{
    ledra::XmlDocument fragment;
    if (!fragment.Read(text))
        throw ledra::XmlParseException(ledra::XmlParseException::UnreadableDocument, "Unreadable layout text.");
    parent.AppendChildNode(fragment.RootElementNode());
}

/// Serialises the project, naming no open timeline in the file unless the screen layout is kept
/// with it. The project in memory keeps its own values.
ledra::XmlNode SerializeProject(ledra::XmlDocument& document, ledra::XmlNode root, ledra::Project& project)
{
    if (KespUserPref::SerializeScreenLayout())
        return project.Serialize(document, root);
    ledra::ProjectMetadata& metadata = project.Metadata();
    const qvtl::QvID& id = project.ID();
    // Both current values are fetched before the two setters below overwrite them; Restore needs
    // them to put the project back.
    const int kind = metadata.GetOrSetIntegerValue(id, kTimelineKindKey, kNoTimeline);
    const qvtl::QvID timeline = metadata.GetOrSetQvIDValue(id, kTimelineIdKey, qvtl::QvID::Null());
    metadata.SetIntegerValue(id, kTimelineKindKey, kNoTimeline);
    metadata.SetQvIDValue(id, kTimelineIdKey, qvtl::QvID::Null());
    // The destructor runs after the return expression has been evaluated, so the XML holds the
    // cleared pair while the project gets its values back. It also runs when Serialize throws. The
    // guard keeps references to the metadata and the ID, so it must not outlive the project.
    struct Restore {
        ledra::ProjectMetadata& metadata;
        const qvtl::QvID& id;
        int kind;
        qvtl::QvID timeline;
        ~Restore()
        {
            metadata.SetIntegerValue(id, kTimelineKindKey, kind);
            metadata.SetQvIDValue(id, kTimelineIdKey, timeline);
        }
    } restore{metadata, id, kind, timeline};
    return project.Serialize(document, root);
}

} // namespace

// Letter case is ignored: "preset" passes where "Preset" is expected. A mismatch throws with both
// names in the text.
void ExpectNodeName(const ledra::XmlNode& node, const QString& name)
{
    if (node.Name().compare(name, Qt::CaseInsensitive) != 0)
        throw ledra::XmlParseException(ledra::XmlParseException::UnexpectedElement,
                                       ("Expected: " + name + "\nFound: " + node.Name()).toStdString());
}

// An empty name is allowed and gives an exception without text.
void ExpectNode(const ledra::XmlNode& node, const QString& name)
{
    if (node.IsNull())
        throw ledra::XmlParseException(ledra::XmlParseException::MissingElement,
                                       name.isEmpty() ? std::string() : ("Expected: " + name).toStdString());
}

// Throws when the attribute is missing, so callers for whom it is optional test for it first, as
// ReadRootAttributes does. Text that is not an unsigned decimal number counts as version 0. With a
// maximum of 1, "1" returns 1, "abc" returns 0 and "2" throws.
unsigned ReadVersion(const ledra::XmlNode& node, unsigned maxVersion, const QString& attributeName)
{
    if (!node.HasAttribute(attributeName))
        throw ledra::XmlParseException(ledra::XmlParseException::MissingAttribute,
                                       ("Expected:" + attributeName).toStdString());
    bool ok = false;
    unsigned version = node.Attribute(attributeName).toUInt(&ok, 10);
    if (!ok)
        version = 0;
    if (version > maxVersion)
        throw ledra::InvalidProjectVersionException();
    return version;
}

bool IsProjectRootTag(const QString& name) { return EditionConstants::IsProjectRootElement(name); }

// Builds the message for a failure. The context matters only for DimensionsTooLarge, and detail
// and extra are used only for Unreadable.
QString ErrorText(FailureKind kind, FileContext context, const QString& path, const QString& detail,
                  const QString& extra)
{
    const QString application = ApplicationName();
    switch (kind) {
    case FailureKind::FileNotFound:
        return Tr("%1 cannot find the file:\n\n%2").arg(application, QDir::toNativeSeparators(path));
    case FailureKind::FileNotReadable:
        return Tr("%1 cannot open '%2' in order to read it.\n\nCheck the file permissions.")
            .arg(application, FileName(path));
    case FailureKind::DimensionsTooLarge:
        switch (context) {
        case FileContext::OpeningProject:
            return Tr("%1 cannot open '%2' because it contains timelines which exceed dimension restrictions.")
                .arg(application, FileName(path));
        case FileContext::ImportingFromProject:
            return Tr("%1 cannot import one or more of the composite shots from '%2' because they exceed dimension "
                      "restrictions.")
                .arg(application, FileName(path));
        case FileContext::ImportingCompositeShot:
            return Tr("%1 cannot import the composite shot from '%2' because it exceeds dimension restrictions.")
                .arg(application, FileName(path));
        }
        break;
    case FailureKind::Unreadable: {
        QString text = Tr("%1 cannot open '%2'.\n\n").arg(application, FileName(path));
        // The test is for a null string, not an empty one: null asks for the general sentence,
        // whereas an empty but non-null detail would be shown as it is. NewerVersionText relies on
        // this.
        text += detail.isNull() ? Tr("The contents of the file cannot be read.") : detail;
        if (!extra.isNull())
            text += QStringLiteral("\n\n") + extra;
        return text;
    }
    }
    // Reached when the dimensions are too large but the context has no wording of its own above.
    return QString();
}

// Returns a null string for other kinds of exception, which ErrorText, given it as detail,
// replaces with its general sentence.
QString NewerVersionText(int edition, const ledra::XmlException& e)
{
    switch (e.Kind()) {
    case ledra::XmlException::NewerFileVersion:
        return Tr("This file was saved with a newer version than what you are using.\n\nVisit %1 to download the "
                  "latest version of %2.")
            .arg(DownloadSite(edition), ApplicationName());
    case ledra::XmlException::NewerPluginVersion:
        return Tr("The file was saved with a newer version of the '%1' plugin than what is currently loaded.")
            .arg(QString::fromStdWString(e.Text()));
    default: return QString();
    }
}

QString MissingPluginsWarning(FileContext context, const QString& path)
{
    QString text = Tr("In your version of %1, some features and effects in '%2' are not available and will be removed.")
                       .arg(ApplicationName(), FileName(path));
    // Added for opening alone, since there a later save would go over the very file the effects
    // were dropped from.
    if (context == FileContext::OpeningProject)
        text += Tr("\n\nSaving this project will permanently replace the original file. Instead, use the Save As "
                   "option to create a new version of the project file, leaving the original unchanged.");
    return text;
}

// Blocks until the manager reports that loading is over, with no time limit. Without a manager
// there is nothing to wait for.
void WaitForPluginLoading(const std::shared_ptr<ledra::AbstractPluginManager>& plugins)
{
    if (!plugins)
        return;
    // Without an application object this counts as not being the GUI thread, and no events are
    // processed.
    const bool guiThread =
        QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    while (!plugins->HasFinishedLoading()) {
        // Keeps the GUI thread's events moving during the wait, for at most about 20 ms a round.
        // User input is held back so that no click or key can start another command in the middle
        // of a load.
        if (guiThread)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        QThread::msleep(10);
    }
}

ProjectLoadResult OpenProject(const QString& path, const std::shared_ptr<KespDocument>& document, QWidget* caller)
{
    // A null document yields null helpers. Loading then skips the wait for plug-ins, the report of
    // missing ones and the handler's work on each media asset.
    return OpenProject(path, kZavoraEdition, document ? document->PluginManager() : nullptr,
                       document ? document->ParticleEngine() : nullptr, document ? document->MediaHandler() : nullptr,
                       caller);
}

ProjectLoadResult OpenProject(const QString& path, int edition,
                              const std::shared_ptr<ledra::AbstractPluginManager>& plugins,
                              const std::shared_ptr<ledra::AbstractEffect3DEngine>& effects,
                              const std::shared_ptr<MediaHandler>& mediaHandler, QWidget* caller)
{
    ProjectLoadResult result;
    // A path the filter rejects ends here, before a dialog is created.
    if (!KespFileFilter::ProjectFormats(edition, path)) {
        result.errorText = ErrorText(FailureKind::Unreadable, FileContext::OpeningProject, path);
        return result;
    }
    QPointer<AsyncProgressDialog> dialog =
        new AsyncProgressDialog(Tr("Open Project"), 1, caller ? caller->window() : nullptr);
    AsyncProgressDialog* const worker = dialog;
    // The task writes to the local result by reference, so this function must not return before
    // the task has ended; exec() below is what holds it here. The path and the shared pointers are
    // captured by value and stay valid for the task.
    dialog->Start([&result, path, plugins, effects, mediaHandler, edition, worker] {
        LoadProjectTask(path, plugins, effects, mediaHandler, edition, result, worker);
    });
    if (plugins)
        plugins->HasFinishedLoading();
    dialog->exec();
    return result;
}

// Works in two stages, each with its own handlers: reading the file into a project, then adjusting
// that project. No exception derived from std::exception leaves either stage; it becomes
// errorText. The dialog may be null, in which case no progress is reported.
void LoadProjectTask(const QString& path, const std::shared_ptr<ledra::AbstractPluginManager>& plugins,
                     const std::shared_ptr<ledra::AbstractEffect3DEngine>& effects,
                     const std::shared_ptr<MediaHandler>& mediaHandler, int edition, ProjectLoadResult& result,
                     AsyncProgressDialog* dialog)
{
    if (dialog) {
        emit dialog->SetProgressMax(0);
        emit dialog->SetProgressValue(0);
        emit dialog->SetProgressDescription(Tr("Loading Project..."));
    }
    // A project opened while the plug-ins still load (at start-up the OpenFX sandbox may still
    // be describing them) would find none of those not yet offered.
    WaitForPluginLoading(plugins);
    // Drops names left from an earlier load, so that the check after reading reports on this
    // project. It must come before ReadProject.
    if (plugins)
        plugins->ClearMissingPlugins();
    // The running version stands in when the file does not name the one that saved it.
    QString appVersion = KespApplication::VersionString(edition);
    std::shared_ptr<ledra::Project> project;
    try {
        ledra::XmlDocument document;
        // A missing file and one that cannot be opened have messages of their own. Other failures
        // are thrown and end in the handler below, which does not show the exception's text.
        switch (document.ReadFile(path)) {
        case ledra::XmlDocument::ReadOk: break;
        case ledra::XmlDocument::FileMissing:
            result.errorText = ErrorText(FailureKind::FileNotFound, FileContext::OpeningProject, path);
            return;
        case ledra::XmlDocument::FileNotOpened:
            result.errorText = ErrorText(FailureKind::FileNotReadable, FileContext::OpeningProject, path);
            return;
        default:
            throw ledra::XmlParseException(ledra::XmlParseException::UnreadableDocument,
                                           "Failed to load project file.");
        }
        const ledra::XmlNode root = document.RootElementNode();
        // The check does not look at the edition passed in: a root name is accepted whenever
        // EditionConstants knows it as a project root.
        if (root.IsNull() || !IsProjectRootTag(root.Name()))
            throw ledra::XmlParseException(ledra::XmlParseException::UnreadableDocument, "Invalid project root node.");
        // Comes first so that a file of a newer version is refused before its content is
        // interpreted.
        ReadRootAttributes(root, appVersion, result);
        ReadScreens(root, edition, result);
        project = ReadProject(path, document, root, plugins, effects);
    } catch (const ledra::XmlException& e) {
        // Screen values may already have been stored when a later step throws, so the result is
        // reset before the message is set.
        result = ProjectLoadResult();
        result.errorText =
            ErrorText(FailureKind::Unreadable, FileContext::OpeningProject, path, NewerVersionText(edition, e));
        return;
    } catch (const std::exception&) {
        result = ProjectLoadResult();
        result.errorText = ErrorText(FailureKind::Unreadable, FileContext::OpeningProject, path);
        return;
    }

    try {
        RelinkFolderSequences(*project);
        ProjectUtilities::UpdateModel3DMaterialOverrides(project->Assets(), nullptr);
        RepairTimelineMetadata(*project);
        project->Settings().SetLimitVideoDecodingTo8bit(KespUserPref::LimitVideoDecodingTo8bit());
        // Tested before the media step, so a project that is too large is turned down without that
        // work, and result.project stays unset.
        if (!ProjectFitsMaxTextureSize(project)) {
            result.errorText = ErrorText(FailureKind::DimensionsTooLarge, FileContext::OpeningProject, path);
            return;
        }
        // Missing plug-ins give a warning and a list of names, not an error: the load goes on and
        // can still succeed.
        if (plugins && plugins->HasMissingPlugins()) {
            result.warningText = MissingPluginsWarning(FileContext::OpeningProject, path);
            for (const std::wstring& name : plugins->MissingPlugins())
                result.missingPlugins << QString::fromStdWString(name);
        }
        LoadMediaWithProgress(mediaHandler, project, dialog);
    } catch (const std::exception&) {
        // Nothing of the new project is kept; the failure is told like any unreadable file.
        result = ProjectLoadResult();
        result.errorText = ErrorText(FailureKind::Unreadable, FileContext::OpeningProject, path);
        return;
    }
    // Stored as an absolute path, so it does not depend on the current directory later on.
    project->SetFilename(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()).toStdWString());
    // Set only after the steps above have passed, so success implies that a project is present.
    result.succeeded = true;
    result.project = project;
    result.appVersion = appVersion;
}

// Handles the media one by one and reports progress as a percentage. The early return for an empty
// list also keeps the division below from dividing by zero.
void LoadMediaWithProgress(const std::shared_ptr<MediaHandler>& mediaHandler,
                           const std::shared_ptr<ledra::Project>& project, AsyncProgressDialog* dialog)
{
    const auto assets = project->Assets().GetByType(ledra::AssetType_Media);
    if (assets.empty())
        return;
    if (dialog) {
        emit dialog->SetProgressMax(100);
        emit dialog->SetProgressValue(0);
        emit dialog->SetProgressDescription(Tr("Loading Media..."));
    }
    std::size_t done = 0;
    for (const auto& asset : assets) {
        if (mediaHandler)
            mediaHandler->SetVFRCacheFile(std::static_pointer_cast<ledra::MediaAsset>(asset));
        ++done;
        // Whole-number division: with three assets the values are 33, 66 and 100, so the last one
        // reaches the maximum exactly.
        if (dialog)
            emit dialog->SetProgressValue(static_cast<int32_t>(done * 100 / assets.size()));
    }
}

// Returns true only when the file was written. An edition without a root name or a null project
// returns false and leaves errorText as it was; later failures fill it if the pointer is given.
bool SaveProject(int edition, const QString& path, const std::shared_ptr<ledra::Project>& project, int currentScreen,
                 const QString& openCompositeShotsXml, const QString& screenXml, bool keepAssetPaths,
                 QString* errorText)
{
    const QString rootName = EditionConstants::ProjectRootElement(edition);
    if (rootName.isEmpty() || !project)
        return false;
    try {
        ledra::XmlDocument document;
        document.AppendXmlDeclaration();
        ledra::XmlNode root = document.AppendRootElementNode(rootName);
        root.SetAttribute(QStringLiteral("Version"), QString::number(kProjectFileVersion));
        root.SetAttribute(QStringLiteral("AppEdition"), QString::number(edition));
        root.SetAttribute(QStringLiteral("AppVersion"), KespApplication::VersionString(edition));
        root.SetAttribute(QStringLiteral("CurrentScreen"), QString::number(currentScreen));
        const ledra::XmlNode projectElement = SerializeProject(document, root, *project);
        // Runs on the serialised element, so it has to follow SerializeProject. With
        // keepAssetPaths the paths stay as they were serialised, whatever the preference says.
        if (!keepAssetPaths)
            RewriteProjectAssetPaths(KespUserPref::SavePathsAsRelative() ? PathRewriteMode::Relative
                                                                         : PathRewriteMode::Absolute,
                                     path, document, projectElement);
        if (!openCompositeShotsXml.isEmpty())
            AppendXmlText(root, openCompositeShotsXml);
        // Written even when there is no screen text; ReadScreens accepts it empty. The open
        // composite shots go directly under the root, where ReadScreens looks for them.
        ledra::XmlNode screens = root.AppendElementNode(QStringLiteral("Screens"));
        if (!screenXml.isEmpty())
            AppendXmlText(screens, screenXml);
        // The first access to the target path for writing: an exception in any step above leaves
        // an existing file as it was.
        if (document.WriteFile(path, ledra::XmlDocument::UserFile) == ledra::XmlDocument::WriteOk)
            return true;
        if (errorText)
            *errorText = document.ErrorText();
        return false;
    } catch (const std::exception& e) {
        if (errorText)
            *errorText = QString::fromUtf8(e.what());
        return false;
    }
}

// Reads the name without building a document or a project. On false, the caller's name is
// unchanged; an empty name in the file also counts as false.
bool ReadProjectName(QString& name, const QString& path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader reader(&file);
    // With this off, an element prefix that was never declared is not treated as an error.
    reader.setNamespaceProcessing(false);
    // Descends one level at a time: each name must be a child element of the one before.
    const QString steps[] = {QString(), QStringLiteral("Project"), QStringLiteral("Name")};
    // This list is separate from IsProjectRootTag, so a new root name needs an entry here too. The
    // first, empty entry of steps is never compared, because step 0 uses this test.
    auto isRoot = [](const QStringRef& element) {
        return element == QLatin1String("KespProject") || element == QLatin1String("ZavoraDazezovProject");
    };
    for (int step = 0; step < 3; ++step) {
        bool found = false;
        // For a root holding Settings and then Project, step 0 stops at the root, step 1 passes
        // over Settings and stops at Project, and step 2 searches inside it. The inner loop ends
        // without a match when the parent element closes.
        while (!found && reader.readNextStartElement()) {
            found = step == 0 ? isRoot(reader.name()) : reader.name() == steps[step];
            // Skips the element with its whole subtree. Otherwise the next read would go down into
            // it, and a "Name" nested in some other element could be taken for the project's.
            if (!found)
                reader.skipCurrentElement();
        }
        if (!found)
            return false;
    }
    // Markup inside the name adds its text instead of raising an error. Reading stops here, so
    // damage further on in the file goes unnoticed.
    const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
    if (reader.hasError() || text.isEmpty())
        return false;
    name = text;
    return true;
}

} // namespace kesp::ui::common::ProjectIO
