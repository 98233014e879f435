/*
 * Turns the removal of a property's key frames into a list of child commands, all made at
 * construction, so this class needs no redo or undo code of its own. The row constructor resolves
 * the row to a target, the private one checks the property, and Build then adds the children.
 * Build is static and works on the command passed to it, so another command can be filled the same
 * way.
 */
#include "commands/RemoveAllKeyFramesCmd.h"

#include "commands/InsertKeyFrameCmd.h"
#include "commands/PathKeyFrames.h"
#include "commands/PropertyRowTarget.h"
#include "commands/RemoveKeyFrameCmd.h"
#include "commands/SetPropertyCmd.h"
#include "commands/ValidatedParent.h"
#include "common/CommonModel.h"
#include "common/DataUtilities.h"
#include "common/TimelineModel.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/project/ProjectSettings.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"

namespace kesp::ui::common {

RemoveAllKeyFramesCmd::RemoveAllKeyFramesCmd(const std::shared_ptr<CommonModel>& model, QUndoCommand* parent)
    : CommonModelCmd(model, parent)
{
    setText(tr("Remove All Keyframes"));
}

// The row is resolved before the delegated constructor starts, so a row that is not found throws
// before this command is attached to its parent.
RemoveAllKeyFramesCmd::RemoveAllKeyFramesCmd(const std::shared_ptr<TimelineModel>& model,
                                             const std::shared_ptr<TreeItem>& row, QUndoCommand* parent)
    : RemoveAllKeyFramesCmd(model, PropertyRowTarget::Require(*model, row), parent)
{
}

// The property is checked while the base class arguments are evaluated. A missing property
// therefore throws before the parent has this command as a child, rather than later inside Build.
RemoveAllKeyFramesCmd::RemoveAllKeyFramesCmd(const std::shared_ptr<CommonModel>& model, const PropertyRowTarget& target,
                                             QUndoCommand* parent)
    : CommonModelCmd(model,
                     ValidatedParent(parent, [&] { CheckedPropertyManager(target.kind, target.object, target.key); }))
{
    Build(this, target.kind, target.object, target.key, DefaultValue, 0);
}

RemoveAllKeyFramesCmd::~RemoveAllKeyFramesCmd() = default;

void RemoveAllKeyFramesCmd::Build(CommonModelCmd* command, int kind, const boost::any& object, const std::string& key,
                                  int mode, int time)
{
    command->setText(tr("Remove All Keyframes"));
    const std::shared_ptr<CommonModel>& model = command->Model();
    const auto manager = CheckedPropertyManager(kind, object, key);
    if (const auto path = PathOfProperty(kind, object, key))
        SetPathValuesAtTime(model, *path, time, command);
    // KeepStaticValue skips this block and adds no SetPropertyCmd. With mode 1 and time 500 the
    // new static value is the one the property has at 500 ms; mode 2 ignores the time.
    if (mode == ValueAtTime || mode == DefaultValue) {
        const std::shared_ptr<ledra::Project>& project = model->Project();
        const bool linear = project && project->Settings().UseLinearColor();
        const ledra::PropertyValue value =
            mode == ValueAtTime ? manager->ValueAtTime(key, linear, time) : manager->DefaultValue(key);
        // The new value and the current static value are both read now, before a child runs. The
        // parent command owns each child made with new.
        new SetPropertyCmd(model, kind, object, key, QString(), value, manager->StaticValue(key), command);
    }
    const ledra::KeyFrameList& list = manager->KeyFrames(key);
    // The children are only created here and remove nothing until redo, so the list stays whole
    // during the loop. Three key frames give three children, and an empty list gives none.
    for (const qvtl::QvID& id : list.Identifiers())
        new RemoveKeyFrameCmd(model, kind, object, key, list.GetByID(id), command, true);
}

} // namespace kesp::ui::common
