#include "composition/actions/KeyFrameSpatialTypeActionGroup.h"

#include <QAction>

namespace kesp::ui::composition {

namespace {

QAction* AddTypeAction(QActionGroup* group, const QString& text, int type)
{
    auto* action = new QAction(text, group);
    action->setCheckable(true);
    action->setData(type);
    group->addAction(action);
    return action;
}

} // namespace

KeyFrameSpatialTypeActionGroup::KeyFrameSpatialTypeActionGroup(QObject* parent)
    : QActionGroup(parent)
{
    qRegisterMetaType<ledra::KeyFrame::KeyFrameSpatialType>();
    setExclusive(true);
    m_none = AddTypeAction(this, QStringLiteral("<None>"), -1);
    m_none->setVisible(false);
    m_none->setEnabled(false);
    AddTypeAction(this, tr("Linear"), ledra::KeyFrame::SpatialLinear);
    AddTypeAction(this, tr("Auto Bezier"), ledra::KeyFrame::SpatialAutoBezier);
    AddTypeAction(this, tr("Manual Bezier"), ledra::KeyFrame::SpatialManualBezier);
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
    QAction* checked = m_none;
    for (QAction* action : actions()) {
        if (action != m_none && action->data().toInt() == shared)
            checked = action;
    }
    checked->setChecked(true);
    setEnabled(!keyFrames.empty());
    // The hidden stand-in stays disabled whatever the group's state.
    m_none->setEnabled(false);
}

} // namespace kesp::ui::composition
