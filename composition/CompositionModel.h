#pragma once

#include "common/TimelineModel.h"

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kesp::ledra {
class AbstractLayer;
class CameraLayer;
class AbstractAsset;
class CompositionAsset;
} // namespace kesp::ledra

namespace kesp::pyxa {
class DirectionStrategy;
class FrameStrategy;
} // namespace kesp::pyxa

namespace kesp::ui::composition {

/// The model of one composite shot (model kind 3), identified by the composite shot's
/// identifier. It answers the composite shot's settings and playhead, finds the objects of the
/// shot (layers and everything below them) by identifier, and keeps one object row per object
/// with properties and one property row per property (keyed by TreeItem::MakePropertyKey) in its
/// row registry. Rows of the shot's layers and of 3D model items carry item flag 0x8 (picked in
/// the viewer). Its edit points and time display are not available yet and throw
/// std::logic_error.
class CompositionModel : public common::TimelineModel {
    Q_OBJECT

public:
    /// The composite shot's current-frame field, posted when the playhead moves.
    static constexpr int FieldPlayhead = 2609;

    static std::shared_ptr<CompositionModel> Create(const std::shared_ptr<common::KespDocument>& document,
                                                    const std::shared_ptr<ledra::AbstractAsset>& asset);
    ~CompositionModel() override;

    qvtl::QvID ID() const override;
    std::shared_ptr<ledra::CompositionAsset> Composition() const;
    /// The composite shot's identifier (the model's own).
    qvtl::QvID CompositionId() const { return m_id; }
    /// The layers of the shot whose rows are selected (kinds 1500 to 1508).
    std::vector<std::shared_ptr<ledra::AbstractLayer>> SelectionLayers() const;
    /// True while an edit started in the viewer inserts objects.
    bool IsViewerEdit() const { return m_viewerEdit; }
    void SetViewerEdit(bool viewerEdit) { m_viewerEdit = viewerEdit; }

    /// Rebuilds the object cache and the rows from the composite shot.
    void Reset() override;
    /// Tree rows and recorded key frames as TimelineModel answers them; other kinds: the object
    /// of the shot with that identifier (kind 1000 means any kind); an empty any when unknown.
    boost::any Object(const qvtl::QvID& id, int dataType) const override;
    /// The layer whose rows hold the object's row: the object of the row's top-level row, or
    /// that object's layer when the top-level row is not a layer's. Empty for an identifier
    /// without a row.
    boost::any TopLevelObject(const qvtl::QvID& id, int dataType) const override;
    /// The camera the composite shot is seen through at the playhead; null when none.
    virtual std::shared_ptr<ledra::CameraLayer> ActiveCameraLayer() const;
    /// The emitter trajectory with that identifier; boost::bad_any_cast for any other object.
    std::shared_ptr<pyxa::DirectionStrategy> DirectionStrategyByID(const qvtl::QvID& id) const;
    /// The texture frame strategy with that identifier; boost::bad_any_cast for any other object.
    std::shared_ptr<pyxa::FrameStrategy> FrameStrategyByID(const qvtl::QvID& id) const;
    /// The kind of the object with that identifier; 1000 when unknown.
    int ObjectKind(const qvtl::QvID& id) const;

    ledra::AudioVideoSettings Settings() const override;
    int PlayheadFrame() const override;
    /// Clamped to 0 .. frame count - 1; a change posts FieldPlayhead on the composite shot.
    void SetPlayheadFrame(int frame, bool fromPlayback) override;
    int InPoint() const override;
    void SetInPoint(int frame) override;
    int OutPoint() const override;
    void SetOutPoint(int frame) override;
    int PreviousEditPoint(int frame) const override;
    int NextEditPoint(int frame) const override;
    int TimeDisplayFormat() const override;
    void SetTimeDisplayFormat(int format) override;
    /// The playhead in the layer's own milliseconds; 0 for objects that are not layers.
    int ObjectPlayheadTime(const qvtl::QvID& id) const override;
    /// A layer's start and end frame and the playhead in its milliseconds; for an object below a
    /// layer, that layer's.
    ObjectTimes ObjectTimeRange(const qvtl::QvID& id) const override;

protected:
    void AfterNotify(const common::Message& message) override;

private:
    void RebuildRows();
    CompositionModel(const std::shared_ptr<common::KespDocument>& document,
                     const std::shared_ptr<ledra::AbstractAsset>& asset);
    [[noreturn]] static void NotAvailable();
    void RebuildObjects() const;

    struct Entry {
        int kind = 1000;
        boost::any object;
        /// The layer the object belongs to (the layer itself for a layer).
        qvtl::QvID layer;
    };

    std::weak_ptr<ledra::AbstractAsset> m_asset;
    qvtl::QvID m_id;
    mutable std::unordered_map<qvtl::QvID, Entry> m_objects;
    bool m_viewerEdit = false;
};

} // namespace kesp::ui::composition
