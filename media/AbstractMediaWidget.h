#pragma once

#include "engines/kivo/AnimatedThumbnail.h"
#include "qvtl/QvID.h"

#include <QStringList>
#include <QWidget>

#include <memory>

class QDropEvent;
class QLabel;
class QToolButton;
class QLineEdit;

namespace kesp::ledra {
class AbstractAsset;
class AssetList;
class Project;
} // namespace kesp::ledra

namespace kesp::ui::media {

/// The base of the bin's row widgets: a name editor, and for assets a 106 x 60 thumbnail and a
/// description beside it. A finished edit that changes the name is reported through
/// `RenameRequested`; the tree turns it into one undo step. Rows whose asset has a file report a
/// click on the thumbnail through `RelinkAsset`. The rows of media, images and planes take a link
/// drag of one other online asset from the bin as a request to replace theirs
/// (`ReplaceAssetDropEvent`); while an acceptable drag hovers a row its property "accept-drop" is
/// true, which the style sheet draws as a border.
class AbstractMediaWidget : public QWidget {
    Q_OBJECT

public:
    enum DisplayMode { ListMode = 1000, PreviewMode = 1001 };
    static constexpr int ThumbnailWidth = 106;
    static constexpr int ThumbnailHeight = 60;

    AbstractMediaWidget(const qvtl::QvID& id, int kind, QWidget* parent);
    ~AbstractMediaWidget() override;

    const qvtl::QvID& ID() const;
    int Kind() const;
    int DisplayMode() const;
    /// 1001 shows the thumbnail and the description and asks for a preview; 1000 hides them.
    virtual void SetDisplayMode(int mode);
    /// Puts the name editor into editing. Folder rows take `isInitialRename` as the first naming
    /// of a folder just made, which is no undo step of its own.
    virtual void BeginRename(bool isInitialRename = false);
    /// The name editor back to the stored name, editing ended.
    virtual void CancelRename();
    /// Re-reads name, description and preview from the object.
    virtual void Refresh();
    /// For a row that waits out of sight (far from the viewport of a large bin): its thumbnail
    /// and description are built, and its preview asked for, when it first shows within its
    /// parent's area. Nothing for a row already shown.
    void WaitForShowToPreview();

    QLineEdit* NameEditor() const;
    /// The name the row shows.
    QString ShownName() const;
    /// Null for folders, and for asset rows until preview mode first shows them (for a row waiting
    /// to show, until it shows). In preview mode
    /// it animates while `Animates` says so.
    kivo::AnimatedThumbnail* Thumbnail() const;
    QLabel* Description() const;
    /// True from a preview request until its answer.
    bool IsLoadingPreview() const;
    void ShowPreview(const QImage& preview);
    virtual void ShowErrorPreview();
    /// Shows the warning icon "labelWarning" with the texts as its tooltip, one blank line
    /// between them, on the next turn of the event loop; no texts hide it at once. The icon is
    /// made when first needed.
    void SetWarnings(const QStringList& warnings);
    /// Null until a row first has warnings.
    QLabel* WarningLabel() const;
    /// What drops on the row are judged by: the project whose asset list a replacement is looked
    /// up in (held weakly) and the file suffixes that count as media.
    void SetDropContext(const std::shared_ptr<ledra::Project>& project, const QStringList& mediaFormats);

signals:
    void RenameRequested(QString name);
    void RelinkAsset();
    /// The row's properties button was clicked; the bin opens the asset's settings.
    void ShowProperties(std::shared_ptr<kesp::ledra::AbstractAsset> asset);
    /// A bin drag was dropped on the row; `assetID` is the row's asset. The bin replaces it.
    void ReplaceAssetDropEvent(const QDropEvent* evt, qvtl::QvID assetID);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    /// Sets the property "accept-drop" and has the style draw the row anew; nothing when it
    /// already has that value.
    void SetAcceptDrop(bool accept);
    /// Whether the drag replaces the asset `assetID` of row kind `dataType`: a link drag of one
    /// other asset of a suiting kind, found online in `assets`. Never throws.
    bool CanReplaceWithDrop(const qvtl::QvID& assetID, int dataType, const QDropEvent* event,
                            const ledra::AssetList& assets) const;
    std::shared_ptr<ledra::Project> DropProject() const;
    const QStringList& MediaFormats() const;
    /// Called when editing of the name ends; `changed` when the text differs from the stored
    /// name. Rows emit `RenameRequested` for a change.
    virtual void NameEdited(const QString& name, bool changed);
    virtual QString StoredName() const = 0;
    virtual QString DescriptionText() const { return QString(); }
    virtual void RequestPreview() { }
    void SetLoadingPreview(bool loading);
    /// Whether the thumbnail animates in preview mode: while a preview is on its way.
    virtual bool Animates() const { return IsLoadingPreview(); }
    /// Starts or stops the thumbnail's animation by the display mode and `Animates`.
    void UpdateAnimation();
    /// Builds the thumbnail and description beside the name (asset rows); with `relinks` a click
    /// on the thumbnail emits `RelinkAsset`.
    void AddPreviewParts(bool relinks = false);
    /// The names and spacings of a row's layouts: the row itself (thumbnail, then the text
    /// column), the text column (name line, description, spacer) and the name line (name
    /// editor, then the indicators). Each kind of row names them its own way.
    struct LayoutForm {
        const char* row;
        const char* text;
        const char* nameLine;
        int nameLineSpacing;
        /// The height of the spacer below the description.
        int spacerHeight;
        int rowSpacing = 4;
        int rowLeftMargin = 4;
    };
    void SetLayoutForm(const LayoutForm& form);
    /// Puts a small indicator at the end of the name line, before the properties button.
    void AddIndicator(QWidget* indicator);
    /// The cog button "toolButtonProperties" ("Show Properties") at the end of the row; a click
    /// emits `ShowProperties` with `asset` while it lives.
    QToolButton* AddPropertiesButton(const std::shared_ptr<ledra::AbstractAsset>& asset);

private:
    void FinishEditing();
    void BuildPreviewParts();
    void PreviewIfInSight();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::media
