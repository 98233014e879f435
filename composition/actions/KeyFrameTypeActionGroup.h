#pragma once

#include "commands/KeyFrameActions.h"
#include "engines/ledra/properties/KeyFrame.h"

#include <QActionGroup>
#include <QPointer>

#include <memory>
#include <vector>

namespace kesp::ui::composition {

class KeyFrameTemporalLockAction;

/// The exclusive choice of a key frame's temporal interpolation, as menus show it: "Linear",
/// "Smooth", "Smooth In", "Smooth Out", "Manual Bezier", "Constant", each carrying its type as
/// its data. A hidden, disabled "<None>" action (data -1) comes first; checking it clears the
/// visible choice when the selected key frames do not share one type.
class KeyFrameTypeActionGroup : public QActionGroup {
    Q_OBJECT

public:
    explicit KeyFrameTypeActionGroup(QObject* parent = nullptr);
    ~KeyFrameTypeActionGroup() override;

    /// The hidden action that stands for "no common type".
    QAction* NoneAction() const { return m_none; }
    /// Checks the action of that type; any value without an action checks "<None>".
    void CheckType(int type);
    /// Checks the temporal type all the key frames share, or "<None>" when they differ; the
    /// choice is enabled exactly when there are key frames to change (false when there are none).
    bool SyncToKeyFrames(const std::vector<std::shared_ptr<ledra::KeyFrame>>& keyFrames);
    /// The same for the selected key frames whose property can be interpolated in time. `lock`
    /// (when given) is enabled while one of them is Manual Bezier and checked while all the
    /// Manual Bezier ones have locked handles. True when the choice is enabled.
    bool SyncToSelectedKeyFrames(const std::vector<common::KeyFrameActions::SelectedKeyFrame>& selected,
                                 KeyFrameTemporalLockAction* lock);

signals:
    /// The user picked a type (not emitted by CheckType or SyncToKeyFrames).
    void TypeChanged(kesp::ledra::KeyFrame::KeyFrameTemporalType type);

private:
    QPointer<QAction> m_none;
};

} // namespace kesp::ui::composition

Q_DECLARE_METATYPE(kesp::ledra::KeyFrame::KeyFrameTemporalType)
