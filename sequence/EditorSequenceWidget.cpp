#include "sequence/EditorSequenceWidget.h"

#include "app/KespDocument.h"
#include "common/DataField.h"
#include "common/FieldChangeMsg.h"
#include "common/KespSignals.h"
#include "common/SelectionChangedMsg.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VisualObject.h"
#include "sequence/SequenceActions.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceModelPrivate.h"
#include "sequence/SequenceTools.h"
#include "widgets/TransformActionGroup.h"

#include <QAction>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace kesp::ui::sequence {

EditorSequenceWidget::EditorSequenceWidget(const std::shared_ptr<SequenceModel>& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("EditorSequenceWidget"));
    resize(930, 480);
    setFocusPolicy(Qt::ClickFocus);
    setProperty("fill-background", QStringLiteral("panel"));
    if (model) {
        const auto actions = SequenceActions::Create(model, this, model->ID());
        m_actions = actions.get();
        model->Internal().actions = actions;
    }

    auto* row = new QHBoxLayout(this);
    row->setObjectName(QStringLiteral("horizontalLayout_4"));
    row->setSpacing(0);
    row->setContentsMargins(0, 4, 0, 0);
    row->addWidget(BuildToolColumn());
    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(BuildHeader());
    m_videoView = new QGraphicsView(this);
    m_videoView->setObjectName(QStringLiteral("graphicsViewVideoTimeline"));
    m_audioView = new QGraphicsView(this);
    m_audioView->setObjectName(QStringLiteral("graphicsViewAudioTimeline"));
    for (QGraphicsView* view : {m_videoView.data(), m_audioView.data()}) {
        view->setFocusPolicy(Qt::NoFocus);
        right->addWidget(view);
    }
    row->addLayout(right, 1);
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
}

EditorSequenceWidget::~EditorSequenceWidget()
{
    // The actions go before the widgets they were added to.
    if (const auto model = m_model.lock())
        model->Internal().actions.reset();
    SetModel(nullptr);
}

namespace {

QToolButton* MakeButton(QWidget* parent, const char* name, const char* icon, QAction* action)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFocusPolicy(Qt::NoFocus);
    button->setArrowType(Qt::LeftArrow);
    button->setProperty("icon-only", true);
    button->setProperty("no-background", true);
    button->setProperty("icon-image", QString::fromLatin1(icon));
    if (action)
        button->setDefaultAction(action);
    return button;
}

} // namespace

QWidget* EditorSequenceWidget::BuildToolColumn()
{
    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("widget_6"));
    column->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(column);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(4, 4, 4, 4);
    const struct {
        const char* name;
        const char* icon;
        int tool;
    } tools[] = {
        {"toolButtonPointer", "pointer", SequenceActions::SelectionTool},
        {"toolButtonHand", "hand", SequenceActions::DragTool},
        {"toolButtonSlice", "slice", SequenceActions::SliceTool},
        {"toolButtonSlip", "slip", SequenceActions::SlipTool},
        {"toolButtonSlide", "slide", SequenceActions::SlideTool},
        {"toolButtonRipple", "ripple", SequenceActions::RippleEditTool},
        {"toolButtonRoll", "roll", SequenceActions::RollEditTool},
        {"toolButtonStretch", "stretch", SequenceActions::RateStretchTool},
        {"toolButtonTrackSelect", "track-select-forward-menu", SequenceActions::TrackSelectTool},
    };
    for (const auto& tool : tools) {
        QToolButton* button =
            MakeButton(column, tool.name, tool.icon, m_actions ? m_actions->ToolAction(tool.tool) : nullptr);
        button->setCheckable(true);
        // Pressing and holding the track-select button offers both directions.
        if (tool.tool == SequenceActions::TrackSelectTool && m_actions)
            button->addAction(m_actions->ToolAction(SequenceActions::TrackSelectBackTool));
        layout->addWidget(button);
    }
    layout->addStretch(1);
    auto* spaced = new QWidget(column);
    spaced->setObjectName(QStringLiteral("containerSpacedToolbuttons"));
    auto* spacedLayout = new QVBoxLayout(spaced);
    spacedLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    spacedLayout->setSpacing(2);
    spacedLayout->setContentsMargins(0, 0, 0, 0);
    QToolButton* settings = MakeButton(spaced, "toolButtonSettings", "cog-properties-information",
                                       m_actions ? m_actions->SettingsAction() : nullptr);
    settings->setToolButtonStyle(Qt::ToolButtonIconOnly);
    spacedLayout->addWidget(settings);
    spacedLayout->addWidget(MakeButton(spaced, "toolButtonSyncScrolling", "sync-scroll",
                                       m_actions ? m_actions->SyncScrollingAction() : nullptr));
    spacedLayout->addWidget(
        MakeButton(spaced, "toolButtonMagnet", "magnet", m_actions ? m_actions->SnappingAction() : nullptr));
    layout->addWidget(spaced);
    return column;
}

QWidget* EditorSequenceWidget::BuildHeader()
{
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("widgetTop"));
    header->setProperty("border-bottom", true);
    header->setProperty("special-style", QStringLiteral("editor-header-right"));
    auto* layout = new QHBoxLayout(header);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    QToolButton* makeShot = MakeButton(header, "toolButtonMakeCompositeShot", "add-composite-shot",
                                       m_actions ? m_actions->MakeCompositeShotAction() : nullptr);
    makeShot->setProperty("icon-only", QVariant());
    makeShot->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(makeShot);
    layout->addSpacing(10);
    const struct {
        const char* name;
        const char* icon;
        QAction* action;
    } buttons[] = {
        {"toolButtonKeyFramePrevious", "key-frame-previous", m_actions ? m_actions->PreviousKeyFrameAction() : nullptr},
        {"toolButtonKeyFrameToggle", "key-frame-full", m_actions ? m_actions->ToggleKeyFramesAction() : nullptr},
        {"toolButtonKeyFrameNext", "key-frame-next", m_actions ? m_actions->NextKeyFrameAction() : nullptr},
        {nullptr, nullptr, nullptr},
        {"toolButtonKeyFrameTypeLinear", "key-frame", m_actions ? m_actions->LinearAction() : nullptr},
        {"toolButtonKeyFrameTypeConstant", "key-frame-hold", m_actions ? m_actions->ConstantAction() : nullptr},
        {"toolButtonKeyFrameTypeAutoSmooth", "key-frame-easy-ease", m_actions ? m_actions->SmoothAction() : nullptr},
        {"toolButtonKeyFrameTypeAutoSmoothIn", "key-frame-ease-in", m_actions ? m_actions->SmoothInAction() : nullptr},
        {"toolButtonKeyFrameTypeAutoSmoothOut", "key-frame-ease-out",
         m_actions ? m_actions->SmoothOutAction() : nullptr},
        {"toolButtonKeyFrameTypeManualBezier", "key-frame-manual-bezier",
         m_actions ? m_actions->ManualBezierAction() : nullptr},
    };
    for (const auto& entry : buttons) {
        if (!entry.name) {
            layout->addSpacing(10);
            continue;
        }
        layout->addWidget(MakeButton(header, entry.name, entry.icon, entry.action));
    }
    layout->addStretch(1);
    return header;
}

QToolButton* EditorSequenceWidget::Button(const QString& objectName) const
{
    return findChild<QToolButton*>(objectName);
}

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
    if (dynamic_cast<const common::SelectionChangedMsg*>(&message)) {
        UpdateTransformActions();
        return;
    }
    if (message.Type() != common::MsgFieldChange
        || static_cast<const common::FieldChangeMsg&>(message).field != common::FieldSequenceTimelineTool)
        return;
    if (const auto model = m_model.lock())
        UpdateTrackSelectButton(model->TimelineTool());
}

void EditorSequenceWidget::UpdateTrackSelectButton(int tool)
{
    QToolButton* button = Button(QStringLiteral("toolButtonTrackSelect"));
    if (!button || !m_actions)
        return;
    if (tool == SequenceActions::TrackSelectTool || tool == SequenceActions::TrackSelectBackTool) {
        const bool back = tool == SequenceActions::TrackSelectBackTool;
        button->setDefaultAction(m_actions->ToolAction(tool));
        button->style()->unpolish(button);
        button->setProperty("icon-image",
                            back ? QStringLiteral("track-select-backward-menu")
                                 : QStringLiteral("track-select-forward-menu"));
        button->style()->polish(button);
    }
    const QString tip = button->defaultAction() ? button->defaultAction()->toolTip() : QString();
    button->setToolTip(tr("%1\nClick-hold for reverse option.").arg(tip));
}

} // namespace kesp::ui::sequence
