/*
 * Gives a nested part of the docking tree its own widget, identity and layout, with the layout
 * installed on construction.
 */
#include "shell/docking/ContainerGroup.h"

#include "shell/docking/ContainerLayout.h"

namespace kesp::ui {

ContainerGroup::ContainerGroup(QWidget* parent)
    : QWidget(parent)
    , m_id(qvtl::QvID::Generate())
    , m_layout(new ContainerLayout(this))
{
    setObjectName(QStringLiteral("ContainerGroup"));
}

ContainerGroup::~ContainerGroup() = default;

ContainerLayout* ContainerGroup::Layout() const { return m_layout; }

} // namespace kesp::ui
