/*
 * Hosts a 360-degree preview in a panel that follows the current timeline. CreateContent() makes
 * an empty holder, the first AttachContent() that has both a document and a timeline puts the
 * preview into it, and later calls only hand over the new model. Around a move or an undock,
 * painting is stopped and the GL resources are released, then painting starts again.
 */
#include "shell/Preview360Panel.h"

#include "common/application/KespDocument.h"
#include "dialogs/Preview360VideoPanelWidget.h"
#include "shell/CurrentTimeline.h"

#include <QVBoxLayout>

namespace kesp::ui {

Preview360Panel::Preview360Panel(QWidget* parent)
    : TimelineFollowerPanel(common::PanelTypePreview360, CurrentTimeline::KindsBoth, parent, -1)
{
}

Preview360Panel::~Preview360Panel() = default;

common::Preview360VideoPanelWidget* Preview360Panel::Preview() const { return m_preview; }

QWidget* Preview360Panel::CreateContent()
{
    // The preview needs the timeline's model from the start; it is made on the first attach.
    auto* holder = new QWidget(this);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    return holder;
}

void Preview360Panel::AttachContent(const std::shared_ptr<common::CommonModel>& model)
{
    const auto timeline = std::dynamic_pointer_cast<common::TimelineModel>(model);
    QWidget* holder = Content();
    // If the window system, the document or the timeline is absent, m_preview stays null and the
    // holder stays empty, so the next attach tries again.
    if (!m_preview) {
        const auto windowSystem = Model();
        const auto document = windowSystem ? windowSystem->Document() : nullptr;
        if (document && timeline) {
            m_preview = new common::Preview360VideoPanelWidget(document, timeline, holder);
            holder->layout()->addWidget(m_preview);
        }
    } else {
        m_preview->Preview()->SetModel(timeline);
    }
    holder->show();
}

// Does nothing before the first successful attach, since the panel can be moved or undocked while
// it has no preview.
void Preview360Panel::SetPainting(bool enabled)
{
    if (!m_preview)
        return;
    common::Preview360VideoWidget* preview = m_preview->Preview();
    if (enabled) {
        preview->SetPaintingEnabled(true);
        // Queues a repaint, so the picture returns without waiting for some other event to cause
        // one.
        preview->update();
    } else {
        // Painting goes off before the resources are released, so that a paint does not run
        // against resources that are already gone.
        preview->SetPaintingEnabled(false);
        preview->ReleaseGLResources();
    }
}

void Preview360Panel::BeforeMove()
{
    TimelineFollowerPanel::BeforeMove();
    SetPainting(false);
}

void Preview360Panel::AfterMove()
{
    TimelineFollowerPanel::AfterMove();
    SetPainting(true);
}

void Preview360Panel::BeforeUndock()
{
    TimelineFollowerPanel::BeforeUndock();
    SetPainting(false);
}

void Preview360Panel::AfterUndock()
{
    TimelineFollowerPanel::AfterUndock();
    SetPainting(true);
}

} // namespace kesp::ui
