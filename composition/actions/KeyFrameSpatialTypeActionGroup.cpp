/*
 * Offers the spatial interpolation types as one exclusive choice and keeps the checked entry in
 * step with the selected key frames. A pick travels outward as TypeChanged, and the selection
 * travels inward through SyncToSelectedKeyFrames, which filters the key frames and hands them to
 * SyncToKeyFrames. The shared type_actions helpers create, check and read the entries.
 */
#include "composition/actions/KeyFrameSpatialTypeActionGroup.h"

#include "composition/actions/TypeActions.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"

namespace kesp::ui::composition {

KeyFrameSpatialTypeActionGroup::KeyFrameSpatialTypeActionGroup(QObject* parent)
    : QActionGroup(parent)
{
    // Registration lets the enum travel as a signal argument through queued connections.
    qRegisterMetaType<ledra::KeyFrame::KeyFrameSpatialType>();
    setExclusive(true);
    // Added first, so the later entries start at index 1. SyncToSelectedKeyFrames finds Manual
    // Bezier by its position, 3, and depends on this order.
    m_none = type_actions::AddNone(this);
    type_actions::Add(this, tr("Linear"), ledra::KeyFrame::SpatialLinear,
                      tr("Convert selected keyframe(s) to Linear spatial interpolation"));
    type_actions::Add(this, tr("Auto Bezier"), ledra::KeyFrame::SpatialAutoBezier,
                      tr("Convert selected keyframe(s) to Auto Bezier spatial interpolation"));
    type_actions::Add(this, tr("Manual Bezier"), ledra::KeyFrame::SpatialManualBezier,
                      tr("Convert selected keyframe(s) to Manual Bezier spatial interpolation"));
    connect(this, &QActionGroup::triggered, this, [this](QAction* action) {
        emit TypeChanged(static_cast<ledra::KeyFrame::KeyFrameSpatialType>(type_actions::PickedType(action)));
    });
}

KeyFrameSpatialTypeActionGroup::~KeyFrameSpatialTypeActionGroup() = default;

bool KeyFrameSpatialTypeActionGroup::SyncToKeyFrames(const std::vector<std::shared_ptr<ledra::KeyFrame>>& keyFrames)
{
    return type_actions::Sync(this, m_none, keyFrames,
                              [](const ledra::KeyFrame& keyFrame) { return int(keyFrame.SpatialType()); });
}

bool KeyFrameSpatialTypeActionGroup::SyncToSelectedKeyFrames(
    const std::vector<common::KeyFrameActions::SelectedKeyFrame>& selected)
{
    std::vector<std::shared_ptr<ledra::KeyFrame>> keyFrames;
    bool manualBezier = false;
    for (const auto& entry : selected) {
        // Key frames of properties that are not spatial are left out, so they neither affect the
        // common type nor enable the choice.
        if (!entry.properties->IsSpatial(entry.key))
            continue;
        keyFrames.push_back(entry.keyFrame);
        const auto kind = entry.properties->KeyFrames(entry.key).SpatialType();
        // One 2D or 3D property is enough to show Manual Bezier, even if the other spatial
        // properties are of another kind.
        manualBezier =
            manualBezier || kind == ledra::KeyFrameList::SpatialData_2D || kind == ledra::KeyFrameList::SpatialData_3D;
    }
    if (QAction* manual = actions().value(3))
        manual->setVisible(manualBezier);
    return SyncToKeyFrames(keyFrames);
}

} // namespace kesp::ui::composition
