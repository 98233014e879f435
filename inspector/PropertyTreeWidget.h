#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>

class QHBoxLayout;

namespace kesp::ui::kivo {
class ElidedLabel;
class InLineEdit;
} // namespace kesp::ui::kivo

namespace kesp::ui::common {

class TreeItem;

/// The base of the widgets placed in column 0 of an object row: a fixed row height, a name
/// editor or a label on the left, a horizontal layout for the subclass's own controls, a weak
/// link to the row, and three refresh hooks. The widget never keeps its row alive.
class PropertyTreeWidget : public QWidget {
    Q_OBJECT

public:
    /// Bits of `parts`: a label showing the row's label, or a name editor (which wins).
    enum Part : int { PartLabel = 1, PartNameEdit = 2 };

    PropertyTreeWidget(const std::shared_ptr<TreeItem>& item, int parts, QWidget* parent = nullptr);
    ~PropertyTreeWidget() override;

    /// The row; empty once it is gone.
    std::shared_ptr<TreeItem> Item() const;
    /// Shows another row (a parked widget handed to the row again).
    void SetItem(const std::shared_ptr<TreeItem>& item);
    QHBoxLayout* Layout() const;
    kivo::ElidedLabel* Label() const;
    kivo::InLineEdit* NameEdit() const;

    /// Refreshes everything the row shows from its object.
    virtual void UpdateAll();
    /// Refreshes what shows one field of the row's object.
    virtual void UpdateField(int fieldID);
    /// Refreshes what shows one animatable property of the row's object.
    virtual void UpdateProperty(const std::string& propertyKey);

signals:
    /// The row asks its tree to select it.
    void SelectItem();

private:
    std::weak_ptr<TreeItem> m_item;
    QHBoxLayout* m_layout = nullptr;
    QPointer<kivo::ElidedLabel> m_label;
    QPointer<kivo::InLineEdit> m_nameEdit;
};

} // namespace kesp::ui::common
