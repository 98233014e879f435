/*
 * Offers the temporal interpolation types as one exclusive choice and mirrors the selected key
 * frames in it. A pick goes out as TypeChanged; the reverse path filters the selection to key
 * frames that can be interpolated in time, checks their common type and then sets the temporal
 * lock from the same filtered list. Creating, checking and reading the entries is left to the
 * shared type_actions helpers.
 */
#include "composition/actions/KeyFrameTypeActionGroup.h"

#include "composition/actions/KeyFrameTemporalLockAction.h"
#include "composition/actions/TypeActions.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"

namespace kesp::ui::composition {

KeyFrameTypeActionGroup::KeyFrameTypeActionGroup(QObject* parent)
    : QActionGroup(parent)
{
    qRegisterMetaType<ledra::KeyFrame::KeyFrameTemporalType>();
    setExclusive(true);
    m_none = type_actions::AddNone(this);
    type_actions::Add(this, tr("Linear"), ledra::KeyFrame::TemporalLinear,
                      tr("Convert selected keyframe(s) to Linear"));
    type_actions::Add(this, tr("Smooth"), ledra::KeyFrame::TemporalSmooth,
                      tr("Convert selected keyframe(s) to Smooth"));
    type_actions::Add(this, tr("Smooth In"), ledra::KeyFrame::TemporalSmoothIn,
                      tr("Convert selected keyframe(s) to Smooth In"));
    type_actions::Add(this, tr("Smooth Out"), ledra::KeyFrame::TemporalSmoothOut,
                      tr("Convert selected keyframe(s) to Smooth Out"));
    type_actions::Add(this, tr("Manual Bezier"), ledra::KeyFrame::TemporalManualBezier,
                      tr("Convert selected keyframe(s) to Manual Bezier"));
    type_actions::Add(this, tr("Constant"), ledra::KeyFrame::TemporalConstant,
                      tr("Convert selected keyframe(s) to Constant"));
    // The group's triggered signal follows a user's activation and not setChecked, so checking an
    // entry from code does not come back as an edit.
    connect(this, &QActionGroup::triggered, this, [this](QAction* action) {
        emit TypeChanged(static_cast<ledra::KeyFrame::KeyFrameTemporalType>(type_actions::PickedType(action)));
    });
}

KeyFrameTypeActionGroup::~KeyFrameTypeActionGroup() = default;

void KeyFrameTypeActionGroup::CheckType(int type) { type_actions::Check(this, m_none, type); }

bool KeyFrameTypeActionGroup::SyncToKeyFrames(const std::vector<std::shared_ptr<ledra::KeyFrame>>& keyFrames)
{
    return type_actions::Sync(this, m_none, keyFrames,
                              [](const ledra::KeyFrame& keyFrame) { return int(keyFrame.TemporalType()); });
}

bool KeyFrameTypeActionGroup::SyncToSelectedKeyFrames(
    const std::vector<common::KeyFrameActions::SelectedKeyFrame>& selected, KeyFrameTemporalLockAction* lock)
{
    std::vector<std::shared_ptr<ledra::KeyFrame>> keyFrames;
    for (const auto& entry : selected) {
        // The property's key frame list decides this, not the key frame itself.
        if (entry.properties->KeyFrames(entry.key).CanTemporallyInterpolate())
            keyFrames.push_back(entry.keyFrame);
    }
    const bool enabled = SyncToKeyFrames(keyFrames);
    // The lock is optional, and the result concerns the type choice alone, so it is the same with
    // or without one.
    if (!lock)
        return enabled;
    bool anyManual = false;
    // Starts true so that one unlocked Manual Bezier key frame can turn it false. With none at all
    // it stays true, which is why anyManual is tested again before checking the lock.
    bool allLocked = true;
    for (const auto& keyFrame : keyFrames) {
        if (keyFrame->TemporalType() != ledra::KeyFrame::TemporalManualBezier)
            continue;
        anyManual = true;
        allLocked = allLocked && keyFrame->AreTemporalControlPointsLocked();
    }
    // One Linear, one locked Manual Bezier and one unlocked Manual Bezier give an enabled but
    // unchecked lock; without the unlocked one it would be checked.
    lock->setEnabled(anyManual);
    lock->setChecked(anyManual && allLocked);
    return enabled;
}

} // namespace kesp::ui::composition
