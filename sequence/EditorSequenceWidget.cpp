#include "sequence/EditorSequenceWidget.h"

#include "app/KespDocument.h"
#include "common/KespSignals.h"
#include "sequence/SequenceActions.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceTools.h"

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
    // The trimmer's insert and overlay land at the playhead while this sequence is the timeline
    // the viewer shows.
    const auto document = model ? model->Document() : nullptr;
    if (const auto hub = document ? document->Signals() : nullptr) {
        const std::weak_ptr<SequenceModel> weak = model;
        connect(hub.get(), &common::KespSignals::InsertTrimmerAsset, this, [weak](const ledra::AssetPtr& asset) {
            const auto shown = weak.lock();
            if (shown && asset && shown->IsRecordedTimeline())
                SequenceTools::InsertClips(shown, asset, shown->PlayheadFrame());
        });
        connect(hub.get(), &common::KespSignals::OverlayTrimmerAsset, this, [weak](const ledra::AssetPtr& asset) {
            const auto shown = weak.lock();
            if (shown && asset && shown->IsRecordedTimeline())
                SequenceTools::OverlayClips(shown, asset, shown->PlayheadFrame(), nullptr, nullptr);
        });
    }
}

EditorSequenceWidget::~EditorSequenceWidget() = default;

std::vector<QGraphicsView*> EditorSequenceWidget::TimelineViews() const { return {m_videoView, m_audioView}; }

SequenceActions* EditorSequenceWidget::Actions() const { return m_actions; }

void EditorSequenceWidget::Activated() { ++m_activations; }

int EditorSequenceWidget::ActivationCount() const { return m_activations; }

void EditorSequenceWidget::OnMessage(const common::Message&) { }

} // namespace kesp::ui::sequence
