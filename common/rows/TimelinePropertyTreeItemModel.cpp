/*
 * Tells the views how a timeline row behaves and packs dragged rows into a payload. Most of it
 * hangs on flags, which sorts a row by its object kind and enabled state: hasChildren looks there
 * for ItemNeverHasChildren, and mimeData takes only the rows marked as drag enabled. The payload
 * groups rows by kind and gets each group's format from MimeFormat. Drops are refused here,
 * although flags still marks rows as drop targets.
 */
#include "common/rows/TimelinePropertyTreeItemModel.h"

#include "common/MimeFormat.h"

#include "common/DataType.h"
#include "common/rows/TreeItem.h"

#include <QCoreApplication>
#include <QMimeData>

#include <algorithm>
#include <map>
#include <vector>

namespace kesp::ui::common {

namespace {

// TypeAnyLayer itself is left out. It is the key under which mimeData gathers layers, and
// MimeFormat has no format for it.
bool IsLayerKind(int kind) { return kind >= TypeAssetLayer && kind <= TypeAnyLayer - 1; }

/// The rows that may be dragged and dropped on.
bool IsDraggedKind(int kind)
{
    switch (kind) {
    case TypeMask:
    case TypeEmitter:
    case TypeParticleSystem:
    case TypeDeflector:
    case TypeForce:
    case TypeMobileEmitter:
    case TypeVisualEffect:
    case TypeAudioEffect:
    case TypeAnyEffect:
    case TypeGeometryEffect:
    case TypeBehaviorEffect:
    case TypeModel3DInstance:
    case TypeModel3DAnimationInstance: return true;
    default: return kind >= TypeAssetLayer && kind <= TypeAnyLayer;
    }
}

/// The container groups rows are dropped into.
bool IsContainerGroupKind(int kind)
{
    // The gap at 2110 and 2111 matters: TimelineSelection.h gives these as the kinds of field and
    // property rows. Were they included, flags would answer for them here and they would lose
    // ItemNeverHasChildren.
    return (kind >= 2103 && kind <= 2109) || kind == 2112 || kind == 2113 || kind == 2701 || kind == 3101;
}

} // namespace

TimelinePropertyTreeItemModel::TimelinePropertyTreeItemModel() = default;

TimelinePropertyTreeItemModel::~TimelinePropertyTreeItemModel() = default;

QString TimelinePropertyTreeItemModel::MimeFormat(int dataType)
{
    namespace Format = common::MimeFormat;
    if (IsLayerKind(dataType))
        return Format::CompositionLayer();
    switch (dataType) {
    case TypeMask: return Format::Mask();
    case TypeEmitter: return Format::RootEmitterSystem();
    case TypeParticleSystem: return Format::ParticleSystem();
    case TypeDeflector: return Format::Deflector();
    case TypeForce: return Format::Force();
    case TypeMobileEmitter: return Format::FreeEmitterSystem();
    case TypeVisualEffect: return Format::VisualEffectInstance();
    case TypeAudioEffect: return Format::AudioEffectInstance();
    case TypeGeometryEffect: return Format::GeometryInstance();
    case TypeBehaviorEffect: return Format::BehaviorInstance();
    case TypeModel3DInstance: return Format::ModelInstance();
    case TypeModel3DAnimationInstance: return Format::ModelAnimationInstance();
    default: return QString();
    }
}

const QIcon& TimelinePropertyTreeItemModel::KeyFrameVoidIcon()
{
    // Built on the first call and then shared, so the returned reference stays good for later
    // calls.
    static const QIcon icon(QStringLiteral(":/images/images/key-frame-void.png"));
    return icon;
}

bool TimelinePropertyTreeItemModel::hasChildren(const QModelIndex& parent) const
{
    if (columnCount(parent) < 1)
        return false;
    // An invalid parent gets no flags at all, so the top level reports children even while it has
    // no rows.
    return !(flags(parent) & Qt::ItemNeverHasChildren);
}

QVariant TimelinePropertyTreeItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !RootItem())
        return QVariant();
    if (role == Qt::DecorationRole && index.column() == 0) {
        const TreeItem* row = ItemOf(index);
        // A null row is treated as RowRoot, which fails the kind test below before row is
        // dereferenced.
        const int rowKind = row ? row->RowKindOf() : TreeItem::RowRoot;
        if ((rowKind == TreeItem::RowField || rowKind == TreeItem::RowProperty)
            && !(row->ItemFlags() & (TreeItem::ItemAnimatable | TreeItem::ItemPublishable)))
            return KeyFrameVoidIcon();
    }
    return PropertyTreeItemModel::data(index, role);
}

QStringList TimelinePropertyTreeItemModel::mimeTypes() const { return QStringList(); }

QMimeData* TimelinePropertyTreeItemModel::mimeData(const QModelIndexList& indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    QModelIndexList sorted = indexes;
    // Row numbers count within one parent, so rows 3 and 1 of the same parent are written as 1, 3,
    // while equal numbers under different parents keep the order in which they were passed in.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::map<int, std::vector<const TreeItem*>> groups;
    for (const QModelIndex& index : qAsConst(sorted)) {
        // A selected row can arrive as one index per column; taking column 0 alone writes its
        // identifier once. Disabled rows drop out here too, since flags gives them no drag flag.
        if (index.column() != 0 || !(flags(index) & Qt::ItemIsDragEnabled))
            continue;
        const TreeItem* row = ItemOf(index);
        if (!row)
            continue;
        const int kind = row->Kind();
        // Layers of different kinds share one format, and a second setData with that format would
        // replace the first. One common key keeps them together: layers at rows 2 and 4 plus a
        // mask give two groups, not three.
        groups[IsLayerKind(kind) ? int(TypeAnyLayer) : kind].push_back(row);
    }
    auto* mime = new QMimeData;
    for (const auto& [key, rows] : groups) {
        // The format comes from a row's own kind because the layer key has none. A group is
        // created only by pushing a row, so front always has one.
        const QString format = MimeFormat(rows.front()->Kind());
        if (format.isEmpty())
            continue;
        // Every kind of layer travels as "any layer", every kind of effect as "any effect".
        int type = key;
        // Only the type written inside the payload is merged. Visual and audio effects dragged
        // together still make two entries, each under its own format.
        if (key == TypeVisualEffect || key == TypeAudioEffect || key == TypeGeometryEffect || key == TypeBehaviorEffect)
            type = TypeAnyEffect;
        QStringList ids;
        ids.reserve(int(rows.size()));
        for (const TreeItem* row : rows)
            ids << QString::fromStdString(row->ID().ToStdString());
        mime->setData(format, common::MimeFormat::WriteIdentifierDragList(type, ids));
    }
    // With nothing written the result is null, as for an empty index list, and a view starts no
    // drag. Otherwise the caller takes over the object.
    if (mime->formats().isEmpty()) {
        delete mime;
        return nullptr;
    }
    return mime;
}

bool TimelinePropertyTreeItemModel::canDropMimeData(const QMimeData*, Qt::DropAction, int, int,
                                                    const QModelIndex&) const
{
    return false;
}

bool TimelinePropertyTreeItemModel::dropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&)
{
    return false;
}

Qt::DropActions TimelinePropertyTreeItemModel::supportedDropActions() const { return Qt::CopyAction | Qt::MoveAction; }

Qt::DropActions TimelinePropertyTreeItemModel::supportedDragActions() const { return Qt::CopyAction | Qt::MoveAction; }

Qt::ItemFlags TimelinePropertyTreeItemModel::flags(const QModelIndex& index) const
{
    if (!RootItem() || !index.isValid())
        return Qt::NoItemFlags;
    const TreeItem* row = ItemOf(index);
    if (!row)
        return Qt::NoItemFlags;
    const bool enabled = (row->State() & TreeItem::StateEnabled) != 0;
    const int kind = row->Kind();
    constexpr Qt::ItemFlags selectable = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    if (IsDraggedKind(kind))
        return enabled ? selectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled : Qt::ItemIsEditable;
    if (IsContainerGroupKind(kind))
        return enabled ? selectable | Qt::ItemIsDropEnabled : Qt::ItemIsEditable;
    if (kind == TypeFieldRow || kind == TypePropertyRow) {
        // An enabled row with a large editor gets the same flags as a disabled one: neither
        // selectable nor enabled.
        if (!enabled || (row->ItemFlags() & TreeItem::ItemLargeEditor))
            return Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
        return selectable | Qt::ItemNeverHasChildren;
    }
    return enabled ? selectable : Qt::ItemIsEditable;
}

} // namespace kesp::ui::common
