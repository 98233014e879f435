/*
 * Leaves visibility to QMenuBar and stores a filter pointer; storing it neither takes ownership
 * nor installs it as an event filter.
 */
#include "widgets/KespMenuBar.h"

#include "widgets/MenuEventFilter.h"

namespace kesp::ui::common {

KespMenuBar::KespMenuBar(QWidget* parent)
    : QMenuBar(parent)
{
}

KespMenuBar::~KespMenuBar() = default;

void KespMenuBar::setVisible(bool visible) { QMenuBar::setVisible(visible); }

void KespMenuBar::SetMenuEventFilter(::MenuEventFilter* filter) { m_filter = filter; }

} // namespace kesp::ui::common
