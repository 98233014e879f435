#include "editors/LifeTimeWidget.h"

namespace kesp::ui::composition {

LifeTimeWidget::LifeTimeWidget(const qvtl::QvID&, QWidget* parent)
    : QWidget(parent)
{
}

LifeTimeWidget::~LifeTimeWidget() = default;

void LifeTimeWidget::OnMessage(const common::Message&) { }

} // namespace kesp::ui::composition
