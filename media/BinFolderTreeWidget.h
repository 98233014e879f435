#pragma once

#include "media/AbstractMediaWidget.h"

#include <memory>

class QTimer;

namespace kesp::ledra {
class BinFolder;
}

namespace kesp::ui::media {

/// The row widget of a bin folder: its name. A fixed folder (a media-type group) is neither
/// renamed nor a drop target. A folder row takes bin items that do not hold it and files of
/// which one has a media suffix; a drag resting 500 ms on a collapsed folder opens it.
class BinFolderTreeWidget : public AbstractMediaWidget {
    Q_OBJECT

public:
    /// `folder` is null for a group folder, whose name is `fixedName`.
    BinFolderTreeWidget(const std::shared_ptr<ledra::BinFolder>& folder, const QString& fixedName, QWidget* parent);
    ~BinFolderTreeWidget() override;

    bool IsFixed() const;
    void BeginRename(bool isInitialRename = false) override;
    /// True while a drag rests on the collapsed folder and it is about to open.
    bool IsExpandPending() const;

signals:
    /// A drag resting on the collapsed folder opens it (a double click is the tree's own).
    void Expand(bool expanded);
    /// The name was edited to `name`; `canUndo` is false for the first naming of a new folder.
    void RenameFolder(QString name, bool canUndo);
    /// Bin items or files were dropped on the folder `folderId`.
    void FolderDropEvent(const QDropEvent* event, qvtl::QvID folderId);

protected:
    QString StoredName() const override;
    void NameEdited(const QString& name, bool changed) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    /// Whether a drag entering the row may land on it.
    bool CanAcceptDrag(const QDropEvent* event) const;
    /// Made with the first drag: a bin of many folders carries no idle timers.
    QTimer* ExpandTimer();

    std::shared_ptr<ledra::BinFolder> m_folder;
    QString m_fixedName;
    bool m_isInitialRename = false;
    QTimer* m_expandTimer = nullptr;
};

} // namespace kesp::ui::media
