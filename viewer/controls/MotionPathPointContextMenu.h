#pragma once

#include "composition/actions/KeyFrameSpatialTypeActionGroup.h"
#include "composition/actions/KeyFrameTypeActionGroup.h"

#include <QMenu>
#include <QPointer>

#include <memory>

namespace kesp::ui::common {
class CommonModel;
}

namespace kesp::ui::viewer {

/// The right-click menu of a motion path point: the temporal and spatial interpolation of the
/// selected key frames, locking of their spatial tangents, and removal. Each entry is one undo
/// step on the model's selected key frames; an entry does nothing once the model is gone. The
/// check states follow the selection each time the menu is about to show.
class MotionPathPointContextMenu : public QMenu {
    Q_OBJECT

public:
    explicit MotionPathPointContextMenu(const std::shared_ptr<common::CommonModel>& model);
    ~MotionPathPointContextMenu() override;

    void SyncToSelection();

    composition::KeyFrameTypeActionGroup* TemporalGroup() const { return m_temporalGroup; }
    composition::KeyFrameSpatialTypeActionGroup* SpatialGroup() const { return m_spatialGroup; }
    QAction* LockAction() const { return m_lockAction; }
    QAction* RemoveAction() const { return m_removeAction; }

private:
    std::weak_ptr<common::CommonModel> m_model;
    QPointer<composition::KeyFrameTypeActionGroup> m_temporalGroup;
    QPointer<composition::KeyFrameSpatialTypeActionGroup> m_spatialGroup;
    QPointer<QAction> m_lockAction;
    QPointer<QAction> m_removeAction;
};

} // namespace kesp::ui::viewer
