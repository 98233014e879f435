#include "commands/PropertyRowTarget.h"

#include "common/DataUtilities.h"
#include "common/TimelineModel.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"

#include <stdexcept>

namespace kesp::ui::common {

std::shared_ptr<ledra::PropertyManager> PropertyRowTarget::Manager() const
{
    return DataUtilities::PropertyManager(kind, object);
}

bool PropertyRowTarget::Resolve(const TimelineModel& model, const std::shared_ptr<TreeItem>& row,
                                PropertyRowTarget& target)
{
    if (!row)
        return false;
    const std::shared_ptr<TreeItem> objectRow = model.Rows().FindByID(row->OwnerID());
    if (!objectRow)
        return false;
    boost::any object = model.Object(objectRow->ID(), objectRow->Kind());
    if (object.empty())
        return false;
    target.kind = objectRow->Kind();
    target.objectId = objectRow->ID();
    target.object = std::move(object);
    target.key = row->PropertyKey();
    target.label = row->Label();
    return true;
}

PropertyRowTarget PropertyRowTarget::Require(const TimelineModel& model, const std::shared_ptr<TreeItem>& row)
{
    PropertyRowTarget target;
    if (!Resolve(model, row, target))
        throw std::logic_error("property row not found");
    return target;
}

} // namespace kesp::ui::common
