#pragma once

#include "common/DataType.h"
#include "engines/ledra/properties/PropertyValue.h"
#include "qvtl/QvID.h"
#include "qvtl/matl/QvPoint.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QString>

#include <boost/any.hpp>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <unordered_set>
#include <utility>

namespace kesp::ledra {
class AbstractLayer;
class AbstractSequenceObject;
class AssetList;
class CompositionAsset;
class MotionPath;
class PropertyManager;
class TrackingPoint;
struct TrackingOptions;
} // namespace kesp::ledra

namespace kesp::ui::common {

class CommonModel;
class KespDocument;
class TimelineModel;

/// Stateless helpers that work on an object given as a kind code and a `boost::any` holding a
/// `std::shared_ptr` to the class declared for the kind (all assets as `AbstractAsset`, all layers
/// as `AbstractLayer`, clips as `AbstractSequenceObject`, effects as `EffectInstance`). A holder of
/// any other type, the most derived class included, throws `boost::bad_any_cast`.
/// Texts are translated in the context "DataUtilities".
///
/// One class in two source files on purpose: it is the single name under which commands, models
/// and views reach an object given only by kind code and holder, and its command texts share the
/// one translation context. DataUtilities.cpp holds the per-kind access (names, identifiers,
/// property managers, fields, value conversion, the object walk); DataUtilitiesQueries.cpp holds
/// the queries and notifications built on top of it (selections, layer sizes, tracking checks).
/// Neither half keeps state, so the split is by topic only; the per-kind work itself lives in
/// the field tables and ObjectWalk.
class DataUtilities {
    Q_DECLARE_TR_FUNCTIONS(DataUtilities)

public:
    /// Visitor of ForEachChild: kind, object and the object's property manager (empty when the kind has none).
    using ChildVisitor =
        std::function<void(DataType, boost::any&, const std::shared_ptr<kesp::ledra::PropertyManager>&)>;

    /// The translated display name of a kind; std::invalid_argument "Unknown object type" for a
    /// code without one.
    static QString TypeName(int type);

    /// Kind of a `ledra::AssetType`; std::invalid_argument "Unknown asset type" otherwise.
    static DataType AssetDataType(int assetType);
    /// Kind of a `ledra::LayerType` (TypeAssetLayer plus the type); std::invalid_argument "Unknown
    /// layer type" otherwise.
    static DataType LayerDataType(int layerType);
    /// Kind of a clip's `AbstractSequenceObject::ObjectType`; std::invalid_argument "Unknown object
    /// type" otherwise.
    static DataType ClipDataType(int clipKind);
    /// Kind of a plug-in type (`AbstractPlugin::PluginType`, or the geometry and behaviour types of
    /// `EffectInstance::PluginType`); std::invalid_argument "Unknown plugin type" otherwise.
    static DataType PluginDataType(int pluginType);

    /// The identifier of the object; the null identifier for kinds without one (the any is then
    /// not looked at).
    static qvtl::QvID ObjectID(int type, const boost::any& object);
    /// The manager of the object's animatable properties (shared), or an empty pointer for kinds
    /// without one (the any is then not looked at).
    static std::shared_ptr<kesp::ledra::PropertyManager> PropertyManager(int type, const boost::any& object);

    /// A copy of the current value of a field, in the field's own value type.
    /// std::invalid_argument "Unknown object type or field" for a kind or field without a row.
    static boost::any GetField(int type, const boost::any& object, int field);
    /// Stores a value held in exactly the field's value type and returns the change's translated
    /// text. std::invalid_argument "Unknown object type" for a kind or field without a writable
    /// row; boost::bad_any_cast for a value of another type, the object left unchanged.
    static QString SetField(int type, const boost::any& object, int field, const boost::any& value);

    /// The value converted to the alternative whose type is `wanted`: the same alternative is
    /// copied; numbers convert among int, unsigned int, float and double; 2- and 3-component
    /// points (and vectors) into one another. Anything else throws std::logic_error "invalid conversion".
    static kesp::ledra::PropertyValue ConvertValue(const kesp::ledra::PropertyValue& value,
                                                   const std::type_info& wanted);
    /// The property value of the held type (alternatives 0 to 14); std::runtime_error
    /// "unsupported type" for an empty any or any other type.
    static kesp::ledra::PropertyValue AnyToValue(const boost::any& value);
    /// An any holding the current alternative's value in its own type.
    static boost::any ValueToAny(const kesp::ledra::PropertyValue& value);

    /// Visits the object (when its kind is reported) and then everything below it, depth first.
    /// The visitor must not change the lists that are being walked.
    static void ForEachChild(int type, boost::any& object, const ChildVisitor& visitor);

    using Selection = QHash<int, QList<qvtl::QvID>>;
    using Point2 = qvtl::matl::QvPoint<2, float>;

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
    /// The clips (visual, audio or any sequence object) above the selected rows, each once; a
    /// non-null `topLevelId` keeps only rows under that top-level row.
    static std::set<std::shared_ptr<ledra::AbstractSequenceObject>> SelectionOwningSequenceObjects(
        const std::shared_ptr<TimelineModel>& model, const qvtl::QvID& topLevelId);
    /// The visual clips above the selected rows of an editing-sequence model; a non-null
    /// `sequenceId` keeps only rows under that top-level row.
    static std::set<std::shared_ptr<ledra::AbstractSequenceObject>> SelectionOwningVisualObjects(
        const std::shared_ptr<TimelineModel>& model, const qvtl::QvID& sequenceId);
    /// How MergeSelection treats an identifier that is already selected.
    enum SelectionMergeMode : int {
        MergeAdd = 0, ///< it stays selected
        MergeToggle = 1, ///< it is deselected
    };
    /// Merges `changes` into `selection` (a SelectionMergeMode); returns the identifiers removed.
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

/// The path a key frame of (kind, object, key) stands for: a mask's shape for 1600 and
/// "motionPath"; otherwise null. boost::bad_any_cast when a mask is not held as one.
std::shared_ptr<ledra::MotionPath> PathOfProperty(int kind, const boost::any& object, const std::string& key);

} // namespace kesp::ui::common
