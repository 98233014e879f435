/*
 * Stacks two editors in one panel and lets them follow the model that the base class hands over.
 * CreateContent builds both and returns the transform editor. AttachContent gives the same
 * timeline to both and shows them, and DetachContent releases and hides them.
 */
#include "shell/LayoutPanel.h"

#include "common/TimelineModel.h"
#include "editors/layout/AlignmentWidget.h"
#include "editors/layout/TransformWidget.h"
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
    m_transform = transform;
    m_alignment = new common::AlignmentWidget(this);
    Box()->addWidget(transform);
    // Stretch 1000 against the transform editor's 0 gives the spare space to the alignment editor.
    Box()->addWidget(m_alignment, 1000);
    return transform;
}

void LayoutPanel::AttachContent(const std::shared_ptr<common::CommonModel>& model)
{
    // Both editors observe timeline models, which the generic attach does not look for.
    const auto timeline = std::dynamic_pointer_cast<common::TimelineModel>(model);
    // A model that is no TimelineModel makes the cast above yield null, and both editors then
    // receive null. A destroyed editor reads as null through its QPointer and is skipped.
    if (auto* transform = qobject_cast<common::TransformWidget*>(m_transform)) {
        transform->SetModel(timeline);
        transform->show();
    }
    if (auto* alignment = qobject_cast<common::AlignmentWidget*>(m_alignment)) {
        alignment->SetModel(timeline);
        alignment->show();
    }
}

void LayoutPanel::DetachContent()
{
    if (auto* transform = qobject_cast<common::TransformWidget*>(m_transform)) {
        transform->Detach();
        transform->hide();
    }
    if (auto* alignment = qobject_cast<common::AlignmentWidget*>(m_alignment)) {
        alignment->Detach();
        alignment->hide();
    }
}

} // namespace kesp::ui
