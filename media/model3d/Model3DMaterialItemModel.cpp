/*
 * Presents the materials tree to Qt and forwards reads and writes to the data delegate behind each
 * material. An index carries a number instead of a pointer; ItemFromIndex turns it into a row
 * through m_itemCache, and the row's OwnerID leads to its delegate. The number comes from IdOf,
 * which index() and parent() call, so a stale index finds no row instead of touching freed memory.
 * A write goes from setData to Write and the delegate, then signals the cell and its parent row.
 * Exceptions from delegates and conversions stop in data and setData.
 */
#include "media/model3d/Model3DMaterialItemModel.h"

#include "common/rows/TreeItem.h"
#include "inspector/PropertyTreeItemDelegate.h"

#include <QCoreApplication>
#include <QIcon>
#include <QList>
#include <QPair>

#include <stdexcept>

namespace kesp::ui::common {
namespace {

// The class has no Q_OBJECT macro, so tr() would look in the base class's context; the context is
// named here instead.
QString Tr(const char* text) { return QCoreApplication::translate("Model3DMaterialItemModel", text); }

// Falls back to T() when no conversion exists, so an invalid variant written to a flag role counts
// as false.
template <class T>
T Converted(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<T>())
        return value.value<T>();
    if (value.canConvert<T>())
        return value.value<T>();
    return T();
}

} // namespace

Model3DMaterialItemModel::Model3DMaterialItemModel(QObject* parent)
    : QAbstractItemModel(parent)
    , m_root(TreeItem::CreateRoot())
{
    // After a reset, identifiers from before resolve to no row, and rows have no delegate until
    // AddDataDelegate registers one. m_nextId runs on, so an old index does not come to mean a new
    // row.
    connect(this, &QAbstractItemModel::modelReset, this, [this] {
        m_itemCache.clear();
        m_itemIds.clear();
        m_delegates.clear();
    });
}

Model3DMaterialItemModel::~Model3DMaterialItemModel() = default;

void Model3DMaterialItemModel::AddDataDelegate(const std::shared_ptr<DataDelegate>& delegate)
{
    const TreeItemPtr top = delegate->RootItem();
    // The rows below the top row look their delegate up by their own OwnerID, so they must carry
    // the same one as the top row.
    m_delegates[top->OwnerID()] = delegate;
    m_root->AppendChild(top);
}

TreeItemPtr Model3DMaterialItemModel::ItemFromIndex(const QModelIndex& index) const
{
    // Lets rowCount and index treat the top level like any other: for an invalid parent they count
    // and pick the root's children.
    if (!index.isValid())
        return m_root;
    const auto it = m_itemCache.find(quint32(index.internalId()));
    // Null either when the number is unknown or when the row behind the weak pointer has been
    // destroyed.
    return it == m_itemCache.end() ? nullptr : it->second.lock();
}

std::shared_ptr<Model3DMaterialItemModel::DataDelegate> Model3DMaterialItemModel::DelegateOf(const TreeItem& item) const
{
    const auto it = m_delegates.find(item.OwnerID());
    return it == m_delegates.end() ? nullptr : it->second;
}

// Returns the row's existing number only if the cache still maps it to this very row. Say number 7
// belonged to a deleted row and a new row gets the same address: lock() no longer yields the new
// row, so it receives a fresh number. Counting starts at 1.
quint32 Model3DMaterialItemModel::IdOf(const TreeItemPtr& item) const
{
    const auto known = m_itemIds.find(item.get());
    if (known != m_itemIds.end()) {
        const auto cached = m_itemCache.find(known->second);
        if (cached != m_itemCache.end() && cached->second.lock() == item)
            return known->second;
    }
    const quint32 id = m_nextId++;
    m_itemIds[item.get()] = id;
    m_itemCache[id] = item;
    return id;
}

QModelIndex Model3DMaterialItemModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!m_root || row < 0 || (parent.isValid() && parent.column() != 0))
        return {};
    const TreeItemPtr item = ItemFromIndex(parent);
    // Both columns of a row share one item and one identifier; the column in the index alone tells
    // label from value.
    if (!item || column < 0 || column > 1 || row >= int(item->Children().size()))
        return {};
    return createIndex(row, column, quintptr(IdOf(item->Children()[std::size_t(row)])));
}

QModelIndex Model3DMaterialItemModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    const TreeItemPtr item = ItemFromIndex(index);
    const TreeItemPtr p = item ? item->Parent() : nullptr;
    // Material rows sit directly under the hidden root, which has no index of its own, so their
    // parent is the invalid index.
    if (!p || p == m_root)
        return {};
    const TreeItemPtr g = p->Parent();
    if (!g)
        return {};
    // The parent's row number is its position among the grandparent's children. Column 0 is used
    // because index() gives children to that column only.
    return createIndex(g->IndexOf(p.get()), 0, quintptr(IdOf(p)));
}

int Model3DMaterialItemModel::rowCount(const QModelIndex& parent) const
{
    // An invalid index has column -1 and passes, so the root's rows are counted.
    if (parent.column() > 0)
        return 0;
    const TreeItemPtr item = ItemFromIndex(parent);
    return item ? int(item->Children().size()) : 0;
}

int Model3DMaterialItemModel::columnCount(const QModelIndex& parent) const
{
    return !parent.isValid() || parent.column() == 0 ? 2 : 0;
}

QVariant Model3DMaterialItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const TreeItemPtr item = ItemFromIndex(index);
    if (!item)
        return {};
    const int field = item->FieldID();
    const bool group = item->RowKindOf() == TreeItem::RowGroup;
    const auto delegate = DelegateOf(*item);
    // Delegates may throw while the view is painting; a failure becomes an empty value for this
    // cell.
    try {
        switch (role) {
        case Qt::DisplayRole:
            // Rows with children return no text because the item delegate lays a widget over them,
            // and column 1 is shown by its editor.
            return index.column() == 0 && item->Children().empty() ? QVariant(item->Label()) : QVariant();
        case Qt::DecorationRole:
            if (group && delegate && !delegate->Validate(nullptr))
                return QIcon(QStringLiteral(":/images/images/exclamation.png"));
            return {};
        case Qt::EditRole:
            if (!delegate || index.column() > 1)
                return {};
            // The column picks the delegate role: 0 reads the name, 1 the value.
            return ValueToVariant(delegate->Data(field, index.column() == 0 ? NameRole : ValueRole));
        case Qt::ToolTipRole: {
            QStringList warnings;
            if (!delegate || delegate->Validate(&warnings))
                return {};
            // The heading ends in a line break and each warning starts with one, which leaves a
            // blank line: two warnings a and b give "Warning:\n\na\nb".
            QString text = Tr("Warning:\n");
            for (const QString& warning : warnings)
                text += QLatin1Char('\n') + warning;
            return text;
        }
        case ModifiedRole: return group && delegate && delegate->IsModified();
        case SelectedRole:
        case MaterialIdRole:
        case OverrideRole: return delegate ? ValueToVariant(delegate->Data(field, role)) : QVariant();
        // The row's fixed label, unlike EditRole in column 0, which asks the delegate for the
        // name.
        case NameRole: return item->Label();
        case DefaultValueRole:
            if (!delegate || index.column() > 1)
                return {};
            return ValueToVariant(delegate->Default(field, index.column() == 0 ? NameRole : ValueRole));
        case VisibleRole: return item->IsVisible();
        case ItemRole: return QVariant::fromValue(item);
        case PathRole: {
            QList<QPair<int, int>> path;
            // Climbs to the top and prepends, so the path reads downwards: the value cell of row 5
            // under material 2 gives (2,0), (5,1).
            for (QModelIndex at = index; at.isValid(); at = at.parent())
                path.prepend(qMakePair(at.row(), at.column()));
            return QVariant::fromValue(path);
        }
        default: return {};
        }
    } catch (const std::exception& error) {
        WarnRowFailureOnce("The materials tree cannot show the value of", *item, error);
        return {};
    }
}

bool Model3DMaterialItemModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    const TreeItemPtr item = ItemFromIndex(index);
    if (!item)
        return false;
    try {
        return Write(index, value, role);
    } catch (const std::exception& error) {
        WarnRowFailureOnce("The materials tree cannot write the value of", *item, error);
        return false;
    }
}

// Runs inside the try block of setData, which has already made sure that the index has a live row.
bool Model3DMaterialItemModel::Write(const QModelIndex& index, const QVariant& value, int role)
{
    const TreeItemPtr item = ItemFromIndex(index);
    const int field = item->FieldID();
    const auto delegate = DelegateOf(*item);
    switch (role) {
    case Qt::EditRole:
    case ApplyRole: {
        if (index.column() > 1 || !delegate)
            return false;
        // The conversion runs before SetData is entered, so a value of an unsupported type throws
        // with the material unchanged.
        delegate->SetData(field, index.column() == 0 ? NameRole : ValueRole, ValueFromVariant(value));
        emit dataChanged(index, index);
        const QModelIndex above = index.parent();
        // Stores nothing more: ModifiedRole only emits dataChanged for the material row, so that
        // its warning icon and modified state are read again. It does not climb further.
        if (above.isValid())
            return setData(above, value, ModifiedRole);
        return true;
    }
    case ModifiedRole: emit dataChanged(index, index); return true;
    case SelectedRole:
        if (index.column() != 0 || !delegate)
            return false;
        delegate->SetData(field, SelectedRole, Converted<bool>(value));
        emit dataChanged(index, index);
        return true;
    case OverrideRole:
        if (!delegate)
            return false;
        delegate->SetData(field, OverrideRole, Converted<bool>(value));
        emit dataChanged(index, index);
        return true;
    default: return false;
    }
}

QVariant Model3DMaterialItemModel::headerData(int section, Qt::Orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (section == 0)
        return QStringLiteral("Title");
    if (section == 1)
        return QStringLiteral("Data");
    return {};
}

Qt::ItemFlags Model3DMaterialItemModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Both columns are editable because the view opens editors only on editable cells; the item
    // delegate decides which cells get one.
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

// Goes by the exact type name, so an int stays an int. The two namespaced names must match those
// registered with Q_DECLARE_METATYPE in the header. QvID is not accepted, so identifiers can be
// read through the model but not written.
Model3DMaterialItemModel::Value Model3DMaterialItemModel::ValueFromVariant(const QVariant& value)
{
    const QByteArray type = value.typeName() ? QByteArray(value.typeName()) : QByteArray();
    if (type == "float")
        return Converted<float>(value);
    if (type == "int")
        return Converted<int>(value);
    if (type == "double")
        return Converted<double>(value);
    if (type == "kesp::ledra::KespColor")
        return Converted<ledra::KespColor>(value);
    if (type == "QString")
        return Converted<QString>(value);
    if (type == "bool")
        return Converted<bool>(value);
    if (type == "qvtl::matl::QvPoint3_32f")
        return Converted<qvtl::matl::QvPoint3_32f>(value);
    throw std::out_of_range("unsupported type");
}

// Wraps the alternative actually held, so a float leaves as "float" and ValueFromVariant restores
// the same alternative.
QVariant Model3DMaterialItemModel::ValueToVariant(const Value& value)
{
    return std::visit([](const auto& held) { return QVariant::fromValue(held); }, value);
}

} // namespace kesp::ui::common
