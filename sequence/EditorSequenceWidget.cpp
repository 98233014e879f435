#include "sequence/EditorSequenceWidget.h"

#include "app/KespDocument.h"
#include "common/KespSignals.h"
#include "common/SelectionChangedMsg.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/VisualObject.h"
#include "sequence/SequenceActions.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceTools.h"
#include "widgets/TransformActionGroup.h"

#include <QAction>

#include <exception>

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

    const std::weak_ptr<SequenceModel> weakModel = model;
    m_inOutToContents = new QAction(SequenceTools::tr("Set In/Out Points To Contents"), this);
    connect(m_inOutToContents, &QAction::triggered, this, [weakModel] {
        if (const auto shown = weakModel.lock())
            SequenceTools::SetInOutToContents(shown);
    });
    // The video and the audio track lists offer the same edit over both kinds.
    m_removeEmptyTracks = new QAction(SequenceTools::tr("Remove Empty Track(s)"), this);
    connect(m_removeEmptyTracks, &QAction::triggered, this, [weakModel] {
        if (const auto shown = weakModel.lock())
            SequenceTools::RemoveEmptyTracks(shown, shown->Sequence());
    });
    m_transformActions = std::make_unique<common::TransformActionGroup>();
    const auto fitEach = [weakModel](int kind) {
        return [weakModel, kind](const std::set<ledra::VisualObjectPtr>& clips) {
            const auto shown = weakModel.lock();
            if (!shown)
                return;
            for (const auto& clip : clips) {
                if (kind < 0)
                    SequenceTools::ResetPosition(shown, clip);
                else
                    SequenceTools::FitClipsToFrame(shown, clip, kind);
            }
        };
    };
    connect(m_transformActions.get(), &common::TransformActionGroup::FitToObjectsFrame, this, fitEach(0));
    connect(m_transformActions.get(), &common::TransformActionGroup::FitToObjectsFrameWidth, this, fitEach(1));
    connect(m_transformActions.get(), &common::TransformActionGroup::FitToObjectsFrameHeight, this, fitEach(2));
    connect(m_transformActions.get(), &common::TransformActionGroup::CenterObjectsInFrame, this, fitEach(-1));
    for (QGraphicsView* view : TimelineViews()) {
        view->setContextMenuPolicy(Qt::ActionsContextMenu);
        view->addAction(m_inOutToContents);
        view->addAction(m_removeEmptyTracks);
    }
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    m_videoView->addAction(separator);
    m_videoView->addActions(m_transformActions->actions());
    UpdateTransformActions();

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

common::TransformActionGroup* EditorSequenceWidget::TransformActions() const { return m_transformActions.get(); }

QAction* EditorSequenceWidget::InOutToContentsAction() const { return m_inOutToContents; }

QAction* EditorSequenceWidget::RemoveEmptyTracksAction() const { return m_removeEmptyTracks; }

void EditorSequenceWidget::UpdateTransformActions()
{
    if (!m_transformActions)
        return;
    const auto model = std::static_pointer_cast<SequenceModel>(ObservedModel());
    std::set<std::shared_ptr<ledra::VisualObject>> clips;
    if (model) {
        try {
            for (const auto& clip : SequenceTools::SelectedVisualObjects(*model))
                if (auto visual = std::dynamic_pointer_cast<ledra::VisualObject>(clip))
                    clips.insert(std::move(visual));
        } catch (const std::exception&) {
            // A selection naming a clip the model no longer holds qualifies nothing.
            clips.clear();
        }
    }
    m_transformActions->UpdateFromVisualObjects(model ? model->Project() : nullptr, clips);
}

std::vector<QGraphicsView*> EditorSequenceWidget::TimelineViews() const { return {m_videoView, m_audioView}; }

SequenceActions* EditorSequenceWidget::Actions() const { return m_actions; }

void EditorSequenceWidget::Activated() { ++m_activations; }

int EditorSequenceWidget::ActivationCount() const { return m_activations; }

void EditorSequenceWidget::OnMessage(const common::Message& message)
{
    if (dynamic_cast<const common::SelectionChangedMsg*>(&message))
        UpdateTransformActions();
}

} // namespace kesp::ui::sequence
