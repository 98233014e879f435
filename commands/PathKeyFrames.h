#pragma once

#include <boost/any.hpp>

#include <memory>
#include <string>

class QUndoCommand;

namespace kesp::ledra {
class MotionPath;
class PathPoint;
} // namespace kesp::ledra

namespace kesp::ui::common {

class CommonModel;

// A key frame of a mask's "motionPath" stands for key frames at the same time on "position",
// "leftHandle" and "rightHandle" of every point of the mask's path. These functions add the
// child commands that carry those point key frames along with the path's own; each adds
// nothing where the point has nothing to do.

/// The point properties a path key frame stands for, in order.
extern const char* const kPathPointProperties[3];

/// True when the key names a channel curve of the curves effect ("curvesPath_" anywhere).
bool IsCurvesPathProperty(const std::string& key);

/// An InsertKeyFrameCmd with the point's value at `time`, unless the point has a key frame there.
void InsertPathPointKeyFrame(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::PathPoint>& point,
                             const std::string& name, int time, QUndoCommand* parent);
/// A RemoveKeyFrameCmd for the point's key frame at `time`, when there is one.
void RemovePathPointKeyFrame(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::PathPoint>& point,
                             const std::string& name, int time, QUndoCommand* parent);
/// A MoveKeyFrameCmd for the point's key frame at `oldTime`, when there is one.
void MovePathPointKeyFrame(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::PathPoint>& point,
                           const std::string& name, int newTime, int oldTime, QUndoCommand* parent);
/// A SetPropertyCmd setting the static value to the value at `time`, unless the property is at
/// its default.
void SetPathPointValueAtTime(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::PathPoint>& point,
                             const std::string& name, int time, QUndoCommand* parent);

/// The same for the three properties of every point of the path, in path order.
void InsertPathKeyFrames(const std::shared_ptr<CommonModel>& model, const ledra::MotionPath& path, int time,
                         QUndoCommand* parent);
void RemovePathKeyFrames(const std::shared_ptr<CommonModel>& model, const ledra::MotionPath& path, int time,
                         QUndoCommand* parent);
void MovePathKeyFrames(const std::shared_ptr<CommonModel>& model, const ledra::MotionPath& path, int newTime,
                       int oldTime, QUndoCommand* parent);
void SetPathValuesAtTime(const std::shared_ptr<CommonModel>& model, const ledra::MotionPath& path, int time,
                         QUndoCommand* parent);

} // namespace kesp::ui::common
