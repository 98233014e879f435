#pragma once

#include "commands/KeyFrameActions.h"
#include "engines/ledra/properties/KeyFrame.h"

#include <QActionGroup>
#include <QPointer>

#include <memory>
#include <vector>

namespace kesp::ui::composition {

/// The exclusive choice of a key frame's spatial interpolation: "Linear", "Auto Bezier",
/// "Manual Bezier", each carrying its type as its data, after a hidden, disabled "<None>"
/// action (data -1) that is checked when no common type is to be shown.
class KeyFrameSpatialTypeActionGroup : public QActionGroup {
    Q_OBJECT

public:
    explicit KeyFrameSpatialTypeActionGroup(QObject* parent = nullptr);
    ~KeyFrameSpatialTypeActionGroup() override;

    QAction* NoneAction() const { return m_none; }
    /// Checks the spatial type all the key frames share, or "<None>" when they differ; the choice
    /// is enabled exactly when there are key frames to change (false when there are none).
    bool SyncToKeyFrames(const std::vector<std::shared_ptr<ledra::KeyFrame>>& keyFrames);
    /// The same for the selected key frames of spatial properties; "Manual Bezier" shows only
    /// while one of them belongs to a 2D or 3D position.
    bool SyncToSelectedKeyFrames(const std::vector<common::KeyFrameActions::SelectedKeyFrame>& selected);

signals:
    /// The user picked a type (not emitted by SyncToKeyFrames).
    void TypeChanged(kesp::ledra::KeyFrame::KeyFrameSpatialType type);

private:
    QPointer<QAction> m_none;
};

} // namespace kesp::ui::composition

Q_DECLARE_METATYPE(kesp::ledra::KeyFrame::KeyFrameSpatialType)
