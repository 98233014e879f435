#include "shell/LayoutPanel.h"

#include "editors/AlignmentWidget.h"
#include "editors/TransformWidget.h"
#include "shell/CurrentTimeline.h"

#include <QBoxLayout>

namespace kesp::ui {

LayoutPanel::LayoutPanel(QWidget* parent)
    : TimelineFollowerPanel(common::PanelTypeLayout, CurrentTimeline::KindsBoth, parent)
{
}

LayoutPanel::~LayoutPanel() = default;

QWidget* LayoutPanel::Alignment() const { return m_alignment; }

QWidget* LayoutPanel::CreateContent()
{
    auto* transform = new common::TransformWidget(this);
    m_alignment = new common::AlignmentWidget(this);
    Box()->addWidget(transform);
    Box()->addWidget(m_alignment, 1000);
    return transform;
}

void LayoutPanel::AttachContent(const std::shared_ptr<common::CommonModel>& model)
{
    TimelineFollowerPanel::AttachContent(model);
    if (auto* alignment = qobject_cast<common::AlignmentWidget*>(m_alignment)) {
        alignment->SetModel(model);
        alignment->show();
    }
}

void LayoutPanel::DetachContent()
{
    TimelineFollowerPanel::DetachContent();
    if (auto* alignment = qobject_cast<common::AlignmentWidget*>(m_alignment)) {
        alignment->Detach();
        alignment->hide();
    }
}

} // namespace kesp::ui
