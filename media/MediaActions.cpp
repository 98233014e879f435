/*
 * Builds the media bin's actions, context menu and shortcuts, and carries out what they trigger on
 * the current project. The constructor fills one private record, connects the handlers through a
 * guard that turns exceptions into a warning in the bin, and ends by running the enabling rules.
 * Those rules run again when the selection changes and when the context menu opens, reading the
 * tree's rows and the project's assets. Handlers mostly take the same path: lock the weakly held
 * model, leave quietly when project or tree is gone, ask through a dialog, change the project
 * inside a command transaction, then select the new rows. Handlers check their preconditions
 * themselves, since an action's enabled state may be older than the project.
 */
#include "media/MediaActions.h"

#include "commands/AssetCommands.h"
#include "commands/FolderCommands.h"
#include "common/AssetUtilities.h"
#include "common/CommandTransaction.h"
#include "common/FieldChangeMsg.h"
#include "common/KespSignals.h"
#include "common/Message.h"
#include "common/PanelType.h"
#include "common/ShortcutsController.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/kivo/CursorUtilities.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/MediaAssetReader.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DImportOptions.h"
#include "engines/ledra/assets/PreRenders.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/media/MediaAudioStream.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/project/ProjectMetadata.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "exporter/ExportTaskManager.h"
#include "media/AssetEditing.h"
#include "media/AudioRecorderDialog.h"
#include "media/AudioVideoMatching.h"
#include "media/CompositionSettingsDialog.h"
#include "media/ExternalEditors.h"
#include "media/ImportCompositionDialog.h"
#include "media/ImportInstalledTemplatesDialog.h"
#include "media/MediaCommon.h"
#include "media/MediaModel.h"
#include "media/MediaTreeWidget.h"
#include "media/MergeAudioVideoDialog.h"
#include "media/PlaneSettingsDialog.h"
#include "media/SaveCompTemplateDialog.h"
#include "media/model3d/Model3DAdvancedPane.h"
#include "media/model3d/Model3DSettingsDialog.h"
#include "platform/KnownFolders.h"
#include "prerender/CameraTrackingDialog.h"
#include "prerender/CameraTrackingFactory.h"
#include "prerender/PreRenderManager.h"
#include "prerender/ProxyMediaManager.h"
#include "prerender/ProxyMediaMenu.h"
#include "prerender/ServiceMenus.h"
#include "prerender/fbx/CameraDataIO.h"
#include "projectio/CompositeShotExport.h"
#include "projectio/CompositeShotImport.h"
#include "projectio/FileUtilities.h"
#include "projectio/ImageSequenceHelper.h"
#include "projectio/KespFileFilter.h"
#include "projectio/MediaHandler.h"
#include "projectio/ProjectIO.h"
#include "projectio/ProjectPaths.h"
#include "widgets/AssetPreRenderMenu.h"
#include "widgets/ExportCompositionActionGroup.h"

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QMetaObject>
#include <QMimeData>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <list>
#include <optional>
#include <vector>

namespace kesp::ui::media {

namespace {

// Preference group and key of the folder that ImportFiles stores and ImportMedia starts from. The
// other importers share the group but bring keys of their own, so each kind of import remembers
// its own folder. Changing either text loses what was remembered.
const char* const kRecentGroup = "RecentFolders";
const char* const kRecentKey = "AddMedia";

/// The bins' actions in the order they were made; the first takes the imports that other parts
/// of the program ask for, so that one request files one asset.
std::vector<MediaActions*>& LivingActions()
{
    // The constructor appends to this list and the destructor erases from it, so the front is the
    // oldest bin still alive. With bins A, B and C, closing A makes B the one that answers import
    // requests.
    static std::vector<MediaActions*> actions;
    return actions;
}

} // namespace

// The state behind one bin. The actions are children of the owning object or of its action group
// and live as long as it does, so plain pointers suffice. The tree and the menus made on it can be
// destroyed earlier and are therefore held by QPointer, which turns null by itself.
struct MediaActions::Private {
    // Held weakly so that the bin does not keep a closed document's model alive. Handlers lock it
    // once at their start and work with that strong reference.
    std::weak_ptr<MediaModel> model;
    QPointer<MediaTreeWidget> tree;
    QAction* importMedia = nullptr;
    QAction* importButton = nullptr;
    QAction* newFolder = nullptr;
    QAction* newComposite = nullptr;
    QAction* makeComposite = nullptr;
    QAction* remove = nullptr;
    QAction* newVoiceover = nullptr;
    QAction* newPlane = nullptr;
    QAction* importSequence = nullptr;
    // Frame at which the next recording is laid down: the current timeline's frame as
    // UpdateVoiceoverStartFrame last read it, or 0 when there is no current timeline.
    int voiceoverStartFrame = 0;
    QAction* removeUnused = nullptr;
    QAction* rename = nullptr;
    QAction* duplicate = nullptr;
    QAction* reload = nullptr;
    QAction* cut = nullptr;
    QAction* copy = nullptr;
    QAction* paste = nullptr;
    QAction* selectAll = nullptr;
    QAction* collapseAll = nullptr;
    QAction* relink = nullptr;
    QAction* properties = nullptr;
    QAction* importMaps = nullptr;
    QAction* openFileLocation = nullptr;
    QAction* importComposite = nullptr;
    QAction* importModel3D = nullptr;
    QAction* importCameraTracking = nullptr;
    QAction* importModel3DAnimation = nullptr;
    QAction* importFbxCamera = nullptr;
    QAction* templates = nullptr;
    /// Set while a selection change runs the rules: whether installed templates exist does not
    /// follow the selection, and asking means reading their folders on disk. The context menu
    /// and every other run of the rules ask.
    bool selectionOnly = false;
    QAction* saveAs = nullptr;
    /// Whether the clipboard holds bin data, as of its last change.
    bool clipboardHasBinData = false;
    // These menus are created with the tree as parent and vanish with it, hence the null tests in
    // UpdateSubmenus. They stay null when the bin was made without a tree.
    QPointer<common::AssetPreRenderMenu> preRenderMenu;
    QPointer<proxy::ProxyMediaMenu> proxyMenu;
    QPointer<common::ExportCompositionActionGroup> exportGroup;
    QPointer<QMenu> exportMenu;
    /// The selection as the context menu last saw it.
    std::vector<std::shared_ptr<ledra::BinFolder>> selectedFolders;
    std::vector<std::shared_ptr<ledra::AbstractAsset>> selectedAssets;
    /// Runs an action's handler; an error it raises shows in the bin's warning box, and what it
    /// pushed before stays as its one step (the transactions close on the way out).
    void Guard(const std::function<void()>& handler) const;
    QAction* openInDremo = nullptr;
    QAction* openInZavoraImage = nullptr;
    QAction* mergeAudioVideo = nullptr;
    /// The outside editors' programs as last looked up; empty when not found.
    QString dremoPath;
    QString zavoraImagePath;
    QPointer<QMenu> contextMenu;
    QPointer<QMenu> newMenu;
    QPointer<QMenu> importMenu;

    // The window that dialogs and message boxes are placed over. Without a tree they open with no
    // parent window.
    QWidget* Parent() const { return tree ? tree->window() : nullptr; }
    /// The one selected asset a composite shot can be made around, or null.
    std::shared_ptr<ledra::AbstractAsset> CompositeSource() const;
    /// The asset of the one selected row, or null with none or several selected.
    std::shared_ptr<ledra::AbstractAsset> SingleSelectedAsset() const;
    /// The one selected image asset whose file is there, or null.
    std::shared_ptr<ledra::ImageAsset> SingleSelectedImage() const;
    /// The rule of an outside editor's action: shown for one selected image the editor saved,
    /// and then enabled only when the editor's program is found (`path` is looked up again).
    void UpdateEditorAction(QAction* action, const ExternalEditor& editor, bool (ledra::ImageAsset::*savedBy)() const,
                            QString& path);
    void OpenInEditor(const QString& program);
    /// The actions whose text gains "..." while the context menu is open, with both texts.
    std::vector<std::pair<QAction*, std::pair<QString, QString>>> dottedTexts;
};

// Serves both the enabling rule and the handler of Make Composite Shot, so the two cannot disagree
// about what is a valid source.
std::shared_ptr<ledra::AbstractAsset> MediaActions::Private::CompositeSource() const
{
    const auto asset = SingleSelectedAsset();
    if (!asset)
        return nullptr;
    // Media and images must be online, and a composite shot must have an editable template. Solids
    // and 3D models are taken as they are. Any type not named here, such as a 3D model animation,
    // gives null and keeps the action disabled.
    switch (asset->Type()) {
    case ledra::AssetType_Media:
    case ledra::AssetType_Image: return asset->IsOffline() ? nullptr : asset;
    case ledra::AssetType_Composition:
        return std::static_pointer_cast<ledra::CompositionAsset>(asset)->Template().IsEditable() ? asset : nullptr;
    case ledra::AssetType_Solid:
    case ledra::AssetType_Model3D: return asset;
    default: return nullptr;
    }
}

std::shared_ptr<ledra::AbstractAsset> MediaActions::Private::SingleSelectedAsset() const
{
    const auto media = model.lock();
    const auto project = media ? media->CurrentProject() : nullptr;
    if (!tree || !project)
        return nullptr;
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    if (selected.size() != 1)
        return nullptr;
    // The cast relies on the tree holding TreeWidgetItem rows and nothing else.
    const auto* row = static_cast<const TreeWidgetItem*>(selected.first());
    // A row of this kind stands for a folder, not an asset: Rename looks its ID up in the bin's
    // folders. It is turned away before the asset lookup.
    if (row->Kind() == 1400)
        return nullptr;
    // The asset is looked up by ID on each call and not cached, so a row whose asset has just been
    // removed is not mistaken for a live one.
    return project->Assets().GetByID(row->ID());
}

std::shared_ptr<ledra::ImageAsset> MediaActions::Private::SingleSelectedImage() const
{
    const auto asset = SingleSelectedAsset();
    // The type test comes first because the static cast below does no check of its own.
    if (!asset || asset->Type() != ledra::AssetType_Image)
        return nullptr;
    auto image = std::static_pointer_cast<ledra::ImageAsset>(asset);
    return image->Status() == ledra::ImageAsset::Status_Missing ? nullptr : image;
}

void MediaActions::Private::UpdateEditorAction(QAction* action, const ExternalEditor& editor,
                                               bool (ledra::ImageAsset::*savedBy)() const, QString& path)
{
    if (!action)
        return;
    const auto image = SingleSelectedImage();
    // savedBy is a pointer to a member function, so the one rule serves both editors: the caller
    // passes the test that tells which editor saved the image.
    const bool shown = image && ((*image).*savedBy)();
    action->setVisible(shown);
    if (!shown) {
        action->setEnabled(false);
        return;
    }
    // The search for the program runs only for an image this editor saved, which spares it on
    // other selection changes. The result goes through the reference into the record, so the click
    // later starts the very program that enabled the action.
    path = FindExternalEditor(QLatin1String(editor.uninstallEntry), QLatin1String(editor.program));
    action->setEnabled(!path.isEmpty());
}

void MediaActions::Private::OpenInEditor(const QString& program)
{
    // The selection is read anew at the click. If it no longer is one image with its file present,
    // nothing is started and nothing is reported.
    const auto image = SingleSelectedImage();
    if (!image)
        return;
    if (!OpenInExternalEditor(program, QString::fromStdWString(image->Filename())))
        QMessageBox::warning(Parent(), QString(), MediaActions::tr("The file could not be opened."), QMessageBox::Ok);
}

// Made without a QObject parent, so whoever creates it must also delete it. Both model and tree
// may be null: without a document there are no shortcuts and no import requests from it, and
// without a tree there are no menus.
MediaActions::MediaActions(const std::shared_ptr<MediaModel>& model, MediaTreeWidget* tree, const qvtl::QvID& panelId)
    : QObject(nullptr)
    , d(std::make_unique<Private>())
{
    d->model = model;
    d->tree = tree;
    using P = Private;
    // One action of the bin: where it lives in the private record, its texts (the second, when
    // not empty, while the context menu is open), object name, shortcut context and keyboard
    // command (0: none).
    struct ActionRow {
        // A pointer to the member of the private record that receives the action. It lets one
        // table both describe and store the actions, so adding one takes a field, a row here and
        // an entry in the handler table further down.
        QAction* P::*member;
        const char* text;
        const char* dottedText;
        const char* objectName;
        // Actions with the application-wide context, the media import and the voiceover, answer
        // their keys wherever the focus is. The others answer only while the tree or one of its
        // children has it, so keys such as copy and paste keep their meaning in other panels.
        Qt::ShortcutContext context;
        quint32 command;
    };
    constexpr auto widget = Qt::WidgetWithChildrenShortcut;
    // QT_TR_NOOP: the texts are translated where the actions take them.
    static const ActionRow rows[] = {
        {&P::importMedia, QT_TR_NOOP("Media"), QT_TR_NOOP("Media..."), "", Qt::ApplicationShortcut, 52},
        {&P::importSequence, QT_TR_NOOP("Image Sequence"), QT_TR_NOOP("Image Sequence..."), "", widget, 0},
        {&P::templates, QT_TR_NOOP("Templates"), QT_TR_NOOP("Templates..."), "", widget, 0},
        {&P::importComposite, QT_TR_NOOP("Composite Shot"), QT_TR_NOOP("Composite Shot..."), "", widget, 0},
        {&P::importCameraTracking, QT_TR_NOOP("3D Camera Tracking Data"), QT_TR_NOOP("3D Camera Tracking Data..."), "",
         widget, 0},
        {&P::importModel3D, QT_TR_NOOP("3D Model"), QT_TR_NOOP("3D Model..."), "", widget, 0},
        {&P::importModel3DAnimation, QT_TR_NOOP("3D Model Animation"), QT_TR_NOOP("3D Model Animation..."), "", widget,
         0},
        {&P::importFbxCamera, QT_TR_NOOP("3D Camera Data (.fbx)"), QT_TR_NOOP("3D Camera Data (.fbx)..."), "", widget,
         18},
        {&P::newComposite, QT_TR_NOOP("Composite Shot"), QT_TR_NOOP("Composite Shot..."), "", widget, 50},
        {&P::newPlane, QT_TR_NOOP("Plane"), QT_TR_NOOP("Plane..."), "", widget, 51},
        {&P::newFolder, QT_TR_NOOP("Folder"), "", "", widget, 0},
        {&P::newVoiceover, QT_TR_NOOP("Voiceover"), QT_TR_NOOP("Voiceover..."), "", Qt::ApplicationShortcut, 57},
        {&P::cut, QT_TR_NOOP("Cut"), "", "cut", widget, 11},
        {&P::copy, QT_TR_NOOP("Copy"), "", "copy", widget, 12},
        {&P::paste, QT_TR_NOOP("Paste"), "", "paste", widget, 13},
        {&P::duplicate, QT_TR_NOOP("Duplicate"), "", "duplicate", widget, 14},
        {&P::remove, QT_TR_NOOP("Remove"), "", "remove", widget, 9},
        {&P::removeUnused, QT_TR_NOOP("Remove Unused"), "", "removeUnused", widget, 0},
        {&P::rename, QT_TR_NOOP("Rename"), "", "", widget, 10},
        {&P::reload, QT_TR_NOOP("Reload"), "", "", widget, 0},
        {&P::makeComposite, QT_TR_NOOP("Make Composite Shot..."), "", "", widget, 53},
        {&P::saveAs, QT_TR_NOOP("Save As..."), "", "", widget, 0},
        {&P::relink, QT_TR_NOOP("Relink..."), "", "", widget, 0},
        {&P::properties, QT_TR_NOOP("Properties"), "", "", widget, 0},
        {&P::selectAll, QT_TR_NOOP("Select All"), "", "selectAll", widget, 15},
        {&P::collapseAll, QT_TR_NOOP("Collapse All"), "", "", widget, 0},
        {&P::importMaps, QT_TR_NOOP("Import Maps"), "", "", widget, 0},
        {&P::openFileLocation, QT_TR_NOOP("Open File Location..."), "", "", widget, 0},
        {&P::openInDremo, QT_TR_NOOP("Open in Dremo..."), "", "openInDremo", widget, 0},
        {&P::openInZavoraImage, QT_TR_NOOP("Open in Zavora Image..."), "", "openInZavoraImage", widget, 0},
        {&P::mergeAudioVideo, QT_TR_NOOP("Merge Audio/Video"), "", "mergeAudioVideo", widget, 0},
    };
    auto* group = new QActionGroup(this);
    // An action group is exclusive by default, which would let one checkable action uncheck
    // another. Here the group only gathers and owns the actions.
    group->setExclusive(false);
    const auto document = model ? model->Document() : nullptr;
    const auto shortcuts = document ? document->ShortcutsController() : nullptr;
    for (const ActionRow& row : rows) {
        auto* action = new QAction(tr(row.text), group);
        action->setObjectName(QLatin1String(row.objectName));
        action->setShortcutContext(row.context);
        (*d).*row.member = action;
        // Tests the first character, so an empty string in the table means that the text never
        // changes. "Media" gets the pair "Media" and "Media...", while "Folder" gets none. Both
        // texts are stored already translated.
        if (*row.dottedText)
            d->dottedTexts.push_back({action, {tr(row.text), tr(row.dottedText)}});
        // Command 0 means that the action has no configurable key. New Folder, for instance, is
        // never registered, while Rename is registered under command 10 for this panel.
        if (row.command != 0 && shortcuts)
            shortcuts->RegisterAction(row.command, action, panelId);
        // Qt honours a widget-bound shortcut only on a widget that the action has been added to.
        // Without this call the keys would do nothing, even though the context menu would still
        // work.
        if (tree)
            tree->addAction(action);
    }
    // A second action for the same import, with a text and tool tip of its own. It is left out of
    // the table, so it has no shortcut and does not change its text with the context menu.
    d->importButton = new QAction(tr("Import..."), this);
    d->importButton->setToolTip(tr("Import Media"));

    // Each handler runs guarded: an error shows in the bin, what it pushed stays one step.
    const std::pair<QAction*, void (MediaActions::*)()> handlers[] = {
        {d->importMedia, &MediaActions::ImportMedia},
        {d->importButton, &MediaActions::ImportMedia},
        {d->importSequence, &MediaActions::ImportImageSequence},
        {d->newComposite, &MediaActions::NewCompositeShot},
        {d->newPlane, &MediaActions::NewPlane},
        {d->newFolder, &MediaActions::NewFolder},
        {d->newVoiceover, &MediaActions::RecordVoiceover},
        {d->cut, &MediaActions::CutSelection},
        {d->copy, &MediaActions::CopySelection},
        {d->paste, &MediaActions::Paste},
        {d->duplicate, &MediaActions::Duplicate},
        {d->removeUnused, &MediaActions::RemoveUnused},
        {d->rename, &MediaActions::Rename},
        {d->reload, &MediaActions::Reload},
        {d->makeComposite, &MediaActions::MakeCompositeShotFromSelection},
        {d->saveAs, &MediaActions::SaveCompositeShotAs},
        {d->importComposite, &MediaActions::ImportCompositeShot},
        {d->importCameraTracking, &MediaActions::ImportCameraTracking},
        {d->importModel3D, &MediaActions::ImportModel3D},
        {d->importModel3DAnimation, &MediaActions::ImportModel3DAnimation},
        {d->templates, &MediaActions::BrowseInstalledTemplates},
        {d->relink, &MediaActions::Relink},
        {d->properties, &MediaActions::ShowProperties},
        {d->importMaps, &MediaActions::ImportMaps},
        {d->openFileLocation, &MediaActions::OpenFileLocation},
        {d->openInDremo, &MediaActions::OpenInDremo},
        {d->openInZavoraImage, &MediaActions::OpenInZavoraImage},
        {d->mergeAudioVideo, &MediaActions::MergeAudioVideo},
    };
    // The init-capture copies the member pointer under the same name, because a structured binding
    // could not be captured directly before C++20. The pointer must be copied anyway, as the loop
    // variable is gone by the time the action fires. With this object as context, Qt drops the
    // connections when it is destroyed.
    for (const auto& [action, handler] : handlers)
        connect(action, &QAction::triggered, this,
                [this, handler = handler] { d->Guard([this, handler] { (this->*handler)(); }); });
    // RemoveSelection and ImportFbxCameraData return bool and so do not fit the table's void
    // member pointers. They are connected by hand, with the same guard, and their result is
    // dropped.
    connect(d->remove, &QAction::triggered, this, [this] { d->Guard([this] { RemoveSelection(); }); });
    connect(d->importFbxCamera, &QAction::triggered, this, [this] { d->Guard([this] { ImportFbxCameraData(); }); });
    connect(d->selectAll, &QAction::triggered, this, [this] {
        if (d->tree)
            d->tree->selectAll();
    });
    connect(d->collapseAll, &QAction::triggered, this, [this] {
        if (d->tree)
            d->tree->CollapseAll();
    });
    d->makeComposite->setEnabled(false);
    d->openFileLocation->setEnabled(false);
    d->mergeAudioVideo->setProperty("track-action", true);
    d->mergeAudioVideo->setProperty("tracked-action-event-name", QStringLiteral("merge audio video requested"));
    d->mergeAudioVideo->setEnabled(false);
    // Hidden until UpdateEditorAction finds an image that the editor saved, so the menu does not
    // offer editors that have nothing to do with the selection.
    for (QAction* action : {d->openInDremo, d->openInZavoraImage}) {
        action->setEnabled(false);
        action->setVisible(false);
    }
    d->exportGroup = new common::ExportCompositionActionGroup(group);
    connect(d->exportGroup, &common::ExportCompositionActionGroup::ExportComposition, this, &MediaActions::AddToExport);
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, &MediaActions::UpdatePasteFromClipboard);
    // dataChanged reports only later changes. What already lies on the clipboard when the bin
    // opens has to be read once here, or Paste would stay off until the next copy.
    UpdatePasteFromClipboard();

    if (tree) {
        connect(tree, &MediaTreeWidget::SignalImportMedia, this, &MediaActions::ImportMedia);
        // The context menu is a child of the tree, and the submenus are children of the context
        // menu, so all of them go with the tree.
        d->contextMenu = new QMenu(tree);
        d->newMenu = d->contextMenu->addMenu(tr("New"));
        for (QAction* action : {d->newComposite, d->newPlane, d->newVoiceover})
            d->newMenu->addAction(action);
        d->newMenu->addSeparator();
        d->newMenu->addAction(d->newFolder);
        d->importMenu = d->contextMenu->addMenu(tr("Import"));
        d->importMenu->addAction(d->importMedia);
        d->importMenu->addAction(d->importSequence);
        d->importMenu->addAction(d->templates);
        d->importMenu->addAction(d->importComposite);
        d->importMenu->addAction(d->importCameraTracking);
        d->importMenu->addAction(d->importModel3D);
        d->importMenu->addAction(d->importModel3DAnimation);
        d->importMenu->addAction(d->importFbxCamera);
        d->contextMenu->addSeparator();
        for (QAction* action : {d->selectAll, d->cut, d->copy, d->paste, d->duplicate})
            d->contextMenu->addAction(action);
        d->contextMenu->addSeparator();
        for (QAction* action : {d->remove, d->rename, d->reload, d->importMaps, d->openFileLocation, d->openInDremo,
                                d->openInZavoraImage, d->makeComposite, d->saveAs, d->relink, d->mergeAudioVideo})
            d->contextMenu->addAction(action);
        d->contextMenu->addSeparator();
        d->contextMenu->addAction(d->removeUnused);
        d->proxyMenu = new proxy::ProxyMediaMenu(tree);
        d->preRenderMenu = new common::AssetPreRenderMenu(tree);
        tree->addActions(d->preRenderMenu->actions());
        // The callback keeps a weak reference and resolves it at each call, so these menus neither
        // prolong the model's life nor use a document that has been closed. It gives null once the
        // model is gone.
        prerender::ConnectServiceMenus(d->proxyMenu, d->preRenderMenu, [weakModel = d->model] {
            const auto model = weakModel.lock();
            return model ? model->Document() : nullptr;
        });
        tree->addActions(d->exportGroup->actions());
        d->contextMenu->addSeparator();
        d->contextMenu->addMenu(d->proxyMenu);
        d->contextMenu->addMenu(d->preRenderMenu);
        d->exportMenu = d->contextMenu->addMenu(tr("Add to Export"));
        // The tree receives the group's whole list of actions above, but the submenu shows at most
        // the first two, so their order inside the group matters. The size test covers a group
        // with fewer.
        const QList<QAction*> exports = d->exportGroup->actions();
        for (int i = 0; i < 2 && i < exports.size(); ++i)
            d->exportMenu->addAction(exports[i]);
        d->contextMenu->addSeparator();
        d->contextMenu->addAction(d->collapseAll);
        d->contextMenu->addSeparator();
        d->contextMenu->addAction(d->properties);
        // The same QAction objects can be shown outside this menu. The longer text is therefore
        // set only while the menu is open, and the handler for its hiding puts the short one back.
        // Both handlers walk the same list, so an action cannot keep its dots.
        connect(d->contextMenu, &QMenu::aboutToShow, this, [this] {
            for (const auto& [action, texts] : d->dottedTexts)
                action->setText(texts.second);
        });
        connect(d->contextMenu, &QMenu::aboutToHide, this, [this] {
            for (const auto& [action, texts] : d->dottedTexts)
                action->setText(texts.first);
        });
    }
    if (document) {
        // The content library's downloads: a media file or a composite shot, imported as the
        // import does after its file dialog.
        const auto importOne = [this](const QString& path) {
            // When several bins are connected to one document, each of them receives the signal.
            // This test lets just the oldest living bin act, so one download becomes one import
            // and not one per bin.
            if (!LivingActions().empty() && LivingActions().front() == this)
                ImportFiles({path});
        };
        connect(document->Signals().get(), &common::KespSignals::InsertMediaAsset, this, importOne);
        connect(document->Signals().get(), &common::KespSignals::InsertCompShot, this, importOne);
    }
    SetModel(model);
    // From here on this bin can be the one that answers the document's import requests. The
    // destructor takes it out again.
    LivingActions().push_back(this);
    // Nothing is selected yet: the rules start from there.
    UpdateActions();
}

MediaActions::~MediaActions()
{
    Detach();
    auto& living = LivingActions();
    // Left in the list, the address of a dead bin could stay at the front. No living bin would
    // then equal it, and import requests from the document would be ignored from that moment on.
    living.erase(std::remove(living.begin(), living.end(), this), living.end());
}

QAction* MediaActions::ImportMediaAction() const { return d->importMedia; }

QAction* MediaActions::ImportButtonAction() const { return d->importButton; }

QAction* MediaActions::NewFolderAction() const { return d->newFolder; }

QAction* MediaActions::NewCompositeShotAction() const { return d->newComposite; }

QAction* MediaActions::MakeCompositeShotAction() const { return d->makeComposite; }

QMenu* MediaActions::ContextMenu() const { return d->contextMenu; }

QAction* MediaActions::RemoveAction() const { return d->remove; }

QAction* MediaActions::OpenFileLocationAction() const { return d->openFileLocation; }

QAction* MediaActions::MergeAudioVideoAction() const { return d->mergeAudioVideo; }

// Sorts the selected media into movies and pure audio files, then either merges one short pair at
// once or hands both lists to a dialog. Rows that cannot take part are passed over without a word;
// a warning comes only when too little is left or something is still loading.
void MediaActions::MergeAudioVideo()
{
    const auto model = d->model.lock();
    const auto project = model ? model->CurrentProject() : nullptr;
    if (!project || !d->tree)
        return;
    // Optional, so that the busy cursor can be taken back before a message box or the dialog
    // opens, and not only when the function ends.
    std::optional<kivo::CursorUtilities::AutoRevertCursor> busy;
    busy.emplace(Qt::BusyCursor);
    const QList<QTreeWidgetItem*> selected = d->tree->selectedItems();
    if (selected.size() < 2)
        return;
    const auto warn = [this, &busy](const QString& text) {
        busy.reset();
        QMessageBox::warning(d->Parent(), QString(), text, QMessageBox::Ok);
    };
    std::vector<std::shared_ptr<ledra::MediaAsset>> movies;
    std::vector<std::shared_ptr<ledra::MediaAsset>> audios;
    double longestAudio = 0.0;
    for (QTreeWidgetItem* item : selected) {
        const auto* row = static_cast<const TreeWidgetItem*>(item);
        if (row->Kind() != 1401)
            continue;
        const auto asset = std::dynamic_pointer_cast<ledra::MediaAsset>(project->Assets().GetByID(row->ID()));
        // Leaves out assets that are themselves the result of a merge and those without sound,
        // because the match is made on the audio of both sides.
        if (!asset || asset->IsMerged() || !asset->HasAudio())
            continue;
        const auto stream = asset->AudioStream();
        // One asset whose samples are not ready stops the whole command. Carrying on without it
        // would merge fewer items than the user selected.
        if (!stream || !stream->SamplesAvailable()) {
            warn(tr("Please wait for the assets to finish loading."));
            return;
        }
        // The maximum runs over movies and audio files alike, because either one being long makes
        // the comparison long.
        longestAudio = std::max(longestAudio, stream->DurationSeconds());
        (asset->HasVideo() ? movies : audios).push_back(asset);
    }
    if (movies.empty() || audios.empty()) {
        warn(tr("Please select at least 1 audio file (e.g. WAV) and at least 1 movie with audio to be merged with "
                "the audio file."));
        return;
    }
    const QString failure = tr("The audio and video could not be merged.\n\nMake sure the selected items both "
                               "have audio that is a recording of the same event.");
    // Exactly one pair of up to 60 seconds is matched directly under the busy cursor. A 45-second
    // movie with a 60-second recording takes this way; at 61 seconds, or with a second movie, the
    // dialog takes over.
    if (movies.size() == 1 && audios.size() == 1 && longestAudio <= 60.0) {
        qvtl::QvID merged;
        try {
            merged = MediaCommon::MergeAudioVideoAssets(model, movies.front(), audios.front(),
                                                        common::KespUserPref::MergeAudioVideoMinCorrelation());
        } catch (const std::exception&) {
            // An exception is turned into the null ID, which is also the answer for a pair that
            // does not match. Both cases then end in the same message.
            merged = qvtl::QvID::Null();
        }
        if (merged.IsNull()) {
            warn(failure);
            return;
        }
        d->tree->SelectItems({merged});
        return;
    }
    // The dialog runs its own event loop, during which the busy cursor must not stay on.
    busy.reset();
    auto* dialog = new MergeAudioVideoDialog(model, movies, audios, d->Parent());
    connect(dialog, &MergeAudioVideoDialog::SignalInsertedAssets, d->tree, &MediaTreeWidget::SelectItems);
    connect(dialog, &MergeAudioVideoDialog::SignalNoMerges, this,
            [this, failure] { QMessageBox::warning(d->Parent(), QString(), failure, QMessageBox::Ok); });
    dialog->exec();
}

QAction* MediaActions::OpenInDremoAction() const { return d->openInDremo; }

QAction* MediaActions::OpenInZavoraImageAction() const { return d->openInZavoraImage; }

namespace {

/// The file behind a media, image or 3D model animation asset; with `present`, only while the
/// file is there. Other assets have none.
QString AssetFilePath(const ledra::AbstractAsset& asset, bool present)
{
    // The type decides which static cast is valid. A new type backed by a file needs a case here,
    // or the actions that show its location would treat it as having none.
    switch (asset.Type()) {
    case ledra::AssetType_Media: {
        const auto& media = static_cast<const ledra::MediaAsset&>(asset);
        if (present && media.MediaFileStatus() == ledra::MediaAsset::MediaFileStatus_Missing)
            return QString();
        return QString::fromStdWString(media.Filename());
    }
    case ledra::AssetType_Image: {
        const auto& image = static_cast<const ledra::ImageAsset&>(asset);
        if (present && image.Status() == ledra::ImageAsset::Status_Missing)
            return QString();
        return QString::fromStdWString(image.Filename());
    }
    case ledra::AssetType_Model3DAnimation: {
        const auto& animation = static_cast<const ledra::Model3DAnimationAsset&>(asset);
        if (present && animation.Status() == ledra::Model3DAnimationAsset::Status_Missing)
            return QString();
        return QString::fromStdWString(animation.Filename());
    }
    default: return QString();
    }
}

} // namespace

void MediaActions::OpenFileLocation()
{
    const auto asset = d->SingleSelectedAsset();
    // Passes false, so a missing file still yields its recorded path. The enabling rule in
    // UpdateActions asks with true, so the action is normally off in that case.
    const QString path = asset ? AssetFilePath(*asset, false) : QString();
    if (!path.isEmpty())
        common::FileUtilities::RevealInExplorer(path);
}

void MediaActions::OpenInDremo() { d->OpenInEditor(d->dremoPath); }

void MediaActions::OpenInZavoraImage() { d->OpenInEditor(d->zavoraImagePath); }

QAction* MediaActions::RemoveUnusedAction() const { return d->removeUnused; }

QAction* MediaActions::RenameAction() const { return d->rename; }

QAction* MediaActions::DuplicateAction() const { return d->duplicate; }

QAction* MediaActions::ReloadAction() const { return d->reload; }

QAction* MediaActions::CutAction() const { return d->cut; }

QAction* MediaActions::RelinkAction() const { return d->relink; }

QAction* MediaActions::PropertiesAction() const { return d->properties; }

QAction* MediaActions::ImportMapsAction() const { return d->importMaps; }

void MediaActions::Private::Guard(const std::function<void()>& handler) const
{
    try {
        handler();
    } catch (const std::exception& error) {
        // what() returns plain bytes, which are read in the system's local encoding. Exceptions
        // not derived from std::exception pass through the guard, and without a tree the error is
        // dropped, as there is nowhere to show it.
        if (tree)
            tree->DisplayWarning(QString::fromLocal8Bit(error.what()));
    }
}

void MediaActions::OnMessage(const common::Message& message)
{
    if (message.Type() == common::MsgSelectionChanged) {
        // The rollback resets the flag even when UpdateActions throws. If it stayed set, opening
        // the context menu would no longer refresh the state of the Templates action.
        const QScopedValueRollback<bool> selectionOnly(d->selectionOnly, true);
        UpdateActions();
        return;
    }
    if (message.Type() != common::MsgFieldChange)
        return;
    // 2814: a media asset's proxy state; 11000: the project's record of its current timeline.
    const int field = static_cast<const common::FieldChangeMsg&>(message).field;
    // These two changes do not touch the selection, so only the part that depends on them is
    // recomputed and not the full set of rules.
    if (field == 2814)
        UpdateSubmenus();
    else if (field == 11000)
        UpdateVoiceoverStartFrame();
}

// Takes a snapshot of the selection and deals it out by type. With one composite shot, two media
// files and an image selected, the pre-render menu receives the shot, the proxy menu the two media
// files, and the export group all four assets.
void MediaActions::UpdateSubmenus()
{
    d->selectedFolders.clear();
    d->selectedAssets.clear();
    if (d->tree)
        d->tree->GetSelection(d->selectedFolders, d->selectedAssets);
    std::vector<std::shared_ptr<ledra::CompositionAsset>> shots;
    std::vector<std::shared_ptr<ledra::MediaAsset>> media;
    for (const auto& asset : d->selectedAssets) {
        if (asset->Type() == ledra::AssetType_Composition)
            shots.push_back(std::static_pointer_cast<ledra::CompositionAsset>(asset));
        else if (asset->Type() == ledra::AssetType_Media)
            media.push_back(std::static_pointer_cast<ledra::MediaAsset>(asset));
    }
    if (d->preRenderMenu)
        d->preRenderMenu->Update(shots);
    if (d->proxyMenu)
        d->proxyMenu->SetMediaAssets(media);
    if (d->exportGroup)
        d->exportGroup->Update(d->selectedAssets);
}

// Takes the shared pointer by value, so the composite shot stays alive while the receivers of the
// panel signals run.
void MediaActions::AddToExport(std::shared_ptr<ledra::CompositionAsset> compositionAsset, int exportArea)
{
    const auto model = d->model.lock();
    const auto document = model ? model->Document() : nullptr;
    if (!document || !compositionAsset)
        return;
    if (const auto& controller = document->SignalSlotController()) {
        // The export panel is opened and brought forward before the task is created, so it is
        // already there when the task arrives.
        emit controller->SignalOpenPanelFromType(common::PanelTypeExport);
        emit controller->SignalSetPanelActive(common::PanelTypeExport);
    }
    if (const auto& exports = document->ExportTaskManager())
        exports->CreateCompositionTask(compositionAsset, exportArea, QString());
}

QMenu* MediaActions::ProxyMenu() const { return d->proxyMenu; }

QMenu* MediaActions::PreRenderMenu() const { return d->preRenderMenu; }

QMenu* MediaActions::AddToExportMenu() const { return d->exportMenu; }

void MediaActions::Relink()
{
    const auto model = d->model.lock();
    const auto asset = d->SingleSelectedAsset();
    // Accepts the same three types that AssetFilePath knows, since only an asset backed by a file
    // can be pointed at another one.
    if (!model || !asset
        || (asset->Type() != ledra::AssetType_Media && asset->Type() != ledra::AssetType_Image
            && asset->Type() != ledra::AssetType_Model3DAnimation))
        return;
    common::AssetEditing::RelinkFromDialog(asset, model, d->tree);
}

void MediaActions::ShowProperties()
{
    // Only announces the asset; whoever listens to the signal decides which dialog suits its type.
    if (const auto asset = d->SingleSelectedAsset())
        emit ShowAssetProperties(asset);
}

void MediaActions::ImportMaps()
{
    const auto model = d->model.lock();
    const auto asset = d->SingleSelectedAsset();
    if (!model || !asset || asset->Type() != ledra::AssetType_Model3D)
        return;
    common::AssetEditing::ImportMaps(model, std::static_pointer_cast<ledra::Model3DAsset>(asset));
}

QAction* MediaActions::CopyAction() const { return d->copy; }

QAction* MediaActions::PasteAction() const { return d->paste; }

QAction* MediaActions::SelectAllAction() const { return d->selectAll; }

QAction* MediaActions::CollapseAllAction() const { return d->collapseAll; }

QAction* MediaActions::NewVoiceoverAction() const { return d->newVoiceover; }

QAction* MediaActions::NewPlaneAction() const { return d->newPlane; }

void MediaActions::NewPlane()
{
    const auto model = d->model.lock();
    const auto project = model ? model->CurrentProject() : nullptr;
    if (!project)
        return;
    auto* dialog = new PlaneSettingsDialog(project, nullptr, d->Parent());
    // Runs when the dialog is confirmed. The model is locked again here and not captured, because
    // a captured strong reference would keep it alive as long as the dialog exists.
    connect(dialog, &PlaneSettingsDialog::CommitData, this, [this](const common::SolidAssetInfo& info) {
        const auto media = d->model.lock();
        if (!media)
            return;
        // Copies, because the clamp changes its arguments in place and the dialog's data is const.
        // A plane larger than the texture limit is made smaller without a message.
        int width = info.width;
        int height = info.height;
        common::ProjectIO::ClampToMaxTextureSize(width, height);
        const auto plane = ledra::SolidAsset::Create(info.name, info.color, width, height,
                                                     ledra::AudioVideoSettings::PARValue(info.pixelAspectRatio));
        common::AssetUtilities::RegisterAsset(media, d->tree ? d->tree->CurrentFolder() : nullptr, plane, 0, 1);
        if (d->tree)
            d->tree->SelectItems({plane->ID()});
    });
    dialog->exec();
}

QAction* MediaActions::ImportImageSequenceAction() const { return d->importSequence; }

int MediaActions::VoiceoverStartFrame() const { return d->voiceoverStartFrame; }

namespace {

// One instance is enough to count as used. RemoveSelection asks before removing such an asset, and
// RemoveUnused leaves it alone.
bool IsUsed(const ledra::AbstractAsset& asset) { return asset.Instances().Size() > 0; }

// Keys into the project's metadata, stored under the project's own ID: the first holds the kind of
// the current timeline as an integer, the second its ID. The first number is also the field whose
// change OnMessage listens for.
constexpr int kTimelineKind = 11000;
constexpr int kTimelineId = 11001;

// The current timeline the project records: the editing sequence or an existing composite shot.
struct CurrentTimeline {
    bool exists = false;
    int frame = 0;
    int sampleRate = 0;
};

CurrentTimeline FindCurrentTimeline(const std::shared_ptr<ledra::Project>& project)
{
    // Starts as exists = false with frame and sample rate 0, and each early return hands back just
    // that. Callers test exists before they use the frame.
    CurrentTimeline timeline;
    if (!project)
        return timeline;
    const auto& metadata = project->Metadata();
    // Both values must be present, since a kind without an ID, or the reverse, does not name a
    // timeline.
    if (!metadata.HasIntegerValue(project->ID(), kTimelineKind) || !metadata.HasQvIDValue(project->ID(), kTimelineId))
        return timeline;
    const int kind = metadata.IntegerValue(project->ID(), kTimelineKind);
    const qvtl::QvID id = metadata.QvIDValue(project->ID(), kTimelineId);
    if (id.IsNull())
        return timeline;
    // For this kind the project's own sequence is used, and the recorded ID needs only to be
    // non-null.
    if (kind == 1200 && project->Sequence()) {
        timeline = {true, project->Sequence()->CurrentFrame(),
                    ledra::AudioVideoSettings::AudioSampleRateValue(project->Sequence()->Settings().AudioSampleRate())};
    } else if (kind == 1404) {
        const auto asset = project->Assets().GetByID(id);
        // The recorded shot may have been removed since. A failed lookup, or an asset of another
        // type, leaves exists false, so the voiceover command goes off instead of aiming at a dead
        // shot.
        if (asset && asset->Type() == ledra::AssetType_Composition) {
            const auto& shot = static_cast<const ledra::CompositionAsset&>(*asset);
            timeline = {true, int(shot.CurrentFrame()),
                        ledra::AudioVideoSettings::AudioSampleRateValue(shot.Settings().AudioSampleRate())};
        }
    }
    return timeline;
}

} // namespace

// Refreshes three things at once: the stored start frame, the enabled state of the voiceover
// action, and the answer for the caller. With a composite shot current at frame 120 it stores 120,
// enables the action and returns true; with no current timeline it stores 0, disables it and
// returns false.
bool MediaActions::UpdateVoiceoverStartFrame()
{
    const auto model = d->model.lock();
    const CurrentTimeline timeline = FindCurrentTimeline(model ? model->CurrentProject() : nullptr);
    d->voiceoverStartFrame = timeline.exists ? timeline.frame : 0;
    d->newVoiceover->setEnabled(timeline.exists);
    return timeline.exists;
}

int MediaActions::CurrentTimelineSampleRate() const
{
    const auto model = d->model.lock();
    // Gives 0 when there is no current timeline. RecordVoiceover calls this only after
    // UpdateVoiceoverStartFrame has confirmed that there is one.
    return FindCurrentTimeline(model ? model->CurrentProject() : nullptr).sampleRate;
}

void MediaActions::RecordVoiceover()
{
    const auto model = d->model.lock();
    if (!model || !UpdateVoiceoverStartFrame())
        return;
    auto* dialog = new AudioRecorderDialog(model->Document(), CurrentTimelineSampleRate(), d->Parent());
    QObject* context = d->tree ? static_cast<QObject*>(d->tree) : this;
    connect(dialog, &AudioRecorderDialog::RecordingSaved, context,
            [this](const QString& path) { AddVoiceoverRecording(path, d->voiceoverStartFrame); });
    // The user can move along the timeline after the recorder has opened. Reading the frame again
    // when recording begins lays the sound where the timeline stood at that moment and not where
    // it stood when the dialog appeared.
    connect(dialog, &AudioRecorderDialog::RecordingBegun, context, [this] { UpdateVoiceoverStartFrame(); });
    // Shown and not executed, so this call returns at once and the recorder reports later through
    // its signals.
    dialog->show();
}

void MediaActions::ImportImageSequence()
{
    const QString key = QStringLiteral("AddImageSequence");
    QString folder = common::KespUserPref::Value(QLatin1String(kRecentGroup), key).toString();
    // A remembered folder may have been deleted or sit on a drive that is no longer connected, so
    // its existence is tested before it is offered.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = platform::KnownFolders::Path(platform::KnownFolder::Desktop);
    const QStringList files = QFileDialog::getOpenFileNames(d->tree, tr("Import Image Sequence"), folder,
                                                            KespFileFilter::ImageSequenceFilter());
    if (files.isEmpty())
        return;
    // Stored only after files were chosen; cancelling the dialog leaves the remembered folder as
    // it was.
    common::KespUserPref::SetValue(QLatin1String(kRecentGroup), key, QFileInfo(files.first()).absolutePath());
    ImportImageSequenceFiles(files);
}

// Splits the chosen files into sequences and files one asset for each. All of them go into the
// folder that was current at the start, and they form one step.
void MediaActions::ImportImageSequenceFiles(const QStringList& files)
{
    const auto model = d->model.lock();
    const auto document = model ? model->Document() : nullptr;
    if (!document || files.isEmpty())
        return;
    kivo::CursorUtilities::AutoRevertCursor busy(Qt::BusyCursor);
    const auto target = d->tree ? d->tree->CurrentFolder() : nullptr;
    QList<qvtl::QvID> ids;
    std::vector<std::shared_ptr<ledra::MediaAsset>> media;
    {
        // The inner block closes the transaction before the rows are selected and the proxies
        // requested, so neither becomes part of the import step.
        common::CommandTransaction transaction(model, tr("Import Image Sequence(s)"));
        for (const QStringList& group : common::ImageSequenceHelper::GroupSequences(files)) {
            if (group.isEmpty())
                continue;
            // A single picked file stands for its whole sequence: the helper finds the sequence's
            // first file, and the end is passed empty. With several files picked the range is
            // bounded by the group's first and last, so choosing frames 3 to 7 passes the files of
            // frames 3 and 7.
            const auto asset = group.size() == 1
                ? MediaCommon::CreateImageSequenceAsset(
                    model, target, common::ImageSequenceHelper::FirstSequenceFile(group.first()), QString())
                : MediaCommon::CreateImageSequenceAsset(model, target, group.first(), group.last());
            ids << asset->ID();
            media.push_back(asset);
        }
    }
    if (d->tree)
        d->tree->SelectItems(ids);
    // Quality 0 in the preferences means that no proxies are made on import.
    const int quality = common::KespUserPref::ProxyMediaQuality();
    if (!media.empty() && quality != 0 && document->ProxyMediaManager())
        document->ProxyMediaManager()->CreateProxies(media, quality);
}

// The one place where most of the bin's enabling rules are decided. It runs on each selection
// change, so costly questions are left out or skipped here: the installed templates are not looked
// up then, and the search for unused assets belongs to ShowContextMenu.
void MediaActions::UpdateActions()
{
    UpdateVoiceoverStartFrame();
    const auto model = d->model.lock();
    const auto project = model ? model->CurrentProject() : nullptr;
    // Value 1001 marks the layout in which the user has folders of their own. NewFolder makes the
    // same test again before it creates one.
    const bool byFolder = project && project->Metadata().IntegerValue(project->ID(), 4602) == 1001;
    d->newFolder->setEnabled(byFolder);
    d->makeComposite->setEnabled(d->CompositeSource() != nullptr);
    const QList<QTreeWidgetItem*> selected = d->tree ? d->tree->selectedItems() : QList<QTreeWidgetItem*>();
    d->remove->setEnabled(!selected.isEmpty());
    // Starts true for any selection, and a single composite shot with a locked template clears it
    // for the whole selection. Reloading needs just one fitting row: an image selected with a
    // locked shot leaves Reload on, but Cut, Copy and Duplicate off.
    bool editable = !selected.isEmpty();
    bool reloadable = false;
    for (QTreeWidgetItem* item : selected) {
        const auto* row = static_cast<const TreeWidgetItem*>(item);
        reloadable = reloadable || row->Kind() == 1401 || row->Kind() == 1402;
        if (row->Kind() == 1404 && project) {
            const auto shot = project->Assets().GetByID(row->ID());
            if (shot && !std::static_pointer_cast<ledra::CompositionAsset>(shot)->Template().IsEditable())
                editable = false;
        }
    }
    d->duplicate->setEnabled(editable);
    d->cut->setEnabled(editable);
    d->copy->setEnabled(editable);
    d->reload->setEnabled(reloadable);
    // Kind 0 stands for none or several selected rows. It matches no case below, so the rules for
    // a single row then come out false.
    const int kind = selected.size() == 1 ? static_cast<const TreeWidgetItem*>(selected.first())->Kind() : 0;
    d->relink->setEnabled(kind == 1401 || kind == 1402 || kind == 1408);
    bool properties = kind == 1401 || kind == 1402 || kind == 1403 || kind == 1405 || kind == 1408;
    // A composite shot opens its properties only while its template is editable. The lookup may
    // fail when the row is older than the project's state; the action then stays off.
    if (kind == 1404 && project)
        if (const auto shot = project->Assets().GetByID(static_cast<const TreeWidgetItem*>(selected.first())->ID()))
            properties = std::static_pointer_cast<ledra::CompositionAsset>(shot)->Template().IsEditable();
    d->properties->setEnabled(properties);
    bool savable = false;
    if (kind == 1404 && project)
        if (const auto shot = project->Assets().GetByID(static_cast<const TreeWidgetItem*>(selected.first())->ID()))
            savable = std::static_pointer_cast<ledra::CompositionAsset>(shot)->Template().IsEditable();
    d->saveAs->setEnabled(savable);
    d->importComposite->setEnabled(true);
    // During a selection change the document is deliberately taken as null, and the action keeps
    // the state that the last full run gave it. The condition covers both a missing model and that
    // flag.
    if (const auto document = model && !d->selectionOnly ? model->Document() : nullptr)
        d->templates->setEnabled(ObjectsFolderHasCompositeShots(document->ProductEdition()));
    const bool models = std::any_of(selected.begin(), selected.end(), [](const QTreeWidgetItem* item) {
        return static_cast<const TreeWidgetItem*>(item)->Kind() == 1405;
    });
    d->importMaps->setEnabled(models);
    d->importMaps->setVisible(models);
    UpdateSubmenus();
    // Hands the layout's number to PasteAllowed; without a project it is 0, which allows nothing.
    d->paste->setEnabled(PasteAllowed(byFolder      ? 1001
                                          : project ? project->Metadata().IntegerValue(project->ID(), 4602)
                                                    : 0));
    d->selectAll->setEnabled(true);
    d->collapseAll->setEnabled(true);
    // Outside the folder layout a row of this kind is a heading that the grouping made, not a
    // folder of the user's, so there is nothing to rename.
    const bool groupRow =
        selected.size() == 1 && static_cast<const TreeWidgetItem*>(selected.first())->Kind() == 1400 && !byFolder;
    d->rename->setEnabled(selected.size() == 1 && !groupRow);
    const auto media = std::count_if(selected.begin(), selected.end(), [](QTreeWidgetItem* item) {
        return static_cast<const TreeWidgetItem*>(item)->Kind() == 1401;
    });
    // A coarse test by row kind that is cheap enough for each selection change. Whether the files
    // have sound and can be paired is checked by MergeAudioVideo itself.
    d->mergeAudioVideo->setEnabled(media >= 2);
    const auto single = d->SingleSelectedAsset();
    // Asks with true, so the action goes off for a missing file as well as for types that have no
    // file.
    d->openFileLocation->setEnabled(single && !AssetFilePath(*single, true).isEmpty());
    d->UpdateEditorAction(d->openInDremo, kDremoEditor, &ledra::ImageAsset::IsDremoFile, d->dremoPath);
    d->UpdateEditorAction(d->openInZavoraImage, kZavoraImageEditor, &ledra::ImageAsset::IsZavoraImageFile,
                          d->zavoraImagePath);
}

namespace {

/// The bin's data on the clipboard; empty when it holds none.
QByteArray ClipboardPayload()
{
    // The clipboard owns the mime object, and its content may be replaced at any time. Only the
    // returned byte array is kept, never the pointer.
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* mime = clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    const QString format = MediaCommon::MediaTreeFormat();
    return mime && mime->hasFormat(format) ? mime->data(format) : QByteArray();
}

} // namespace

// The flag is tested first, so in the common case of a clipboard without bin data nothing is read
// from it.
bool MediaActions::PasteAllowed(int groupBy) const
{
    // The clipboard is asked only when it changes, or when the layout needs its content.
    if (!d->clipboardHasBinData)
        return false;
    if (groupBy == 1001)
        return true;
    // This layout has no place for user folders, so a copy that holds any is refused as a whole,
    // not stripped of them. Any other number, such as the 0 of a missing project, refuses the
    // paste.
    return groupBy == 1000 && !MediaCommon::PayloadHasFolderCopies(ClipboardPayload());
}

void MediaActions::UpdatePasteFromClipboard()
{
    // A missing format and an empty payload count alike as no bin data. PasteAllowed reads this
    // flag later without asking the clipboard again.
    d->clipboardHasBinData = !ClipboardPayload().isEmpty();
    if (d->paste)
        d->paste->setEnabled(d->clipboardHasBinData);
}

void MediaActions::CopySelection()
{
    if (!d->tree)
        return;
    kivo::CursorUtilities::AutoRevertCursor busy(Qt::BusyCursor);
    const QByteArray payload = d->tree->CopySelectionData();
    // With nothing to copy, the clipboard keeps what it held before.
    if (payload.isEmpty())
        return;
    auto* mime = new QMimeData;
    mime->setData(MediaCommon::MediaTreeFormat(), payload);
    // The clipboard takes ownership of the mime object, so it must not be deleted here. The change
    // also comes back through dataChanged, which updates the state of Paste.
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
}

void MediaActions::CutSelection()
{
    if (!d->tree)
        return;
    kivo::CursorUtilities::AutoRevertCursor busy(Qt::BusyCursor);
    // Taken before the removal, so that it holds what goes.
    const QByteArray payload = d->tree->CopySelectionData();
    // The clipboard is written only after the removal succeeded. If the user answers No to the
    // question in RemoveSelection, the project and the former clipboard content both stay as they
    // were.
    if (payload.isEmpty() || !RemoveSelection())
        return;
    auto* mime = new QMimeData;
    mime->setData(MediaCommon::MediaTreeFormat(), payload);
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
}

void MediaActions::Paste()
{
    const auto model = d->model.lock();
    if (!model || !d->tree)
        return;
    kivo::CursorUtilities::AutoRevertCursor busy(Qt::BusyCursor);
    const QByteArray payload = ClipboardPayload();
    if (payload.isEmpty())
        return;
    // Folders go only into the folder layout.
    if (d->tree->IsFlatLayout() && MediaCommon::PayloadHasFolderCopies(payload))
        return;
    // New items go into the tree's current folder. The returned IDs are filtered below, as not
    // each of them need have a row in the tree, and only rows can be selected.
    const auto ids = MediaCommon::PasteMediaData(model, payload, d->tree->CurrentFolder());
    QList<qvtl::QvID> shown;
    for (const auto& id : ids)
        if (d->tree->ItemForID(id))
            shown << id;
    d->tree->SelectItems(shown);
}

// Returns true only when the removal was carried out. CutSelection depends on this to decide
// whether the clipboard may be replaced.
bool MediaActions::RemoveSelection()
{
    const auto model = d->model.lock();
    if (!model || !d->tree || d->tree->selectedItems().isEmpty())
        return false;
    std::vector<std::shared_ptr<ledra::BinFolder>> folders;
    std::vector<std::shared_ptr<ledra::AbstractAsset>> assets;
    d->tree->GetSelection(folders, assets);
    // Looks at the selected assets first, then into the selected folders, and stops at the first
    // used one, because one is enough to ask the question.
    bool used = std::any_of(assets.begin(), assets.end(), [](const auto& asset) { return IsUsed(*asset); });
    for (std::size_t i = 0; !used && i < folders.size(); ++i) {
        const auto inside = MediaCommon::CollectFolderAssets(folders[i]);
        used = std::any_of(inside.begin(), inside.end(), [](const auto& asset) { return IsUsed(*asset); });
    }
    if (used) {
        const auto document = model->Document();
        const auto answer = QMessageBox::question(
            document ? document->MainWindow() : d->Parent(), QString(),
            tr("Your selection is used on at least one timeline. Are you sure you want to remove it from your "
               "project?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
        // Closing the box without a choice counts as No, since only Yes lets the removal go on.
        if (answer != QMessageBox::Yes)
            return false;
    }
    {
        // Folders and assets go in one transaction, so a mixed selection comes back as one step.
        common::CommandTransaction transaction(model, tr("Remove Selected Asset(s)"));
        const auto project = model->CurrentProject();
        // Folders go first and can take selected assets with them. The lookup by ID in the loop
        // after this one is what makes that order work.
        for (const auto& folder : folders)
            common::FolderCommands::Remove(model, folder, true);
        for (const auto& asset : assets)
            // An asset that went with a folder above is not removed twice.
            if (project && project->Assets().GetByID(asset->ID()))
                common::AssetCommands::Remove(model, asset);
    }
    // Announces a selection change by hand, so that whatever depends on the selection reads it
    // again after the rows have gone. The tree is tested once more because it is a weak pointer
    // and commands have run since the first test.
    if (d->tree)
        emit d->tree->itemSelectionChanged();
    return true;
}

void MediaActions::RemoveUnused()
{
    const auto model = d->model.lock();
    const auto project = model ? model->CurrentProject() : nullptr;
    if (!project)
        return;
    // The candidates are gathered first and removed afterwards, so the project's asset list does
    // not change while it is being walked.
    std::vector<std::shared_ptr<ledra::AbstractAsset>> unused;
    // Composite shots and hidden assets stay even when nothing uses them, so a finished shot that
    // lies on no timeline is not lost.
    for (const auto& asset : project->Assets().All())
        if (asset && asset->Type() != ledra::AssetType_Composition && !asset->IsHidden() && !IsUsed(*asset))
            unused.push_back(asset);
    {
        common::CommandTransaction transaction(model, tr("Remove Unused Asset(s)"));
        for (const auto& asset : unused)
            common::AssetCommands::Remove(model, asset);
    }
    if (d->tree)
        emit d->tree->itemSelectionChanged();
}

// Changes nothing itself: it finds out what the selected row stands for and emits the signal for a
// folder or for an asset. Rows that grouping made are ignored, as they have no folder behind them.
void MediaActions::Rename()
{
    const auto model = d->model.lock();
    const auto project = model ? model->CurrentProject() : nullptr;
    const QList<QTreeWidgetItem*> selected = d->tree ? d->tree->selectedItems() : QList<QTreeWidgetItem*>();
    if (!project || selected.size() != 1)
        return;
    const auto* row = static_cast<const TreeWidgetItem*>(selected.first());
    if (row->Kind() == 1400) {
        if (row->IsGroupFolder())
            return;
        if (const auto folder = project->Bin()->FindFolderByID(row->ID()))
            emit RenameFolder(folder, false);
    } else if (const auto asset = project->Assets().GetByID(row->ID())) {
        emit RenameAsset(asset);
    }
}

// Works like copying and pasting in one go, but leaves the clipboard alone. Only copies that have
// a row in the tree are selected afterwards.
void MediaActions::Duplicate()
{
    const auto model = d->model.lock();
    if (!model || !d->tree)
        return;
    kivo::CursorUtilities::AutoRevertCursor busy(Qt::BusyCursor);
    std::vector<std::shared_ptr<ledra::BinFolder>> folders;
    std::vector<std::shared_ptr<ledra::AbstractAsset>> assets;
    d->tree->GetSelection(folders, assets);
    if (folders.empty() && assets.empty())
        return;
    const auto ids = MediaCommon::DuplicateItems(model, folders, assets);
    QList<qvtl::QvID> shown;
    for (const auto& id : ids)
        if (d->tree->ItemForID(id))
            shown << id;
    d->tree->SelectItems(shown);
}

void MediaActions::Reload()
{
    const auto model = d->model.lock();
    const auto document = model ? model->Document() : nullptr;
    const auto project = model ? model->CurrentProject() : nullptr;
    if (!project || !d->tree)
        return;
    for (QTreeWidgetItem* item : d->tree->selectedItems()) {
        const auto* row = static_cast<const TreeWidgetItem*>(item);
        // In a mixed selection the rows of other kinds are passed over, so Reload still works on
        // the rest.
        if (row->Kind() != 1401 && row->Kind() != 1402)
            continue;
        const auto asset = project->Assets().GetByID(row->ID());
        if (asset && (asset->Type() == ledra::AssetType_Media || asset->Type() == ledra::AssetType_Image)
            && document->MediaHandler())
            document->MediaHandler()->ReloadAsset(asset);
    }
    // Asked once after the loop, so reloading ten files does not request ten renders.
    if (const auto& hub = document->Signals())
        emit hub->RequestRender();
}

void MediaActions::ShowContextMenu(const QPoint& pos)
{
    if (!d->tree || !d->contextMenu)
        return;
    // A full run, outside any selection change, so the Templates action is also brought up to date
    // before the menu shows.
    UpdateActions();
    // Whether anything is unused is asked only here: it means a walk over every asset.
    const auto model = d->model.lock();
    const auto project = model ? model->CurrentProject() : nullptr;
    bool anyUnused = false;
    if (project)
        for (const auto& asset : project->Assets().All())
            anyUnused = anyUnused || (asset && !IsUsed(*asset));
    d->removeUnused->setEnabled(anyUnused);
    // The position is relative to the tree's viewport and must be turned into screen coordinates.
    // exec returns only after the menu has closed.
    d->contextMenu->exec(d->tree->viewport()->mapToGlobal(pos));
}

void MediaActions::NewCompositeShot()
{
    const auto model = d->model.lock();
    const auto project = model ? model->CurrentProject() : nullptr;
    if (!project)
        return;
    auto* dialog = new CompositionSettingsDialog(project, nullptr, false, d->Parent());
    // The dialog only collects the settings. The tree's slot creates and files the composite shot
    // once they are committed.
    if (d->tree)
        connect(dialog, &CompositionSettingsDialog::CommitData, d->tree,
                &MediaTreeWidget::SlotInsertCompositionAssetFromDialog);
    dialog->exec();
}

void MediaActions::MakeCompositeShotFromSelection()
{
    const auto model = d->model.lock();
    const auto project = model ? model->CurrentProject() : nullptr;
    // Asked again at the click, because the selection may have changed since the action was
    // enabled.
    const auto source = d->CompositeSource();
    if (!project || !source)
        return;
    auto* dialog = new CompositionSettingsDialog(project, source, true, d->Parent());
    if (d->tree)
        connect(dialog, &CompositionSettingsDialog::CommitData, d->tree,
                [tree = d->tree, source](const common::CompositionAssetInfo& info) {
                    tree->SlotMakeCompositeFromAsset(source, info);
                });
    dialog->exec();
}

void MediaActions::NewFolder()
{
    const auto model = d->model.lock();
    const auto project = model ? model->CurrentProject() : nullptr;
    // Repeats the enabling rule, since a folder made in another layout would have no place to
    // show.
    if (!project || project->Metadata().IntegerValue(project->ID(), 4602) != 1001)
        return;
    const auto folder =
        MediaCommon::CreateFolder(model, d->tree ? d->tree->CurrentFolder() : nullptr, tr("New Folder"));
    if (d->tree)
        d->tree->SelectItems({folder->ID()});
    // Sent after the row has been selected. The value true tells the receiver that the folder is
    // new and still carries the default name.
    emit RenameFolder(folder, true);
}

void MediaActions::ImportMedia()
{
    const auto model = d->model.lock();
    const auto document = model ? model->Document() : nullptr;
    if (!document)
        return;
    const int edition = document->ProductEdition();
    QString folder = common::KespUserPref::Value(QLatin1String(kRecentGroup), QLatin1String(kRecentKey)).toString();
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = platform::KnownFolders::Path(platform::KnownFolder::Desktop);
    // Preselects the entry for all supported media among the dialog's filters, so files of any
    // kind show without the user switching the filter.
    QString selected = KespFileFilter::AllSupportedMedia(edition);
    const QStringList files = QFileDialog::getOpenFileNames(d->tree, tr("Import"), folder,
                                                            KespFileFilter::ImageFilesFilter(edition), &selected);
    if (files.isEmpty())
        return;
    ImportFiles(files);
}

// The shared way in for the file dialog and for the document's insert signals. Whatever can be
// imported is filed in one transaction; what was refused or failed is reported only at the end, so
// a message box never interrupts a running import.
void MediaActions::ImportFiles(const QStringList& files)
{
    const auto model = d->model.lock();
    const auto document = model ? model->Document() : nullptr;
    if (!document || files.isEmpty())
        return;
    const int edition = document->ProductEdition();
    std::optional<kivo::CursorUtilities::AutoRevertCursor> busy;
    busy.emplace(Qt::BusyCursor);
    common::KespUserPref::SetValue(QLatin1String(kRecentGroup), QLatin1String(kRecentKey),
                                   QFileInfo(files.first()).absolutePath());
    // All paths are resolved together before the transaction opens, and the result is passed to
    // each ImportFile call below.
    const auto groups = common::ImageSequenceHelper::ResolveImportFiles(files, d->Parent(), true);
    const QStringList imageFormats = KespFileFilter::ImageFormats();
    const QStringList mediaFormats = KespFileFilter::MediaFormats(edition);
    // Read once before the loop, so all files land in the same folder even if the tree's current
    // folder changes during the import.
    const auto target = d->tree ? d->tree->CurrentFolder() : nullptr;

    // Files the media library cannot open, or that are no media by their suffix, are not filed:
    // an asset that can only ever show "Load Error" helps nobody.
    QStringList refused;
    QList<qvtl::QvID> newIds;
    QString failure;
    {
        common::CommandTransaction transaction(model, tr("Add New Media"));
        // The catch sits inside the transaction's block, so the transaction closes normally. If
        // the second of three files raises an error, the first stays filed, the third is not
        // tried, and the rows made so far are still selected.
        try {
            for (const QString& path : files) {
                const QString suffix = QFileInfo(path).suffix();
                const bool compositeShot =
                    KespFileFilter::CompositeShotFormats(edition).contains(suffix, Qt::CaseInsensitive);
                // Composite shot files skip both tests, as they are packages and not media. Any
                // other file must have a known suffix and must also open: a text file fails the
                // first test, and a damaged movie with a known suffix fails the second.
                if (!compositeShot
                    && (!mediaFormats.contains(suffix, Qt::CaseInsensitive)
                        || !MediaCommon::CanImport(path, imageFormats))) {
                    refused << QFileInfo(path).fileName();
                    continue;
                }
                // One file can yield several IDs, so they are gathered one by one and not counted
                // per file.
                for (const auto& id : MediaCommon::ImportFile(model, target, path, groups, d->tree))
                    newIds << id;
            }
        } catch (const std::exception& error) {
            // What was filed before stays, as one step; the reason is shown below.
            failure = QString::fromLocal8Bit(error.what());
        }
    }
    if (d->tree)
        d->tree->SelectItems(newIds);

    // Called after the block above has closed the transaction, so the proxies are no part of the
    // import step.
    MediaCommon::RequestProxies(model, std::vector<qvtl::QvID>(newIds.begin(), newIds.end()));

    // The cursor goes back before the first message box. Both boxes can appear in turn: first the
    // refused files, then the error that ended the import.
    busy.reset();
    if (!refused.isEmpty())
        QMessageBox::warning(d->Parent(), QString(),
                             tr("The media could not be imported.") + QStringLiteral("\n\n")
                                 + refused.join(QLatin1Char('\n')),
                             QMessageBox::Ok);
    if (!failure.isEmpty())
        QMessageBox::warning(d->Parent(), QString(), failure, QMessageBox::Ok);
}

void MediaActions::AddVoiceoverRecording(const QString& path, int startFrame)
{
    const auto model = d->model.lock();
    const auto document = model ? model->Document() : nullptr;
    if (!document)
        return;
    const QFileInfo info(path);
    // Goes quietly when the recorder left no file or one with a suffix that this edition does not
    // import.
    if (!info.isFile()
        || !KespFileFilter::MediaFormats(document->ProductEdition()).contains(info.suffix(), Qt::CaseInsensitive))
        return;
    // Stays open until the function returns, so the new asset, its trim points and the clip laid
    // on the timeline become one step.
    common::CommandTransaction transaction(model, tr("Create Voiceover Recording"));
    const auto target = d->tree ? d->tree->CurrentFolder() : nullptr;
    const auto asset = MediaCommon::CreateMediaAsset(model, target, path, 1);
    if (d->tree)
        d->tree->SelectItems({asset->ID()});
    // The trim points are set only while both are still at -1, their unset value, so points that
    // the asset already has are kept.
    if (asset->AudioStream() && asset->TrimmerInPoint() == -1 && asset->TrimmerOutPoint() == -1) {
        // The sound's own length, in frames of the asset.
        const int frames = asset->AudioStream()->FrameCount(asset->FrameRate());
        if (frames > 0) {
            asset->SetTrimmerInPoint(0);
            // The out point is the last frame itself and not one past it. A recording of 5 seconds
            // at 30 frames per second has 150 frames and runs from 0 to 149. An empty recording
            // gets no points at all.
            asset->SetTrimmerOutPoint(frames - 1);
        }
    }
    // Inside the step: what a receiver pushes to lay the recording down joins it.
    if (const auto& hub = document->Signals())
        emit hub->OverlayAudioRecording(asset, startFrame);
}

QAction* MediaActions::ImportCompositeShotAction() const { return d->importComposite; }

QAction* MediaActions::TemplatesAction() const { return d->templates; }

QAction* MediaActions::SaveAsAction() const { return d->saveAs; }

QAction* MediaActions::ImportModel3DAction() const { return d->importModel3D; }

QAction* MediaActions::ImportCameraTrackingAction() const { return d->importCameraTracking; }

QAction* MediaActions::ImportModel3DAnimationAction() const { return d->importModel3DAnimation; }
QAction* MediaActions::ImportFbxCameraAction() const { return d->importFbxCamera; }

namespace {

/// The folder last used under `key` in "RecentFolders", else the desktop.
QString RecentFolder(const char* key)
{
    QString folder = common::KespUserPref::Value(QLatin1String(kRecentGroup), QLatin1String(key)).toString();
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = platform::KnownFolders::Path(platform::KnownFolder::Desktop);
    return folder;
}

QString WithSlash(QString folder)
{
    // Makes sure that a file name can be appended directly: "C:/Shots" becomes "C:/Shots/", and a
    // folder that already ends in a slash is unchanged. An empty text would become "/", so
    // SaveCompositeShotAs tests for it before calling.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

// Takes two kinds of file. A composite shot package is inserted straight away; a project file is
// first listed, then its only shot is imported at once, or the user picks from several in a
// dialog.
void MediaActions::ImportCompositeShot()
{
    const auto model = d->model.lock();
    const auto document = model ? model->Document() : nullptr;
    if (!document)
        return;
    const int edition = document->ProductEdition();
    const QString path = QFileDialog::getOpenFileName(d->tree, tr("Import Composite Shot"), RecentFolder("AddCompShot"),
                                                      KespFileFilter::OpenCompositeShotFilter(edition));
    if (path.isEmpty())
        return;
    std::optional<kivo::CursorUtilities::AutoRevertCursor> busy;
    busy.emplace(Qt::BusyCursor);
    common::KespUserPref::SetValue(QLatin1String(kRecentGroup), QStringLiteral("AddCompShot"),
                                   QFileInfo(path).absolutePath());
    using namespace common::ProjectIO;
    // Not a project file: either a composite shot package, told by its suffix, or something this
    // import cannot read.
    if (!KespFileFilter::ProjectFormats(edition, path)) {
        if (KespFileFilter::CompositeShotFormats(edition).contains(QFileInfo(path).suffix(), Qt::CaseInsensitive)) {
            const auto ids =
                MediaCommon::InsertCompositeShotFile(model, path, MediaCommon::PackageContentFolder(), d->tree, true);
            if (d->tree)
                d->tree->SelectItems(QList<qvtl::QvID>(ids.begin(), ids.end()));
            return;
        }
        busy.reset();
        QMessageBox::critical(d->Parent(), QString(),
                              ErrorText(FailureKind::Unreadable, FileContext::ImportingCompositeShot, path),
                              QMessageBox::Ok);
        return;
    }
    std::vector<CompositeShotData> shots;
    QString errorText;
    bool malformed = false;
    bool read = ReadProjectAssets(path, shots, errorText, malformed);
    // The listing keeps the file's tree for the import; once the user chose (or gave up), it goes.
    const auto forget = qScopeGuard([] { ForgetListedProject(); });
    // The second reader is tried only when the first reports the file as malformed. Any other
    // failure keeps the first reader's error text, which is shown below.
    if (!read && malformed)
        read = ListCompositeShots(path, shots, errorText);
    if (read)
        for (const CompositeShotData& shot : shots)
            if (!FitsMaxTextureSize(shot.width, shot.height)) {
                // One shot beyond the texture limit refuses the whole file, even if the others
                // would fit, so the user never picks from a list holding a shot that cannot be
                // imported.
                read = false;
                errorText = ErrorText(FailureKind::DimensionsTooLarge, FileContext::ImportingFromProject, path);
                break;
            }
    busy.reset();
    if (!read) {
        QMessageBox::critical(d->Parent(), QString(), errorText, QMessageBox::Ok);
        return;
    }
    if (shots.empty()) {
        QMessageBox::warning(d->Parent(), QString(), tr("No composite shots can be imported from this file."),
                             QMessageBox::Ok);
        return;
    }
    // With one shot there is nothing to choose, so the dialog is skipped.
    if (shots.size() == 1) {
        ImportProjectCompositeShots(path, {shots.front().id});
        return;
    }
    auto* dialog = new ImportCompositionDialog(QFileInfo(path).fileName(), shots, d->tree);
    connect(dialog, &ImportCompositionDialog::ImportCompositions, this,
            [this, path](const std::vector<CompositeShotData>& chosen) {
                std::vector<qvtl::QvID> ids;
                for (const CompositeShotData& shot : chosen)
                    ids.push_back(shot.id);
                // The signal arrives while the dialog's event loop is running, and an exception
                // must not travel through Qt's event handling. The guard catches it here, before
                // it can reach the guard around the menu action.
                d->Guard([&] { ImportProjectCompositeShots(path, ids); });
            });
    dialog->exec();
}

// Loads the chosen shots from the project file, files them, selects their rows, warns about video
// memory and opens the shot when there is just one. Nothing is filed when the loading fails.
void MediaActions::ImportProjectCompositeShots(const QString& path, const std::vector<qvtl::QvID>& ids)
{
    const auto model = d->model.lock();
    const auto document = model ? model->Document() : nullptr;
    if (!document || ids.empty())
        return;
    std::optional<kivo::CursorUtilities::AutoRevertCursor> busy;
    busy.emplace(Qt::BusyCursor);
    std::vector<std::shared_ptr<ledra::AbstractAsset>> assets;
    QString errorText;
    QString warningText;
    const bool loaded = common::ProjectIO::LoadProject(path, document, std::list<qvtl::QvID>(ids.begin(), ids.end()),
                                                       assets, errorText, warningText);
    busy.reset();
    // Queued, so the warning appears when control is back in the event loop and does not hold up
    // the import. The test is for null: a text that was never set gives no warning.
    if (!warningText.isNull() && d->tree)
        QMetaObject::invokeMethod(d->tree, "DisplayWarning", Qt::QueuedConnection, Q_ARG(QString, warningText));
    if (!loaded) {
        QMessageBox::critical(d->Parent(), QString(), errorText, QMessageBox::Ok);
        return;
    }
    const auto shots = MediaCommon::InsertImportedCompositeShots(model, path, assets);
    if (d->tree) {
        QList<qvtl::QvID> rows;
        for (const auto& shot : shots)
            rows << shot->ID();
        d->tree->SelectItems(rows);
    }
    // Walks all loaded assets and not just the shots that were selected, so shots brought along by
    // others are checked as well. The loop ends after the first one that does not fit, so there is
    // at most one warning however many are too large.
    for (const auto& asset : assets) {
        if (asset->Type() != ledra::AssetType_Composition)
            continue;
        const auto& shot = static_cast<const ledra::CompositionAsset&>(*asset);
        if (!common::AssetEditing::BufferFits(model, shot.Width(), shot.Height())) {
            QMessageBox::warning(d->Parent(), QString(), common::AssetEditing::ImportedVideoMemoryWarning(),
                                 QMessageBox::Ok);
            break;
        }
    }
    // Only a single shot is opened; with several there is no telling which one the user wants. A
    // locked template is not opened either.
    if (shots.size() == 1 && shots.front()->Template().IsEditable())
        if (const auto& controller = document->SignalSlotController())
            emit controller->SignalOpenComposition(shots.front()->ID(), -100.0);
}

// Reads the scene file, checks the footage it names and lets the user edit the result in a dialog.
// The shot itself is built by AddCameraTrackingData when the dialog finishes.
void MediaActions::ImportCameraTracking()
{
    const auto model = d->model.lock();
    const auto project = model ? model->CurrentProject() : nullptr;
    if (!project)
        return;
    const QString path =
        QFileDialog::getOpenFileName(d->tree, tr("Import 3D Camera Tracking Data"), RecentFolder("AddCameraTracking"),
                                     QCoreApplication::translate("kesp::ui::KespFileFilter", "Autodesk Maya (*.ma)"));
    if (path.isEmpty())
        return;
    std::optional<kivo::CursorUtilities::AutoRevertCursor> busy;
    busy.emplace(Qt::BusyCursor);
    common::KespUserPref::SetValue(QLatin1String(kRecentGroup), QStringLiteral("AddCameraTracking"),
                                   QFileInfo(path).absolutePath());
    CameraTrackingFactory::FileInfo info;
    QFile file(path);
    QTextStream stream;
    // Opening and parsing both report through this one code, so a single branch below shows the
    // fitting message for either failure.
    int result = CameraTrackingFactory::OpenScene(file, stream);
    if (result == CameraTrackingFactory::Result_Success) {
        // Set before parsing, so the scene has a name taken from its file: "shot.v2.ma" gives
        // "shot", because baseName stops at the first dot.
        info.name = QFileInfo(path).baseName();
        if (!CameraTrackingFactory::ReadFileInfo(stream, info))
            result = CameraTrackingFactory::Result_ParseError;
    }
    if (result != CameraTrackingFactory::Result_Success) {
        busy.reset();
        QMessageBox::warning(d->Parent(), QString(), CameraTrackingFactory::ResultText(result), QMessageBox::Ok);
        return;
    }
    info.filePath = QFileInfo(path).absoluteFilePath();
    if (!info.mediaPath.isEmpty()) {
        // Only footage the media library can open is offered; the trial asset is not filed.
        auto trial = ledra::MediaAsset::Create(info.mediaPath.toStdWString());
        // The trial asset gets the project's media manager before it is reloaded, so it is opened
        // in the same way as a real one.
        trial->SetMediaManager(project->MediaManager());
        trial->Reload(ledra::MediaAsset::ReloadOption_Reopen);
        if (trial->MediaFileStatus() != ledra::MediaAsset::MediaFileStatus_Found
            || (!trial->HasVideo() && !trial->HasAudio()))
            info.mediaPath.clear();
    }
    auto* dialog = new CameraTrackingDialog(info, d->Parent());
    connect(dialog, &CameraTrackingDialog::SignalFinished, this, [this](const CameraTrackingFactory::FileInfo& edited) {
        d->Guard([&] { AddCameraTrackingData(edited); });
    });
    busy.reset();
    dialog->exec();
}

void MediaActions::AddCameraTrackingData(const CameraTrackingFactory::FileInfo& info)
{
    const auto model = d->model.lock();
    const auto project = model ? model->CurrentProject() : nullptr;
    const auto document = model ? model->Document() : nullptr;
    if (!project)
        return;
    std::optional<kivo::CursorUtilities::AutoRevertCursor> busy;
    busy.emplace(Qt::BusyCursor);
    const auto folder = d->tree ? d->tree->CurrentFolder() : nullptr;
    const auto& sequence = project->Sequence();
    // The new shot follows the sequence's audio sample rate; a project without a sequence gives
    // 48000.
    const unsigned sampleRate = sequence ? unsigned(sequence->Settings().AudioSampleRate()) : 48000u;
    std::shared_ptr<ledra::CompositionAsset> shot;
    // Building comes before the transaction, so a failure leaves the project untouched.
    if (CameraTrackingFactory::CreateComposition(info, sampleRate, shot) != CameraTrackingFactory::Result_Success
        || !shot)
        return;
    {
        common::CommandTransaction transaction(model, tr("Add New 3D Camera Tracking Data"));
        // Checked again here, because the path comes back from the dialog and may have been
        // edited, or the file may have gone in the meantime.
        if (!info.mediaPath.isEmpty() && QFile::exists(info.mediaPath)) {
            const auto footage = MediaCommon::CreateMediaAsset(model, folder, info.mediaPath, 1);
            if (footage && footage->HasVideo()) {
                const double shotRate = shot->Settings().FrameRate();
                // A footage rate of zero or less falls back to the shot's rate, which avoids
                // dividing by zero and keeps the frame count as it is.
                const double footageRate = footage->FrameRate() > 0.0 ? footage->FrameRate() : shotRate;
                const auto frames =
                    ledra::FrameNumber(std::llround(double(footage->FrameCount()) * shotRate / footageRate));
                auto layer =
                    ledra::AssetLayer::Create(footage->ID(), footage->Name(), 0, frames, true, footage->HasAudio());
                // The layer goes in at index 0 while the shot is not yet registered, so it arrives
                // as part of the finished shot and needs no command of its own.
                shot->Layers().Insert(0, layer);
                layer->SetParentComposition(shot->ID(), shot);
                layer->SetDimension(ledra::LayerDimensions_2D);
            }
        }
        // Registered after its footage and inside the same transaction, so the asset that the
        // layer refers to is already in the project, and both go in as one step.
        common::AssetUtilities::RegisterAsset(model, folder, shot, 0, 1);
    }
    if (d->tree)
        d->tree->SelectItems({shot->ID()});
    if (document)
        if (const auto& controller = document->SignalSlotController())
            emit controller->SignalOpenComposition(shot->ID(), -100.0);
    busy.reset();
    // One new shot of the tracking file's own size: the text of a single shot.
    if (d->tree && !common::AssetEditing::BufferFits(model, shot->Width(), shot->Height()))
        QMessageBox::warning(d->Parent(), QString(), common::AssetEditing::VideoMemoryWarning(), QMessageBox::Ok);
}

// Returns true only when a new shot was filed; cancelling, an unreadable file and a file without
// cameras all return false. The menu action ignores the result.
bool MediaActions::ImportFbxCameraData()
{
    const auto model = d->model.lock();
    const auto project = model ? model->CurrentProject() : nullptr;
    const auto document = model ? model->Document() : nullptr;
    if (!project)
        return false;
    const QString path = AskFbxCameraFile(d->Parent());
    if (path.isEmpty())
        return false;
    std::vector<std::shared_ptr<CameraDataIO::CameraSceneData>> cameras;
    std::optional<kivo::CursorUtilities::AutoRevertCursor> busy;
    busy.emplace(Qt::BusyCursor);
    // The camera's own frame rate and picture: the new shot is made to fit it.
    const bool opened = CameraDataIO::ImportFbxCameras(QFile::encodeName(path).toStdString(), 0.0, 0, 1.0, cameras);
    busy.reset();
    // Two different failures share this branch: the file could not be read, or it was read but
    // holds no camera. The text tells them apart.
    if (!opened || cameras.empty()) {
        QMessageBox::warning(d->Parent(), QString(),
                             opened ? tr("No cameras were found in the imported file")
                                    : tr("Failed to import the camera data"),
                             QMessageBox::Ok);
        return false;
    }
    // Only the first camera is used; a file with three cameras still makes one shot with one
    // camera.
    const CameraDataIO::CameraSceneData& first = *cameras.front();
    // A copy of the camera's own settings, in which only the audio sample rate is replaced by the
    // sequence's, so the new shot's sound matches the project.
    ledra::AudioVideoSettings settings = first.settings;
    const auto& sequence = project->Sequence();
    if (sequence)
        settings.SetAudioSampleRate(sequence->Settings().AudioSampleRate());
    const auto shots = project->Assets().GetByType(ledra::AssetType_Composition);
    // Numbered by count: in a project with four composite shots the new one is called "Composite
    // Shot 5".
    const QString name = tr("Composite Shot %1").arg(int(shots.size()) + 1);
    auto shot = ledra::CompositionAsset::Create(name.toStdWString(), settings);
    // The camera is tied to its shot before it is added as a layer, and the shot is registered
    // last, when it is complete.
    first.camera->SetParentComposition(shot->ID(), shot);
    shot->Layers().PushBack(first.camera);
    // Filed in the bin's root, whatever folder is current; the insert is one step of its own.
    common::AssetUtilities::RegisterAsset(model, nullptr, shot, 0, 1);
    if (document)
        if (const auto& controller = document->SignalSlotController())
            emit controller->SignalOpenComposition(shot->ID(), -100.0);
    return true;
}

void MediaActions::BrowseInstalledTemplates()
{
    const auto model = d->model.lock();
    const auto document = model ? model->Document() : nullptr;
    if (!document)
        return;
    std::vector<InstalledTemplateData> templates;
    // Each folder adds its finds to the same list, so the dialog shows the templates of all
    // folders together.
    for (const QString& folder : TemplateFolders())
        CollectInstalledTemplates(document->ProductEdition(), folder, templates, QString());
    auto* dialog = new ImportInstalledTemplatesDialog(d->Parent(), std::move(templates));
    connect(dialog, &ImportInstalledTemplatesDialog::ImportTemplates, this,
            [this](const std::vector<InstalledTemplateData>& picked, bool edit) {
                // Guarded separately, because the dialog emits this while its own event loop runs.
                d->Guard([&] { ImportInstalledTemplates(picked, edit); });
            });
    dialog->exec();
}

void MediaActions::ImportInstalledTemplates(const std::vector<InstalledTemplateData>& compositions, bool edit)
{
    const auto model = d->model.lock();
    const auto document = model ? model->Document() : nullptr;
    if (!document)
        return;
    QList<qvtl::QvID> ids;
    for (const InstalledTemplateData& entry : compositions)
        for (const auto& id : MediaCommon::InsertCompositeShotFile(model, entry.filePath,
                                                                   MediaCommon::PackageContentFolder(), d->tree, edit))
            ids << id;
    if (d->tree)
        d->tree->SelectItems(ids);
    if (const auto& controller = document->SignalSlotController())
        emit controller->SignalSetCurrentPanel(common::PanelTypeMedia);
}

// Follows one of two ways. A shot with published properties goes through the template dialog,
// which also deals with a thumbnail; any other goes through the plain file dialog and is written
// directly.
void MediaActions::SaveCompositeShotAs()
{
    const auto model = d->model.lock();
    const auto document = model ? model->Document() : nullptr;
    const auto project = model ? model->CurrentProject() : nullptr;
    const auto asset = d->SingleSelectedAsset();
    if (!document || !project || !asset || asset->Type() != ledra::AssetType_Composition)
        return;
    const auto shot = std::static_pointer_cast<ledra::CompositionAsset>(asset);
    const int edition = document->ProductEdition();
    const bool published = shot->Template().HasPublishedProperties();
    const auto& layers = shot->Layers();
    // Looks at the shot's own layers only and stops at the first one whose asset is itself a
    // composite shot. A layer whose asset cannot be found does not count.
    const bool nested = std::any_of(layers.begin(), layers.end(), [&](const auto& layer) {
        if (!layer || layer->Type() != ledra::LayerType_Asset)
            return false;
        const auto used = project->Assets().GetByID(static_cast<const ledra::AssetLayer&>(*layer).AssetID());
        return used && used->Type() == ledra::AssetType_Composition;
    });
    // Embedded shots rule out the plain way alone; with published properties the template dialog
    // opens all the same.
    if (nested && !published) {
        QMessageBox::critical(
            d->Parent(), QString(),
            tr("This composite shot cannot be saved because it contains one or more embedded composite shots."),
            QMessageBox::Ok);
        return;
    }
    const QString projectFolder = WithSlash(RecentFolder("Project"));
    const QString name = QString::fromStdWString(shot->Name());
    if (published) {
        QString folder =
            common::KespUserPref::Value(QLatin1String(kRecentGroup), QStringLiteral("SaveCompTemplate")).toString();
        // Falls back to the project folder when no template has been saved before. The slash is
        // needed because the folder is joined with a file name next.
        folder = folder.isEmpty() ? projectFolder : WithSlash(folder);
        TemplateSaveInfo info;
        // Only a suggestion for the dialog; the path the user confirms comes back in the chosen
        // info.
        info.filePath = FreePackagePath(folder, name, edition);
        info.thumbnailPath = QString::fromStdWString(shot->ThumbnailPath());
        auto* dialog = new SaveCompTemplateDialog(edition, shot, info, d->Parent());
        // Keeps the shot by strong reference, so the one saved is the one the dialog was opened
        // for, even if the selection has changed.
        connect(dialog, &SaveCompTemplateDialog::SaveCompTemplate, this,
                [this, edition, document, shot](const TemplateSaveInfo& chosen) {
                    SaveCompositeShotTemplate(chosen, edition, document, shot, d->tree);
                });
        dialog->exec();
        return;
    }
    const QString path = QFileDialog::getSaveFileName(d->tree, tr("Save Composite Shot"), projectFolder + name,
                                                      KespFileFilter::CompositeShotFilter(edition));
    if (path.isEmpty())
        return;
    std::optional<kivo::CursorUtilities::AutoRevertCursor> busy;
    busy.emplace(Qt::BusyCursor);
    if (!common::ProjectIO::WriteCompositeShot(edition, path, project, shot)) {
        // The busy cursor is taken back before the error box; on success it goes when the function
        // ends.
        busy.reset();
        QMessageBox::critical(d->Parent(), QString(),
                              tr("The composite shot could not be saved to %1").arg(QDir::toNativeSeparators(path)),
                              QMessageBox::Ok);
    }
}

void MediaActions::ImportModel3D()
{
    const auto model = d->model.lock();
    if (!model || !model->Document())
        return;
    const QString path = QFileDialog::getOpenFileName(d->tree, tr("Import 3D Model"), RecentFolder("AddModel3D"),
                                                      KespFileFilter::Model3DFilter());
    if (path.isEmpty())
        return;
    const QFileInfo file(path);
    common::KespUserPref::SetValue(QLatin1String(kRecentGroup), QStringLiteral("AddModel3D"), file.absolutePath());
    // The dialog deletes itself when it closes.
    auto* dialog = new common::Model3DSettingsDialog(model, d->Parent());
    dialog->SetImportMode(true);
    dialog->AdvancedPane()->SetProject(model->Document(), true);
    // The signals are connected before LoadModel is called, so a result or an error that comes
    // back during the loading already finds its receiver.
    connect(dialog, &common::Model3DSettingsDialog::ModelLoaded, this,
            [this, path](const std::shared_ptr<ledra::Model3DAsset>& asset) {
                d->Guard([&] { AddModel3D(path, asset); });
            });
    // The dialog has closed itself: nothing was read, so nothing is filed.
    connect(dialog, &common::Model3DSettingsDialog::Error, this, [this] {
        QMessageBox::warning(d->Parent(), QString(), tr("The 3D model could not be imported."), QMessageBox::Ok);
    });
    connect(dialog, &common::Model3DSettingsDialog::SignalSendMapsToMediaBin, this,
            [this](const std::shared_ptr<ledra::Model3DAsset>& asset) {
                // The maps may be sent while the dialog is open, so the model is locked at that
                // moment; if it is gone, nothing happens.
                if (const auto media = d->model.lock())
                    common::AssetEditing::ImportMaps(media, asset);
            });
    dialog->LoadModel(path, ledra::Model3DImportOptions::Create());
    dialog->exec();
}

void MediaActions::AddModel3D(const QString& path, const std::shared_ptr<ledra::Model3DAsset>& asset)
{
    const auto model = d->model.lock();
    if (!model || !asset)
        return;
    const auto folder = d->tree ? d->tree->CurrentFolder() : nullptr;
    {
        common::CommandTransaction transaction(model, tr("Import 3D Model"));
        // The animations of the same file come first; those without frames are left out.
        static const QStringList animated{QStringLiteral("FBX"), QStringLiteral("GLTF"), QStringLiteral("GLB")};
        // Only these three formats are searched for animations, in any letter case: "robot.glb" is
        // searched, "robot.obj" is not.
        if (animated.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive))
            MediaCommon::InsertModelAnimationAssets(model, folder, {path}, false);
        common::AssetUtilities::RegisterAsset(model, folder, asset, 0, 1);
    }
    // Only the model is selected, even when animations were filed along with it.
    if (d->tree)
        d->tree->SelectItems({asset->ID()});
}

void MediaActions::ImportModel3DAnimation()
{
    const auto model = d->model.lock();
    if (!model)
        return;
    const QStringList files = QFileDialog::getOpenFileNames(
        d->tree, tr("Import 3D Model Animation"), RecentFolder("AddModel3D"), KespFileFilter::AnimationFilter());
    if (files.isEmpty())
        return;
    kivo::CursorUtilities::AutoRevertCursor busy(Qt::BusyCursor);
    // Uses the same key as ImportModel3D, so the two dialogs open in the same folder: after a
    // model has been imported, its animations are looked for beside it.
    common::KespUserPref::SetValue(QLatin1String(kRecentGroup), QStringLiteral("AddModel3D"),
                                   QFileInfo(files.first()).absolutePath());
    const auto ids =
        MediaCommon::InsertModelAnimationAssets(model, d->tree ? d->tree->CurrentFolder() : nullptr, files, true);
    if (d->tree)
        d->tree->SelectItems(QList<qvtl::QvID>(ids.begin(), ids.end()));
}

} // namespace kesp::ui::media
