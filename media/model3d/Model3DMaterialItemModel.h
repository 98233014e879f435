#pragma once

#include "engines/ledra/core/KespColor.h"
#include "qvtl/QvID.h"
#include "qvtl/matl/QvPoint.h"

#include "common/QvIDMetaType.h"

#include <QAbstractItemModel>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <variant>

namespace kesp::ui::common {

class TreeItem;
using TreeItemPtr = std::shared_ptr<TreeItem>;

/// The item model of the Materials tab of the 3D model dialog: one top row per material with its
/// property rows below, two columns (label, value). Every read and write goes through the data
/// delegate of the row's material, which the model owns; it also defines what the model, the
/// data delegates and the item delegate share: the delegate interface, the value type that
/// crosses it, the roles and the field ids.
class Model3DMaterialItemModel : public QAbstractItemModel {
public:
    /// A value read from or written into a material; the alternatives keep this order (a colour
    /// is alternative 3, a three-component point alternative 7).
    using Value =
        std::variant<float, int, double, ledra::KespColor, QString, bool, qvtl::QvID, qvtl::matl::QvPoint3_32f>;

    /// The field id of a material's own row; its fields are 9501 to 9538.
    static constexpr int MaterialField = 1000;
    static constexpr int FirstField = 9501;
    static constexpr int LastField = 9538;

    /// Roles of the materials tree beside Qt's display, decoration, edit and tool-tip roles; those
    /// from SelectedRole on are also the role arguments of the data delegate.
    enum Roles {
        ApplyRole = Qt::UserRole + 1,
        ModifiedRole = Qt::UserRole + 2,
        SelectedRole = Qt::UserRole + 3,
        MaterialIdRole = Qt::UserRole + 4,
        NameRole = Qt::UserRole + 5,
        ValueRole = Qt::UserRole + 6,
        DefaultValueRole = Qt::UserRole + 7,
        VisibleRole = Qt::UserRole + 8,
        ItemRole = Qt::UserRole + 9,
        PathRole = Qt::UserRole + 10,
        OverrideRole = Qt::UserRole + 11,
    };

    /// Stands behind one material: builds its rows, reads the live material and the snapshot
    /// taken when it was made, writes edits into the live material and checks its files.
    class DataDelegate {
    public:
        virtual ~DataDelegate() = default;
        /// The material's top row with its field rows below it.
        virtual std::shared_ptr<TreeItem> RootItem() = 0;
        /// A value of the live material.
        virtual Value Data(int field, int role) = 0;
        /// The same read from the snapshot.
        virtual Value Default(int field, int role) = 0;
        /// Writes into the live material; true when the role is handled.
        virtual bool SetData(int field, int role, const Value& value) = 0;
        virtual bool IsModified() = 0;
        /// True when the material is complete; otherwise false, with one text per problem
        /// appended to `warnings` when it is given.
        virtual bool Validate(QStringList* warnings) = 0;
    };

    explicit Model3DMaterialItemModel(QObject* parent = nullptr);
    ~Model3DMaterialItemModel() override;

    /// Appends the delegate's material row under the root; the model keeps the delegate. No row
    /// insertion is announced: the view's filter is invalidated by the caller.
    void AddDataDelegate(const std::shared_ptr<DataDelegate>& delegate);
    /// The row of an index: the root for an invalid index, null when the row is gone.
    TreeItemPtr ItemFromIndex(const QModelIndex& index) const;
    /// The data delegate of a row's material; null when none is registered.
    std::shared_ptr<DataDelegate> DelegateOf(const TreeItem& item) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    /// Answers an invalid value, and warns once, where the row's delegate fails.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    /// Answers false, writes nothing and warns once, where the value cannot be converted or the
    /// row's delegate refuses it.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    /// The value a variant holds, by its type name (float, int, double, colour, text, bool, point);
    /// throws std::out_of_range "unsupported type" for any other type.
    static Value ValueFromVariant(const QVariant& value);
    static QVariant ValueToVariant(const Value& value);

private:
    quint32 IdOf(const TreeItemPtr& item) const;
    bool Write(const QModelIndex& index, const QVariant& value, int role);

    TreeItemPtr m_root;
    mutable std::map<quint32, std::weak_ptr<TreeItem>> m_itemCache;
    // The identifier given to each row an index was made for; checked against the cache so that
    // a row that reuses a gone row's memory gets an identifier of its own.
    mutable std::unordered_map<const TreeItem*, quint32> m_itemIds;
    mutable quint32 m_nextId = 1;
    std::unordered_map<qvtl::QvID, std::shared_ptr<DataDelegate>> m_delegates;
};

} // namespace kesp::ui::common

Q_DECLARE_METATYPE(kesp::ui::common::TreeItemPtr)
Q_DECLARE_METATYPE(kesp::ledra::KespColor)
Q_DECLARE_METATYPE(qvtl::matl::QvPoint3_32f)
Q_DECLARE_INTERFACE(kesp::ui::common::Model3DMaterialItemModel::DataDelegate, "Model3DMaterialItemModel::DataDelegate")
