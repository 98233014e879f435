#pragma once

#include "common/TimelineModel.h"

#include <memory>
#include <set>

namespace kesp::ledra {
class Abstract3DEffect;
class AbstractLayer;
class CameraLayer;
class AbstractAsset;
class CompositionAsset;
} // namespace kesp::ledra

namespace kesp::pyxa {
class DirectionStrategy;
class FrameStrategy;
} // namespace kesp::pyxa

namespace kesp::ui::common {
class FieldChangeMsg;
class MoveMsg;
class PropertyChangeMsg;
class SelectionChangedMsg;
} // namespace kesp::ui::common

namespace kesp::ui::composition {

class CompositionActions;

/// The model of one composite shot (model kind 3), identified by the composite shot's
/// identifier. It keeps one cache per object kind of the shot (layers, masks, effects, trackers,
/// particle parts, 3D model items) and the rows of the shot's property tree, both following the
/// insert and remove messages posted to it: an inserted object is cached with its row before the
/// observers see the message and its children are announced after them; a removed object's
/// children are announced before the observers see it and the object leaves the caches after
/// them. Silent (dispatch mode 0) until the first Reset, which replays one insertion per layer
/// and per scope effect of the project.
class LayerManager;

class CompositionModel : public common::TimelineModel {
    Q_OBJECT

public:
    struct Private;

    /// The composite shot's current-frame field, posted when the playhead moves.
    static constexpr int FieldPlayhead = 2609;
    /// The same during playback when the property panels are not refreshed then.
    static constexpr int FieldPlayheadDuringPlayback = 5551;

    static std::shared_ptr<CompositionModel> Create(const std::shared_ptr<common::KespDocument>& document,
                                                    const std::shared_ptr<ledra::AbstractAsset>& asset);
    ~CompositionModel() override;

    qvtl::QvID ID() const override;
    std::shared_ptr<ledra::CompositionAsset> Composition() const override;
    /// The composite shot's identifier (the model's own).
    qvtl::QvID CompositionId() const;
    /// The layers whose rows hold a selected object, once each; a selected identifier without a
    /// row is skipped.
    std::set<std::shared_ptr<ledra::AbstractLayer>> SelectionLayers() const;
    /// True while an edit started in the viewer inserts objects.
    bool IsViewerEdit() const;
    void SetViewerEdit(bool viewerEdit);

    /// While one lives, the rows the model builds take the "AutoExpandControlPanelItems" choice
    /// read once when it was made, rather than opening the settings for every object cached: a
    /// step that inserts many layers holds one. An inner hold keeps the outer one's reading.
    class ExpansionChoiceHold {
    public:
        explicit ExpansionChoiceHold(CompositionModel& model);
        ExpansionChoiceHold(const ExpansionChoiceHold&) = delete;
        ExpansionChoiceHold& operator=(const ExpansionChoiceHold&) = delete;
        ~ExpansionChoiceHold();

    private:
        CompositionModel& m_model;
        int m_previous;
    };

    /// Rebuilds caches, rows and selection from the composite shot (see the class comment).
    void Reset() override;
    /// Kind 1000 resolves through the object's row (empty when there is none); 1404 is the
    /// composite shot; a cached kind answers its cache's exact shared-pointer type or throws
    /// std::out_of_range "invalid unordered_map<K, T> key"; other kinds as TimelineModel answers.
    boost::any Object(const qvtl::QvID& id, int dataType) const override;
    /// The object of the top-level row above the object's row (its layer); empty without a row.
    boost::any TopLevelObject(const qvtl::QvID& id, int dataType) const override;
    boost::any OwnerObject(const qvtl::QvID& id, int dataType) const override;
    /// The camera the composite shot is seen through at the playhead; asked of the shot again
    /// only after a change that may alter it. Null when none.
    virtual std::shared_ptr<ledra::CameraLayer> ActiveCameraLayer() const;
    std::shared_ptr<ledra::AbstractLayer> ActiveCamera() const override;
    /// Whether the project names this composite shot as the timeline the viewer shows.
    bool IsRecordedTimeline() const override;
    /// Whether a layer, 3D model instance or 3D model animation instance belongs to this shot.
    bool OwnsObject(const boost::any& object) const override;
    /// The emitter trajectory with that identifier; boost::bad_any_cast for any other object.
    std::shared_ptr<pyxa::DirectionStrategy> DirectionStrategyByID(const qvtl::QvID& id) const;
    /// The texture frame strategy with that identifier; boost::bad_any_cast for any other object.
    std::shared_ptr<pyxa::FrameStrategy> FrameStrategyByID(const qvtl::QvID& id) const;
    /// The kind of the cached object with that identifier; 1000 when none is cached.
    int ObjectKind(const qvtl::QvID& id) const override;

    ledra::AudioVideoSettings Settings() const override;
    int PlayheadFrame() const override;
    /// Clamped to 0 .. frame count - 1; a change posts FieldPlayhead (or, during playback with
    /// "RefreshPropertiesDuringPlayback" off, FieldPlayheadDuringPlayback) on the shot.
    void SetPlayheadFrame(int frame, bool fromPlayback) override;
    int InPoint() const override;
    /// A new value is one undoable field change (2607); the current value pushes nothing.
    void SetInPoint(int frame) override;
    int OutPoint() const override;
    /// A new value is one undoable field change (2608); the current value pushes nothing.
    void SetOutPoint(int frame) override;
    void SetInOutPointsLive(int inPoint, int outPoint) override;
    int PreviousEditPoint(int frame) const override;
    int NextEditPoint(int frame) const override;
    int TimeDisplayFormat() const override;
    /// Stores the format and announces field 2618 (not an undo step).
    void SetTimeDisplayFormat(int format) override;
    /// The playhead in the layer's own milliseconds; boost::bad_any_cast when the object has no layer.
    int ObjectPlayheadTime(const qvtl::QvID& id) const override;
    /// The start and end frame of the object's layer and the playhead in its milliseconds.
    ObjectTimes ObjectTimeRange(const qvtl::QvID& id) const override;

    /// The action collection of the panel that shows this model; empty while no panel does.
    const std::shared_ptr<CompositionActions>& Actions() const;
    void SetActions(const std::shared_ptr<CompositionActions>& actions);
    /// Whether this shot is the timeline the viewer shows (the project's metadata 11000 and
    /// 11001 name it).
    bool IsViewerTimeline() const { return IsRecordedTimeline(); }

    /// The layer-bar drag edits of the shot, working through this model.
    LayerManager& LayerEdits() const;

    /// The cache and row operations, for the panels and the tests.
    Private& Internal() const;

    /// Within a step of moves whose caller selects what moved once the step ends: the model does
    /// not select the top row of the step's last move so far when the step ends.
    void ForgoMovedRowSelection();

public slots:
    /// Announces field 3014 of every layer so that their colour labels are repainted.
    void OnColorLabelsDirty();

protected:
    void BeforeNotify(const common::Message& message) override;
    void AfterNotify(const common::Message& message) override;
    /// Takes in a message of another model that concerns this shot (dispatching it as its own,
    /// without broadcasting it again), asks for a new frame when it concerns something this shot
    /// shows while it is the viewer's timeline, and ignores it otherwise.
    void OnBroadcastMessage(const common::Message& message) override;

private:
    CompositionModel(const std::shared_ptr<common::KespDocument>& document,
                     const std::shared_ptr<ledra::AbstractAsset>& asset);
    // The rows changed by one undo step reach the views as one change of the tree's layout:
    // opened by the step's first message, closed when the undo stack announces the step's end
    // (or when the event loop runs next, for a step that records nothing).
    void OpenRowBatch();
    void CloseRowBatch();
    void PostShotField(int field, bool broadcast);
    // The insertion and removal cascades (CompositionMessages.cpp).
    void InsertChildren(int kind, const boost::any& object);
    void InsertEffect3D(const std::shared_ptr<ledra::Abstract3DEffect>& effect);
    void RemoveChildren(int kind, const boost::any& object);
    void Uncache(int kind, const boost::any& object);
    // The reactions to field, property, move and selection changes (CompositionChanges.cpp).
    void FieldChangedBefore(const common::FieldChangeMsg& change);
    void FieldChangedAfter(const common::FieldChangeMsg& change);
    void PropertyChangedAfter(const common::PropertyChangeMsg& change);
    void MoveRow(const common::MoveMsg& move);
    /// Selects the top row of a moved row (the model's own selection message).
    void SelectMovedTopRow(int kind, const qvtl::QvID& id);
    void CombineSelection(common::SelectionChangedMsg& selection);
    // Broadcast reception (CompositionBroadcast.cpp).
    void TakeIn(const common::Message& message);
    void RequestRender() const;
    bool IsLayerOfShot(const qvtl::QvID& id) const;

    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::composition
