#pragma once

#include <QCoreApplication>

#include <memory>

namespace kesp::ledra {
class AbstractLayer;
} // namespace kesp::ledra

namespace kesp::ui::common {

class TimelineModel;
class TreeItem;

/// Resets of properties to their defaults, each change pushed as an ordinary command (its own
/// undo entry unless the caller holds a transaction open).
class ResetSelection {
    Q_DECLARE_TR_FUNCTIONS(ResetSelection)

public:
    /// Removes the row's key frames, sets the default static value and relinks a linked 3D
    /// scale (whose row editor is a kivo::Scale3DLinkedEditor). False when nothing was pushed:
    /// a row without a property key, a row whose object the model no longer holds, or a property
    /// already at its default without key frames.
    static bool ResetProperty(const std::shared_ptr<TimelineModel>& model, const std::shared_ptr<TreeItem>& row);
    /// Resets the camera's placement ("position", "target", "orientation" and the three
    /// rotations) as one undo entry "Reset Camera"; none when nothing changed.
    static void ResetCamera(const std::shared_ptr<TimelineModel>& model,
                            const std::shared_ptr<ledra::AbstractLayer>& camera);

    /// "Reset Selection": everything selected in the model back to its defaults in one undo
    /// step; no entry when nothing changed. A selected row is never replaced itself: its
    /// properties and the rows below it are reset, and particle parts (emitter shape and
    /// trajectory, texture frame, deflector and force shapes, force type) of another than the
    /// default type are replaced by new parts of the default type.
    static void Reset(const std::shared_ptr<TimelineModel>& model);
    /// One row by its kind: a particle part is replaced or keeps its type and has its
    /// properties reset; any other row goes to ResetItemTree.
    static void ResetItem(const std::shared_ptr<TimelineModel>& model, const std::shared_ptr<TreeItem>& row);
    /// The row when it is a property row, then each child in order.
    static void ResetItemTree(const std::shared_ptr<TimelineModel>& model, const std::shared_ptr<TreeItem>& row);
};

} // namespace kesp::ui::common
