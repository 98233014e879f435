#pragma once

#include <QAbstractListModel>
#include <QComboBox>

namespace kesp::ui::common {

/// The eight standard pixel aspect ratios, and a ninth row "Custom (x)" while a custom ratio is
/// shown. Display: the name; user role: the ratio.
class PARComboBoxListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit PARComboBoxListModel(QObject* parent);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    /// -1 (or below) shows no custom row; used inside a model reset.
    void SetCustomValue(double value) { m_custom = value; }
    double CustomValue() const { return m_custom; }
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }

private:
    double m_custom = -1.0;
};

/// A pixel aspect ratio choice; `parValue` is its user property (writing it emits nothing).
class PARComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(double parValue READ ParValue WRITE SetParValue USER true)

public:
    explicit PARComboBox(QWidget* parent);
    double ParValue() const;
    void SetParValue(double value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PARComboBoxListModel* m_model;
};

} // namespace kesp::ui::common
