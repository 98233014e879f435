#include "sequence/EditorSequenceWidget.h"

#include "sequence/SequenceActions.h"
#include "sequence/SequenceModel.h"

#include <QGraphicsView>
#include <QVBoxLayout>

namespace kesp::ui::sequence {

EditorSequenceWidget::EditorSequenceWidget(const std::shared_ptr<SequenceModel>& model, QWidget* parent)
    : QWidget(parent)
    , m_videoView(new QGraphicsView(this))
    , m_audioView(new QGraphicsView(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_videoView);
    layout->addWidget(m_audioView);
    m_actions = new SequenceActions(this);
    SetModel(model);
}

EditorSequenceWidget::~EditorSequenceWidget() = default;

std::vector<QGraphicsView*> EditorSequenceWidget::TimelineViews() const { return {m_videoView, m_audioView}; }

SequenceActions* EditorSequenceWidget::Actions() const { return m_actions; }

void EditorSequenceWidget::Activated() { ++m_activations; }

int EditorSequenceWidget::ActivationCount() const { return m_activations; }

void EditorSequenceWidget::OnMessage(const common::Message&) { }

} // namespace kesp::ui::sequence
