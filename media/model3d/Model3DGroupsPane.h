#pragma once

#include <QWidget>

#include <memory>

class QAction;
class QListView;

namespace kesp::ledra {
class Model3DAsset;
}

namespace kesp::ui::common {

/// The "Groups" tab of the 3D model dialog: the top-level groups of the model being imported,
/// sorted by name, renamed in place and ticked for an individual transform; the selected groups
/// are published into the asset's selected-group list (emptied while the tab is hidden).
class Model3DGroupsPane : public QWidget {
    Q_OBJECT

public:
    Model3DGroupsPane();
    ~Model3DGroupsPane() override;

    void SetAsset(const std::shared_ptr<ledra::Model3DAsset>& asset);

    QListView* View() const;
    /// The context menu's actions in menu order, with their visibility for the current selection.
    QList<QAction*> MenuActions();

signals:
    void UpdateView();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void UpdateActionVisibility();
    void ShowContextMenu(const QPoint& position);
    void PublishSelection();
    void TickSelected(bool tick);
    void TickAll(bool tick);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
