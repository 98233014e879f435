#include "media/MediaTreeWidget.h"

#include "commands/SetFieldCmd.h"
#include "common/CommandProcessor.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/KespSignals.h"
#include "common/MoveMsg.h"
#include "common/PanelType.h"
#include "common/RemoveMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "media/AssetEditing.h"
#include "media/AssetTreeWidget.h"
#include "media/BinFolderTreeWidget.h"
#include "media/CompositionAssetTreeWidget.h"
#include "media/ImageAssetTreeWidget.h"
#include "media/MediaAssetTreeWidget.h"
#include "media/MediaCommon.h"
#include "media/MediaPreviewer.h"
#include "media/Model3DAssetTreeWidget.h"
#include "media/SolidAssetTreeWidget.h"
#include "projectio/KespFileFilter.h"
#include "projectio/MediaHandler.h"
#include "widgets/NearRowEditors.h"
#include "widgets/TreeWidgetOverlay.h"

#include <QApplication>
#include <QCollator>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <QUndoStack>
#include <QUrl>

#include <functional>
#include <map>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace kesp::ui::media {

using namespace common;

namespace {

// The field of a move message: a folder moved among folders, an asset among a folder's assets.
constexpr int kMovedFolder = 2400;
constexpr int kMovedAsset = 2500;

bool IsAssetKind(int kind)
{
    return (kind >= TypeMediaAsset && kind <= TypeModel3DAsset) || kind == TypeModel3DAnimationAsset;
}

void ForEachItem(QTreeWidgetItem* item, const std::function<void(QTreeWidgetItem*)>& visit)
{
    // Depth-first without recursion: bins may nest folders deeply.
    QList<QTreeWidgetItem*> pending{item};
    while (!pending.isEmpty()) {
        QTreeWidgetItem* next = pending.takeLast();
        visit(next);
        for (int i = next->childCount() - 1; i >= 0; --i)
            pending.append(next->child(i));
    }
}

} // namespace

TreeWidgetItem::TreeWidgetItem(const QString& name, int kind)
    : QTreeWidgetItem(QTreeWidgetItem::UserType + kind)
    , m_kind(kind)
{
    setData(ColumnName, Qt::UserRole, name);
    setData(ColumnKind, Qt::UserRole, kind);
    setData(ColumnGroupFolder, Qt::UserRole, false);
    setData(ColumnGroupExpanded, Qt::UserRole, false);
}

void TreeWidgetItem::SetID(const qvtl::QvID& id)
{
    m_id = id;
    setData(ColumnID, Qt::UserRole, QVariant::fromValue(id));
}

void TreeWidgetItem::SetParentID(const qvtl::QvID& id)
{
    setData(ColumnParentID, Qt::UserRole, QVariant::fromValue(id));
}

void TreeWidgetItem::SetGroupFolder(bool group)
{
    m_group = group;
    setData(ColumnGroupFolder, Qt::UserRole, group);
}

bool TreeWidgetItem::operator<(const QTreeWidgetItem& other) const
{
    const auto* that = dynamic_cast<const TreeWidgetItem*>(&other);
    if (!that)
        return QTreeWidgetItem::operator<(other);
    const auto* tree = qobject_cast<const MediaTreeWidget*>(treeWidget());
    return tree ? tree->SortsBefore(*this, *that) : Name() < that->Name();
}

struct MediaTreeWidget::Private {
    std::unordered_map<qvtl::QvID, TreeWidgetItem*> rows;
    std::unordered_map<qvtl::QvID, QPointer<AbstractMediaWidget>> widgets;
    /// Rows filed under a closed folder: their widgets are made once the rows can be seen (or
    /// once asked for), so that filing many rows into a folder nobody opens makes none.
    std::unordered_set<qvtl::QvID> waiting;
    QList<TreeWidgetItem*> groups;
    std::map<int, std::shared_ptr<ledra::BinFolder>> groupFolders;
    QString search;
    /// Grouped by media type (key 4602 is 1000); the layout shown also follows the search.
    bool groupByType = false;
    bool descending = false;
    bool listMode = false;
    std::shared_ptr<MediaPreviewer> previewer;
    /// A row pressed in its indentation, kept disabled until the pointer moves or lets go.
    TreeWidgetItem* pressedRow = nullptr;
    bool mouseReleased = true;
    Qt::KeyboardModifiers modifiers;
    /// Holds row widgets while their rows move.
    QWidget* stash = nullptr;
    bool folderLayout = true;
    bool applyingExpansion = false;
    bool loading = false;
    /// Arrange by kind, then name (else by name); read from the settings when they change.
    bool byType = false;
    /// Whether every row stands in the order: then a new row goes straight to its place among
    /// its siblings. Cleared while a whole bin loads or the rows regroup, which sort once at the
    /// end.
    bool sorted = true;
    /// Set while the view takes in inserted rows; the row widgets are then placed by the timer.
    bool insertingRows = false;
    QTimer widgetGeometryTimer;
    /// In a bin of many rows, the placement of the row widgets near the viewport only.
    NearRowEditors nearWidgets;
    /// Holds the row widgets of the rows far from the viewport.
    QWidget* farWidgets = nullptr;
    bool placingWidgets = false;
    /// The asset rows changed within a step: the count is announced once, when it ends.
    bool countChanged = false;
    /// The end of a step that filed rows unsorted, when the undo stack does not announce it.
    QTimer stepEndTimer;
    QCollator collator;
    QList<QMetaObject::Connection> documentConnections;
    /// The file suffixes that count as media, read once.
    QStringList mediaFormats;
};

MediaTreeWidget::MediaTreeWidget(QWidget* parent)
    : AbstractTreeWidget(parent)
    , d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("treeWidgetMedia"));
    setColumnCount(1);
    header()->hide();
    setHeaderLabel(QStringLiteral("1"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setProperty("special-style", QStringLiteral("media-assets"));
    // The tree keeps its rows in order itself: a row filed or moved goes to its place among its
    // sorted siblings, a renamed row moves alone, and only a new order sorts the whole tree.
    // With the view's own sorting on, every insert sorts the whole tree again at the next look
    // at an index, which filing a row's widget makes at once: n rows filed cost n whole sorts.
    setSortingEnabled(false);
    sortByColumn(0, Qt::AscendingOrder);
    d->widgetGeometryTimer.setSingleShot(true);
    d->widgetGeometryTimer.setInterval(0);
    connect(&d->widgetGeometryTimer, &QTimer::timeout, this, &MediaTreeWidget::updateEditorGeometries);
    d->stepEndTimer.setSingleShot(true);
    d->stepEndTimer.setInterval(0);
    connect(&d->stepEndTimer, &QTimer::timeout, this, &MediaTreeWidget::FinishStep);
    // Drags start here; every drop is judged by the event filter on the viewport (installed by
    // the base). A release outside the tree still ends a press in it.
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setAcceptDrops(true);
    SetKeepReleaseInside(false);
    d->stash = new QWidget(this);
    d->stash->hide();
    d->farWidgets = new QWidget(this);
    d->farWidgets->hide();
    d->nearWidgets.SetHolder(d->farWidgets);
    d->collator.setNumericMode(true);
    d->previewer = std::make_shared<MediaPreviewer>();
    d->previewer->SetPreviewSize(QSize(AbstractMediaWidget::ThumbnailWidth, AbstractMediaWidget::ThumbnailHeight));
    d->previewer->SetWaveformSize(QSize(AbstractMediaWidget::ThumbnailWidth, AbstractMediaWidget::ThumbnailHeight));
    d->previewer->SetAspectRatioMode(Qt::KeepAspectRatio);
    connect(d->previewer.get(), &MediaPreviewer::ImageReady, this,
            [this](const ledra::ImageAssetPtr& asset, const QImage& preview) {
                if (auto* widget = MadeRowWidget(asset->ID()))
                    widget->ShowPreview(preview);
            });
    connect(d->previewer.get(), &MediaPreviewer::MediaFrameReady, this,
            [this](const ledra::MediaAssetPtr& asset, int, int, const QImage& preview) {
                if (auto* widget = MadeRowWidget(asset->ID()))
                    widget->ShowPreview(preview);
            });
    connect(d->previewer.get(), &MediaPreviewer::CompositionFrameReady, this,
            [this](const ledra::CompositionAssetPtr& asset, int, int, const QImage& preview) {
                if (auto* widget = MadeRowWidget(asset->ID()))
                    widget->ShowPreview(preview);
            });
    connect(d->previewer.get(), &MediaPreviewer::MediaWaveformReady, this,
            [this](const ledra::AssetPtr& asset, tovel::WaveformPreview::Style style,
                   tovel::WaveformPreview::Scale scale, const QImage& preview) {
                if (auto* widget = dynamic_cast<MediaAssetTreeWidget*>(MadeRowWidget(asset->ID())))
                    widget->SetWaveformPreview(style, scale, preview);
            });
    connect(d->previewer.get(), &MediaPreviewer::Error, this, [this](const ledra::AssetPtr& asset, const QString&) {
        if (auto* widget = MadeRowWidget(asset->ID()))
            widget->ShowErrorPreview();
    });
    const auto expansion = [this](QTreeWidgetItem* item, bool expanded) {
        auto* row = dynamic_cast<TreeWidgetItem*>(item);
        if (!row || row->Kind() != TypeBinFolder)
            return;
        if (expanded)
            MakeShownWidgets(row);
        if (row->IsGroupFolder()) {
            for (const auto& [kind, folder] : d->groupFolders)
                if (folder->ID() == row->ID())
                    folder->SetExpanded(expanded);
            // The expansions a search opens are not remembered.
            if (d->search.isEmpty())
                row->setData(TreeWidgetItem::ColumnGroupExpanded, Qt::UserRole, expanded);
        } else {
            SetFolderExpanded(row->ID(), expanded);
        }
        UpdateItemIcon(row);
    };
    connect(this, &QTreeWidget::itemSelectionChanged, this, &MediaTreeWidget::SlotItemSelectionChanged);
    connect(this, &QTreeWidget::itemExpanded, this, [expansion](QTreeWidgetItem* item) { expansion(item, true); });
    connect(this, &QTreeWidget::itemCollapsed, this, [expansion](QTreeWidgetItem* item) { expansion(item, false); });
}

MediaTreeWidget::~MediaTreeWidget()
{
    Detach();
    d->previewer->Clear();
}

const std::shared_ptr<MediaPreviewer>& MediaTreeWidget::Previewer() const { return d->previewer; }

void MediaTreeWidget::ModelChanged(const std::shared_ptr<MediaModel>&, const std::shared_ptr<MediaModel>& newModel)
{
    for (const auto& connection : d->documentConnections)
        disconnect(connection);
    d->documentConnections.clear();
    const auto document = newModel ? newModel->Document() : nullptr;
    if (!document)
        return;
    d->documentConnections << connect(document->CommandProcessor().UndoStack(), &QUndoStack::indexChanged, this,
                                      &MediaTreeWidget::FinishStep);
    if (const auto& hub = document->Signals())
        d->documentConnections << connect(hub.get(), &KespSignals::WillSetNewProject, this,
                                          [this] { d->previewer->Clear(); });
    if (const auto& hub = document->Signals())
        d->documentConnections << connect(hub.get(), &KespSignals::AudioWaveformStyleChanged, this,
                                          [this] { RefreshWaveforms(); });
    // Assets made elsewhere for the bin to show: selected, the first current.
    if (const auto& hub = document->Signals())
        d->documentConnections << connect(hub.get(), &KespSignals::RevealAssets, this,
                                          [this](const std::vector<ledra::AssetPtr>& assets) {
                                              QList<qvtl::QvID> ids;
                                              for (const auto& asset : assets)
                                                  if (asset)
                                                      ids << asset->ID();
                                              if (!ids.isEmpty())
                                                  SelectItems(ids);
                                          });
    if (const auto& handler = document->MediaHandler()) {
        const auto refresh = [this](const ledra::MediaAssetPtr& asset) {
            if (asset)
                RefreshAsset(asset->ID());
        };
        d->documentConnections << connect(handler.get(), &MediaHandler::Loaded, this, refresh);
        d->documentConnections << connect(handler.get(), &MediaHandler::AudioSamplesAvailable, this, refresh);
        d->documentConnections << connect(handler.get(), &MediaHandler::WaveformPreviewAvailable, this, refresh);
    }
}

void MediaTreeWidget::AddGroupFolder(const QString& name, int kind)
{
    // A folder of its own, outside the project's bin and never saved.
    auto folder = ledra::BinFolder::Create(name.toStdWString());
    auto* item = MediaCommon::CreateFolderItem(folder);
    item->SetGroupFolder(true);
    InsertRow(invisibleRootItem(), item);
    d->groups.append(item);
    d->groupFolders[kind] = folder;
    auto* widget = new BinFolderTreeWidget(nullptr, name, nullptr);
    widget->setAcceptDrops(false);
    AttachWidget(item, widget);
    item->setHidden(true);
    UpdateItemIcon(item);
}

TreeWidgetItem* MediaTreeWidget::GroupFolder(int kind) const
{
    const auto it = d->groupFolders.find(kind);
    if (it == d->groupFolders.end())
        return nullptr;
    for (auto* group : d->groups)
        if (group->ID() == it->second->ID())
            return group;
    return nullptr;
}

bool MediaTreeWidget::IsFlatLayout() const { return d->groupByType || !d->search.isEmpty(); }

const QString& MediaTreeWidget::SearchText() const { return d->search; }

namespace {

QIcon RowIcon(const QString& image)
{
    // One icon per image, shared by every row that shows it.
    static QHash<QString, QIcon> icons;
    auto it = icons.find(image);
    if (it != icons.end())
        return *it;
    QIcon icon;
    const QString normal = QStringLiteral(":/images/images/%1.png").arg(image);
    const QString selected = QStringLiteral(":/images/images/%1-hover.png").arg(image);
    for (QIcon::State state : {QIcon::Off, QIcon::On}) {
        icon.addFile(normal, QSize(), QIcon::Normal, state);
        icon.addFile(normal, QSize(), QIcon::Disabled, state);
        icon.addFile(selected, QSize(), QIcon::Selected, state);
    }
    return *icons.insert(image, icon);
}

QIcon FolderRowIcon(const QString& closed, const QString& closedSelected, const QString& open,
                    const QString& openSelected)
{
    QIcon icon;
    const auto path = [](const QString& image) { return QStringLiteral(":/images/images/%1.png").arg(image); };
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
        icon.addFile(path(closed), QSize(), mode, QIcon::Off);
        icon.addFile(path(open), QSize(), mode, QIcon::On);
    }
    icon.addFile(path(closedSelected), QSize(), QIcon::Selected, QIcon::Off);
    icon.addFile(path(openSelected), QSize(), QIcon::Selected, QIcon::On);
    return icon;
}

} // namespace

QIcon MediaTreeWidget::AssetIcon(const std::shared_ptr<ledra::AbstractAsset>& asset)
{
    switch (asset->Type()) {
    case ledra::AssetType_Media: {
        const auto& media = static_cast<const ledra::MediaAsset&>(*asset);
        if (!media.IsMediaLoaded() || media.HasVideo())
            return RowIcon(QStringLiteral("file-video"));
        return RowIcon(media.HasAudio() ? QStringLiteral("file-audio") : QStringLiteral("file-offline"));
    }
    case ledra::AssetType_Image:
        return RowIcon(asset->HasVideo() ? QStringLiteral("file-picture") : QStringLiteral("file-offline"));
    case ledra::AssetType_Solid: return RowIcon(QStringLiteral("blank"));
    case ledra::AssetType_Composition: return RowIcon(QStringLiteral("composite-shot"));
    case ledra::AssetType_Model3D: return RowIcon(QStringLiteral("three-d-unrolled"));
    case ledra::AssetType_Model3DAnimation:
        return RowIcon(asset->HasVideo() ? QStringLiteral("three-d-unrolled") : QStringLiteral("file-offline"));
    }
    throw std::runtime_error("invalid asset");
}

QIcon MediaTreeWidget::FolderIcon(bool locked)
{
    static const QIcon folder = FolderRowIcon(QStringLiteral("folder"), QStringLiteral("folder-rollover"),
                                              QStringLiteral("folder-open"), QStringLiteral("folder-open-rollover"));
    static const QIcon fixed =
        FolderRowIcon(QStringLiteral("folder-locked"), QStringLiteral("folder-locked-hover"),
                      QStringLiteral("folder-locked-open"), QStringLiteral("folder-locked-open-hover"));
    return locked ? fixed : folder;
}

void MediaTreeWidget::UpdateItemIcon(TreeWidgetItem* item)
{
    if (item->Kind() == TypeBinFolder) {
        item->setIcon(0, FolderIcon(item->IsGroupFolder()));
        return;
    }
    if (!IsAssetKind(item->Kind()))
        return;
    if (!d->listMode) {
        // Preview rows show a thumbnail instead.
        item->setIcon(0, QIcon());
        return;
    }
    const auto model = Model();
    const auto it = model ? model->Assets().find(item->ID()) : MediaModel::AssetCache::const_iterator();
    if (model && it != model->Assets().end())
        item->setIcon(0, AssetIcon(it->second));
}

TreeWidgetItem* MediaTreeWidget::ItemForID(const qvtl::QvID& id) const
{
    const auto it = d->rows.find(id);
    return it == d->rows.end() ? nullptr : it->second;
}

AbstractMediaWidget* MediaTreeWidget::RowWidget(const qvtl::QvID& id) const
{
    if (AbstractMediaWidget* widget = MadeRowWidget(id))
        return widget;
    // A row under a closed folder gets its widget when first asked for: the widget is part of
    // how the row looks, whether or not the view shows it yet.
    if (!d->waiting.count(id))
        return nullptr;
    TreeWidgetItem* item = ItemForID(id);
    return item ? const_cast<MediaTreeWidget*>(this)->MakeRowWidget(item) : nullptr;
}

AbstractMediaWidget* MediaTreeWidget::MadeRowWidget(const qvtl::QvID& id) const
{
    const auto it = d->widgets.find(id);
    return it == d->widgets.end() ? nullptr : it->second.data();
}

bool MediaTreeWidget::OpenToView(const QTreeWidgetItem* item) const
{
    for (const QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent())
        if (!parent->isExpanded())
            return false;
    return true;
}

AbstractMediaWidget* MediaTreeWidget::MakeRowWidget(TreeWidgetItem* item)
{
    if (AbstractMediaWidget* widget = MadeRowWidget(item->ID()))
        return widget;
    if (!d->waiting.erase(item->ID()))
        return nullptr;
    const auto model = Model();
    if (!model)
        return nullptr;
    if (item->Kind() == TypeBinFolder) {
        const auto it = model->Folders().find(item->ID());
        return it == model->Folders().end() ? nullptr : CreateFolderWidget(item, it->second);
    }
    const auto it = model->Assets().find(item->ID());
    return it == model->Assets().end() ? nullptr : CreateAssetWidget(item, it->second, item->Kind());
}

void MediaTreeWidget::MakeShownWidgets(QTreeWidgetItem* folder)
{
    // The rows that opening `folder` brings into the layout: its children, and theirs below
    // every open folder among them.
    if (d->waiting.empty() || !folder->isExpanded() || !OpenToView(folder))
        return;
    QList<QTreeWidgetItem*> pending;
    for (int i = folder->childCount() - 1; i >= 0; --i)
        pending.append(folder->child(i));
    while (!pending.isEmpty() && !d->waiting.empty()) {
        auto* row = static_cast<TreeWidgetItem*>(pending.takeLast());
        if (d->waiting.count(row->ID()))
            MakeRowWidget(row);
        if (row->isExpanded())
            for (int i = row->childCount() - 1; i >= 0; --i)
                pending.append(row->child(i));
    }
}

int MediaTreeWidget::AssetRowCount() const
{
    int count = 0;
    for (const auto& [id, item] : d->rows)
        if (IsAssetKind(item->Kind()))
            ++count;
    return count;
}

int MediaTreeWidget::Setting(int key) const
{
    const auto model = Model();
    const auto project = model ? model->CurrentProject() : nullptr;
    return project ? project->Metadata().IntegerValue(project->ID(), key) : 0;
}

bool MediaTreeWidget::FolderLayout() const { return !IsFlatLayout(); }

void MediaTreeWidget::AttachWidget(TreeWidgetItem* item, AbstractMediaWidget* widget)
{
    // New row widgets are made without a parent: a widget that changes windows walks its old
    // window's whole focus chain, which inside the tree grows with the bin. It waits above the
    // viewport, out of sight, until the view places it: shown at the top of the viewport, every
    // new row's widget would be repainted there and each repaint weighed against every other
    // row widget.
    if (!widget->parentWidget())
        widget->move(0, -widget->sizeHint().height() - widget->height() - 1);
    setItemWidget(item, 0, widget);
    if (d->mediaFormats.isEmpty()) {
        const auto model = Model();
        const auto document = model ? model->Document() : nullptr;
        d->mediaFormats = KespFileFilter::MediaFormats(document ? document->ProductEdition() : 0);
    }
    const auto model = Model();
    widget->SetDropContext(model ? model->CurrentProject() : nullptr, d->mediaFormats);
    // Drags over a row scroll the tree near its edges as they do over empty space.
    widget->installEventFilter(this);
    item->setSizeHint(0, QSize(0, widget->height()));
    if (HasManyRowWidgets()) {
        // Only the rows near the viewport show their widgets: this one waits with the far ones
        // until a placement finds its row near.
        widget->setParent(d->farWidgets);
    } else if (OpenToView(item)) {
        widget->show();
    } else {
        // Under a closed folder: the view shows it once its row is laid out.
        widget->hide();
    }
    if (!item->ID().IsNull())
        d->widgets[item->ID()] = widget;
}

void MediaTreeWidget::MoveItem(TreeWidgetItem* item, QTreeWidgetItem* newParent)
{
    QTreeWidgetItem* oldParent = item->parent() ? item->parent() : invisibleRootItem();
    if (oldParent == newParent)
        return;
    MoveItemTo(item, newParent, -1);
}

bool MediaTreeWidget::ShowsBefore(const QTreeWidgetItem& a, const QTreeWidgetItem& b) const
{
    // As the view's own sorting compares: the rows' order, mirrored for a descending sort. A row
    // not filed yet has no tree to ask, so the tree compares here itself.
    const auto* first = dynamic_cast<const TreeWidgetItem*>(&a);
    const auto* second = dynamic_cast<const TreeWidgetItem*>(&b);
    if (!first || !second)
        return d->descending ? b < a : a < b;
    return d->descending ? SortsBefore(*second, *first) : SortsBefore(*first, *second);
}

void MediaTreeWidget::InsertRow(QTreeWidgetItem* parent, TreeWidgetItem* item)
{
    if (!d->sorted || d->loading) {
        parent->addChild(item);
        return;
    }
    // Within a step (an import files every file in one) the rows come last and the tree is
    // sorted once when the step ends: a row put between others moves the view's note of every
    // row widget below it, once per row filed.
    const auto model = Model();
    const auto document = model ? model->Document() : nullptr;
    if (document && document->CommandProcessor().IsRunning()) {
        d->sorted = false;
        d->stepEndTimer.start();
        parent->addChild(item);
        return;
    }
    // After every sibling it does not show before, as a stable sort of the siblings with the new
    // row last puts it: rows that compare equal keep the order they came in.
    int first = 0;
    int last = parent->childCount();
    while (first < last) {
        const int middle = first + (last - first) / 2;
        if (ShowsBefore(*item, *parent->child(middle)))
            last = middle;
        else
            first = middle + 1;
    }
    parent->insertChild(first, item);
}

void MediaTreeWidget::PlaceRenamedRow(TreeWidgetItem* item)
{
    if (!d->sorted || d->loading)
        return;
    QTreeWidgetItem* parent = item->parent() ? item->parent() : invisibleRootItem();
    const int row = parent->indexOfChild(item);
    const int count = parent->childCount();
    if (row < 0)
        return;
    const bool afterPrevious = row == 0 || !ShowsBefore(*item, *parent->child(row - 1));
    const bool beforeNext = row + 1 >= count || !ShowsBefore(*parent->child(row + 1), *item);
    if (afterPrevious && beforeNext)
        return;
    // Before the first sibling it does not show after, as the view re-sorts one changed row;
    // the row keeps its place after a previous sibling it equals.
    const auto siblingAt = [parent, row](int i) { return parent->child(i < row ? i : i + 1); };
    int first = 0;
    int last = count - 1;
    while (first < last) {
        const int middle = first + (last - first) / 2;
        if (ShowsBefore(*siblingAt(middle), *item))
            first = middle + 1;
        else
            last = middle;
    }
    if (first < row && !ShowsBefore(*item, *siblingAt(row - 1)) && !ShowsBefore(*siblingAt(row - 1), *item))
        first = row;
    if (first != row)
        MoveItemTo(item, parent, first);
}

void MediaTreeWidget::MoveItemTo(TreeWidgetItem* item, QTreeWidgetItem* newParent, int row)
{
    QTreeWidgetItem* oldParent = item->parent() ? item->parent() : invisibleRootItem();
    // The view forgets the hidden and expanded states of rows that leave it: keep them.
    struct Kept {
        TreeWidgetItem* row;
        AbstractMediaWidget* widget;
        bool hidden;
        bool expanded;
    };
    QList<Kept> kept;
    ForEachItem(item, [&](QTreeWidgetItem* node) {
        auto* row = static_cast<TreeWidgetItem*>(node);
        AbstractMediaWidget* widget = row->ID().IsNull() ? nullptr : MadeRowWidget(row->ID());
        if (widget) {
            // The view lets go of the widget without deleting it, so it outlives the row's move.
            editorDestroyed(widget);
            widget->setParent(d->stash);
        }
        kept.append({row, widget, row->isHidden(), row->isExpanded()});
    });
    oldParent->removeChild(item);
    if (row < 0)
        InsertRow(newParent, item);
    else
        newParent->insertChild(row, item);
    d->applyingExpansion = true;
    for (const Kept& k : kept) {
        if (k.widget)
            AttachWidget(k.row, k.widget);
        k.row->setHidden(k.hidden);
        k.row->setExpanded(k.expanded);
    }
    d->applyingExpansion = false;
    // Moved under an open folder, rows that waited for their widgets get them.
    if (!d->waiting.empty() && OpenToView(item)) {
        if (d->waiting.count(item->ID()))
            MakeRowWidget(item);
        MakeShownWidgets(item);
    }
}

QTreeWidgetItem* MediaTreeWidget::ParentForAsset(int kind, const qvtl::QvID& folderId) const
{
    if (!d->folderLayout) {
        QTreeWidgetItem* group = GroupFolder(kind);
        return group ? group : invisibleRootItem();
    }
    TreeWidgetItem* folder = folderId.IsNull() ? nullptr : ItemForID(folderId);
    return folder && folder->Kind() == TypeBinFolder ? static_cast<QTreeWidgetItem*>(folder) : invisibleRootItem();
}

void MediaTreeWidget::InsertFolder(const std::shared_ptr<ledra::BinFolder>& folder, const qvtl::QvID& parentId)
{
    auto* item = MediaCommon::CreateFolderItem(folder);
    item->SetParentID(parentId);
    TreeWidgetItem* parentItem = parentId.IsNull() ? nullptr : ItemForID(parentId);
    InsertRow(parentItem ? static_cast<QTreeWidgetItem*>(parentItem) : invisibleRootItem(), item);
    d->rows[folder->ID()] = item;
    if (OpenToView(item))
        CreateFolderWidget(item, folder);
    else
        d->waiting.insert(folder->ID());
    item->setHidden(IsFlatLayout());
    UpdateItemIcon(item);
    d->applyingExpansion = true;
    item->setExpanded(folder->IsExpanded());
    d->applyingExpansion = false;
    const auto model = Model();
    if (model && model->AutoExpand())
        OpenAncestors(item);
}

AbstractMediaWidget* MediaTreeWidget::CreateFolderWidget(TreeWidgetItem* item,
                                                         const std::shared_ptr<ledra::BinFolder>& folder)
{
    auto* widget = new BinFolderTreeWidget(folder, QString(), nullptr);
    connect(widget, &BinFolderTreeWidget::RenameFolder, this,
            // The first naming of a new folder is a step of its own too: a typed name can be undone.
            [this, widget](const QString& name, bool) { Rename(widget, name); });
    connect(widget, &BinFolderTreeWidget::Expand, this, [this, item](bool expanded) {
        SetFolderExpanded(item->ID(), expanded);
        item->setExpanded(expanded);
    });
    connect(widget, &BinFolderTreeWidget::FolderDropEvent, this,
            [this, item](const QDropEvent* event, const qvtl::QvID&) {
                SlotFolderDropEvent(const_cast<QDropEvent*>(event), item);
            });
    AttachWidget(item, widget);
    return widget;
}

void MediaTreeWidget::InsertAsset(const std::shared_ptr<ledra::AbstractAsset>& asset, int kind)
{
    if (asset->IsHidden() || d->rows.count(asset->ID()))
        return;
    auto* item = MediaCommon::CreateAssetItem(asset);
    QTreeWidgetItem* parent = ParentForAsset(kind, asset->ParentFolderID());
    InsertRow(parent, item);
    d->rows[asset->ID()] = item;
    if (OpenToView(item))
        CreateAssetWidget(item, asset, kind);
    else
        d->waiting.insert(asset->ID());
    UpdateItemIcon(item);
    if (!d->folderLayout && parent != invisibleRootItem()) {
        // Grouped by media type: the asset's group shows and opens.
        parent->setHidden(false);
        parent->setExpanded(true);
        if (!d->search.isEmpty())
            item->setHidden(!MediaCommon::MatchesSearch(d->search, *item));
        UpdateGroupFolderVisibility();
    }
    const auto model = Model();
    if (model && model->AutoExpand())
        OpenAncestors(item);
    if (!d->loading)
        AnnounceAssetCount();
}

AbstractMediaWidget* MediaTreeWidget::CreateAssetWidget(TreeWidgetItem* item,
                                                        const std::shared_ptr<ledra::AbstractAsset>& asset, int kind)
{
    AbstractMediaWidget* widget = nullptr;
    if (kind == TypeMediaAsset)
        widget = new MediaAssetTreeWidget(std::static_pointer_cast<ledra::MediaAsset>(asset), d->previewer, nullptr);
    else if (kind == TypeImageAsset)
        widget = new ImageAssetTreeWidget(std::static_pointer_cast<ledra::ImageAsset>(asset), d->previewer, nullptr);
    else if (kind == TypeSolidAsset)
        widget = new SolidAssetTreeWidget(std::static_pointer_cast<ledra::SolidAsset>(asset), nullptr);
    else if (kind == TypeCompositionAsset)
        widget = new CompositionAssetTreeWidget(std::static_pointer_cast<ledra::CompositionAsset>(asset), d->previewer,
                                                nullptr);
    else if (kind == TypeModel3DAsset)
        widget = new Model3DAssetTreeWidget(std::static_pointer_cast<ledra::Model3DAsset>(asset), nullptr);
    else if (kind == TypeModel3DAnimationAsset)
        widget =
            new Model3DAnimationAssetTreeWidget(std::static_pointer_cast<ledra::Model3DAnimationAsset>(asset), nullptr);
    else
        widget = new AssetTreeWidget(asset, kind, nullptr);
    connect(widget, &AbstractMediaWidget::RenameRequested, this,
            [this, widget](const QString& name) { Rename(widget, name); });
    connect(widget, &AbstractMediaWidget::RelinkAsset, this, [this, widget] { Relink(widget); });
    connect(widget, &AbstractMediaWidget::ShowProperties, this, &MediaTreeWidget::ShowAssetProperties);
    connect(widget, &AbstractMediaWidget::ReplaceAssetDropEvent, this,
            [this, item](const QDropEvent* event, const qvtl::QvID&) {
                SlotReplaceAssetDropEvent(const_cast<QDropEvent*>(event), item);
            });
    if (auto* shotPane = qobject_cast<CompositionAssetTreeWidget*>(widget)) {
        connect(shotPane, &CompositionAssetTreeWidget::OpenComposition, this,
                [this](const qvtl::QvID& id, double ctiSubFrames) {
                    const auto model = Model();
                    const auto document = model ? model->Document() : nullptr;
                    if (const auto& controller = document ? document->SignalSlotController() : nullptr)
                        emit controller->SignalOpenComposition(id, ctiSubFrames);
                });
        connect(shotPane, &CompositionAssetTreeWidget::SetPrimary, this, &MediaTreeWidget::SetPrimaryCompositeShot);
    }
    // A row filed far from the viewport of a large bin waits out of sight: it draws its preview,
    // or asks the previewer for it, once it comes near.
    if (HasManyRowWidgets())
        widget->WaitForShowToPreview();
    widget->SetDisplayMode(Setting(FieldMediaPanelDisplayMode) == AbstractMediaWidget::ListMode
                               ? AbstractMediaWidget::ListMode
                               : AbstractMediaWidget::PreviewMode);
    widget->Refresh();
    AttachWidget(item, widget);
    return widget;
}

void MediaTreeWidget::Forget(QTreeWidgetItem* item)
{
    ForEachItem(item, [this](QTreeWidgetItem* node) {
        const auto* row = static_cast<TreeWidgetItem*>(node);
        if (row->ID().IsNull())
            return;
        d->rows.erase(row->ID());
        d->widgets.erase(row->ID());
        d->waiting.erase(row->ID());
    });
}

void MediaTreeWidget::RemoveRow(const qvtl::QvID& id)
{
    TreeWidgetItem* item = ItemForID(id);
    if (!item)
        return;
    const bool asset = IsAssetKind(item->Kind());
    if (item->Kind() == TypeCompositionAsset)
        emit SignalCloseCompositionPanel(id);
    // Rows still below a removed folder go with it, from both maps.
    Forget(item);
    delete item;
    if (asset)
        AnnounceAssetCount();
}

void MediaTreeWidget::OpenAncestors(QTreeWidgetItem* item)
{
    for (QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent()) {
        auto* row = static_cast<TreeWidgetItem*>(parent);
        if (parent->isExpanded())
            continue;
        if (row->Kind() == TypeBinFolder)
            SetFolderExpanded(row->ID(), true);
        parent->setExpanded(true);
    }
}

void MediaTreeWidget::SetFolderExpanded(const qvtl::QvID& folderId, bool expanded)
{
    const auto model = Model();
    if (!model || d->applyingExpansion)
        return;
    const auto it = model->Folders().find(folderId);
    if (it == model->Folders().end() || it->second->IsExpanded() == expanded)
        return;
    it->second->SetExpanded(expanded);
    FieldChangeMsg change;
    change.type = TypeBinFolder;
    change.id = folderId;
    change.object = it->second;
    change.field = FieldBinFolderExpanded;
    change.marker = 1;
    model->Notify(change);
}

void MediaTreeWidget::Regroup()
{
    d->groupByType = Setting(FieldMediaPanelGroupBy) == 1000;
    // During a search the media-type layout stays until the search ends.
    if (d->search.isEmpty())
        RegroupItems(!d->groupByType);
}

void MediaTreeWidget::RegroupItems(bool folderLayout)
{
    if (folderLayout == d->folderLayout)
        return;
    d->folderLayout = folderLayout;
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    // Every row moves: they are sorted once at the end.
    d->sorted = false;
    const auto model = Model();
    std::vector<TreeWidgetItem*> items;
    for (const auto& entry : d->rows)
        items.push_back(entry.second);
    for (auto* item : items) {
        if (item->Kind() == TypeBinFolder) {
            item->setHidden(!folderLayout);
            continue;
        }
        const auto asset = model ? model->Assets().find(item->ID()) : MediaModel::AssetCache::const_iterator();
        const qvtl::QvID folderId =
            model && asset != model->Assets().end() ? asset->second->ParentFolderID() : qvtl::QvID::Null();
        item->SetParentID(folderId);
        MoveItem(item, ParentForAsset(item->Kind(), folderId));
    }
    // The group folders keep their own expansion: a regroup opens none of them.
    for (auto* group : d->groups)
        group->setHidden(folderLayout);
    UpdateGroupFolderVisibility();
    ApplySorting();
    setUpdatesEnabled(updates);
}

void MediaTreeWidget::UpdateGroupFolderVisibility()
{
    for (auto* group : d->groups) {
        bool visible = false;
        for (int i = 0; i < group->childCount() && !visible; ++i)
            visible = !group->child(i)->isHidden();
        group->setHidden(!visible);
    }
}

void MediaTreeWidget::RestoreGroupFolderExpansion()
{
    for (int kind : {TypeCompositionAsset, TypeImageAsset, TypeMediaAsset, TypeSolidAsset, TypeModel3DAsset,
                     TypeModel3DAnimationAsset}) {
        TreeWidgetItem* group = GroupFolder(kind);
        if (!group)
            continue;
        const bool expanded = group->data(TreeWidgetItem::ColumnGroupExpanded, Qt::UserRole).toBool();
        d->groupFolders[kind]->SetExpanded(expanded);
        group->setExpanded(expanded);
    }
}

void MediaTreeWidget::SetSearchText(const QString& text)
{
    if (!text.isEmpty() && d->search.isEmpty() && !d->groupByType)
        RegroupItems(false);
    const bool ending = text.isEmpty() && !d->search.isEmpty();
    d->search = text;
    if (ending) {
        if (!d->groupByType)
            RegroupItems(true);
        RestoreGroupFolderExpansion();
    }
    const auto model = Model();
    const auto project = model ? model->CurrentProject() : nullptr;
    if (!project) {
        ApplySearch();
        return;
    }
    project->Metadata().SetBooleanValue(project->ID(), FieldMediaPanelSearchActive, !text.isEmpty());
    model->PostSettingChange(FieldMediaPanelSearchActive);
}

void MediaTreeWidget::DisplayWarning(QString warningMessage)
{
    QMessageBox::warning(window(), QString(), warningMessage, QMessageBox::Ok);
}

void MediaTreeWidget::RenameFolder(std::shared_ptr<ledra::BinFolder> folder, bool isInitialRename)
{
    if (AbstractMediaWidget* widget = folder ? RowWidget(folder->ID()) : nullptr) {
        RevealRowWidget(ItemForID(folder->ID()));
        widget->BeginRename(isInitialRename);
    }
}

void MediaTreeWidget::RenameAsset(std::shared_ptr<ledra::AbstractAsset> asset)
{
    if (AbstractMediaWidget* widget = asset ? RowWidget(asset->ID()) : nullptr) {
        RevealRowWidget(ItemForID(asset->ID()));
        widget->BeginRename();
    }
}

void MediaTreeWidget::SlotItemSelectionChanged()
{
    const auto model = Model();
    if (!model)
        return;
    QHash<int, QList<qvtl::QvID>> selection;
    for (QTreeWidgetItem* item : selectedItems()) {
        const auto* row = static_cast<const TreeWidgetItem*>(item);
        selection[row->Kind()].append(row->ID());
    }
    SelectionChangedMsg message(selection, 1000, qvtl::QvID::Null(), 0, 0);
    message.broadcast = true;
    model->Notify(message);
}

void MediaTreeWidget::ShowAssetProperties(std::shared_ptr<ledra::AbstractAsset> asset)
{
    const auto model = Model();
    if (!model || !asset)
        return;
    SelectItems({asset->ID()});
    AssetEditing::EditAsset(asset, model, window());
}

void MediaTreeWidget::SetPrimaryCompositeShot(std::shared_ptr<ledra::CompositionAsset> composite, bool isPrimary)
{
    const auto model = Model();
    if (!model || !composite)
        return;
    try {
        common::CommandTransaction transaction(model, tr("Set Primary Composite Shot"));
        // One shot of the project at most is primary: the one that was loses its flag.
        for (const auto& entry : model->Assets()) {
            const auto shot = std::dynamic_pointer_cast<ledra::CompositionAsset>(entry.second);
            if (shot && shot != composite && shot->IsPrimary())
                CommonModel::Push(model,
                                  new SetFieldCmd(model, TypeCompositionAsset, ledra::AssetPtr(shot),
                                                  FieldCompositeShotAssetPrimary, false, boost::any(), nullptr));
        }
        CommonModel::Push(model,
                          new SetFieldCmd(model, TypeCompositionAsset, ledra::AssetPtr(composite),
                                          FieldCompositeShotAssetPrimary, isPrimary, boost::any(), nullptr));
    } catch (const std::exception& error) {
        qWarning("Media bin: %s", error.what());
    }
}

void MediaTreeWidget::GetSelection(std::vector<std::shared_ptr<ledra::BinFolder>>& folders,
                                   std::vector<std::shared_ptr<ledra::AbstractAsset>>& assets) const
{
    const auto model = Model();
    const auto project = model ? model->CurrentProject() : nullptr;
    if (!project)
        return;
    // Each asset once, also when its group row is selected with it; the set keeps that linear.
    std::unordered_set<const ledra::AbstractAsset*> taken;
    for (const auto& asset : assets)
        taken.insert(asset.get());
    auto addAsset = [&](const TreeWidgetItem* row) {
        if (const auto asset = project->Assets().GetByID(row->ID()))
            if (taken.insert(asset.get()).second)
                assets.push_back(asset);
    };
    const bool folderLayout = FolderLayout();
    // In the folder layout a row under a selected folder travels with that folder.
    const auto insideSelection = [folderLayout](const QTreeWidgetItem* row) {
        if (!folderLayout)
            return false;
        for (const QTreeWidgetItem* parent = row->parent(); parent; parent = parent->parent())
            if (parent->isSelected())
                return true;
        return false;
    };
    for (QTreeWidgetItemIterator it(const_cast<MediaTreeWidget*>(this), QTreeWidgetItemIterator::Selected); *it; ++it) {
        const auto* row = static_cast<const TreeWidgetItem*>(*it);
        if (insideSelection(row))
            continue;
        if (IsAssetKind(row->Kind())) {
            addAsset(row);
        } else if (row->Kind() != TypeBinFolder) {
            continue;
        } else if (row->IsGroupFolder()) {
            for (int i = 0; i < row->childCount(); ++i)
                addAsset(static_cast<const TreeWidgetItem*>(row->child(i)));
        } else if (const auto folder = project->Bin()->FindFolderByID(row->ID())) {
            folders.push_back(folder);
        }
    }
}

QByteArray MediaTreeWidget::CopySelectionData() const
{
    std::vector<std::shared_ptr<ledra::BinFolder>> folders;
    std::vector<std::shared_ptr<ledra::AbstractAsset>> assets;
    GetSelection(folders, assets);
    return MediaCommon::WriteCopyPayload(folders, assets);
}

void MediaTreeWidget::CollapseAll()
{
    if (IsFlatLayout()) {
        for (QTreeWidgetItem* group : d->groups)
            group->setExpanded(false);
        return;
    }
    for (const auto& [id, item] : d->rows)
        if (item->Kind() == TypeBinFolder && !item->IsGroupFolder()) {
            item->setExpanded(false);
            SetFolderExpanded(id, false);
        }
}

void MediaTreeWidget::ApplySearch()
{
    // The rows in the tree's own order: the view finds each row's place from where the last one
    // stood, where the rows' table would hand them over in no order.
    QTreeWidgetItem* root = invisibleRootItem();
    ForEachItem(root, [this, root](QTreeWidgetItem* node) {
        if (node == root)
            return;
        auto* item = static_cast<TreeWidgetItem*>(node);
        if (!IsAssetKind(item->Kind()))
            return;
        const bool match = MediaCommon::MatchesSearch(d->search, *item);
        QTreeWidgetItem* parent = item->parent();
        if (!d->search.isEmpty()) {
            if (!parent)
                return;
            auto* group = static_cast<TreeWidgetItem*>(parent);
            if (group->IsGroupFolder() && match && !parent->isExpanded())
                parent->setExpanded(true);
        }
        item->setHidden(!match);
    });
    UpdateGroupFolderVisibility();
}

bool MediaTreeWidget::SortsBefore(const TreeWidgetItem& a, const TreeWidgetItem& b) const
{
    const bool aFolder = a.Kind() == TypeBinFolder;
    const bool bFolder = b.Kind() == TypeBinFolder;
    const auto before = [this](const QString& x, const QString& y) { return d->collator.compare(x, y) < 0; };
    if (aFolder && bFolder) {
        // The group folders keep ascending name order in both sort orders.
        if (d->groupByType && d->descending)
            return before(b.Name(), a.Name());
        return before(a.Name(), b.Name());
    }
    // Qt asks the other way round for a descending sort: folders stay above assets in both.
    if (aFolder != bFolder)
        return aFolder != d->descending;
    if (!d->byType)
        return before(a.Name(), b.Name());
    const QString aCategory = a.data(TreeWidgetItem::ColumnCategory, Qt::UserRole).toString();
    const QString bCategory = b.data(TreeWidgetItem::ColumnCategory, Qt::UserRole).toString();
    if (aCategory != bCategory)
        return before(aCategory, bCategory);
    const QString aKey = a.data(TreeWidgetItem::ColumnKindKey, Qt::UserRole).toString();
    const QString bKey = b.data(TreeWidgetItem::ColumnKindKey, Qt::UserRole).toString();
    if (aKey == bKey)
        return before(a.Name(), b.Name());
    return before(aKey, bKey);
}

void MediaTreeWidget::SetLoading(bool loading)
{
    d->loading = loading;
    if (loading) {
        d->sorted = false;
        return;
    }
    ApplySorting();
    emit SignalAssetCountChanged();
}

void MediaTreeWidget::ApplySorting()
{
    const bool byType = Setting(FieldMediaPanelArrangeBy) == 1001;
    const bool descending = Setting(FieldMediaPanelSortOrder) == 1;
    if (byType != d->byType || descending != d->descending)
        d->sorted = false;
    d->byType = byType;
    d->descending = descending;
    // Rows in order stay in order: filed, moved and renamed rows went to their places.
    if (d->loading || d->sorted)
        return;
    sortItems(0, d->descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    d->sorted = true;
}

void MediaTreeWidget::ApplySortingChange(int field)
{
    if (field == FieldMediaPanelArrangeBy) {
        const bool byType = Setting(FieldMediaPanelArrangeBy) == 1001;
        if (byType == d->byType)
            return;
        d->byType = byType;
        if (!d->loading)
            sortItems(0, d->descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        return;
    }
    const bool descending = Setting(FieldMediaPanelSortOrder) == 1;
    if (descending == d->descending)
        return;
    d->descending = descending;
    if (!d->loading)
        sortByColumn(0, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void MediaTreeWidget::ApplyDisplayMode()
{
    const int mode = Setting(FieldMediaPanelDisplayMode) == AbstractMediaWidget::ListMode
        ? AbstractMediaWidget::ListMode
        : AbstractMediaWidget::PreviewMode;
    d->listMode = mode == AbstractMediaWidget::ListMode;
    for (const auto& [id, item] : d->rows)
        UpdateItemIcon(item);
    for (const auto& [id, pointer] : d->widgets) {
        AbstractMediaWidget* widget = pointer.data();
        TreeWidgetItem* item = ItemForID(id);
        if (!widget || !item || item->Kind() == TypeBinFolder)
            continue;
        widget->SetDisplayMode(mode);
        item->setSizeHint(0, QSize(0, widget->height()));
    }
    doItemsLayout();
}

void MediaTreeWidget::RefreshWaveforms()
{
    std::vector<qvtl::QvID> media;
    for (const auto& [id, item] : d->rows)
        if (item && item->Kind() == TypeMediaAsset)
            media.push_back(id);
    for (const auto& id : media)
        if (AbstractMediaWidget* widget = MadeRowWidget(id))
            widget->Refresh();
}

void MediaTreeWidget::RefreshAsset(const qvtl::QvID& id)
{
    // A row still waiting for its widget reads the asset when the widget is made.
    if (AbstractMediaWidget* widget = MadeRowWidget(id))
        widget->Refresh();
    if (TreeWidgetItem* item = ItemForID(id)) {
        const auto model = Model();
        if (model && IsAssetKind(item->Kind())) {
            const auto it = model->Assets().find(id);
            if (it != model->Assets().end())
                SetRowName(item, QString::fromStdWString(it->second->Name()));
            UpdateItemIcon(item);
        } else if (model && item->Kind() == TypeBinFolder) {
            const auto it = model->Folders().find(id);
            if (it != model->Folders().end())
                SetRowName(item, QString::fromStdWString(it->second->Name()));
        }
    }
}

void MediaTreeWidget::SetRowName(TreeWidgetItem* item, const QString& name)
{
    if (item->Name() == name)
        return;
    item->setData(TreeWidgetItem::ColumnName, Qt::UserRole, name);
    PlaceRenamedRow(item);
}

void MediaTreeWidget::Rename(AbstractMediaWidget* widget, const QString& name)
{
    const auto model = Model();
    if (!model || !widget)
        return;
    const int kind = widget->Kind();
    const int field = kind == TypeBinFolder ? FieldFolderName : FieldAssetName;
    CommonModel::Push(model,
                      new SetFieldCmd(model, kind, model->Object(widget->ID(), kind), field, name.toStdWString(),
                                      boost::any(), nullptr));
}

void MediaTreeWidget::Relink(AbstractMediaWidget* widget)
{
    const auto model = Model();
    if (!model || !widget)
        return;
    const auto found = model->Assets().find(widget->ID());
    if (found == model->Assets().end())
        return;
    const ledra::AssetPtr asset = found->second;
    bool missing = false;
    if (asset->Type() == ledra::AssetType_Media)
        missing = static_cast<const ledra::MediaAsset&>(*asset).MediaFileStatus()
            == ledra::MediaAsset::MediaFileStatus_Missing;
    else if (asset->Type() == ledra::AssetType_Image)
        missing = static_cast<const ledra::ImageAsset&>(*asset).Status() == ledra::ImageAsset::Status_Missing;
    if (missing)
        AssetEditing::RelinkFromDialog(asset, model, widget);
}

std::shared_ptr<ledra::BinFolder> MediaTreeWidget::CurrentFolder() const
{
    const auto model = Model();
    if (!model || IsFlatLayout())
        return nullptr;
    // A folder row names itself, an asset row the folder it lies in; one name only counts.
    qvtl::QvID only = qvtl::QvID::Null();
    for (QTreeWidgetItem* selected : selectedItems()) {
        const auto* row = static_cast<const TreeWidgetItem*>(selected);
        const qvtl::QvID id = row->Kind() == TypeBinFolder ? row->ID() : row->ParentID();
        if (id.IsNull() || (!only.IsNull() && id != only))
            return nullptr;
        only = id;
    }
    if (only.IsNull())
        return nullptr;
    const auto it = model->Folders().find(only);
    return it == model->Folders().end() ? nullptr : it->second;
}

void MediaTreeWidget::SelectItems(const QList<qvtl::QvID>& ids)
{
    clearSelection();
    TreeWidgetItem* first = nullptr;
    for (const auto& id : ids) {
        TreeWidgetItem* item = ItemForID(id);
        if (!item)
            continue;
        if (!first) {
            first = item;
            setCurrentItem(item);
        }
        item->setSelected(true);
    }
    if (first)
        scrollToItem(first);
}

namespace {

/// The row indentation: a drag left of it belongs to the tree, not to the row's widget.
constexpr int kRowWidgetMargin = 20;

bool HasBinItems(const QMimeData* mime) { return mime && mime->hasFormat(MediaCommon::MediaTreeFormat()); }

/// Whether one of the drag's files has a supported media suffix.
bool HasSupportedFile(const QMimeData* mime, const std::shared_ptr<MediaModel>& model)
{
    if (!mime || !mime->hasUrls())
        return false;
    const auto document = model ? model->Document() : nullptr;
    return MediaCommon::HasMediaFile(mime, KespFileFilter::MediaFormats(document ? document->ProductEdition() : 0));
}

/// Takes the proposed action, a proposed link as a move (the desktop's link proposal).
void AcceptProposed(QDropEvent* event)
{
    event->setDropAction(event->proposedAction() == Qt::LinkAction ? Qt::MoveAction : event->proposedAction());
    event->accept();
}

} // namespace

bool MediaTreeWidget::IsTrashButton(const QObject* object)
{
    return object && object->objectName() == QLatin1String("MediaPanelTrashButton");
}

bool MediaTreeWidget::IsDropButton(const QObject* object)
{
    return object && !IsTrashButton(object) && object->objectName() == QLatin1String("MediaPanelNewFolderButton");
}

QMimeData* MediaTreeWidget::CreateDragMimeData() const
{
    std::vector<std::shared_ptr<ledra::BinFolder>> folders;
    std::vector<std::shared_ptr<ledra::AbstractAsset>> assets;
    GetSelection(folders, assets);
    if (folders.empty() && assets.empty())
        return nullptr;
    auto* mime = new QMimeData;
    mime->setData(MediaCommon::MediaTreeFormat(), MediaCommon::WriteReferencePayload(folders, assets));
    return mime;
}

void MediaTreeWidget::startDrag(Qt::DropActions)
{
    if (QGuiApplication::mouseButtons() != Qt::LeftButton)
        return;
    QMimeData* mime = CreateDragMimeData();
    if (!mime)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::MoveAction);
    const auto model = Model();
    const auto document = model ? model->Document() : nullptr;
    if (const auto controller = document ? document->SignalSlotController() : nullptr)
        emit controller->SignalExternalDragComplete();
}

bool MediaTreeWidget::CanAcceptDrop(const QObject* target, const QDropEvent* event) const
{
    const QMimeData* mime = event ? event->mimeData() : nullptr;
    if (HasBinItems(mime))
        return true;
    return mime && mime->hasUrls() && IsDropButton(target);
}

bool MediaTreeWidget::CanAcceptButtonDragEnter(const QObject* target, const QDropEvent* event) const
{
    const QMimeData* mime = event ? event->mimeData() : nullptr;
    if (HasBinItems(mime))
        return true;
    return IsDropButton(target) && HasSupportedFile(mime, Model());
}

bool MediaTreeWidget::CanAcceptTreeDragEnter(const QDropEvent* event) const
{
    const QMimeData* mime = event ? event->mimeData() : nullptr;
    if (HasBinItems(mime) && FolderLayout())
        return true;
    return HasSupportedFile(mime, Model());
}

TreeWidgetItem* MediaTreeWidget::RowDropTarget(const QDropEvent* event) const
{
    const QPoint pos = event->pos();
    auto* row = dynamic_cast<TreeWidgetItem*>(itemAt(pos));
    if (!row || pos.x() < kRowWidgetMargin || row->IsGroupFolder())
        return nullptr;
    return row;
}

bool MediaTreeWidget::RowAcceptsDrop(const TreeWidgetItem& row, const QDropEvent* event) const
{
    const QMimeData* mime = event->mimeData();
    if (row.Kind() == TypeBinFolder) {
        if (HasBinItems(mime))
            return FolderLayout() && !MediaCommon::PayloadContainsFolder(row.ID(), mime);
        return HasSupportedFile(mime, Model());
    }
    qvtl::QvID source;
    return MediaCommon::ReplacementAssetFromPayload(row.ID(), row.Kind(), mime, source);
}

void MediaTreeWidget::SetDropHighlight(bool on)
{
    if (property("drop-highlight").toBool() == on)
        return;
    setProperty("drop-highlight", on);
    Overlay()->SetHighlighted(on);
    Overlay()->update();
    viewport()->update();
}

bool MediaTreeWidget::ViewportDragEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (TreeWidgetItem* row = RowDropTarget(drag);
            row && (HasBinItems(drag->mimeData()) || row->Kind() == TypeBinFolder)) {
            // The row at the pointer judges the drag.
            SetDropHighlight(false);
            if (RowAcceptsDrop(*row, drag))
                AcceptProposed(drag);
            else
                drag->ignore();
            return true;
        }
        if (!CanAcceptTreeDragEnter(drag)) {
            SetDropHighlight(false);
            drag->ignore();
            return true;
        }
        SetDropHighlight(true);
        if (drag->mimeData()->hasUrls() && !HasBinItems(drag->mimeData())) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            AcceptProposed(drag);
        }
        return true;
    }
    case QEvent::DragLeave:
        SetDropHighlight(false);
        event->accept();
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        SetDropHighlight(false);
        if (TreeWidgetItem* row = RowDropTarget(drop);
            row && (HasBinItems(drop->mimeData()) || row->Kind() == TypeBinFolder)) {
            if (!RowAcceptsDrop(*row, drop)) {
                drop->ignore();
                return true;
            }
            AcceptProposed(drop);
            if (row->Kind() == TypeBinFolder)
                SlotFolderDropEvent(drop, row);
            else
                SlotReplaceAssetDropEvent(drop, row);
            return true;
        }
        if (!HasBinItems(drop->mimeData()) && !(drop->mimeData() && drop->mimeData()->hasUrls())) {
            drop->ignore();
            return true;
        }
        AcceptProposed(drop);
        HandleDrop(drop, nullptr, false);
        return true;
    }
    default: return false;
    }
}

bool MediaTreeWidget::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool dragEvent =
        type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::DragLeave || type == QEvent::Drop;
    if (!dragEvent)
        return AbstractTreeWidget::eventFilter(watched, event);
    if (type == QEvent::DragMove && watched != viewport()) {
        // The row widgets (and whatever else asks for it) scroll the tree while a drag rests
        // near its edges, as the empty space does.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->property("auto-scroll").toBool())
            AutoScrollStep(mapFromGlobal(widget->mapToGlobal(static_cast<QDragMoveEvent*>(event)->pos())));
    }
    if (watched == viewport()) {
        if (type == QEvent::DragMove)
            AutoScrollStep(viewport()->mapTo(this, static_cast<QDragMoveEvent*>(event)->pos()));
        return ViewportDragEvent(event);
    }
    const bool trash = IsTrashButton(watched);
    if (!trash && !IsDropButton(watched))
        return AbstractTreeWidget::eventFilter(watched, event);
    if (type == QEvent::DragLeave) {
        event->accept();
        return true;
    }
    auto* drop = static_cast<QDropEvent*>(event);
    const bool accepted =
        type == QEvent::DragEnter ? CanAcceptButtonDragEnter(watched, drop) : CanAcceptDrop(watched, drop);
    // The trash takes bin items only, whatever the drag carries besides.
    if (!accepted || (trash && !HasBinItems(drop->mimeData()))) {
        drop->ignore();
        return true;
    }
    if (type != QEvent::Drop) {
        if (trash) {
            drop->setDropAction(Qt::MoveAction);
            drop->accept();
        } else {
            AcceptProposed(drop);
        }
        return true;
    }
    AcceptProposed(drop);
    if (trash)
        emit SignalRemoveSelection();
    else
        HandleDrop(drop, nullptr, true);
    return true;
}

void MediaTreeWidget::SlotFolderDropEvent(QDropEvent* event, TreeWidgetItem* row)
{
    const auto model = Model();
    const auto it = model ? model->Folders().find(row->ID()) : MediaModel::FolderCache::const_iterator();
    if (!model || it == model->Folders().end())
        return;
    row->setExpanded(true);
    HandleDrop(event, it->second, false);
}

void MediaTreeWidget::SlotItemsDroppedOnHeader(const QDropEvent* event) { HandleDrop(event, nullptr, false); }

void MediaTreeWidget::SlotReplaceAssetDropEvent(QDropEvent* event, TreeWidgetItem* row)
{
    const auto model = Model();
    qvtl::QvID source;
    if (model && MediaCommon::ReplacementAssetFromPayload(row->ID(), row->Kind(), event->mimeData(), source))
        MediaCommon::ReplaceAsset(model, source, row->ID());
}

void MediaTreeWidget::HandleDrop(const QDropEvent* event, const std::shared_ptr<ledra::BinFolder>& folder,
                                 bool intoNewFolder)
{
    const auto model = Model();
    const QMimeData* mime = event ? event->mimeData() : nullptr;
    if (!model || !mime)
        return;
    const bool copy = event->dropAction() == Qt::CopyAction;
    std::vector<qvtl::QvID> ids;
    qvtl::QvID newFolder = qvtl::QvID::Null();
    try {
        if (HasBinItems(mime))
            newFolder = MediaCommon::DropTreeItems(model, mime, folder, intoNewFolder, copy, ids);
        else if (mime->hasUrls())
            newFolder = MediaCommon::DropFiles(model, mime, folder, intoNewFolder, ids, this);
    } catch (const std::exception& error) {
        // Data another program offered under the bin's format, or a file the media library
        // turned down: the bin says why; a payload that cannot be read changed nothing.
        DisplayWarning(QString::fromLocal8Bit(error.what()));
        return;
    }
    if (newFolder != qvtl::QvID::Null()) {
        SetFolderExpanded(newFolder, true);
        if (TreeWidgetItem* row = ItemForID(newFolder))
            row->setExpanded(true);
        if (AbstractMediaWidget* widget = RowWidget(newFolder)) {
            RevealRowWidget(ItemForID(newFolder));
            widget->BeginRename();
        }
        ids.insert(ids.begin(), newFolder);
    }
    if (!ids.empty())
        SelectItems(QList<qvtl::QvID>(ids.begin(), ids.end()));
    MediaCommon::RequestProxies(model, ids);
}

void MediaTreeWidget::mousePressEvent(QMouseEvent* event)
{
    d->modifiers = event->modifiers();
    auto* row = dynamic_cast<TreeWidgetItem*>(itemAt(event->pos()));
    d->pressedRow = nullptr;
    if (row && visualItemRect(row).contains(event->pos())) {
        AbstractTreeWidget::mousePressEvent(event);
        return;
    }
    if (row) {
        if (!(event->modifiers() & Qt::ControlModifier))
            clearSelection();
        // Not enabled, the row is neither selected nor dragged by the base.
        row->setFlags(row->flags() & ~Qt::ItemIsEnabled);
        d->pressedRow = row;
    }
    d->mouseReleased = false;
    AbstractTreeWidget::mousePressEvent(event);
}

void MediaTreeWidget::mouseMoveEvent(QMouseEvent* event)
{
    d->modifiers = event->modifiers();
    if (!d->mouseReleased && d->pressedRow) {
        d->pressedRow->setFlags(d->pressedRow->flags() | Qt::ItemIsEnabled);
        d->pressedRow = nullptr;
    }
    AbstractTreeWidget::mouseMoveEvent(event);
}

void MediaTreeWidget::mouseReleaseEvent(QMouseEvent* event)
{
    d->modifiers = event->modifiers();
    if (d->pressedRow) {
        d->pressedRow->setFlags(d->pressedRow->flags() | Qt::ItemIsEnabled);
        d->pressedRow = nullptr;
    }
    d->mouseReleased = true;
    if (!RubberBand()->isVisible()) {
        AbstractTreeWidget::mouseReleaseEvent(event);
        return;
    }
    // The band chose the selection; the view's own release handling must not choose again.
    const QItemSelection chosen = selectionModel()->selection();
    {
        const QSignalBlocker quiet(this);
        AbstractTreeWidget::mouseReleaseEvent(event);
        if (selectionModel()->selection() == chosen)
            return;
        selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect);
    }
}

bool MediaTreeWidget::CanStartRubberBand(const QPoint& pos)
{
    QTreeWidgetItem* row = itemAt(pos);
    return !row || !visualItemRect(row).contains(pos);
}

void MediaTreeWidget::SelectInRubberBand(const QRect& rect)
{
    const bool keep = d->modifiers & Qt::ControlModifier;
    QItemSelection select;
    QItemSelection deselect;
    for (const auto& [id, row] : d->rows) {
        bool shown = !row->isHidden();
        for (QTreeWidgetItem* parent = row->parent(); shown && parent; parent = parent->parent())
            shown = parent->isExpanded() && !parent->isHidden();
        if (!shown)
            continue;
        const QModelIndex index = indexFromItem(row);
        if (visualItemRect(row).intersects(rect)) {
            if (!row->isSelected())
                select.select(index, index);
        } else if (row->isSelected() && !keep) {
            deselect.select(index, index);
        }
    }
    for (TreeWidgetItem* group : d->groups) {
        if (group->isHidden())
            continue;
        const QModelIndex index = indexFromItem(group);
        if (visualItemRect(group).intersects(rect)) {
            if (!group->isSelected())
                select.select(index, index);
        } else if (group->isSelected() && !keep) {
            deselect.select(index, index);
        }
    }
    if (select.isEmpty() && deselect.isEmpty())
        return;
    {
        // One announcement for the whole step, not one per row.
        const QSignalBlocker quiet(this);
        selectionModel()->select(deselect, QItemSelectionModel::Deselect);
        selectionModel()->select(select, QItemSelectionModel::Select);
    }
    emit itemSelectionChanged();
}

void MediaTreeWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    auto* item = dynamic_cast<TreeWidgetItem*>(itemAt(event->pos()));
    if (!item) {
        event->accept();
        emit SignalImportMedia();
        return;
    }
    if (item->Kind() == TypeMediaAsset || item->Kind() == TypeImageAsset) {
        const auto model = Model();
        const auto it = model ? model->Assets().find(item->ID()) : MediaModel::AssetCache::const_iterator();
        if (model && it != model->Assets().end() && !it->second->IsOffline()) {
            emit SignalShowInTrimmer(item->ID());
            // The trimmer panel opens and comes to the front.
            const auto document = model->Document();
            if (const auto controller = document ? document->SignalSlotController() : nullptr) {
                emit controller->SignalOpenPanelFromType(PanelTypeTrimmer);
                emit controller->SignalSetCurrentPanel(PanelTypeTrimmer);
            }
        }
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

void MediaTreeWidget::FinishStep()
{
    d->stepEndTimer.stop();
    if (!d->sorted && !d->loading)
        ApplySorting();
    if (std::exchange(d->countChanged, false))
        emit SignalAssetCountChanged();
}

void MediaTreeWidget::AnnounceAssetCount()
{
    // The count reads every asset of the project: within a step (an import files every file in
    // one, a removal takes every selected row) it is announced once, when the step ends.
    const auto model = Model();
    const auto document = model ? model->Document() : nullptr;
    if (document && document->CommandProcessor().IsRunning()) {
        d->countChanged = true;
        d->stepEndTimer.start();
        return;
    }
    d->countChanged = false;
    emit SignalAssetCountChanged();
}

void MediaTreeWidget::rowsInserted(const QModelIndex& parent, int start, int end)
{
    const bool inserting = std::exchange(d->insertingRows, true);
    AbstractTreeWidget::rowsInserted(parent, start, end);
    d->insertingRows = inserting;
}

void MediaTreeWidget::updateEditorGeometries()
{
    if (d->insertingRows) {
        d->widgetGeometryTimer.start();
        return;
    }
    d->widgetGeometryTimer.stop();
    // The layout a placement runs first places the widgets again itself: once is enough.
    if (d->placingWidgets)
        return;
    if (HasManyRowWidgets()) {
        // A hidden bin has no viewport to be near: its widgets are placed once it shows.
        if (isVisible())
            PlaceNearWidgets();
        return;
    }
    d->nearWidgets.Reset(*this);
    AbstractTreeWidget::updateEditorGeometries();
}

bool MediaTreeWidget::HasManyRowWidgets() const
{
    // The far rows' widgets wait outside the viewport: the tree counts them itself.
    return d->widgets.size() > std::size_t(NearRowEditors::AllWidgetsLimit);
}

void MediaTreeWidget::PlaceNearWidgets()
{
    // The view places every row widget at each change of the rows, looking each one's row up
    // among all the rows laid out, and a shown widget out of sight still takes part in every
    // repaint of the viewport: with a widget per row, both cost the square of the bin's rows.
    // Only the widgets of the rows near the viewport are placed and shown; the others wait out of
    // the viewport until scrolling, a resize or a layout brings their rows near.
    {
        const QScopedValueRollback<bool> placing(d->placingWidgets, true);
        executeDelayedItemsLayout();
    }
    d->nearWidgets.Place(*this, viewOptions());
}

void MediaTreeWidget::scrollContentsBy(int dx, int dy)
{
    AbstractTreeWidget::scrollContentsBy(dx, dy);
    if (dy != 0 && d->nearWidgets.IsPlacingNearOnly() && HasManyRowWidgets() && isVisible())
        PlaceNearWidgets();
}

void MediaTreeWidget::showEvent(QShowEvent* event)
{
    AbstractTreeWidget::showEvent(event);
    if (HasManyRowWidgets())
        d->widgetGeometryTimer.start();
}

void MediaTreeWidget::RevealRowWidget(QTreeWidgetItem* item)
{
    // A far row's widget is hidden: the row comes into view and its widget is placed before it
    // takes the focus.
    if (!item || !HasManyRowWidgets() || !isVisible())
        return;
    scrollToItem(item);
    PlaceNearWidgets();
}

void MediaTreeWidget::OnMessage(const Message& message)
{
    switch (message.Type()) {
    case MsgInsert: {
        const auto& insert = static_cast<const InsertMsg&>(message);
        if (insert.type == TypeBinFolder)
            InsertFolder(boost::any_cast<std::shared_ptr<ledra::BinFolder>>(insert.object), insert.parentId);
        else if (IsAssetKind(insert.type))
            InsertAsset(boost::any_cast<std::shared_ptr<ledra::AbstractAsset>>(insert.object), insert.type);
        break;
    }
    case MsgRemove: {
        const auto& remove = static_cast<const RemoveMsg&>(message);
        if (remove.type == TypeBinFolder || IsAssetKind(remove.type)) {
            RemoveRow(remove.id);
            // A group that lost its last row hides.
            if (!d->folderLayout)
                UpdateGroupFolderVisibility();
        }
        break;
    }
    case MsgMove: {
        const auto& move = static_cast<const MoveMsg&>(message);
        TreeWidgetItem* item = ItemForID(move.id);
        if (!item || (move.field != kMovedFolder && move.field != kMovedAsset))
            break;
        item->SetParentID(move.newParentID);
        QTreeWidgetItem* parent = nullptr;
        if (move.field == kMovedFolder) {
            TreeWidgetItem* folderRow = move.newParentID.IsNull() ? nullptr : ItemForID(move.newParentID);
            parent = folderRow ? static_cast<QTreeWidgetItem*>(folderRow) : invisibleRootItem();
        } else {
            // Grouped by media type the row stays in its group; only its folder is noted.
            parent = ParentForAsset(item->Kind(), move.newParentID);
        }
        MoveItem(item, parent);
        const auto model = Model();
        if (model && model->AutoExpand() && d->folderLayout)
            OpenAncestors(item);
        if (!d->loading)
            ApplySorting();
        break;
    }
    case MsgFieldChange: {
        const auto& change = static_cast<const FieldChangeMsg&>(message);
        if (change.type == TypeMediaPanelProject) {
            if (change.field == FieldMediaPanelGroupBy)
                Regroup();
            else if (change.field == FieldMediaPanelDisplayMode)
                ApplyDisplayMode();
            else if (change.field == FieldMediaPanelArrangeBy || change.field == FieldMediaPanelSortOrder)
                ApplySortingChange(change.field);
            else if (change.field == FieldMediaPanelSearchActive)
                ApplySearch();
        } else if (change.type == TypeBinFolder && change.field == FieldBinFolderExpanded) {
            TreeWidgetItem* item = ItemForID(change.id);
            const auto model = Model();
            const auto it = model ? model->Folders().find(change.id) : MediaModel::FolderCache::const_iterator();
            if (item && model && it != model->Folders().end() && item->isExpanded() != it->second->IsExpanded()) {
                d->applyingExpansion = true;
                item->setExpanded(it->second->IsExpanded());
                d->applyingExpansion = false;
            }
        } else if (change.field == FieldAssetName || change.field == FieldFolderName || change.field == 2501) {
            RefreshAsset(change.id);
            if (change.type == TypeCompositionAsset && change.field == FieldAssetName)
                emit SignalRenameCompositionPanel(change.id);
            if (!d->loading)
                ApplySorting();
        }
        // A shot's pane also follows its settings, its published properties, its pre-render and
        // its thumbnail; a media asset's its proxy.
        if (change.type == TypeCompositionAsset) {
            if (auto* pane = qobject_cast<CompositionAssetTreeWidget*>(MadeRowWidget(change.id)))
                pane->OnFieldChanged(change.field);
        } else if (change.type == TypeMediaAsset) {
            if (auto* pane = qobject_cast<MediaAssetTreeWidget*>(MadeRowWidget(change.id)))
                pane->OnFieldChanged(change.field);
        }
        break;
    }
    default: break;
    }
}

void MediaTreeWidget::SlotInsertCompositionAssetFromDialog(const common::CompositionAssetInfo& assetInfo)
{
    const auto model = Model();
    if (!model)
        return;
    ShowNewComposition(MediaCommon::InsertCompositionAsset(model, assetInfo, CurrentFolder()));
}

void MediaTreeWidget::SlotMakeCompositeFromAsset(std::shared_ptr<ledra::AbstractAsset> asset,
                                                 const common::CompositionAssetInfo& assetInfo)
{
    const auto model = Model();
    if (!model || !asset)
        return;
    ShowNewComposition(MediaCommon::MakeCompositeShot(model, assetInfo, CurrentFolder(), asset));
}

void MediaTreeWidget::ShowNewComposition(const qvtl::QvID& id)
{
    SelectItems({id});
    const auto model = Model();
    const auto document = model ? model->Document() : nullptr;
    if (const auto& controller = document ? document->SignalSlotController() : nullptr)
        emit controller->SignalOpenComposition(id, -100.0);
}

} // namespace kesp::ui::media
