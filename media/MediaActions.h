#pragma once

#include "common/ModelObserverAdaptor.h"
#include "media/CompositeShotPackages.h"
#include "prerender/CameraTrackingFactory.h"
#include "qvtl/QvID.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

class QAction;
class QMenu;
class QPoint;

namespace kesp::ledra {
class AbstractAsset;
class BinFolder;
class CompositionAsset;
class MediaAsset;
class Model3DAsset;
} // namespace kesp::ledra

namespace kesp::ui::media {

class MediaModel;
class MediaTreeWidget;

/// The media bin's actions and their handlers. Each action is created from one table (text,
/// the text while the context menu is open, object name, shortcut context, keyboard command
/// registered under the panel's identifier), added to the bin tree so its keys act there, and
/// enabled by the selection, the clipboard and the project.
class MediaActions : public QObject, public common::ModelObserverAdaptor<MediaModel> {
    Q_OBJECT

public:
    MediaActions(const std::shared_ptr<MediaModel>& model, MediaTreeWidget* tree, const qvtl::QvID& panelId);
    ~MediaActions() override;

    QAction* ImportMediaAction() const;
    QAction* ImportButtonAction() const;
    /// "Folder": a folder "New Folder" in the tree's current folder, named at once; only while
    /// the bin is grouped by folder.
    QAction* NewFolderAction() const;
    /// "Composite Shot" (keyboard command 50): "Composite Shot Properties" for a new shot, filed
    /// in the current folder, selected and opened.
    QAction* NewCompositeShotAction() const;
    /// "Make Composite Shot..." (command 53): the same dialog for a shot around the one selected
    /// media, image, plane, composite shot or 3D model; enabled only for such a selection.
    QAction* MakeCompositeShotAction() const;
    /// The bin's context menu ("New" and "Import" submenus first); its plain-text actions show
    /// "..." while it is open.
    QMenu* ContextMenu() const;

    /// "Remove" (Del): the selection, asking first when a timeline uses any of it; one step
    /// "Remove Selected Asset(s)". False when nothing was removed.
    bool RemoveSelection();
    /// "Remove Unused": every asset that is not a composite shot, not hidden and used by no
    /// timeline, as one step "Remove Unused Asset(s)"; none leaves no step.
    void RemoveUnused();
    /// "Rename" (F2): the one selected folder or asset opens for renaming.
    void Rename();
    /// "Duplicate" (Ctrl+D): copies of the selection beside the originals, selected.
    void Duplicate();
    /// "Reload": the selected media and images read their files again; one render request.
    void Reload();
    /// "Copy" (Ctrl+C): the selection's clipboard form on the system clipboard; nothing for an
    /// empty selection.
    void CopySelection();
    /// "Cut" (Ctrl+X): as copy, then the removal; the clipboard changes only when the removal
    /// went ahead.
    void CutSelection();
    /// "Paste" (Ctrl+V): the clipboard's bin items filed in the current folder as one step
    /// "Paste Item(s)" and selected; folders only into the folder layout. Errors of the
    /// data-model library pass to the caller (from the action, to the bin's warning box).
    void Paste();
    /// "Relink...": a new file for the one selected media, image or 3D model animation, one step.
    void Relink();
    /// "Properties": the settings dialog of the one selected asset.
    void ShowProperties();
    /// "Import Maps": the texture maps of the one selected 3D model, one step; shown only while
    /// a 3D model is among the selection.
    void ImportMaps();
    /// "Proxy": the selected media assets' proxy quality; a choice asks the proxy service.
    QMenu* ProxyMenu() const;
    /// "Pre-Render": makes or removes the pre-renders of the selected composite shots.
    QMenu* PreRenderMenu() const;
    /// "Add to Export": the selected composite shot's contents or in-to-out area.
    QMenu* AddToExportMenu() const;
    /// Opens and activates the export panel, then queues one export task for the shot.
    void AddToExport(std::shared_ptr<kesp::ledra::CompositionAsset> compositionAsset, int exportArea);
    QAction* RelinkAction() const;
    QAction* PropertiesAction() const;
    QAction* ImportMapsAction() const;
    QAction* CutAction() const;
    QAction* CopyAction() const;
    QAction* PasteAction() const;
    QAction* SelectAllAction() const;
    QAction* CollapseAllAction() const;
    QAction* RemoveAction() const;
    QAction* RemoveUnusedAction() const;
    QAction* RenameAction() const;
    QAction* DuplicateAction() const;
    QAction* ReloadAction() const;

    /// "Open File Location...": the one selected media, image or 3D model animation file shown
    /// in the desktop's file browser; enabled while that file is there.
    QAction* OpenFileLocationAction() const;
    /// "Open in Dremo..." and "Open in Zavora Image...": shown for one selected image that the
    /// editor saved, enabled when the editor is installed; they start it on the image.
    QAction* OpenInDremoAction() const;
    QAction* OpenInZavoraImageAction() const;
    /// "Merge Audio/Video": enabled for two or more selected media. One movie with sound and one
    /// audio file of at most 60 s merge at once; more, or longer audio, go through the merge
    /// dialog. The merged assets are selected.
    QAction* MergeAudioVideoAction() const;
    void MergeAudioVideo();
    void OpenFileLocation();
    void OpenInDremo();
    void OpenInZavoraImage();

    /// "Voiceover" (command 57): the modeless recorder; enabled while the project records a
    /// current timeline that exists. A finished recording is filed and laid down where that
    /// timeline's playhead stood when recording began.
    QAction* NewVoiceoverAction() const;
    /// "Image Sequence": chosen frames become image-sequence assets, one per sequence.
    QAction* ImportImageSequenceAction() const;
    void RecordVoiceover();
    /// Whether a current timeline exists; keeps its playhead frame as the recording's start.
    bool UpdateVoiceoverStartFrame();
    /// The current timeline's sample rate in hertz; 0 without one.
    int CurrentTimelineSampleRate() const;
    int VoiceoverStartFrame() const;
    void ImportImageSequence();
    /// Files the image sequences of `files` (grouped by sequence) in the current folder as one
    /// step "Import Image Sequence(s)" and selects them.
    void ImportImageSequenceFiles(const QStringList& files);

    /// "Plane" (command 51): "Plane Properties" for a new plane, filed in the current folder as
    /// one step "Insert Asset" and selected.
    QAction* NewPlaneAction() const;
    void NewPlane();

    void NewCompositeShot();
    void MakeCompositeShotFromSelection();
    /// Runs the enable rules and the context menu at `pos`, in the tree viewport's coordinates.
    void ShowContextMenu(const QPoint& pos);
    /// Runs every enable rule that follows the selection.
    void UpdateActions();
    /// The bin's selection (kind 10) runs the rules; a media asset's proxy state (field 2814)
    /// the proxy submenu's, the project's current timeline (field 11000) the voiceover's.
    void OnMessage(const common::Message& message) override;

    /// "Composite Shot" (Import): a composite-shot file or package comes in whole and opens; from
    /// a project file the one shot at once, several through the choice dialog. A shot above the
    /// renderer's size limit refuses the whole file before any dialog.
    QAction* ImportCompositeShotAction() const;
    void ImportCompositeShot();
    /// The chosen shots of a project file with all they use, as one step "Import Composite
    /// Shot(s)", selected; a single editable one opens. Load warnings reach the tree afterwards.
    void ImportProjectCompositeShots(const QString& path, const std::vector<qvtl::QvID>& ids);
    /// "Templates": the installed templates in their dialog; enabled while a template folder
    /// holds a composite-shot file of this edition.
    QAction* TemplatesAction() const;
    void BrowseInstalledTemplates();
    /// Imports each picked template (opened when `edit`), selects them and fronts the media panel.
    void ImportInstalledTemplates(const std::vector<InstalledTemplateData>& compositions, bool edit);
    /// "3D Camera Tracking Data" (Import): a Maya ASCII scene of a camera tracker; its summary
    /// goes through the camera tracking dialog, whose Create makes the new composite shot.
    QAction* ImportCameraTrackingAction() const;
    void ImportCameraTracking();
    /// Builds the composite shot of a tracked scene (with its footage as a background layer when
    /// that exists) in the current folder as one step "Add New 3D Camera Tracking Data", selects
    /// and opens it. A scene that cannot be read again adds nothing.
    void AddCameraTrackingData(const kesp::ui::media::CameraTrackingFactory::FileInfo& info);
    /// "3D Camera Data (.fbx)" (Import): the first camera of a picked FBX file becomes the only
    /// layer of a new composite shot "Composite Shot N" with the camera's picture size, pixel
    /// aspect, frame rate and length, filed in the bin's root as one step and opened. A file that
    /// cannot be read or holds no camera says so and adds nothing. True when a shot was made.
    QAction* ImportFbxCameraAction() const;
    bool ImportFbxCameraData();
    /// "3D Model" (Import): a model file read in the background by the 3D model dialog; its OK
    /// files the model in the current folder as one step "Import 3D Model" and selects it. A
    /// file that cannot be read says "The 3D model could not be imported." and files nothing.
    QAction* ImportModel3DAction() const;
    void ImportModel3D();
    /// "3D Model Animation" (Import): every animation of the picked files as a 3D model animation
    /// asset in the current folder, one step "Insert Assets", selected.
    QAction* ImportModel3DAnimationAction() const;
    void ImportModel3DAnimation();
    /// Files the model read from `path` as one step "Import 3D Model" and selects its row; from
    /// an FBX, glTF or GLB file its animations with frames come first, in the same step.
    void AddModel3D(const QString& path, const std::shared_ptr<kesp::ledra::Model3DAsset>& asset);
    /// "Save As...": the one selected editable composite shot as a file of its own, or as a
    /// package through the template dialog when its template publishes properties.
    QAction* SaveAsAction() const;
    void SaveCompositeShotAs();

    /// Asks for files and brings them into the bin as one undo step "Add New Media".
    void ImportMedia();
    /// Brings `files` in as the import does after its file dialog.
    void ImportFiles(const QStringList& files);
    /// Files a voiceover recording just written to `path` in the tree's current folder, selects
    /// it, gives it trimmer points over its whole length when it has none, and asks for it to be
    /// laid down at `startFrame`: one step "Create Voiceover Recording". A missing file, or one
    /// without a media suffix, does nothing.
    void AddVoiceoverRecording(const QString& path, int startFrame);
    void NewFolder();

signals:
    /// The tree opens the folder's name for editing.
    void RenameFolder(std::shared_ptr<kesp::ledra::BinFolder> folder, bool isInitialRename);
    void RenameAsset(std::shared_ptr<kesp::ledra::AbstractAsset> asset);
    /// The tree opens the asset's settings dialog.
    void ShowAssetProperties(std::shared_ptr<kesp::ledra::AbstractAsset> asset);

private:
    /// Whether the clipboard holds bin data that the layout of `groupBy` takes.
    bool PasteAllowed(int groupBy) const;
    /// The selection snapshot and the three submenus that follow it.
    void UpdateSubmenus();
    /// Paste follows the clipboard at once; the layout's part waits for the next selection.
    void UpdatePasteFromClipboard();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::media
