/*
 * Turns one key-frame action on a whole path into child undo commands on its points. The
 * path-level functions walk the points and call the matching single-point function for each
 * property, which adds a command to the given parent or does nothing. Values and key frames are
 * read while the commands are built, so they reflect the model at that moment, not at redo.
 */
#include "commands/PathKeyFrames.h"

#include "commands/KeyFrameCommands.h"
#include "commands/SetPropertyCmd.h"
#include "common/CommonModel.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/project/ProjectSettings.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"

namespace kesp::ui::common {

const char* const kPathPointProperties[3] = {"position", "leftHandle", "rightHandle"};

namespace {

bool UseLinearColor(const std::shared_ptr<CommonModel>& model)
{
    const std::shared_ptr<ledra::Project>& project = model->Project();
    return project && project->Settings().UseLinearColor();
}

} // namespace

// The match is case-sensitive: "a.curvesPath_0" counts, "curvesPath" without the underscore does
// not.
bool IsCurvesPathProperty(const std::string& key) { return key.find("curvesPath_") != std::string::npos; }

void InsertPathPointKeyFrame(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::PathPoint>& point,
                             const std::string& name, int time, QUndoCommand* parent)
{
    const ledra::PropertyManager& properties = *point->Properties();
    const ledra::KeyFrameList& list = properties.KeyFrames(name);
    // A key frame already at this time keeps its value and type.
    if (list.Exists(time))
        return;
    // The key frame takes the value the property has at this time, so adding it leaves the point
    // where it is at that time.
    const ledra::KeyFramePtr keyFrame = ledra::KeyFrame::Create(
        time, properties.ValueAtTime(name, UseLinearColor(model), time), list.DefaultTemporalType());
    // The pointer is not stored because a QUndoCommand belongs to its parent, which runs its
    // children in order and deletes them; parent must therefore not be null.
    new InsertKeyFrameCmd(model, TypePathPoint, point, name, keyFrame, parent, true);
}

void RemovePathPointKeyFrame(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::PathPoint>& point,
                             const std::string& name, int time, QUndoCommand* parent)
{
    const ledra::KeyFrameList& list = point->Properties()->KeyFrames(name);
    if (!list.Exists(time))
        return;
    new RemoveKeyFrameCmd(model, TypePathPoint, point, name, list.At(time), parent, true);
}

// Both times are plain ints with the new one first, so swapped arguments would still compile.
void MovePathPointKeyFrame(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::PathPoint>& point,
                           const std::string& name, int newTime, int oldTime, QUndoCommand* parent)
{
    const ledra::KeyFrameList& list = point->Properties()->KeyFrames(name);
    if (!list.Exists(oldTime))
        return;
    new MoveKeyFrameCmd(model, parent, TypePathPoint, point, name, list.At(oldTime)->ID(), newTime, oldTime);
}

void SetPathPointValueAtTime(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::PathPoint>& point,
                             const std::string& name, int time, QUndoCommand* parent)
{
    const ledra::PropertyManager& properties = *point->Properties();
    if (properties.IsDefault(name))
        return;
    // The value at the time comes first, then the present static value, which is the one being
    // replaced.
    new SetPropertyCmd(model, TypePathPoint, point, name, QString(),
                       properties.ValueAtTime(name, UseLinearColor(model), time), properties.StaticValue(name), parent);
}

// Goes point by point, with the three properties in array order: a path of 4 points makes 12
// calls, each adding at most one command.
template <class Each>
static void ForEachPointProperty(const ledra::MotionPath& path, Each each)
{
    for (const ledra::PathPointPtr& point : path.Points()) {
        // Empty entries in the path are skipped, as the callbacks dereference the point.
        if (!point)
            continue;
        for (const char* name : kPathPointProperties)
            each(point, std::string(name));
    }
}

void InsertPathKeyFrames(const std::shared_ptr<CommonModel>& model, const ledra::MotionPath& path, int time,
                         QUndoCommand* parent)
{
    ForEachPointProperty(path, [&](const ledra::PathPointPtr& point, const std::string& name) {
        InsertPathPointKeyFrame(model, point, name, time, parent);
    });
}

void RemovePathKeyFrames(const std::shared_ptr<CommonModel>& model, const ledra::MotionPath& path, int time,
                         QUndoCommand* parent)
{
    ForEachPointProperty(path, [&](const ledra::PathPointPtr& point, const std::string& name) {
        RemovePathPointKeyFrame(model, point, name, time, parent);
    });
}

void MovePathKeyFrames(const std::shared_ptr<CommonModel>& model, const ledra::MotionPath& path, int newTime,
                       int oldTime, QUndoCommand* parent)
{
    ForEachPointProperty(path, [&](const ledra::PathPointPtr& point, const std::string& name) {
        MovePathPointKeyFrame(model, point, name, newTime, oldTime, parent);
    });
}

void SetPathValuesAtTime(const std::shared_ptr<CommonModel>& model, const ledra::MotionPath& path, int time,
                         QUndoCommand* parent)
{
    ForEachPointProperty(path, [&](const ledra::PathPointPtr& point, const std::string& name) {
        SetPathPointValueAtTime(model, point, name, time, parent);
    });
}

} // namespace kesp::ui::common
