#include "composition/actions/KeyFrameSpatialTypeActionGroup.h"

#include "composition/actions/TypeActions.h"

namespace kesp::ui::composition {

KeyFrameSpatialTypeActionGroup::KeyFrameSpatialTypeActionGroup(QObject* parent)
    : QActionGroup(parent)
{
    qRegisterMetaType<ledra::KeyFrame::KeyFrameSpatialType>();
    setExclusive(true);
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

} // namespace kesp::ui::composition
