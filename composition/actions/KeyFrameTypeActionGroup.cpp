#include "composition/actions/KeyFrameTypeActionGroup.h"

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

KeyFrameTypeActionGroup::KeyFrameTypeActionGroup(QObject* parent)
    : QActionGroup(parent)
{
    qRegisterMetaType<ledra::KeyFrame::KeyFrameTemporalType>();
    setExclusive(true);
    m_none = AddTypeAction(this, QStringLiteral("<None>"), -1);
    m_none->setVisible(false);
    m_none->setEnabled(false);
    AddTypeAction(this, tr("Linear"), ledra::KeyFrame::TemporalLinear);
    AddTypeAction(this, tr("Smooth"), ledra::KeyFrame::TemporalSmooth);
    AddTypeAction(this, tr("Smooth In"), ledra::KeyFrame::TemporalSmoothIn);
    AddTypeAction(this, tr("Smooth Out"), ledra::KeyFrame::TemporalSmoothOut);
    AddTypeAction(this, tr("Manual Bezier"), ledra::KeyFrame::TemporalManualBezier);
    AddTypeAction(this, tr("Constant"), ledra::KeyFrame::TemporalConstant);
    connect(this, &QActionGroup::triggered, this, [this](QAction* action) {
        const int type = action->data().toInt();
        if (type > 0)
            emit TypeChanged(static_cast<ledra::KeyFrame::KeyFrameTemporalType>(type));
    });
}

KeyFrameTypeActionGroup::~KeyFrameTypeActionGroup() = default;

void KeyFrameTypeActionGroup::CheckType(int type)
{
    for (QAction* action : actions()) {
        if (action != m_none && action->data().toInt() == type) {
            action->setChecked(true);
            return;
        }
    }
    m_none->setChecked(true);
}

} // namespace kesp::ui::composition
