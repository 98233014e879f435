/*
 * Turns the untyped value a model returns for a row into a typed variant, by testing one shared
 * pointer type after another. A null row, an empty value, a null pointer inside it or any other
 * type ends in the same std::runtime_error.
 */
#include "timeline/TopLevelObject.h"

#include "common/DataType.h"
#include "common/TimelineModel.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/Transition.h"

#include <stdexcept>

namespace kesp::ui::common {

TopLevelObject FindTopLevelObject(const TimelineModel& model, const std::shared_ptr<TreeItem>& row)
{
    const boost::any top = row ? model.TopLevelObject(row->ID(), TypeNone) : boost::any();
    // The pointer form of any_cast returns null on a mismatch instead of throwing, and it matches
    // only the exact stored type.
    if (const auto* layer = boost::any_cast<std::shared_ptr<ledra::AbstractLayer>>(&top); layer && *layer)
        return *layer;
    if (const auto* object = boost::any_cast<std::shared_ptr<ledra::AbstractSequenceObject>>(&top); object && *object)
        return *object;
    if (const auto* track = boost::any_cast<std::shared_ptr<ledra::AbstractSequenceTrack>>(&top); track && *track)
        return *track;
    if (const auto* transition = boost::any_cast<std::shared_ptr<ledra::Transition>>(&top); transition && *transition)
        return *transition;
    throw std::runtime_error("unsupported top level type");
}

TopLevelObject TopLevelObjectOf(const std::shared_ptr<TimelineModel>& model, const std::shared_ptr<TreeItem>& row)
{
    // Tested before the dereference below, since FindTopLevelObject() takes a reference.
    if (!model)
        throw std::runtime_error("unsupported top level type");
    return FindTopLevelObject(*model, row);
}

} // namespace kesp::ui::common
