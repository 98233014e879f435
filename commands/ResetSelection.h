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
};

} // namespace kesp::ui::common
