/*
 * Builds child commands that bring named properties back to their defaults; the work lies in the
 * constructor, and the class adds no redo or undo step of its own. Each object is resolved from
 * identifier to row to property manager, and a step that finds nothing skips that object or name.
 */
#include "commands/ResetPropertiesCmd.h"

#include "commands/RemoveAllKeyFramesCmd.h"
#include "commands/SetPropertyCmd.h"
#include "common/DataUtilities.h"
#include "common/PropertyReference.h"
#include "common/TimelineModel.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/properties/PropertyManager.h"

namespace kesp::ui::common {

ResetPropertiesCmd::ResetPropertiesCmd(const std::shared_ptr<TimelineModel>& model, const std::vector<Entry>& entries,
                                       const std::optional<ledra::PropertyValue>& filter, QUndoCommand* parent)
    : CommonModelCmd(model, parent)
{
    for (const Entry& entry : entries) {
        const std::shared_ptr<TreeItem> objectRow = model->Rows().FindByID(entry.objectId);
        if (!objectRow)
            continue;
        const boost::any object = model->Object(entry.objectId, objectRow->Kind());
        const auto manager = DataUtilities::PropertyManager(objectRow->Kind(), object);
        if (!manager)
            continue;
        for (const char* name : entry.names) {
            const std::shared_ptr<TreeItem> row =
                model->Rows().FindByKey(TreeItem::MakePropertyKey(entry.objectId, name));
            if (!row || !manager->HasProperty(name))
                continue;
            const ledra::PropertyValue staticValue = manager->StaticValue(name);
            // With a filter of 5, a static 5 goes on to be reset, a static 3 is skipped, and a
            // value of another alternative goes on without being compared. Key frames are removed
            // only when there is no filter.
            if (!manager->IsStatic(name)) {
                if (filter)
                    continue;
                new RemoveAllKeyFramesCmd(model, row, this);
            } else if (filter && staticValue.which() == filter->which()
                       && !PropertyReference::ValuesEqual(staticValue, *filter)) {
                continue;
            }
            // A property already at its default needs no command here, even when the removal of
            // its key frames was added above.
            if (!manager->IsDefault(name))
                new SetPropertyCmd(model, row, manager->DefaultValue(name), staticValue, this);
        }
    }
}

ResetPropertiesCmd::~ResetPropertiesCmd() = default;

} // namespace kesp::ui::common
