/*
 * Shows video scopes in a panel that follows the current timeline. The first attach that has both
 * a document and a timeline creates the scopes inside an empty holder, and later attaches give
 * them the new model. Detaching hides the holder but keeps the scopes for the next attach.
 */
#include "shell/ScopesPanel.h"

#include "common/application/KespDocument.h"
#include "dialogs/ScopesPanelWidget.h"
#include "shell/CurrentTimeline.h"

#include <QVBoxLayout>

namespace kesp::ui {

ScopesPanel::ScopesPanel(QWidget* parent)
    : TimelineFollowerPanel(common::PanelTypeScopes, CurrentTimeline::KindsBoth, parent, -1)
{
}

ScopesPanel::~ScopesPanel() = default;

common::ScopesPanelWidget* ScopesPanel::Scopes() const { return m_scopes; }

QWidget* ScopesPanel::CreateContent()
{
    // The scopes need the timeline's model from the start; they are made on the first attach.
    auto* holder = new QWidget(this);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    return holder;
}

void ScopesPanel::AttachContent(const std::shared_ptr<common::CommonModel>& model)
{
    const auto timeline = std::dynamic_pointer_cast<common::TimelineModel>(model);
    QWidget* holder = Content();
    if (!m_scopes) {
        const auto windowSystem = Model();
        const auto document = windowSystem ? windowSystem->Document() : nullptr;
        if (document && timeline) {
            m_scopes = new common::ScopesPanelWidget(document, timeline, holder);
            holder->layout()->addWidget(m_scopes);
            // CurrentChanged() has no effect while m_scopes is null, so the present state must be
            // read once here; otherwise new scopes would not learn it until the next change.
            m_scopes->SetScopeDazezovEnabled(IsCurrent());
        }
    } else {
        m_scopes->SetModel(timeline);
    }
    holder->show();
}

void ScopesPanel::DetachContent()
{
    // A detach can come before any scopes were made, so they are checked apart from the holder.
    if (m_scopes)
        m_scopes->Detach();
    if (QWidget* holder = Content())
        holder->hide();
}

void ScopesPanel::CurrentChanged(bool isCurrent)
{
    TimelineFollowerPanel::CurrentChanged(isCurrent);
    if (m_scopes)
        m_scopes->SetScopeDazezovEnabled(isCurrent);
}

} // namespace kesp::ui
