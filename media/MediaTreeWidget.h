#pragma once

#include "common/ModelObserverAdaptor.h"
#include "common/QvIDMetaType.h"
#include "media/MediaModel.h"
#include "qvtl/QvID.h"
#include "widgets/AbstractTreeWidget.h"

#include <QIcon>
#include <QList>
#include <QTreeWidget>

#include <memory>
#include <vector>

class QDropEvent;
class QMimeData;

namespace kesp::ledra {
class AbstractAsset;
class BinFolder;
class CompositionAsset;
} // namespace kesp::ledra

namespace kesp::ui::common {
struct CompositionAssetInfo;
}

namespace kesp::ui::media {

class AbstractMediaWidget;
class MediaPreviewer;

/// A row of the bin tree. Everything a row knows is kept under `Qt::UserRole` in the columns
/// below (the tree shows one column: the row widget and the column-0 icon). Folders come
/// before assets; among their like, rows sort by name or by category, kind key and name, as the
/// bin is arranged.
class TreeWidgetItem : public QTreeWidgetItem {
public:
    enum Column {
        ColumnName = 0,
        ColumnID = 1,
        ColumnParentID = 2,
        ColumnFileName = 3,
        ColumnKind = 4,
        ColumnKindKey = 5,
        ColumnGroupFolder = 6,
        ColumnGroupExpanded = 7,
        ColumnCategory = 8,
    };

    /// The row's Qt type is `UserType` plus the kind; column 0 takes the name, column 4 the kind,
    /// columns 6 and 7 false.
    TreeWidgetItem(const QString& name, int kind);
    int Kind() const { return m_kind; }
    const qvtl::QvID& ID() const { return m_id; }
    void SetID(const qvtl::QvID& id);
    QString Name() const { return data(ColumnName, Qt::UserRole).toString(); }
    qvtl::QvID ParentID() const { return data(ColumnParentID, Qt::UserRole).value<qvtl::QvID>(); }
    void SetParentID(const qvtl::QvID& id);
    /// The media-type group folders: folder rows with column 6 set.
    bool IsGroupFolder() const { return m_group; }
    void SetGroupFolder(bool group);
    bool operator<(const QTreeWidgetItem& other) const override;

private:
    int m_kind;
    qvtl::QvID m_id;
    bool m_group = false;
};

/// The bin's tree. It follows the media model's messages: every folder and asset that is not
/// hidden has one row with a row widget, made once the row lies under open folders only (or is
/// asked for). Two layouts: by folder (the project's folders, the
/// media-type groups hidden and empty) and by media type (every asset under the group folder of
/// its kind, the project's folders hidden). Regrouping and moving keep the row widgets.
class MediaTreeWidget : public common::AbstractTreeWidget, public common::ModelObserverAdaptor<MediaModel> {
    Q_OBJECT

public:
    explicit MediaTreeWidget(QWidget* parent = nullptr);
    ~MediaTreeWidget() override;

    /// Adds one media-type group folder gathering the assets of `kind` (1401..1405 or 1408).
    void AddGroupFolder(const QString& name, int kind);
    /// The media-type layout is shown: grouped by media type, or a search text is set.
    bool IsFlatLayout() const;
    const QString& SearchText() const;

    /// The row icons: by asset type and what the asset reports, and the folder icon (the locked
    /// one for the group folders). Selected rows show the lighter images.
    static QIcon AssetIcon(const std::shared_ptr<ledra::AbstractAsset>& asset);
    static QIcon FolderIcon(bool locked);
    /// The folder that receives new items: in the folder layout, the one folder the selection
    /// names (a selected folder, or the folder of selected assets); null (the bin's root) with
    /// nothing selected, two folders named, an asset at the top level selected, or the
    /// media-type layout shown.
    std::shared_ptr<ledra::BinFolder> CurrentFolder() const;
    /// Clears the selection, selects every row of `ids`, makes the first current and shows it.
    void SelectItems(const QList<qvtl::QvID>& ids);

    /// The selected bin folders and assets in the tree's order; a selected media-type group
    /// stands for the assets under it.
    void GetSelection(std::vector<std::shared_ptr<ledra::BinFolder>>& folders,
                      std::vector<std::shared_ptr<ledra::AbstractAsset>>& assets) const;
    /// The drag form of the selection (`MediaCommon::WriteReferencePayload`) under the bin's
    /// format; null when nothing is selected. The drag start hands it to its `QDrag`.
    QMimeData* CreateDragMimeData() const;
    /// Whether a drag move or drop on one of the panel's buttons is taken: bin items always, files
    /// only on the new-folder button.
    bool CanAcceptDrop(const QObject* target, const QDropEvent* event) const;
    /// Whether a drag entering one of the panel's buttons is taken: bin items, or on the
    /// new-folder button files of which one at least has a supported suffix.
    bool CanAcceptButtonDragEnter(const QObject* target, const QDropEvent* event) const;
    /// Whether a drag entering the tree is taken: bin items in the folder layout, files of which
    /// one at least has a supported suffix in any layout.
    bool CanAcceptTreeDragEnter(const QDropEvent* event) const;
    /// Carries out a drop into `folder` (null: the bin's root), into a new folder with
    /// `intoNewFolder`: bin items move (or copy with the copy action), files are imported. The
    /// new rows are selected, a new folder opens with its name being edited, and audio/video
    /// assets get proxies as the preferences say. A payload that cannot be read changes nothing
    /// and says why in the bin's warning box.
    void HandleDrop(const QDropEvent* event, const std::shared_ptr<ledra::BinFolder>& folder, bool intoNewFolder);
    /// The panel's buttons that take drops, known by their object names.
    static bool IsDropButton(const QObject* object);
    static bool IsTrashButton(const QObject* object);

    /// The clipboard form of the selection (`MediaCommon::WriteCopyPayload`); empty when nothing
    /// is selected.
    QByteArray CopySelectionData() const;
    /// Closes every folder of the layout shown: the media-type groups in the flat layout, the
    /// bin's folders otherwise (each remembered closed).
    void CollapseAll();
    TreeWidgetItem* ItemForID(const qvtl::QvID& id) const;
    /// The row's widget, made now for a row filed under a closed folder that has none yet.
    AbstractMediaWidget* RowWidget(const qvtl::QvID& id) const;
    TreeWidgetItem* GroupFolder(int kind) const;
    const std::shared_ptr<MediaPreviewer>& Previewer() const;
    /// Number of asset rows.
    int AssetRowCount() const;
    /// While a whole bin is loaded, rows are sorted once at the end and the count is announced
    /// once, so that loading n items costs no more than n inserts.
    void SetLoading(bool loading);
    /// Whether `a` sorts before `b` in ascending order, as the bin is arranged and sorted.
    bool SortsBefore(const TreeWidgetItem& a, const TreeWidgetItem& b) const;

    void OnMessage(const common::Message& message) override;
    void ModelChanged(const std::shared_ptr<MediaModel>& oldModel,
                      const std::shared_ptr<MediaModel>& newModel) override;

public slots:
    /// Filters the asset rows by name and file name; while a text is set the rows are grouped by
    /// media type. Key 4604 follows whether the text is empty.
    void SetSearchText(const QString& text);
    /// A warning box over the tree's window: empty title, the text, OK.
    void DisplayWarning(QString warningMessage);
    /// Opens the folder's row for renaming.
    void RenameFolder(std::shared_ptr<kesp::ledra::BinFolder> folder, bool isInitialRename);
    /// Opens the asset's row for renaming.
    void RenameAsset(std::shared_ptr<kesp::ledra::AbstractAsset> asset);
    /// Makes the asset's row the only selected and current one and opens the asset's settings
    /// dialog; what it commits is one undo step.
    void ShowAssetProperties(std::shared_ptr<kesp::ledra::AbstractAsset> asset);
    /// Makes `composite` the project's primary composite shot (or not, with `isPrimary` false)
    /// in one undo step "Set Primary Composite Shot"; another primary shot loses its flag in it.
    void SetPrimaryCompositeShot(std::shared_ptr<kesp::ledra::CompositionAsset> composite, bool isPrimary);

    /// A new composite shot of the dialog's settings in the current folder ("Insert Asset"),
    /// selected and opened.
    void SlotInsertCompositionAssetFromDialog(const kesp::ui::common::CompositionAssetInfo& assetInfo);
    /// A new composite shot around `asset` in the current folder ("Make Composite Shot"),
    /// selected and opened.
    void SlotMakeCompositeFromAsset(std::shared_ptr<kesp::ledra::AbstractAsset> asset,
                                    const kesp::ui::common::CompositionAssetInfo& assetInfo);
    /// A drop on the tree's header: what came goes to the top level of the bin, as a drop on
    /// the tree's empty space does.
    void SlotItemsDroppedOnHeader(const QDropEvent* event);

protected slots:
    /// Posts the selection on the media model: the selected rows' identifiers by their kind,
    /// broadcast, no primary object. The bin's actions follow it.
    void SlotItemSelectionChanged();

signals:
    /// Bin items dropped on the panel's trash button.
    void SignalRemoveSelection();
    /// A double click on empty space.
    void SignalImportMedia();
    void SignalAssetCountChanged();
    /// Before the row of a composite shot goes.
    void SignalCloseCompositionPanel(qvtl::QvID compositionId);
    void SignalRenameCompositionPanel(qvtl::QvID compositionId);
    /// A double click on an online media or image row: the asset goes to the trimmer.
    void SignalShowInTrimmer(qvtl::QvID assetId);

protected:
    /// A press left of a row's widget (in its indentation) neither selects nor drags the row:
    /// the selection clears unless Ctrl is held and a rubber band may start there.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    /// The rubber band starts where no row's widget lies.
    bool CanStartRubberBand(const QPoint& pos) override;
    /// Selects the shown rows the band touches and, without Ctrl, deselects the others; rows
    /// inside collapsed folders keep their state. One selection change per band step.
    void SelectInRubberBand(const QRect& rect) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// Inserted rows place the row widgets once, at the next turn of the event loop: placed at
    /// each insertion, the view lays the whole tree out and moves every row widget for it, once
    /// per filed row.
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    /// In a shown bin of many rows, places the widgets of the rows near the viewport (see
    /// `PlaceNearWidgets`); else every row widget, as the view does.
    void updateEditorGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent* event) override;

private:
    void InsertFolder(const std::shared_ptr<ledra::BinFolder>& folder, const qvtl::QvID& parentId);
    void InsertAsset(const std::shared_ptr<ledra::AbstractAsset>& asset, int kind);
    void RemoveRow(const qvtl::QvID& id);
    void Forget(QTreeWidgetItem* item);
    void Regroup();
    void RegroupItems(bool folderLayout);
    void ApplySearch();
    void UpdateGroupFolderVisibility();
    void RestoreGroupFolderExpansion();
    void UpdateItemIcon(TreeWidgetItem* item);
    void PlaceAsset(TreeWidgetItem* item);
    QTreeWidgetItem* ParentForAsset(int kind, const qvtl::QvID& folderId) const;
    void MoveItem(TreeWidgetItem* item, QTreeWidgetItem* newParent);
    /// Moves the row under `newParent` at `row` (-1: at its place in the order), keeping the row
    /// widgets and the hidden and expanded states of its subtree.
    void MoveItemTo(TreeWidgetItem* item, QTreeWidgetItem* newParent, int row);
    /// Whether the view shows `a` above `b` as the rows are sorted now.
    bool ShowsBefore(const QTreeWidgetItem& a, const QTreeWidgetItem& b) const;
    /// Files a new or moved row under `parent`: at its place among the sorted siblings (a binary
    /// search), or last while the rows are not in order.
    void InsertRow(QTreeWidgetItem* parent, TreeWidgetItem* item);
    /// Gives the row a new name (column 0); a row in order moves to its new place.
    void SetRowName(TreeWidgetItem* item, const QString& name);
    void PlaceRenamedRow(TreeWidgetItem* item);
    /// A step has ended: rows it filed unsorted are sorted, once, and a changed asset count is
    /// announced, once.
    void FinishStep();
    /// Announces a change of the asset rows: at once, or within a step when it ends.
    void AnnounceAssetCount();
    /// Whether the bin has so many row widgets that only those near the viewport are placed and
    /// shown (a hidden bin places none until it shows).
    bool HasManyRowWidgets() const;
    void PlaceNearWidgets();
    /// Scrolls a row whose widget waits hidden into view and places its widget.
    void RevealRowWidget(QTreeWidgetItem* item);
    void AttachWidget(TreeWidgetItem* item, AbstractMediaWidget* widget);
    /// The row's widget if it has been made.
    AbstractMediaWidget* MadeRowWidget(const qvtl::QvID& id) const;
    /// Whether every folder above the row is open: the row takes part in the layout.
    bool OpenToView(const QTreeWidgetItem* item) const;
    /// Makes the widget of a row that waits for it (see `Private::waiting`).
    AbstractMediaWidget* MakeRowWidget(TreeWidgetItem* item);
    /// Makes the widgets of the waiting rows that the open `folder` shows.
    void MakeShownWidgets(QTreeWidgetItem* folder);
    AbstractMediaWidget* CreateFolderWidget(TreeWidgetItem* item, const std::shared_ptr<ledra::BinFolder>& folder);
    AbstractMediaWidget* CreateAssetWidget(TreeWidgetItem* item, const std::shared_ptr<ledra::AbstractAsset>& asset,
                                           int kind);
    void OpenAncestors(QTreeWidgetItem* item);
    void SetFolderExpanded(const qvtl::QvID& folderId, bool expanded);
    void ApplySorting();
    /// Follows a change of the arrange mode or the sort order; a value the tree already has does
    /// not re-sort.
    void ApplySortingChange(int field);
    void ApplyDisplayMode();
    void RefreshAsset(const qvtl::QvID& id);
    void Rename(AbstractMediaWidget* widget, const QString& name);
    /// Every audio/video row reads its preview again (the waveform preferences changed).
    void RefreshWaveforms();
    /// A row's relink request: only for an asset whose file is missing, the relink file dialog
    /// (parent: the row widget) and one undo step.
    void Relink(AbstractMediaWidget* widget);
    int Setting(int key) const;
    bool FolderLayout() const;
    /// The viewport's share of the drag events; true when the event was taken.
    bool ViewportDragEvent(QEvent* event);
    /// A drag over a row at the row's widget's place: folder rows take bin items that do not
    /// hold them and files, asset rows a replacing asset. Null when the tree takes it.
    TreeWidgetItem* RowDropTarget(const QDropEvent* event) const;
    bool RowAcceptsDrop(const TreeWidgetItem& row, const QDropEvent* event) const;
    /// A drop on a folder row: the folder opens and takes what came.
    void SlotFolderDropEvent(QDropEvent* event, TreeWidgetItem* row);
    /// A drop of one asset on an asset row: the dropped asset replaces the row's.
    void SlotReplaceAssetDropEvent(QDropEvent* event, TreeWidgetItem* row);
    void SetDropHighlight(bool on);
    /// Selects a composite shot just filed and opens it in its panel.
    void ShowNewComposition(const qvtl::QvID& id);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::media
