#pragma once

#include <QWidget>

#include <memory>

class QAction;
class QToolButton;

namespace kesp::ui::kivo {
class InLineEdit;
}

namespace kesp::ui::common {

class TreeItem;

/// The editor across a material's top row in the Materials tab: the toggle that offers the
/// material for overriding in the timeline and the material's name, renamed in place ("Rename")
/// or reset to the values the dialog opened it with ("Reset"), both in its context menu.
class Model3DMaterialWidget : public QWidget {
    Q_OBJECT

public:
    Model3DMaterialWidget(const std::shared_ptr<TreeItem>& item, QWidget* parent = nullptr);
    ~Model3DMaterialWidget() override;

    const std::shared_ptr<TreeItem>& Item() const;
    kivo::InLineEdit* NameEdit() const;
    QToolButton* OverrideButton() const;
    QAction* OverrideAction() const;

signals:
    void SignalNameChanged();
    void SignalResetGroup();
    void SignalMaterialOverrideChanged();

public slots:
    /// Emits SignalNameChanged when the trimmed name is not empty.
    void SlotNameChanged();
    void SlotMaterialOverrideChanged();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
