/*
 * Turns a tracking point into an object row with five 2D-point property rows beneath it. The
 * object is checked first, then its row is made, and AppendRows fills that row from a constant
 * table, reading each editor's range from the point's property manager.
 */
#include "composition/groups/TrackingPointFactory.h"

#include "common/DataType.h"
#include "common/rows/EditorDescriptors.h"
#include "common/rows/TreeItem.h"
#include "composition/groups/RowTable.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/tracking/TrackingPoint.h"

#include <QCoreApplication>

#include <stdexcept>
#include <string>

namespace kesp::ui::common {

namespace {

// The reference is borrowed from `object`, so the caller's pointer must outlive its use. A null
// pointer throws std::invalid_argument, for example "No tracking point to build rows for".
template <typename T>
const T& Checked(const std::shared_ptr<T>& object, const char* what)
{
    if (!object)
        throw std::invalid_argument(std::string("No ") + what + " to build rows for");
    return *object;
}

// Tracking points.

const std::vector<RowEntry>& TrackingPointRows()
{
    using R = RowEntry;
    // Built once and shared by later calls, so it holds untranslated labels; AppendRows translates
    // them per row. The context named in each macro must match the one given to RowContext, or the
    // lookup misses. Entries leave condition, level and link at their defaults, so all five land
    // directly under the object row in this order.
    static const std::vector<RowEntry> rows = {
        {QT_TRANSLATE_NOOP("TrackingPointFactory", "Feature Offset"), R::Property, "featureOffset", 0,
         Point2DDescriptor, 3},
        {QT_TRANSLATE_NOOP("TrackingPointFactory", "Feature Position"), R::Property, "featurePosition", 0,
         Point2DDescriptor, 3},
        {QT_TRANSLATE_NOOP("TrackingPointFactory", "Feature Dimensions"), R::Property, "featureDimensions", 0,
         Point2DDescriptor, 3},
        {QT_TRANSLATE_NOOP("TrackingPointFactory", "Search Position"), R::Property, "searchPosition", 0,
         Point2DDescriptor, 3},
        {QT_TRANSLATE_NOOP("TrackingPointFactory", "Search Dimensions"), R::Property, "searchDimensions", 0,
         Point2DDescriptor, 3},
    };
    return rows;
}

} // namespace

QString TrackingPointFactory::tr(const char* text)
{
    return QCoreApplication::translate("TrackingPointFactory", text, nullptr, -1);
}

std::shared_ptr<TreeItem> TrackingPointFactory::TrackingPointItem(const std::shared_ptr<ledra::TrackingPoint>& point)
{
    const ledra::TrackingPoint& p = Checked(point, "tracking point");
    // Every tracking point is labelled alike; the composition model numbers them.
    auto row = TreeItem::CreateObjectItem(p.ID(), tr("Tracking Point"), TypeTrackingPoint, 4115);
    // A null manager makes the first Point2DDescriptor throw std::logic_error, so no partly filled
    // row is returned.
    AppendRows(row, RowContext(p.ID(), p.Properties().get(), "TrackingPointFactory"), TrackingPointRows());
    return row;
}

} // namespace kesp::ui::common
