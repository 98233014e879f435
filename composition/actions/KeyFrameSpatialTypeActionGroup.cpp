#include "composition/actions/KeyFrameSpatialTypeActionGroup.h"

#include "composition/actions/TypeActions.h"

namespace kesp::ui::composition {

KeyFrameSpatialTypeActionGroup::KeyFrameSpatialTypeActionGroup(QObject* parent)
    : QActionGroup(parent)
{
    qRegisterMetaType<ledra::KeyFrame::KeyFrameSpatialType>();
    setExclusive(true);
    m_none = type_actions::AddNone(this);
    type_actions::Add(this, tr("Linear"), ledra::KeyFrame::SpatialLinear);
    type_actions::Add(this, tr("Auto Bezier"), ledra::KeyFrame::SpatialAutoBezier);
    type_actions::Add(this, tr("Manual Bezier"), ledra::KeyFrame::SpatialManualBezier);
    connect(this, &QActionGroup::triggered, this, [this](QAction* action) {
        const int type = action->data().toInt();
        if (type > 0)
            emit TypeChanged(static_cast<ledra::KeyFrame::KeyFrameSpatialType>(type));
    });
}

KeyFrameSpatialTypeActionGroup::~KeyFrameSpatialTypeActionGroup() = default;

void KeyFrameSpatialTypeActionGroup::SyncToKeyFrames(const std::set<std::shared_ptr<ledra::KeyFrame>>& keyFrames)
{
    int shared = -1;
    for (const auto& keyFrame : keyFrames) {
        if (!keyFrame)
            continue;
        const int type = keyFrame->SpatialType();
        if (shared == -1) {
            shared = type;
        } else if (shared != type) {
            shared = -1;
            break;
        }
    }
    type_actions::Check(this, m_none, shared);
    setEnabled(!keyFrames.empty());
    // The hidden stand-in stays disabled whatever the group's state.
    m_none->setEnabled(false);
}

} // namespace kesp::ui::composition
