#pragma once

#include "qvtl/QvID.h"
#include "qvtl/matl/QvPoint.h"

#include <QHash>
#include <QList>

#include <boost/any.hpp>

#include <memory>
#include <set>
#include <unordered_set>
#include <utility>

namespace kesp::ledra {
class AbstractLayer;
class AbstractSequenceObject;
class AssetList;
class CompositionAsset;
class PropertyManager;
class TrackingPoint;
struct TrackingOptions;
} // namespace kesp::ledra

namespace kesp::ui::common {

class CommonModel;
class KespDocument;
class TimelineModel;

/// Stateless helpers that work on an object given as a kind code and a `boost::any`
/// holding its shared pointer.
class DataUtilities {
public:
    using Selection = QHash<int, QList<qvtl::QvID>>;
    using Point2 = qvtl::matl::QvPoint<2, float>;

    /// The identifier of the object; the null identifier for kinds without one.
    /// Throws boost::bad_any_cast when a kind with an identifier holds the wrong type.
    static qvtl::QvID ObjectID(int type, const boost::any& object);
    /// The manager of the object's animatable properties; empty for kinds without one.
    /// Throws boost::bad_any_cast when a kind with one holds the wrong type.
    static std::shared_ptr<ledra::PropertyManager> PropertyManager(int type, const boost::any& object);

    // Model queries and notifications (DataUtilitiesQueries.cpp).

    /// False for the fields whose change needs no new render.
    static bool IsRenderRelevantField(int field);
    /// Posts one key-frame message per key frame of every property of the object, in the
    /// manager's property order and each list's order.
    static void NotifyKeyFramesInserted(const std::shared_ptr<CommonModel>& model, int type, const boost::any& object);
    static void NotifyKeyFramesRemoved(const std::shared_ptr<CommonModel>& model, int type, const boost::any& object);
    /// The property's value at `frame`; boost::bad_get unless it is a float.
    static float FloatValueAtTime(const ledra::PropertyManager& manager, const char* name, int frame);
    /// The property's static value; boost::bad_get unless it is an int.
    static int IntStaticValue(const ledra::PropertyManager& manager, const char* name);

    /// The layers above the selected property-tree rows; a non-null `compositionId` keeps only
    /// rows under that top-level row.
    static std::set<std::shared_ptr<ledra::AbstractLayer>> SelectionOwningLayers(
        const std::shared_ptr<TimelineModel>& model, const qvtl::QvID& compositionId);
    /// The visual clips above the selected rows of an editing-sequence model; a non-null
    /// `sequenceId` keeps only rows under that top-level row.
    static std::set<std::shared_ptr<ledra::AbstractSequenceObject>> SelectionOwningVisualObjects(
        const std::shared_ptr<TimelineModel>& model, const qvtl::QvID& sequenceId);
    /// Merges `changes` into `selection` (mode 0 adds, mode 1 toggles); returns the identifiers
    /// removed.
    static QList<qvtl::QvID> MergeSelection(Selection& selection, const Selection& changes, int mode);
    /// True when every identifier of `inner` is in `outer` under the same kind.
    static bool SelectionContains(const Selection& inner, const Selection& outer);

    /// Width and height in pixels; std::logic_error "Invalid layer type" for layers without a size.
    static std::pair<int, int> LayerDimensions(const std::shared_ptr<ledra::AbstractLayer>& layer,
                                               const ledra::AssetList& assets);
    static double LayerPixelAspectRatio(const std::shared_ptr<ledra::AbstractLayer>& layer,
                                        const ledra::AssetList& assets);
    static QList<std::shared_ptr<ledra::AbstractLayer>> LayersWithParentIn(
        const QList<std::shared_ptr<ledra::AbstractLayer>>& layers, const QList<qvtl::QvID>& parentIds);

    using LayerIdSet = std::unordered_set<qvtl::QvID>;
    /// Every layer of the composite shot, and the layers that are "3D Unrolled".
    static std::pair<LayerIdSet, LayerIdSet> CompositionLayerSets(
        const std::shared_ptr<ledra::CompositionAsset>& composition);
    /// The same for the composite shot of the model, looked up in the project by the model's ID().
    static std::pair<LayerIdSet, LayerIdSet> CompositionLayerIDs(const std::shared_ptr<CommonModel>& model);

    /// 30 times the device pixel ratio.
    static float HandleSize();
    static float DefaultTrackingFeatureSize(const std::shared_ptr<ledra::AbstractLayer>& layer,
                                            const std::shared_ptr<KespDocument>& document);
    static Point2 DefaultTrackingSearchOffset(const std::shared_ptr<ledra::AbstractLayer>& layer,
                                              const std::shared_ptr<KespDocument>& document);

    enum TrackingProblem : int {
        TrackingLayerTooSmall = 0x01,
        TrackingNegativeDimension = 0x02,
        TrackingFeatureTooSmall = 0x04,
        TrackingFeatureOutsideLayer = 0x08,
        TrackingFeatureLargerThanSearch = 0x10,
        TrackingFeatureOutsideSearch = 0x20,
        TrackingNoVideo = 0x40,
    };
    /// The TrackingProblem bits of the point at `frame`; 0 when it can be tracked.
    static int TrackingPointProblems(int frame, const std::shared_ptr<ledra::TrackingPoint>& trackingPoint,
                                     const std::shared_ptr<ledra::AbstractLayer>& layer,
                                     const std::shared_ptr<KespDocument>& document);
    /// Keeps a proposed search position such that the search area still holds the feature.
    static void ClampTrackingSearchPosition(int frame, const std::shared_ptr<ledra::TrackingPoint>& trackingPoint,
                                            Point2& position);
    /// Grows a proposed search size until the search area holds the feature.
    static void FitTrackingSearchSize(int frame, const std::shared_ptr<ledra::TrackingPoint>& trackingPoint,
                                      Point2& size);

    /// The "TrackingOptions" of the user settings over their defaults.
    static ledra::TrackingOptions LoadTrackingOptions();
    static void SaveTrackingOptions(const ledra::TrackingOptions& options);
};

} // namespace kesp::ui::common
