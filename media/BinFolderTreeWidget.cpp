/*
 * Shows a bin folder as a row that can be renamed and dropped on. The null folder pointer is what
 * marks a fixed row, and the rename and drag paths test it before they touch the folder. A drag is
 * checked in full on entering and more cheaply on each move, and each move over a collapsed folder
 * restarts a timer that asks for the folder to be opened. The row changes no folder itself:
 * renames, drops and opening go out as signals.
 */
#include "media/BinFolderTreeWidget.h"

#include "common/DataType.h"
#include "engines/ledra/assets/BinFolder.h"
#include "media/MediaCommon.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QTimer>

namespace kesp::ui::media {

namespace {

/// A drag proposed as a link is shown as a move over a folder: the folder takes the items in.
void TakeAsFolderDrop(QDragMoveEvent* event)
{
    // Calling acceptProposedAction() here instead would put the link action back.
    event->setDropAction(event->proposedAction() == Qt::LinkAction ? Qt::MoveAction : event->proposedAction());
    event->accept();
}

} // namespace

BinFolderTreeWidget::BinFolderTreeWidget(const std::shared_ptr<ledra::BinFolder>& folder, const QString& fixedName,
                                         QWidget* parent)
    : AbstractMediaWidget(folder ? folder->ID() : qvtl::QvID::Null(), common::TypeBinFolder, parent)
    , m_folder(folder)
    , m_fixedName(fixedName)
{
    setObjectName(QStringLiteral("BinFolderTreeWidget"));
    // The name alone, flush with the row.
    SetLayoutForm({"horizontalLayout", nullptr, nullptr, 0, 0, 0, 0});
    setFixedHeight(23);
    // This relies on the folder member, which the initialiser list has already set.
    setAcceptDrops(!IsFixed());
    Refresh();
}

BinFolderTreeWidget::~BinFolderTreeWidget() = default;

bool BinFolderTreeWidget::IsFixed() const { return !m_folder; }

bool BinFolderTreeWidget::IsExpandPending() const { return m_expandTimer && m_expandTimer->isActive(); }

QTimer* BinFolderTreeWidget::ExpandTimer()
{
    // Reached only from a drag move over a real folder, so the folder captured below is never
    // null.
    if (!m_expandTimer) {
        m_expandTimer = new QTimer(this);
        m_expandTimer->setSingleShot(true);
        // Nothing stops the timer when a drag is refused or dropped. The state is therefore tested
        // when it fires, and a folder opened in the meantime is left alone.
        connect(
            m_expandTimer, &QTimer::timeout, this,
            [this, folder = m_folder] {
                if (property("accept-drop").toBool() && !folder->IsExpanded())
                    emit Expand(true);
            },
            Qt::DirectConnection);
    }
    return m_expandTimer;
}

void BinFolderTreeWidget::BeginRename(bool isInitialRename)
{
    if (IsFixed())
        return;
    m_isInitialRename = isInitialRename;
    AbstractMediaWidget::BeginRename(isInitialRename);
}

QString BinFolderTreeWidget::StoredName() const
{
    return m_folder ? QString::fromStdWString(m_folder->Name()) : m_fixedName;
}

void BinFolderTreeWidget::NameEdited(const QString& name, bool changed)
{
    // The flag is used up by one edit, whether or not the name changed, so an initial naming emits
    // canUndo as false and a later rename emits true.
    const bool initial = m_isInitialRename;
    m_isInitialRename = false;
    if (changed && !IsFixed())
        emit RenameFolder(name, !initial);
}

bool BinFolderTreeWidget::CanAcceptDrag(const QDropEvent* event) const
{
    const QMimeData* mime = event->mimeData();
    if (!mime || IsFixed())
        return false;
    // A folder is never dropped into itself or into a folder inside it.
    if (mime->hasFormat(MediaCommon::MediaTreeFormat()) && !MediaCommon::PayloadContainsFolder(ID(), mime))
        return true;
    return MediaCommon::HasMediaFile(mime, MediaFormats());
}

void BinFolderTreeWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (!CanAcceptDrag(event)) {
        SetAcceptDrop(false);
        event->ignore();
        return;
    }
    SetAcceptDrop(true);
    TakeAsFolderDrop(event);
}

void BinFolderTreeWidget::dragMoveEvent(QDragMoveEvent* event)
{
    const QMimeData* mime = event->mimeData();
    // The test for a folder dropped into itself is not repeated here, since Qt sends moves only to
    // a widget that accepted the enter event.
    if (IsFixed() || !mime || (!mime->hasFormat(MediaCommon::MediaTreeFormat()) && !mime->hasUrls())) {
        SetAcceptDrop(false);
        event->ignore();
        return;
    }
    SetAcceptDrop(true);
    TakeAsFolderDrop(event);
    // Restarted by every move: the folder opens 500 ms after the last one.
    if (!m_folder->IsExpanded())
        ExpandTimer()->start(500);
}

void BinFolderTreeWidget::dropEvent(QDropEvent* event)
{
    SetAcceptDrop(false);
    const QMimeData* mime = event->mimeData();
    if (IsFixed() || !mime || (!mime->hasFormat(MediaCommon::MediaTreeFormat()) && !mime->hasUrls())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit FolderDropEvent(event, ID());
}

} // namespace kesp::ui::media
