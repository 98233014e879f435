#pragma once

#include "viewer/ViewerPanelWidget.h"

namespace kesp::ledra {
class AbstractLayer;
} // namespace kesp::ledra

namespace kesp::ui::kivo {
class ElidedLabel;
} // namespace kesp::ui::kivo

namespace kesp::ui::viewer {

class LayerProxy;
class PlaybackWidget;
class ViewerToolBar;

/// The layer viewer of a composite shot: the shot's only selected layer on its own, at the layer's
/// own frame, when it is an asset layer whose asset has video. A breadcrumb line above the view
/// names the shot and the layer, or says why nothing is shown. It takes no part in text editing;
/// its panel switches the reduced list of its actions. GUI thread only.
class LayerPanelWidget : public ViewerPanelWidget {
    Q_OBJECT

public:
    explicit LayerPanelWidget(QWidget* parent);
    ~LayerPanelWidget() override;

    /// Renders the shown layer at the shot's playhead, while rendering is on, the shot is the
    /// current timeline, the layer viewer was activated last and the playhead lies in the layer.
    void RenderViews() override;
    void OnMessage(const common::Message& message) override;
    void ModelChanged(const std::shared_ptr<common::CommonModel>& oldModel,
                      const std::shared_ptr<common::CommonModel>& newModel) override;

    /// "%1 > %2": the shot's name (or "No Composite Shot Selected") and `status`.
    void SetBreadcrumb(const QString& status, const std::shared_ptr<common::CommonModel>& model);
    /// Shows that layer, or nothing for an empty pointer.
    void SetLayer(const std::shared_ptr<ledra::AbstractLayer>& layer);
    void SetLayerControlsEnabled(bool enabled);
    /// Shows the shot's only selected layer when it can be shown; says why not otherwise.
    void UpdateFromSelection(const std::shared_ptr<common::CommonModel>& model);

    QString BreadcrumbText() const;
    kivo::ElidedLabel* Breadcrumb() const;
    ViewerToolBar* ToolBar() const;
    PlaybackWidget* Playback() const;
    QWidget* CentralWidget() const;
    std::shared_ptr<LayerProxy> Proxy() const;

protected:
    void OnRenderingEnabled() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::viewer
