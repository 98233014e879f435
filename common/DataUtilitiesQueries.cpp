// Model queries and notifications of DataUtilities: render relevance, key-frame announcements,
// selections, layer geometry and tracking points.

#include "common/DataUtilities.h"

#include "common/CommonModel.h"
#include "common/InsertKeyFrameMsg.h"
#include "common/RemoveKeyFrameMsg.h"
#include "common/TimelineModel.h"
#include "common/application/KespDocument.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/GradeLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/tracking/TrackingOptions.h"
#include "engines/ledra/tracking/TrackingPoint.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace kesp::ui::common {

namespace {

/// Field identifiers whose change needs no new render, as closed ranges.
constexpr std::pair<int, int> kNoRenderFields[] = {
    {1000, 1000},   {1200, 1202}, {1209, 1211}, {1213, 1216}, {1301, 1301}, {1400, 1404}, {1502, 1502}, {2001, 2003},
    {2050, 2050},   {2052, 2052}, {2250, 2250}, {2254, 2254}, {2258, 2259}, {2400, 2401}, {2500, 2500}, {2505, 2505},
    {2606, 2608},   {2618, 2619}, {2623, 2626}, {2628, 2628}, {2805, 2806}, {2814, 2815}, {3000, 3000}, {3002, 3002},
    {3014, 3014},   {3105, 3105}, {3500, 3500}, {3800, 3800}, {4005, 4005}, {4007, 4007}, {4100, 4100}, {4200, 4200},
    {4300, 4300},   {4400, 4400}, {4500, 4500}, {4600, 4604}, {4700, 4700}, {4800, 4800}, {4900, 4902}, {5000, 5018},
    {5200, 5202},   {5400, 5402}, {5451, 5454}, {5560, 5560}, {5600, 5602}, {5605, 5607}, {5650, 5654}, {6000, 6000},
    {7000, 7006},   {9201, 9201}, {9302, 9302}, {9401, 9401}, {9500, 9500}, {9701, 9701}, {9751, 9751}, {10000, 10000},
    {11000, 11001},
};

// Works in two passes: it first collects the names of properties that have key frames, then sends
// one Msg for each frame. With two frames on a first property, none on a second and one on a
// third, three messages go out, the first two for the first property. The model is dereferenced
// only when there is something to send, and must not be null then.
template <class Msg>
void NotifyKeyFrames(const std::shared_ptr<CommonModel>& model, int type, const boost::any& object)
{
    const std::shared_ptr<ledra::PropertyManager> manager = DataUtilities::PropertyManager(type, object);
    if (!manager)
        return;
    // Only the keyed properties' names are copied; each list is copied as its turn comes, since a
    // receiver may change it while it is announced.
    std::vector<std::string> keyed;
    // Nothing is announced from inside this callback, because a receiver that changed the
    // properties would do so while the manager is still iterating over them.
    manager->ForEachProperty(
        [&](std::string_view name, int, const ledra::PropertyValue&, const ledra::KeyFrameList& keyFrames) {
            if (!keyFrames.IsEmpty())
                keyed.emplace_back(name);
        });
    if (keyed.empty())
        return;
    // The identifier is worked out once, after the early returns, and reused for every message,
    // since it does not depend on the property.
    const qvtl::QvID id = DataUtilities::ObjectID(type, object);
    for (const std::string& name : keyed) {
        // The vector is a copy, so the loop below keeps valid iterators even if a receiver inserts
        // or removes frames of this property. Such changes are not reflected in the current round
        // of messages.
        const std::vector<ledra::KeyFramePtr> keyFrames = manager->KeyFrames(name).KeyFrames();
        for (const ledra::KeyFramePtr& keyFrame : keyFrames) {
            Msg message;
            message.type = type;
            message.id = id;
            message.object = object;
            message.property = name;
            message.keyFrame = keyFrame;
            model->Notify(message);
        }
    }
}

// Evaluates the property at the frame and insists on a two-component float point; any other
// alternative makes boost::get throw. The point is returned by value, as the variant it is read
// from is local.
DataUtilities::Point2 PointAt(const ledra::TrackingPoint& point, const char* name, int frame)
{
    const ledra::PropertyValue value = point.Properties()->ValueAtTime(name, false, frame);
    return boost::get<DataUtilities::Point2>(value);
}

// Falls back to 1.0 when there is no application object, when it is a plain QCoreApplication
// without a GUI, or when no screen is present. Sizes scaled by the result then stay at their base
// values.
double DevicePixelRatio()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QGuiApplication::primaryScreen() ? qApp->devicePixelRatio() : 1.0;
    return 1.0;
}

// Returns a reference in every case: the static empty list stands in when there is no document or
// project, so that lookups simply find nothing. Otherwise the list belongs to the project and must
// not be used beyond its lifetime.
const ledra::AssetList& AssetsOf(const std::shared_ptr<KespDocument>& document)
{
    static const ledra::AssetList kNoAssets;
    if (!document || !document->Project())
        return kNoAssets;
    return document->Project()->Assets();
}

/// For every selected identifier with a row (under the top-level row `topId` unless it is
/// null), the first row at or above it whose kind `isOwner` accepts.
template <class IsOwner, class Visit>
void ForEachOwningRow(const TimelineModel& model, const qvtl::QvID& topId, IsOwner isOwner, Visit visit)
{
    const DataUtilities::Selection& selection = model.Selection();
    for (auto it = selection.cbegin(); it != selection.cend(); ++it) {
        for (const qvtl::QvID& id : it.value()) {
            // A selected identifier may have no row in the model; it is skipped instead of ending
            // the search.
            const std::shared_ptr<TreeItem> row = model.Rows().FindByID(id);
            if (!row)
                continue;
            if (!topId.IsNull()) {
                const std::shared_ptr<TreeItem> top = TreeItem::TopLevelItem(row);
                if (!top || top->ID() != topId)
                    continue;
            }
            // The climb starts at the row itself, so a selected owner counts as its own. It stops
            // at the nearest match, and a row with no match up to the root is ignored. Two
            // selected rows under one owner visit it twice, which the callers absorb by collecting
            // into sets.
            for (std::shared_ptr<TreeItem> up = row; up; up = up->Parent()) {
                if (isOwner(up->Kind())) {
                    visit(up);
                    break;
                }
            }
        }
    }
}

// Loading and saving share this group name; changing it would leave settings already stored under
// the old name unread.
const QString kTrackingGroup = QStringLiteral("TrackingOptions");

} // namespace

// The table lists exceptions, so a field missing from it counts as relevant and a new field
// triggers rendering by default. Both ends of a range belong to it: with {1200, 1202}, field 1202
// gives false and 1203 gives true.
bool DataUtilities::IsRenderRelevantField(int field)
{
    return std::none_of(
        std::begin(kNoRenderFields), std::end(kNoRenderFields),
        [field](const std::pair<int, int>& range) { return field >= range.first && field <= range.second; });
}

// The frames are read from the object, so they have to be in place before this is called.
void DataUtilities::NotifyKeyFramesInserted(const std::shared_ptr<CommonModel>& model, int type,
                                            const boost::any& object)
{
    NotifyKeyFrames<InsertKeyFrameMsg>(model, type, object);
}

// Reads the frames from the object as well, so it has to run while they are still there. Once the
// lists are emptied there is nothing left to announce.
void DataUtilities::NotifyKeyFramesRemoved(const std::shared_ptr<CommonModel>& model, int type,
                                           const boost::any& object)
{
    NotifyKeyFrames<RemoveKeyFrameMsg>(model, type, object);
}

// boost::get does not convert: a property holding an int throws here even though its value would
// fit a float. ConvertValue is the way to change the type first.
float DataUtilities::FloatValueAtTime(const ledra::PropertyManager& manager, const char* name, int frame)
{
    const ledra::PropertyValue value = manager.ValueAtTime(name, false, frame);
    return boost::get<float>(value);
}

int DataUtilities::IntStaticValue(const ledra::PropertyManager& manager, const char* name)
{
    return boost::get<int>(manager.StaticValue(name));
}

// The kind test is a range, which relies on the layer kinds being consecutive from TypeAssetLayer
// to TypeModel3DLayer. The model must not be null here. The set is ordered by pointer, so
// iterating over it does not follow the order of rows or of the selection.
std::set<std::shared_ptr<ledra::AbstractLayer>> DataUtilities::SelectionOwningLayers(
    const std::shared_ptr<TimelineModel>& model, const qvtl::QvID& compositionId)
{
    std::set<std::shared_ptr<ledra::AbstractLayer>> layers;
    ForEachOwningRow(
        *model, compositionId, [](int kind) { return kind >= TypeAssetLayer && kind <= TypeModel3DLayer; },
        [&](const std::shared_ptr<TreeItem>& row) {
            // The any must hold the layer as AbstractLayer; an empty any or a holder of a derived
            // class ends the whole query with boost::bad_any_cast.
            layers.insert(boost::any_cast<std::shared_ptr<ledra::AbstractLayer>>(model->Object(row->ID(), TypeNone)));
        });
    return layers;
}

// A null model is accepted here and gives an empty set, in contrast to the layer and visual-clip
// queries, which dereference it directly.
std::set<std::shared_ptr<ledra::AbstractSequenceObject>> DataUtilities::SelectionOwningSequenceObjects(
    const std::shared_ptr<TimelineModel>& model, const qvtl::QvID& topLevelId)
{
    std::set<std::shared_ptr<ledra::AbstractSequenceObject>> objects;
    if (!model)
        return objects;
    ForEachOwningRow(
        *model, topLevelId,
        [](int kind) { return kind == TypeVisualClip || kind == TypeAudioClip || kind == TypeSequenceObject; },
        [&](const std::shared_ptr<TreeItem>& row) {
            objects.insert(
                boost::any_cast<std::shared_ptr<ledra::AbstractSequenceObject>>(model->Object(row->ID(), TypeNone)));
        });
    return objects;
}

// Audio clips and rows of the general TypeSequenceObject kind do not stop the climb, so a selected
// row below one of them contributes nothing unless a visual clip lies further up.
std::set<std::shared_ptr<ledra::AbstractSequenceObject>> DataUtilities::SelectionOwningVisualObjects(
    const std::shared_ptr<TimelineModel>& model, const qvtl::QvID& sequenceId)
{
    std::set<std::shared_ptr<ledra::AbstractSequenceObject>> clips;
    ForEachOwningRow(
        *model, sequenceId, [](int kind) { return kind == TypeVisualClip; },
        [&](const std::shared_ptr<TreeItem>& row) {
            clips.insert(model->ObjectAs<ledra::AbstractSequenceObject>(row->ID(), TypeSequenceObject));
        });
    return clips;
}

// Handles each kind on its own and leaves kinds absent from the changes alone. With [A, B]
// selected and [B, C] as changes, MergeAdd gives [A, B, C] and returns nothing, while MergeToggle
// gives [A, C] and returns [B]. Each identifier is expected at most once per kind in the changes.
QList<qvtl::QvID> DataUtilities::MergeSelection(Selection& selection, const Selection& changes, int mode)
{
    QList<qvtl::QvID> removed;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        QList<qvtl::QvID> current = selection.value(it.key());
        QList<qvtl::QvID> added = it.value();
        // The loop header has no increment because erase already returns the next position;
        // advancing again after it would skip an entry.
        for (auto change = added.begin(); change != added.end();) {
            if (!current.contains(*change)) {
                ++change;
                continue;
            }
            if (mode == MergeToggle) {
                current.removeAll(*change);
                removed.append(*change);
            }
            // Identifiers that were already selected are dropped in both modes. What remains is
            // new, so the append below neither duplicates an entry nor brings back one just
            // toggled off.
            change = added.erase(change);
        }
        current.append(added);
        // A kind left without identifiers is removed instead of being stored with an empty list,
        // which matters to code that compares selections by kind, such as SelectionContains.
        if (current.isEmpty())
            selection.remove(it.key());
        else
            selection.insert(it.key(), current);
    }
    return removed;
}

// An empty inner selection is contained in any outer one. A kind that is present in the inner
// selection with an empty list still has to exist in the outer one, otherwise the result is false.
bool DataUtilities::SelectionContains(const Selection& inner, const Selection& outer)
{
    for (auto it = inner.cbegin(); it != inner.cend(); ++it) {
        const auto found = outer.constFind(it.key());
        if (found == outer.cend())
            return false;
        for (const qvtl::QvID& id : it.value()) {
            if (!found.value().contains(id))
                return false;
        }
    }
    return true;
}

std::pair<int, int> DataUtilities::LayerDimensions(const std::shared_ptr<ledra::AbstractLayer>& layer,
                                                   const ledra::AssetList& assets)
{
    // The layer's own type code decides the class it is narrowed to.
    switch (layer->Type()) {
    // An asset layer has no size of its own and takes that of its asset. If the asset is not in
    // the list the size is 0 by 0, which TrackingPointProblems then reports as a layer that is too
    // small.
    case ledra::LayerType_Asset: {
        const auto asset = assets.GetByID(static_cast<const ledra::AssetLayer&>(*layer).AssetID());
        return asset ? std::make_pair(asset->Width(), asset->Height()) : std::make_pair(0, 0);
    }
    case ledra::LayerType_Grade: {
        const auto& grade = static_cast<const ledra::GradeLayer&>(*layer);
        return {grade.Width(), grade.Height()};
    }
    case ledra::LayerType_Model3D: {
        const auto& model = static_cast<const ledra::Model3DLayer&>(*layer);
        return {model.Width(), model.Height()};
    }
    // Text sizes are cut to whole pixels towards zero, so a width of 99.9 becomes 99.
    case ledra::LayerType_Text: {
        const auto& text = static_cast<const ledra::TextLayer&>(*layer);
        return {static_cast<int>(text.Width()), static_cast<int>(text.Height())};
    }
    default: throw std::logic_error("Invalid layer type");
    }
}

// Only asset layers can differ from 1.0. A missing asset is treated as having square pixels
// instead of raising an error.
double DataUtilities::LayerPixelAspectRatio(const std::shared_ptr<ledra::AbstractLayer>& layer,
                                            const ledra::AssetList& assets)
{
    if (layer->Type() != ledra::LayerType_Asset)
        return 1.0;
    const auto asset = assets.GetByID(static_cast<const ledra::AssetLayer&>(*layer).AssetID());
    return asset ? asset->PixelAspectRatioValue() : 1.0;
}

// Finds direct children only; a grandchild is included just when its own parent is in the list
// too. Null layers are skipped, and the result keeps the order of the input.
QList<std::shared_ptr<ledra::AbstractLayer>> DataUtilities::LayersWithParentIn(
    const QList<std::shared_ptr<ledra::AbstractLayer>>& layers, const QList<qvtl::QvID>& parentIds)
{
    QList<std::shared_ptr<ledra::AbstractLayer>> result;
    for (const auto& layer : layers) {
        if (layer && parentIds.contains(layer->ParentLayerID()))
            result.append(layer);
    }
    return result;
}

// The second set is always a subset of the first. A null composite shot gives two empty sets.
std::pair<DataUtilities::LayerIdSet, DataUtilities::LayerIdSet> DataUtilities::CompositionLayerSets(
    const std::shared_ptr<ledra::CompositionAsset>& composition)
{
    std::pair<LayerIdSet, LayerIdSet> sets;
    if (!composition)
        return sets;
    for (const ledra::LayerPtr& layer : composition->Layers()) {
        sets.first.insert(layer->ID());
        if (layer->Dimension() == ledra::LayerDimensions_3DUnrolled)
            sets.second.insert(layer->ID());
    }
    return sets;
}

std::pair<DataUtilities::LayerIdSet, DataUtilities::LayerIdSet> DataUtilities::CompositionLayerIDs(
    const std::shared_ptr<CommonModel>& model)
{
    const std::shared_ptr<ledra::Project>& project = model->Project();
    const auto asset = project ? project->Assets().GetByID(model->ID()) : nullptr;
    // The type check must precede the static_pointer_cast below, which verifies nothing at run
    // time. An identifier that belongs to another type of asset gives two empty sets.
    if (!asset || asset->Type() != ledra::AssetType_Composition)
        return {};
    return CompositionLayerSets(std::static_pointer_cast<ledra::CompositionAsset>(asset));
}

float DataUtilities::HandleSize()
{
    // Computed on the first call and then fixed for the life of the process. The first call should
    // therefore come after the GUI application exists, since the fallback ratio of 1.0 would
    // otherwise be kept. At a ratio of 2 the size is 60.
    static const float size = static_cast<float>(30.0 * DevicePixelRatio());
    return size;
}

// Takes the smallest of the limit and the two layer sides, so the square feature fits the layer.
// At a ratio of 1, a 1920 by 1080 layer gives 60 and a 40 by 200 layer gives 40. Layers without a
// size throw from LayerDimensions.
float DataUtilities::DefaultTrackingFeatureSize(const std::shared_ptr<ledra::AbstractLayer>& layer,
                                                const std::shared_ptr<KespDocument>& document)
{
    static const float largest = static_cast<float>(60.0 * DevicePixelRatio());
    const auto [width, height] = LayerDimensions(layer, AssetsOf(document));
    return std::min({largest, static_cast<float>(width), static_cast<float>(height)});
}

DataUtilities::Point2 DataUtilities::DefaultTrackingSearchOffset(const std::shared_ptr<ledra::AbstractLayer>& layer,
                                                                 const std::shared_ptr<KespDocument>& document)
{
    static const float largest = static_cast<float>(30.0 * DevicePixelRatio());
    const int width = LayerDimensions(layer, AssetsOf(document)).first;
    Point2 offset;
    // Half the width left beside a handle, limited to the range from 0 to the largest offset. At a
    // ratio of 1, a width of 1920 gives 945, cut to 30; a width of 70 gives 20; a width of 20
    // gives -5, raised to 0.
    offset.x = std::max(0.0f, std::min(largest, (static_cast<float>(width) - HandleSize()) / 2.0f));
    offset.y = 0.0f;
    return offset;
}

// Every check runs and adds its bit, so one call can report several problems together. The layer
// must have a size and the four properties must hold points; otherwise the call throws instead of
// returning a bit.
int DataUtilities::TrackingPointProblems(int frame, const std::shared_ptr<ledra::TrackingPoint>& trackingPoint,
                                         const std::shared_ptr<ledra::AbstractLayer>& layer,
                                         const std::shared_ptr<KespDocument>& document)
{
    const ledra::AssetList& assets = AssetsOf(document);
    const auto [width, height] = LayerDimensions(layer, assets);
    const Point2 featurePosition = PointAt(*trackingPoint, "featurePosition", frame);
    const Point2 featureSize = PointAt(*trackingPoint, "featureDimensions", frame);
    const Point2 searchPosition = PointAt(*trackingPoint, "searchPosition", frame);
    const Point2 searchSize = PointAt(*trackingPoint, "searchDimensions", frame);

    int problems = 0;
    if (width < 3 || height < 3)
        problems |= TrackingLayerTooSmall;
    if (featureSize.x < 0 || featureSize.y < 0 || searchSize.x < 0 || searchSize.y < 0)
        problems |= TrackingNegativeDimension;
    // This compares the area, so 1 by 2 is too small and 2 by 2 passes. Two negative sides
    // multiply to a positive area, which is why negative sizes have their own check above.
    if (featureSize.x * featureSize.y < 3)
        problems |= TrackingFeatureTooSmall;

    // Feature positions count from the layer's centre; adding the centre turns them into
    // coordinates from 0 to the layer's size. On a 1920 wide layer, a feature 60 wide at x 940
    // ends at 940 + 30 + 960 = 1930 and is outside.
    const float centreX = static_cast<float>(width / 2);
    const float centreY = static_cast<float>(height / 2);
    const float halfFeatureX = featureSize.x / 2, halfFeatureY = featureSize.y / 2;
    if (featurePosition.x - halfFeatureX + centreX < 0 || featurePosition.y - halfFeatureY + centreY < 0
        || featurePosition.x + halfFeatureX + centreX > width || featurePosition.y + halfFeatureY + centreY > height)
        problems |= TrackingFeatureOutsideLayer;

    if (featureSize.x > searchSize.x || featureSize.y > searchSize.y)
        problems |= TrackingFeatureLargerThanSearch;
    // The search position is an offset from the feature's centre, so the feature lies around zero
    // here and its own position plays no part. With a feature of 60 and a search area of 100, an
    // offset of 20 just fits, while 21 moves the area's left edge to -29, inside the feature's
    // edge at -30.
    const float halfSearchX = searchSize.x / 2, halfSearchY = searchSize.y / 2;
    if (-halfFeatureX < searchPosition.x - halfSearchX || halfFeatureX > searchPosition.x + halfSearchX
        || -halfFeatureY < searchPosition.y - halfSearchY || halfFeatureY > searchPosition.y + halfSearchY)
        problems |= TrackingFeatureOutsideSearch;

    // Only asset layers can lack video; the other layer types skip this check. An asset that
    // cannot be found counts as having none.
    if (layer->Type() == ledra::LayerType_Asset) {
        const auto asset = assets.GetByID(static_cast<const ledra::AssetLayer&>(*layer).AssetID());
        if (!asset || !asset->HasVideo())
            problems |= TrackingNoVideo;
    }
    return problems;
}

// The offset may reach half the difference of the two sizes in either direction, which requires a
// search area at least as large as the feature. Only the proposed position is changed; the sizes
// are read from the tracking point.
void DataUtilities::ClampTrackingSearchPosition(int frame, const std::shared_ptr<ledra::TrackingPoint>& trackingPoint,
                                                Point2& position)
{
    const Point2 featureSize = PointAt(*trackingPoint, "featureDimensions", frame);
    const Point2 searchSize = PointAt(*trackingPoint, "searchDimensions", frame);
    // Limits are rounded inwards, so that a whole-number result never crosses them. For a feature
    // of 61 and a search area of 100 the limit is 19.5, so -25 becomes -19 and 25 becomes 19.
    // Values already within the limits keep their fraction.
    const auto clamp = [](float& value, float feature, float search) {
        const float f = feature / 2, s = search / 2;
        if (value < f - s)
            value = std::ceil(f - s);
        if (value > s - f)
            value = std::floor(s - f);
    };
    clamp(position.x, featureSize.x, searchSize.x);
    clamp(position.y, featureSize.y, searchSize.y);
}

// Counterpart of ClampTrackingSearchPosition: here the stored position is kept and the proposed
// size gives way. The size never shrinks.
void DataUtilities::FitTrackingSearchSize(int frame, const std::shared_ptr<ledra::TrackingPoint>& trackingPoint,
                                          Point2& size)
{
    const Point2 featureSize = PointAt(*trackingPoint, "featureDimensions", frame);
    const Point2 searchPosition = PointAt(*trackingPoint, "searchPosition", frame);
    // Half the size must reach the feature's far edge on both sides, and rounding up keeps that
    // true for whole numbers. For a position of 20, a feature of 61 and a proposed 80, half is 40
    // but 50.5 is needed, so the size becomes 101.
    const auto fit = [](float& value, float position, float feature) {
        const float f = feature / 2;
        if (value / 2 < position + f)
            value = std::ceil(2 * (position + f));
        if (value / 2 < f - position)
            value = std::ceil(2 * (f - position));
    };
    fit(size.x, searchPosition.x, featureSize.x);
    fit(size.y, searchPosition.y, featureSize.y);
}

// Begins with the defaults of TrackingOptions and replaces only what is stored, so each missing
// key keeps its default independently of the others.
ledra::TrackingOptions DataUtilities::LoadTrackingOptions()
{
    ledra::TrackingOptions options;
    const auto readInt = [](const char* key, int32_t& field) {
        if (KespUserPref::Contains(kTrackingGroup, QLatin1String(key)))
            field = KespUserPref::Value(kTrackingGroup, QLatin1String(key)).toInt();
    };
    if (KespUserPref::Contains(kTrackingGroup, QStringLiteral("ErrorTolerance")))
        options.errorTolerance = KespUserPref::Value(kTrackingGroup, QStringLiteral("ErrorTolerance")).toFloat();
    readInt("Iterations", options.iterations);
    readInt("TrackImageChannels", options.trackImageChannels);
    readInt("ComparisonMethod", options.comparisonMethod);
    return options;
}

// Writes all four values, including those equal to the defaults, so later changes to the defaults
// no longer affect a user who has saved once. The key names must match those read by
// LoadTrackingOptions, where a mismatch would go unnoticed and yield the default.
void DataUtilities::SaveTrackingOptions(const ledra::TrackingOptions& options)
{
    KespUserPref::SetValue(kTrackingGroup, QStringLiteral("ErrorTolerance"), options.errorTolerance);
    KespUserPref::SetValue(kTrackingGroup, QStringLiteral("Iterations"), options.iterations);
    KespUserPref::SetValue(kTrackingGroup, QStringLiteral("TrackImageChannels"), options.trackImageChannels);
    KespUserPref::SetValue(kTrackingGroup, QStringLiteral("ComparisonMethod"), options.comparisonMethod);
}

} // namespace kesp::ui::common
