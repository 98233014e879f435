#pragma once

#include "qvtl/QvID.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class QAction;
class QMenu;
class QPoint;

namespace kesp::ledra {
class AbstractAsset;
class BinFolder;
} // namespace kesp::ledra

namespace kesp::ui::media {

class MediaModel;
class MediaTreeWidget;

/// The media bin's actions and their handlers. So far: "Media..." (keyboard command 52, which
/// the File menu's Import submenu and the panel's import menu show) and the panel's "Import..."
/// button, both running the media import; the tree's request (a double click on empty space)
/// runs it too. "Folder" (the panel's "New Folder" button) and the filing of a finished voiceover
/// recording.
class MediaActions : public QObject {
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

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::media
