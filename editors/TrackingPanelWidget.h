#pragma once

#include "common/ModelObserverAdaptor.h"
#include "engines/ledra/tracking/TrackingActiveObject.h"

#include <QWidget>

#include <memory>

class QAction;

namespace kesp::ui::composition {

class CompositionModel;

/// The Track panel: the tracker selected in the current composite shot, tracked in step 1
/// (type, method, track back or forward by a frame or continuously) and applied in step 2
/// (stabilize the tracker's layer, or transform another layer with the chosen parts of the
/// motion). Hidden while the selection does not name exactly one tracker. Settings are
/// written straight into the tracker and told to the other observers as field changes.
class TrackingPanelWidget : public QWidget, public common::ModelObserverAdaptor<common::CommonModel> {
    Q_OBJECT

public:
    explicit TrackingPanelWidget(QWidget* parent);
    ~TrackingPanelWidget() override;

    /// Shown only while a tracker is shown.
    void setVisible(bool visible) override;
    void OnMessage(const common::Message& message) override;
    void ModelChanged(const std::shared_ptr<common::CommonModel>& oldModel,
                      const std::shared_ptr<common::CommonModel>& newModel) override;

private:
    void StartTracking(QAction* action);
    void OnModelDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles);
    void Apply();
    void OpenOptions();
    void OnTrackingStarted(ledra::TrackingActiveObject::Direction direction,
                           ledra::TrackingActiveObject::Duration duration);
    void OnTrackingEnded(ledra::TrackingActiveObject::FinishReason reason);
    void UpdateFromSelection(const std::shared_ptr<CompositionModel>& model);
    void RefreshLayerComboBox(const std::shared_ptr<CompositionModel>& model);
    void AnnounceTrackRows();
    std::shared_ptr<CompositionModel> ShotModel() const;

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::composition
