#pragma once

#include <QItemSelection>
#include <QModelIndex>
#include <QWidget>

#include <memory>

class QLineEdit;
class QTreeView;

namespace kesp::ledra {
class Model3DAsset;
}

namespace kesp::ui::common {

class CommonModel;
class Model3DMaterialItemModel;

/// The "Materials" tab of the 3D model dialog: a search field over a tree of the working asset's
/// materials, each expanding to its property rows with open editors. Edits go straight into the
/// materials; repaint requests are coalesced (one per 30 ms), the selected materials are
/// published into the asset's selected-material list, and the search (500 ms after typing stops)
/// shows the property rows whose label holds every word typed.
class Model3DMaterialsTree : public QWidget {
    Q_OBJECT

public:
    Model3DMaterialsTree();
    ~Model3DMaterialsTree() override;

    /// Shows the materials of `asset`; `model` is handed to the data delegates (texture relinks).
    void SetAsset(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::Model3DAsset>& asset);

    QTreeView* View() const;
    QLineEdit* SearchEdit() const;
    Model3DMaterialItemModel* Model() const;

signals:
    void SignalUpdateView();
    void SignalMaterialOverrideChanged();

public slots:
    void SlotItemExpanded(const QModelIndex& index);
    void SlotItemCollapsed(const QModelIndex& index);
    void SlotSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void SlotOpenTopLevelEditors();
    void SlotUpdateTimeout();
    void SlotMaterialOverrideChanged();

    /// Keeps Control with Space, A, Tab, Backtab, Home, End, the arrows, PageUp and PageDown
    /// from the view.
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    bool event(QEvent* event) override;

private:
    void ScheduleUpdateView();
    void ApplySearch();
    void UpdateSelectedMaterials();
    void OnSearchTextChanged(const QString& text);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
