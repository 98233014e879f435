#pragma once

#include <QAbstractListModel>
#include <QVector>

namespace kesp::ui::common {

/// The model behind an options page: one column, one row per edited preference, each row a
/// value of a fixed type (that of its default). A widget mapper binds each row to one widget of
/// the page. `setData` converts what it gets to the row's type (a failed conversion gives the
/// type's empty value: 0, false, empty text) and checks no ranges; the page checks them when it
/// writes the preferences.
class OptionsRowModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum class Roles {
        Any, ///< `data` answers and `setData` takes every role.
        DisplayAndEdit, ///< `data` answers the display and edit roles, `setData` the edit role.
    };
    enum class Parents {
        Root, ///< `rowCount` counts the rows for the root only.
        Any, ///< `rowCount` counts the rows for every parent.
    };

    OptionsRowModel(QVector<QVariant> defaults, Roles roles, Parents parents, QObject* parent);
    ~OptionsRowModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    QVariant Row(int row) const;
    int Int(int row) const { return Row(row).toInt(); }
    bool Bool(int row) const { return Row(row).toBool(); }

    /// Replaces every row inside one model reset; each value is converted to its row's type.
    void Load(const QVector<QVariant>& values);
    /// `Load` of the defaults the model was created with.
    void RestoreDefaults();

protected:
    /// Stores a converted value as `setData` does, whatever the page's own `setData` refuses.
    void SetRow(int row, const QVariant& value);

private:
    QVariant Converted(int row, const QVariant& value) const;

    const QVector<QVariant> m_defaults;
    QVector<QVariant> m_rows;
    const Roles m_roles;
    const Parents m_parents;
};

} // namespace kesp::ui::common
