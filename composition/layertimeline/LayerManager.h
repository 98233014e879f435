#pragma once

#include <QList>
#include <QObject>

#include <memory>
#include <set>

namespace kesp::ledra {
class AbstractLayer;
} // namespace kesp::ledra

namespace kesp::ui::composition {

class CompositionModel;

/// What a layer-bar drag does: 1000 nothing, 1001 trims the start, 1002 trims the end, 1003
/// moves the bar, 1004 and 1005 rate-stretch from the start or the end.
enum LayerEditMode : int {
    LayerEditNone = 1000,
    LayerEditResizeStart = 1001,
    LayerEditResizeEnd = 1002,
    LayerEditMove = 1003,
    LayerEditRateStretchStart = 1004,
    LayerEditRateStretchEnd = 1005,
};

/// How far the grabbed edge (the whole bar for a move) may travel, in frames, toward earlier
/// and toward later time.
struct LayerEditRange {
    int maxEarlier = 0;
    int maxLater = 0;
};

/// The travel every one of `layers` allows in the mode: a bar keeps at least one frame, a moved
/// bar one frame inside the shot; trims stop at frame 0, the shot's end and the media's first and
/// last frames; an online media layer already showing past its media's end allows none at all.
LayerEditRange LayerEditLimits(const CompositionModel& model,
                               const QList<std::shared_ptr<ledra::AbstractLayer>>& layers, int editMode);

/// Carries out the edits that dragging a layer's bar on the layer timeline makes to the selected
/// layers of the composite shot: each step changes the layers at once and tells the model's
/// observers; the end of the drag records the whole change as one undo step. Each model holds
/// one, made without a Qt parent; the model tells it who it works for when it is created.
class LayerManager : public QObject {
    Q_OBJECT

public:
    LayerManager();
    ~LayerManager() override;

    /// The model the edits go through; empty once that model is gone.
    std::shared_ptr<CompositionModel> Model() const;
    void SetModel(const std::weak_ptr<CompositionModel>& model);

    /// Starts a drag of `grabbedLayer` (one of the selected layers) in the mode, recording every
    /// selected layer as it is now. std::runtime_error "LayerDataCache is already cached" for a
    /// layer met twice; std::bad_weak_ptr when the model is gone.
    void BeginEdit(const std::shared_ptr<ledra::AbstractLayer>& grabbedLayer, int editMode);
    /// One drag step: the grabbed bar's new start and end, already limited and snapped.
    void UpdateEdit(int grabbedStart, int grabbedEnd);
    /// Ends the drag: one undo step named after the mode (none for mode 1000), then
    /// FinishedEditing with the edited layers, then back to mode 1000.
    void FinishEdit();
    /// Drops a drag that came back to where it started: nothing is pushed, the mode is 1000 again
    /// and the key-frame shifter forgets the times it recorded.
    void CancelEdit();
    /// The mode of the drag in progress; 1000 when none.
    int EditMode() const;

signals:
    void FinishedEditing(std::set<std::shared_ptr<kesp::ledra::AbstractLayer>> layers);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::composition
