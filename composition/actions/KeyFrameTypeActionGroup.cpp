#include "composition/actions/KeyFrameTypeActionGroup.h"

#include "composition/actions/TypeActions.h"

namespace kesp::ui::composition {

KeyFrameTypeActionGroup::KeyFrameTypeActionGroup(QObject* parent)
    : QActionGroup(parent)
{
    qRegisterMetaType<ledra::KeyFrame::KeyFrameTemporalType>();
    setExclusive(true);
    m_none = type_actions::AddNone(this);
    type_actions::Add(this, tr("Linear"), ledra::KeyFrame::TemporalLinear);
    type_actions::Add(this, tr("Smooth"), ledra::KeyFrame::TemporalSmooth);
    type_actions::Add(this, tr("Smooth In"), ledra::KeyFrame::TemporalSmoothIn);
    type_actions::Add(this, tr("Smooth Out"), ledra::KeyFrame::TemporalSmoothOut);
    type_actions::Add(this, tr("Manual Bezier"), ledra::KeyFrame::TemporalManualBezier);
    type_actions::Add(this, tr("Constant"), ledra::KeyFrame::TemporalConstant);
    connect(this, &QActionGroup::triggered, this, [this](QAction* action) {
        const int type = action->data().toInt();
        if (type > 0)
            emit TypeChanged(static_cast<ledra::KeyFrame::KeyFrameTemporalType>(type));
    });
}

KeyFrameTypeActionGroup::~KeyFrameTypeActionGroup() = default;

void KeyFrameTypeActionGroup::CheckType(int type) { type_actions::Check(this, m_none, type); }

} // namespace kesp::ui::composition
