/*
 * Keeps a square widget at one of two fixed sizes and schedules a repaint when its effect instance
 * is replaced or its model sends a message.
 */
#include "editors/TonalRangeCurveWidget.h"

namespace kesp::ui::common {

TonalRangeCurveWidget::TonalRangeCurveWidget(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(NormalSide, NormalSide);
}

// Detach runs while the members of this class still exist.
TonalRangeCurveWidget::~TonalRangeCurveWidget() { Detach(); }

void TonalRangeCurveWidget::SetLarge(bool large)
{
    m_large = large;
    const int side = large ? LargeSide : NormalSide;
    setFixedSize(side, side);
}

void TonalRangeCurveWidget::SetEffectInstance(const std::shared_ptr<ledra::EffectInstance>& effect)
{
    m_effect = effect;
    update();
}

void TonalRangeCurveWidget::OnMessage(const Message& message)
{
    Q_UNUSED(message);
    update();
}

} // namespace kesp::ui::common
