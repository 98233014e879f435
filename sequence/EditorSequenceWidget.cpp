#include "sequence/EditorSequenceWidget.h"

#include "app/KespDocument.h"
#include "common/KespSignals.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "sequence/RippleEditTools.h"
#include "sequence/SequenceActions.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceTools.h"

#include <QAction>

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
    m_model = model;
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
        // The trimmer's in and out points of a clip of this sequence.
        const auto owned = [weak](const ledra::SequenceObjectPtr& object) {
            const auto shown = weak.lock();
            return shown && object && shown->Sequence() && shown->Sequence()->FindObjectByID(object->ID()) == object
                ? shown
                : nullptr;
        };
        connect(hub.get(), &common::KespSignals::TrimSequenceObjectStart, this,
                [owned](const ledra::SequenceObjectPtr& object, ledra::FrameNumber frame) {
                    if (const auto shown = owned(object))
                        SequenceTools::TrimSequenceObjectStart(shown, object, static_cast<int>(frame));
                });
        connect(hub.get(), &common::KespSignals::TrimSequenceObjectEnd, this,
                [owned](const ledra::SequenceObjectPtr& object, ledra::FrameNumber frame) {
                    if (const auto shown = owned(object))
                        SequenceTools::TrimSequenceObjectEnd(shown, object, static_cast<int>(frame));
                });
    }
    connect(m_actions->RippleDeleteAction(), &QAction::triggered, this, [this] { RippleDeleteSelection(); });
}

void EditorSequenceWidget::RippleDeleteSelection()
{
    const auto shown = m_model.lock();
    if (!shown || !shown->Sequence())
        return;
    const SequenceTools::ObjectSet clips = SequenceTools::SelectedSequenceObjects(*shown);
    RippleEditTools::TrackSet participants;
    if (!RippleEditTools::CanRippleDeleteClip(*shown->Sequence(), clips, &participants))
        return;
    SequenceEditRecords records;
    RippleEditTools::RippleDeleteClips(shown, participants, clips, records);
}

EditorSequenceWidget::~EditorSequenceWidget() = default;

std::vector<QGraphicsView*> EditorSequenceWidget::TimelineViews() const { return {m_videoView, m_audioView}; }

SequenceActions* EditorSequenceWidget::Actions() const { return m_actions; }

void EditorSequenceWidget::Activated() { ++m_activations; }

int EditorSequenceWidget::ActivationCount() const { return m_activations; }

void EditorSequenceWidget::OnMessage(const common::Message&) { }

} // namespace kesp::ui::sequence
