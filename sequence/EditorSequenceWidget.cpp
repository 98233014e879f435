/*
 * Builds the sequence editor's panel (tool column, header, time bar, track lists and timelines)
 * and keeps its views in step. The constructor creates the actions, builds the views, gives them
 * the model and then connects them; a scroll in one view is passed on to the others, and a zoom
 * goes through ApplyZoom. Mouse events of the two timelines pass through eventFilter, which draws
 * the slice line or drives a rubber band that UpdateBand turns into a selection message. The model
 * is held weakly and locked at each use, and the views and timers live in `d`, which the
 * destructor clears after the views are gone.
 */
#include "sequence/EditorSequenceWidget.h"

#include "commands/InsertEffectInstanceCmd.h"
#include "commands/InsertTrackCmd.h"
#include "commands/SequenceTiming.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/ExpandMsg.h"
#include "common/FieldChangeMsg.h"
#include "common/KespSignals.h"
#include "common/PanelType.h"
#include "common/SelectionChangedMsg.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/plugin/AbstractPlugin.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/VisualObject.h"
#include "exportpanel/ExportTimelineMenu.h"
#include "render/RenderCache.h"
#include "render/RenderManager.h"
#include "sequence/SequenceActions.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceModelPrivate.h"
#include "sequence/SequenceTools.h"
#include "sequence/timeline/SequenceTimelineGpxView.h"
#include "sequence/timeline/headers/AudioTrackListGpxView.h"
#include "sequence/timeline/headers/TrackOptionsButton.h"
#include "sequence/timeline/headers/VideoTrackListGpxView.h"
#include "timeline/ScaleControlWidget.h"
#include "timeline/Snapping.h"
#include "timeline/SnappingOverlayWidget.h"
#include "timeline/TimebarGraphicsView.h"
#include "timeline/TimelineDurationSpinBox.h"
#include "widgets/ElidedToolButton.h"
#include "widgets/TransformActionGroup.h"

#include <QAction>
#include <QApplication>
#include <QBasicTimer>
#include <QCursor>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRubberBand>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

namespace kesp::ui::sequence {

namespace {

constexpr int kBandVideo = 101;
constexpr int kBandAudio = 102;
// A press that hits an item of this type or of one of the two clip types below belongs to the
// item, and eventFilter starts no rubber band there.
constexpr int kEdgeHandleType = QGraphicsItem::UserType + 1301;
// The number added to UserType is also the key of the clip's kind in a selection: UpdateBand gets
// it back by subtracting UserType. The numbers of both clip types therefore have to change
// together with those keys.
constexpr int kVisualClipType = QGraphicsItem::UserType + 1203;
constexpr int kAudioClipType = QGraphicsItem::UserType + 1204;
// How long scrolling and zooming must rest before film strips and waveforms are updated; each
// further movement starts the wait again.
constexpr int kPreviewDelayMs = 500;
constexpr int kAutoScrollMs = 10;
// Width in pixels of the zone along the edges in which a rubber band drag starts to scroll.
constexpr int kAutoScrollMargin = 40;

// The overlay lets mouse events through, so the views under it keep working while something is
// drawn over them. It is raised here, but the views are created later and then lie above it, which
// is why LayoutOverlays raises it again.
QWidget* MakeTransparentOverlay(QWidget* parent)
{
    auto* overlay = new QWidget(parent);
    QPalette palette = overlay->palette();
    palette.setColor(QPalette::Window, Qt::transparent);
    overlay->setPalette(palette);
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    overlay->setAutoFillBackground(true);
    overlay->raise();
    return overlay;
}

// The indicator is a child of its overlay, so its geometry is in the overlay's coordinates and it
// moves with the overlay. It stays hidden until ShowDropIndicator places it.
QWidget* MakeIndicator(QWidget* overlay)
{
    auto* indicator = new QWidget(overlay);
    indicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    indicator->setProperty("special-style", QStringLiteral("drop-indicator"));
    indicator->hide();
    return indicator;
}

// Equal minimum and maximum keep a layout from stretching or squeezing the column, so the track
// lists stay as wide as the boxes above them.
void SetFixedWidthOf(QWidget* widget, int width)
{
    widget->setMinimumWidth(width);
    widget->setMaximumWidth(width);
}

} // namespace

// State shared by the handlers of this widget. The widgets are held by QPointer, which turns null
// when Qt destroys them through their parent, so the destructor and the handlers that may run late
// can test for that.
struct EditorSequenceWidget::Private {
    // State of one rubber band drag, from the press in eventFilter through the moves and the
    // scroll timer to the release.
    struct BandSelection {
        QPointer<QRubberBand> rubberBand;
        QPoint origin;
        // Horizontal and vertical scroll values of the video timeline at the press; UpdateBand
        // moves the band's anchor by what has been scrolled since.
        int scrollAtPress[2] = {0, 0};
        int mode = kBandVideo;
        QBasicTimer autoScrollTimer;
        // Kept just for comparison with the next set of hits. The items may be gone by then, so
        // these pointers must not be followed.
        std::vector<QGraphicsItem*> lastHits;
        int lastModifiers = 0;
        // Deleting through the QPointer does nothing if the overlay, as the parent, has already
        // destroyed the band.
        ~BandSelection()
        {
            lastHits.clear();
            if (autoScrollTimer.isActive())
                autoScrollTimer.stop();
            delete rubberBand;
        }
    };

    qvtl::QvID sequenceID = qvtl::QvID::Null();
    QTimer videoPreviewTimer;
    QTimer audioPreviewTimer;
    // Argument of the next preview update. ApplyZoom sets it to 0 and the timer's handler puts it
    // back to 1 after use, so an update that follows a plain scroll passes 1.
    int keepVideoPreviews = 1;
    int keepAudioPreviews = 1;
    QPointer<QWidget> videoDropOverlay;
    QPointer<QWidget> videoDropIndicator;
    QPointer<QWidget> audioDropOverlay;
    QPointer<QWidget> audioDropIndicator;
    QPointer<QWidget> bandOverlay;
    QPointer<common::SnappingOverlayWidget> snappingOverlay;
    BandSelection band;
    // The stored zoom is applied at the first show; later shows leave the zoom as the user has set
    // it and just lay out the overlays.
    bool firstShow = true;

    QPointer<QSplitter> splitter;
    QPointer<common::TimelineDurationSpinBox> spinBoxCurrentTime;
    QPointer<common::TimebarGraphicsView> timebar;
    QPointer<VideoTrackListGpxView> videoTracks;
    QPointer<AudioTrackListGpxView> audioTracks;
    QPointer<VideoTimelineGpxView> videoTimeline;
    QPointer<AudioTimelineGpxView> audioTimeline;
    QPointer<common::ScaleControlWidget> scaleControl;
    QPointer<TrackOptionsButton> trackOptions;
    QPointer<exporter::ExportTimelineMenu> exportMenu;
    QPointer<QAction> timebarSeparator;
};

// The order matters: the overlays and the actions come first, then the widgets that carry the
// actions, then the model for the views, then the connections between them. The model may be null;
// the panel is then built without actions and without links to a document.
EditorSequenceWidget::EditorSequenceWidget(const std::shared_ptr<SequenceModel>& model, QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
    , m_model(model)
{
    // A copy of the ID, so that slots can name this sequence without locking the model.
    d->sequenceID = model ? model->ID() : qvtl::QvID::Null();
    d->videoDropOverlay = MakeTransparentOverlay(this);
    d->videoDropIndicator = MakeIndicator(d->videoDropOverlay);
    d->audioDropOverlay = MakeTransparentOverlay(this);
    d->audioDropIndicator = MakeIndicator(d->audioDropOverlay);
    d->bandOverlay = MakeTransparentOverlay(this);
    d->band.rubberBand = new QRubberBand(QRubberBand::Rectangle, d->bandOverlay);
    d->band.rubberBand->raise();
    d->band.rubberBand->hide();
    d->snappingOverlay = new common::SnappingOverlayWidget(this);

    if (objectName().isEmpty())
        setObjectName(QStringLiteral("EditorSequenceWidget"));
    resize(930, 480);
    setFocusPolicy(Qt::ClickFocus);
    setProperty("fill-background", QStringLiteral("panel"));
    if (model) {
        // The actions have to exist before BuildToolColumn and BuildHeader, which put them on
        // their buttons. The model keeps the shared pointer and this widget just the plain one, so
        // the model's reset in the destructor is what lets them go.
        const auto actions = SequenceActions::Create(model, this, d->sequenceID);
        m_actions = actions.get();
        model->Internal().actions = actions;
    }

    auto* row = new QHBoxLayout(this);
    row->setObjectName(QStringLiteral("horizontalLayout_4"));
    row->setSpacing(0);
    row->setContentsMargins(0, 4, 0, 0);
    row->addWidget(BuildToolColumn());
    d->splitter = new QSplitter(Qt::Vertical, this);
    d->splitter->setObjectName(QStringLiteral("splitter"));
    d->splitter->setProperty("border-top", true);
    d->splitter->setProperty("border-left", true);
    row->addWidget(d->splitter, 1);
    // Fills the members of `d` for the views; the lines below and ConnectViews use them without a
    // null test.
    BuildViews(d->splitter);

    d->timebar->SetModel(model);
    d->spinBoxCurrentTime->SetModel(model);
    d->videoTracks->SetModel(model);
    d->audioTracks->SetModel(model);
    d->videoTimeline->SetModel(model);
    d->audioTimeline->SetModel(model);
    d->trackOptions->SetModel(model);
    SetModel(model);

    // Called once: a second call would connect each signal again, and each scroll or zoom would
    // then be handled twice.
    ConnectViews();
    ConnectActions();
    // The filter sits on the viewports, because a scroll area receives its mouse events there and
    // not on the view itself.
    for (QGraphicsView* view : TimelineViews())
        view->viewport()->installEventFilter(this);

    // The handlers hold the model weakly, so an action that outlives the model does nothing and
    // does not keep it alive.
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
            SequenceTiming::RemoveEmptyTracks(shown, shown->Sequence());
    });
    for (QGraphicsView* view : TimelineViews()) {
        // Each timeline view opens its own menu for what lies under the pointer.
        view->setContextMenuPolicy(Qt::DefaultContextMenu);
        view->addAction(m_inOutToContents);
        view->addAction(m_removeEmptyTracks);
    }
    // The separator and the transform actions go to the video timeline alone; the two actions
    // above are on both.
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    d->videoTimeline->addAction(separator);
    if (m_actions && m_actions->TransformActions())
        d->videoTimeline->addActions(m_actions->TransformActions()->actions());

    // The trimmer's insert and overlay land at the playhead while this sequence is the timeline
    // the viewer shows.
    const auto document = model ? model->Document() : nullptr;
    // Without a model or a document there is no hub, and the panel just does not answer the
    // trimmer, the effects list or the recorder.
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
            // Looks the clip up by its ID and then compares the pointers, so an object that has
            // the same ID but belongs to another copy of the sequence is refused. The result is
            // the locked model, or null when the clip is not this sequence's own.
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
        // The hub's signal is not limited to this panel; InsertEffectOnTimeline decides from
        // `target` whether this sequence is meant.
        connect(hub.get(), &common::KespSignals::InsertEffectOnTimeline, this,
                [this](const ledra::PluginPtr& plugin, const qvtl::QvID& target) {
                    InsertEffectOnTimeline(plugin, target);
                });
        connect(hub.get(), &common::KespSignals::OverlayAudioRecording, this,
                [this](const ledra::MediaAssetPtr& asset, ledra::FrameNumber startFrame) {
                    OverlayAudioRecording(asset, static_cast<int>(startFrame));
                });
        connect(hub.get(), &common::KespSignals::AudioWaveformStyleChanged, this,
                [this](int32_t, int32_t) { d->audioTimeline->UpdateAudioWaveforms(1); });
    }

    // The export menu of the header.
    d->exportMenu = new exporter::ExportTimelineMenu(this);
    // The context ID is set before the model, and the menu is hung on the header's button last.
    // The button is found by its object name, so the name given in BuildHeader has to match this
    // one.
    d->exportMenu->SetContextID(d->sequenceID);
    d->exportMenu->SetModel(model);
    if (QToolButton* exportButton = Button(QStringLiteral("toolButtonExport")))
        exportButton->setMenu(d->exportMenu);

    // The views took the tracks and clips of a model that is current as they attached to it.
    if (model)
        model->Reopen();
    // Rebuilds the rows of each timeline before laying out the track list beside it, so that both
    // start from the same tracks.
    d->videoTimeline->RebuildTrackItems();
    d->videoTracks->LayoutRows();
    d->audioTimeline->RebuildTrackItems();
    d->audioTracks->LayoutRows();
    // The lowest video tracks, next to the audio area, show first.
    d->videoTimeline->centerOn(0, d->videoTimeline->sceneRect().bottom());
    // The track lists do not take part in the zoom: ApplyZoom sets the scale of the time bar and
    // the two timelines and leaves these out.
    d->videoTracks->SetScalingEnabled(false);
    d->audioTracks->SetScalingEnabled(false);
}

// Takes the panel apart in the reverse direction: actions, timers, event filter, views, state. The
// slots of the views use `d`, so it has to outlive the splitter and the menu.
EditorSequenceWidget::~EditorSequenceWidget()
{
    // The actions go before the widgets they were added to.
    if (const auto model = m_model.lock())
        model->Internal().actions.reset();
    // The views and the menu go while the state their signals reach is still there.
    for (QTimer* timer : {&d->videoPreviewTimer, &d->audioPreviewTimer})
        timer->stop();
    // No event of a view being destroyed may reach the filter: the view is no longer whole then.
    if (d->videoTimeline)
        d->videoTimeline->viewport()->removeEventFilter(this);
    if (d->audioTimeline)
        d->audioTimeline->viewport()->removeEventFilter(this);
    // Deletes the views with it, as they are descendants of the splitter's two halves. The
    // QPointers in `d` that point to them turn null.
    delete d->splitter.data();
    delete d->exportMenu.data();
    // From here on `d` is null while QWidget's destructor still has children to destroy;
    // eventFilter and timerEvent test for that first.
    d.reset();
    SetModel(nullptr);
}

namespace {

// Gives a tool button the look shared by the column and the header. A caller that needs a subclass
// passes its own `button`, otherwise a plain one is made. The object name is more than a label,
// since Button finds the track-select and export buttons by it. An action, when given, becomes the
// default action and from then on supplies text, tooltip and checked state.
QToolButton* MakeButton(QWidget* parent, const char* name, const char* icon, QAction* action,
                        QToolButton* button = nullptr)
{
    if (!button)
        button = new QToolButton(parent);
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

// Builds the column at the left edge. Without a model m_actions is null and the buttons are made
// without actions, so the column keeps its layout but does nothing.
QWidget* EditorSequenceWidget::BuildToolColumn()
{
    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("widget_6"));
    column->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(column);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(4, 4, 4, 4);
    // The order of the rows is the order of the buttons from top to bottom. The backward track
    // selection has no row, because it shares the button of the forward one.
    const struct {
        const char* name;
        const char* icon;
        int tool;
    } tools[] = {
        {"toolButtonPointer", "pointer", SequenceCommon::SelectionTool},
        {"toolButtonHand", "hand", SequenceCommon::DragTool},
        {"toolButtonSlice", "slice", SequenceCommon::SliceTool},
        {"toolButtonSlip", "slip", SequenceCommon::SlipTool},
        {"toolButtonSlide", "slide", SequenceCommon::SlideTool},
        {"toolButtonRipple", "ripple", SequenceCommon::RippleEditTool},
        {"toolButtonRoll", "roll", SequenceCommon::RollEditTool},
        {"toolButtonStretch", "stretch", SequenceCommon::RateStretchTool},
        {"toolButtonTrackSelect", "track-select-forward-menu", SequenceCommon::TrackSelectTool},
    };
    for (const auto& tool : tools) {
        QToolButton* button =
            MakeButton(column, tool.name, tool.icon, m_actions ? m_actions->ToolAction(tool.tool) : nullptr);
        button->setCheckable(true);
        // Pressing and holding the track-select button offers both directions.
        if (tool.tool == SequenceCommon::TrackSelectTool && m_actions)
            button->addAction(m_actions->ToolAction(SequenceCommon::TrackSelectBackTool));
        layout->addWidget(button);
    }
    // The stretch takes the free height, which keeps the tools at the top and the settings, scroll
    // and snapping buttons at the bottom.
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

// Builds the row above the time bar, with a parent that BuildViews replaces. The export button
// gets no menu here; the constructor adds it once the sequence's ID and model can be given to the
// menu.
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

    // Made by hand and passed to MakeButton, which would otherwise create a plain QToolButton.
    auto* newObject = new common::ElidedToolButton(header);
    MakeButton(header, "toolButtonNewObject", "new-add-plus", nullptr, newObject);
    // Takes back the property MakeButton has just set, since this button shows its text beside the
    // icon.
    newObject->setProperty("icon-only", QVariant());
    newObject->setPopupMode(QToolButton::InstantPopup);
    newObject->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    newObject->setText(tr("New Clip"));
    newObject->setToolTip(tr("Create a New Clip."));
    // Its instant popup lists the three inserts.
    if (m_actions)
        for (QAction* insert : {m_actions->PlaneAction(), m_actions->TextAction(), m_actions->GradeAction()})
            if (insert)
                newObject->addAction(insert);
    layout->addWidget(newObject);

    auto* makeShot = new common::ElidedToolButton(header);
    MakeButton(header, "toolButtonMakeCompositeShot", "add-composite-shot", nullptr, makeShot);
    makeShot->setProperty("icon-only", QVariant());
    // Text and tooltip set here are what the button shows without an action; setDefaultAction
    // below replaces them with the action's own.
    makeShot->setText(tr("Make Composite Shot"));
    makeShot->setToolTip(tr("Convert the selected clip into embedded composite shots."));
    makeShot->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    if (m_actions && m_actions->MakeCompositeShotAction())
        makeShot->setDefaultAction(m_actions->MakeCompositeShotAction());
    layout->addWidget(makeShot);
    layout->addSpacing(10);
    // A row without a name is a gap: it separates the three key frame buttons from the six that
    // set the type of a key frame.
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
    QToolButton* cache = MakeButton(header, "toolButtonTimelineRenderCache", "render-timeline", nullptr);
    // As with the composite shot button, this tooltip gives way to the action's own when there is
    // one.
    cache->setToolTip(tr("Create playback cache from the current time indicator."));
    if (m_actions && m_actions->CreateTimelineCacheAction())
        cache->setDefaultAction(m_actions->CreateTimelineCacheAction());
    layout->addWidget(cache);
    QToolButton* exportButton = MakeButton(header, "toolButtonExport", "export-video", nullptr);
    // Overrides the value from MakeButton so that the word beside the icon is shown.
    exportButton->setProperty("icon-only", false);
    exportButton->setProperty("important", true);
    exportButton->setPopupMode(QToolButton::InstantPopup);
    exportButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    exportButton->setText(tr("Export"));
    layout->addWidget(exportButton);
    return header;
}

// Builds the two halves of the splitter, each a grid. The upper one holds clock and header, then
// track header and time bar, then video track list and video timeline; the lower one holds the
// audio pair and the zoom control. The columns of both halves have to line up, hence the same
// fixed width of 200 for everything at the left.
void EditorSequenceWidget::BuildViews(QSplitter* splitter)
{
    auto* top = new QWidget(splitter);
    top->setObjectName(QStringLiteral("widgetTopSplitter"));
    auto* grid = new QGridLayout(top);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);

    auto* clockBox = new QWidget(top);
    clockBox->setObjectName(QStringLiteral("widget_4"));
    SetFixedWidthOf(clockBox, 200);
    clockBox->setProperty("border-bottom", true);
    clockBox->setProperty("border-right", true);
    clockBox->setProperty("special-style", QStringLiteral("editor-header-left"));
    auto* clockLayout = new QHBoxLayout(clockBox);
    clockLayout->setObjectName(QStringLiteral("horizontalLayout_3"));
    clockLayout->setSpacing(6);
    clockLayout->setContentsMargins(6, 0, 6, 0);
    auto* clock = new QLabel(clockBox);
    clock->setObjectName(QStringLiteral("label_2"));
    clock->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    clock->setPixmap(QPixmap(QStringLiteral(":/images/images/clock.png")));
    clock->setProperty("pixmap-path", QStringLiteral(":/images/images/clock.png"));
    clockLayout->addWidget(clock);
    d->spinBoxCurrentTime = new common::TimelineDurationSpinBox(clockBox);
    d->spinBoxCurrentTime->setObjectName(QStringLiteral("spinBoxCurrentTime"));
    d->spinBoxCurrentTime->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    d->spinBoxCurrentTime->setProperty("special-style", QStringLiteral("timeline-counter"));
    clockLayout->addWidget(d->spinBoxCurrentTime);
    grid->addWidget(clockBox, 0, 0);

    QWidget* header = BuildHeader();
    header->setParent(top);
    grid->addWidget(header, 0, 1, 1, 2);

    auto* trackHeader = new QWidget(top);
    trackHeader->setObjectName(QStringLiteral("widgetTrackHeader"));
    SetFixedWidthOf(trackHeader, 200);
    trackHeader->setProperty("special-style", QStringLiteral("sequence-tracks-header"));
    trackHeader->setProperty("border-right", true);
    auto* trackHeaderLayout = new QHBoxLayout(trackHeader);
    trackHeaderLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
    trackHeaderLayout->setSpacing(0);
    trackHeaderLayout->setContentsMargins(12, 0, 12, 0);
    auto* label = new QLabel(tr("Tracks"), trackHeader);
    label->setObjectName(QStringLiteral("label"));
    trackHeaderLayout->addWidget(label);
    d->trackOptions = new TrackOptionsButton(trackHeader);
    d->trackOptions->setObjectName(QStringLiteral("toolButtonTrackOptions"));
    d->trackOptions->setFocusPolicy(Qt::NoFocus);
    d->trackOptions->setArrowType(Qt::LeftArrow);
    d->trackOptions->setToolButtonStyle(Qt::ToolButtonIconOnly);
    d->trackOptions->setProperty("no-background", true);
    d->trackOptions->setProperty("icon-image", QStringLiteral("menu"));
    d->trackOptions->setToolTip(tr("Track Options"));
    trackHeaderLayout->addWidget(d->trackOptions);
    grid->addWidget(trackHeader, 1, 0);

    d->timebar = new common::TimebarGraphicsView(top);
    d->timebar->setObjectName(QStringLiteral("graphicsViewTimebar"));
    d->timebar->setFixedHeight(30);
    grid->addWidget(d->timebar, 1, 1);
    // Fills the third column beside the time bar. The video timeline spans the second and third
    // columns, and its vertical scroll bar is always on at that side, so the filler keeps the time
    // bar from running on over the scroll bar.
    auto* filler = new QWidget(top);
    filler->setObjectName(QStringLiteral("widget_2"));
    filler->setMinimumSize(16, 16);
    filler->setProperty("border-left", true);
    grid->addWidget(filler, 1, 2);

    d->videoTracks = new VideoTrackListGpxView(top);
    d->videoTracks->setObjectName(QStringLiteral("graphicsViewVideoTracks"));
    d->videoTracks->setMinimumSize(200, 30);
    SetFixedWidthOf(d->videoTracks, 200);
    // Contents smaller than the view stick to the bottom here and to the top in the audio area.
    // Both kinds of track therefore start at the splitter and grow away from it, which
    // ScrolledVertically relies on when it mirrors a position.
    d->videoTracks->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    d->videoTracks->setProperty("border-top", true);
    d->videoTracks->setProperty("border-right", true);
    grid->addWidget(d->videoTracks, 2, 0);
    d->videoTimeline = new VideoTimelineGpxView(top);
    d->videoTimeline->setObjectName(QStringLiteral("graphicsViewVideoTimeline"));
    d->videoTimeline->setMinimumSize(0, 30);
    // A scroll bar that is always on keeps the viewport's width constant, so the frames do not
    // shift when tracks are added or removed.
    d->videoTimeline->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The one horizontal scroll bar is the audio timeline's, at the bottom of the panel; the video
    // timeline follows it through SignalScrolledX.
    d->videoTimeline->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->videoTimeline->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    d->videoTimeline->setProperty("border-top", true);
    grid->addWidget(d->videoTimeline, 2, 1, 1, 2);

    auto* bottom = new QWidget(splitter);
    bottom->setObjectName(QStringLiteral("widgetBottomSplitter"));
    auto* grid2 = new QGridLayout(bottom);
    grid2->setObjectName(QStringLiteral("gridLayout_2"));
    grid2->setSpacing(0);
    grid2->setContentsMargins(0, 0, 0, 0);
    d->audioTracks = new AudioTrackListGpxView(bottom);
    d->audioTracks->setObjectName(QStringLiteral("graphicsViewAudioTracks"));
    d->audioTracks->setMinimumSize(200, 30);
    SetFixedWidthOf(d->audioTracks, 200);
    d->audioTracks->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    d->audioTracks->setProperty("special-style", QStringLiteral("sequence-audio-tracks"));
    d->audioTracks->setProperty("border-right", true);
    grid2->addWidget(d->audioTracks, 0, 1);
    d->audioTimeline = new AudioTimelineGpxView(bottom);
    d->audioTimeline->setObjectName(QStringLiteral("graphicsViewAudioTimeline"));
    d->audioTimeline->setMinimumSize(0, 30);
    d->audioTimeline->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    d->audioTimeline->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    d->audioTimeline->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Spans both rows, so that its horizontal scroll bar comes to lie beside the zoom control,
    // which takes the second row under the track list.
    grid2->addWidget(d->audioTimeline, 0, 2, 2, 1);
    d->scaleControl = new common::ScaleControlWidget(bottom);
    d->scaleControl->setObjectName(QStringLiteral("widgetScaleControl"));
    d->scaleControl->setFixedHeight(16);
    d->scaleControl->setProperty("special-style", QStringLiteral("sequence-scale"));
    d->scaleControl->setProperty("border-top", true);
    d->scaleControl->setProperty("border-right", true);
    grid2->addWidget(d->scaleControl, 1, 0, 1, 2);

    // The track lists show no scroll bars, as they follow the timeline beside them. Their bars
    // still hold a position and a range, which ScrolledVertically reads.
    for (QGraphicsView* view :
         {static_cast<QGraphicsView*>(d->videoTracks), static_cast<QGraphicsView*>(d->audioTracks)}) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // Qt hands a click on a widget without a focus policy up to the nearest parent that takes one.
    // That is this widget, so keyboard focus stays with the panel and not with a single view.
    for (QGraphicsView* view :
         {static_cast<QGraphicsView*>(d->timebar), static_cast<QGraphicsView*>(d->videoTracks),
          static_cast<QGraphicsView*>(d->audioTracks), static_cast<QGraphicsView*>(d->videoTimeline),
          static_cast<QGraphicsView*>(d->audioTimeline)})
        view->setFocusPolicy(Qt::NoFocus);
}

// Ties the views together. The letters in the comments name groups of connections: A zoom, B time
// bar, C vertical scrolling, D horizontal position and overlays, G previews. It needs the views
// from BuildViews and reads the document through the model; without a document the parts for cache
// and drags are left out.
void EditorSequenceWidget::ConnectViews()
{
    common::ScaleControlWidget* scale = d->scaleControl;
    common::TimebarGraphicsView* timebar = d->timebar;
    VideoTimelineGpxView* video = d->videoTimeline;
    AudioTimelineGpxView* audio = d->audioTimeline;

    // A: one zoom for the time bar and both timelines.
    connect(scale, &common::ScaleControlWidget::ScaleWasChanged, this, [this](double power) { ApplyZoom(power); });
    for (SequenceTimelineGpxView* view :
         {static_cast<SequenceTimelineGpxView*>(video), static_cast<SequenceTimelineGpxView*>(audio)}) {
        // A timeline does not change its own scale: it asks the zoom control, whose
        // ScaleWasChanged leads to ApplyZoom. In this way one request reaches the time bar and
        // both timelines alike.
        connect(view, &common::AbstractTimelineGpxView::IncrementScale, scale,
                &common::ScaleControlWidget::IncrementScale);
        connect(view, &common::AbstractTimelineGpxView::DecrementScale, scale,
                &common::ScaleControlWidget::DecrementScale);
        // The first value is ignored; just the flag counts, which locks the zoom control while a
        // view does not allow scaling.
        connect(view, &common::AbstractTimelineGpxView::ScaleValueDidChange, scale,
                [scale](double, bool enableScaling) { scale->setEnabled(enableScaling); });
        // B: the time bar centres on the playhead.
        connect(view, &common::AbstractTimelineGpxView::ScrollToPlayhead, timebar,
                [timebar] { timebar->CenterOnPlayhead(); });
    }

    // B and D: one horizontal position.
    connect(timebar, &common::AbstractTimelineGpxView::SignalScrolledX, this, [this](int32_t x) {
        // Each of the three horizontal handlers sets the two views that did not send the signal
        // and starts both preview timers. Another view that scrolls sideways has to be added to
        // all three.
        d->videoTimeline->SetScrollPosition(x);
        d->videoPreviewTimer.start();
        d->audioTimeline->SetScrollPosition(x);
        d->audioPreviewTimer.start();
    });
    connect(video, &common::AbstractTimelineGpxView::SignalScrolledX, timebar, [this](int32_t x) {
        d->timebar->SetScrollPosition(x);
        d->audioTimeline->SetScrollPosition(x);
        d->videoPreviewTimer.start();
        d->audioPreviewTimer.start();
    });
    connect(audio, &common::AbstractTimelineGpxView::SignalScrolledX, timebar, [this](int32_t x) {
        d->timebar->SetScrollPosition(x);
        d->videoTimeline->SetScrollPosition(x);
        d->videoPreviewTimer.start();
        d->audioPreviewTimer.start();
    });

    // B: what the render cache holds.
    const auto model = m_model.lock();
    const auto document = model ? model->Document() : nullptr;
    // The cache belongs to the render manager. The connections do not keep it alive; Qt drops them
    // when the cache or the receiver is destroyed.
    if (const auto manager = document ? document->RenderManager() : nullptr) {
        viewer::RenderCache* cache = &manager->Cache();
        connect(cache, &viewer::RenderCache::CacheFramesFound, timebar,
                &common::TimebarGraphicsView::OnCacheFramesFound);
        connect(cache, &viewer::RenderCache::CacheFrameInserted, timebar,
                &common::TimebarGraphicsView::OnCacheFrameInserted);
        connect(cache, &viewer::RenderCache::CacheFramesRemoved, timebar,
                &common::TimebarGraphicsView::OnCacheFramesRemoved);
        connect(cache, &viewer::RenderCache::CacheFramesCleared, timebar,
                &common::TimebarGraphicsView::OnCacheFramesCleared);
        // A request and not an answer: RefreshCacheFrames collects the frames and sends them out
        // through CacheFramesFound of the same cache, which is connected to the time bar above.
        connect(cache, &viewer::RenderCache::RefreshCacheFrames, this, [this] { RefreshCacheFrames(); });
    }

    // C: vertical scrolling in pairs, mirrored between the areas while synchronised.
    connect(video, &common::AbstractTimelineGpxView::SignalScrolledY, this,
            [this](int32_t y) { ScrolledVertically(true, true, y); });
    connect(d->videoTracks, &common::AbstractTimelineGpxView::SignalScrolledY, this,
            [this](int32_t y) { ScrolledVertically(true, false, y); });
    connect(audio, &common::AbstractTimelineGpxView::SignalScrolledY, this,
            [this](int32_t y) { ScrolledVertically(false, true, y); });
    connect(d->audioTracks, &common::AbstractTimelineGpxView::SignalScrolledY, this,
            [this](int32_t y) { ScrolledVertically(false, false, y); });
    // While a timeline shows its proxy track the list beside it shows one too; otherwise the
    // headers would no longer stand level with their tracks.
    connect(video, &SequenceTimelineGpxView::ProxyTrackVisibilityChanged, d->videoTracks,
            &TrackListGpxView::SetProxyTrackVisible);
    connect(audio, &SequenceTimelineGpxView::ProxyTrackVisibilityChanged, d->audioTracks,
            &TrackListGpxView::SetProxyTrackVisible);

    // D
    connect(d->spinBoxCurrentTime, &QAbstractSpinBox::editingFinished, this, [this] {
        // The time typed in may lie outside the visible part, so the time bar goes to the
        // playhead, and the focus leaves the box so that keys reach the panel again.
        d->timebar->CenterOnPlayhead();
        setFocus(Qt::OtherFocusReason);
    });
    connect(d->videoTracks, &TrackListGpxView::ShowDropIndicator, this,
            [this](QPoint globalPt) { ShowDropIndicator(true, globalPt); });
    // The track list is sender and context at once, so this connection ends with it. The handler
    // runs inside the signal and tests `d` before it touches the indicator.
    connect(
        d->videoTracks, &TrackListGpxView::HideDropIndicator, d->videoTracks,
        [this] {
            if (d && d->videoDropIndicator)
                d->videoDropIndicator->hide();
        },
        Qt::DirectConnection);
    connect(d->audioTracks, &TrackListGpxView::ShowDropIndicator, this,
            [this](QPoint globalPt) { ShowDropIndicator(false, globalPt); });
    connect(d->audioTracks, &TrackListGpxView::HideDropIndicator, this, [this] {
        if (d->audioDropIndicator)
            d->audioDropIndicator->hide();
    });
    // Both handlers carry the view that snapped, as ShowSnap has to read the snap records from it.
    for (SequenceTimelineGpxView* view :
         {static_cast<SequenceTimelineGpxView*>(video), static_cast<SequenceTimelineGpxView*>(audio)}) {
        connect(view, &common::AbstractTimelineGpxView::SignalObjectStartSnap, this,
                [this, view](QPoint globalPt) { ShowSnap(view, true, globalPt); });
        connect(view, &common::AbstractTimelineGpxView::SignalObjectEndSnap, this,
                [this, view](QPoint globalPt) { ShowSnap(view, false, globalPt); });
        connect(view, &SequenceTimelineGpxView::SignalObjectDoubleClicked, this,
                [this](qvtl::QvID id) { OnObjectDoubleClicked(id); });
        // After a drop the panel that received it becomes the active one; the panel is named by
        // the sequence's ID.
        connect(view, &SequenceTimelineGpxView::SignalDropAccepted, this, [this] {
            const auto shown = m_model.lock();
            const auto doc = shown ? shown->Document() : nullptr;
            if (const auto controller = doc ? doc->SignalSlotController() : nullptr)
                emit controller->SignalSetPanelActive(d->sequenceID);
        });
    }
    // Moving the splitter shifts the border between the two areas but not the outer rectangle
    // around both. Just the drop overlays, one for each area, need a new geometry.
    connect(d->splitter, &QSplitter::splitterMoved, this, [this](int, int) { LayoutOverlays(true); });
    if (const auto controller = document ? document->SignalSlotController() : nullptr) {
        // Either timeline may have begun to show a drop, and the signal does not say which, so
        // both are ended.
        connect(controller.get(), &common::SignalSlotController::SignalExternalDragComplete, this, [this] {
            d->videoTimeline->EndDrop();
            d->audioTimeline->EndDrop();
        });
    }

    // G: film strips and waveforms once scrolling and zooming have rested.
    for (QTimer* timer : {&d->videoPreviewTimer, &d->audioPreviewTimer}) {
        timer->setSingleShot(true);
        timer->setInterval(kPreviewDelayMs);
    }
    connect(&d->videoPreviewTimer, &QTimer::timeout, this, [this] {
        // The keep value is used first and then reset, and zooming is declared over once the new
        // previews have been asked for.
        d->videoTimeline->UpdateVideoThumbnails(d->keepVideoPreviews);
        d->keepVideoPreviews = 1;
        d->videoTimeline->SetZooming(false);
    });
    connect(&d->audioPreviewTimer, &QTimer::timeout, this, [this] {
        d->audioTimeline->UpdateAudioWaveforms(d->keepAudioPreviews);
        d->keepAudioPreviews = 1;
        d->audioTimeline->SetZooming(false);
    });
}

// Does nothing without actions, which is the case for a panel built without a model. The order of
// the addAction calls is the order of the time bar's menu.
void EditorSequenceWidget::ConnectActions()
{
    SequenceActions* actions = m_actions;
    if (!actions)
        return;
    common::TimebarGraphicsView* timebar = d->timebar;
    const std::weak_ptr<SequenceModel> weak = m_model;

    // E: the time bar's menu.
    timebar->setContextMenuPolicy(Qt::ActionsContextMenu);
    timebar->addAction(actions->ScrollToPlayheadAction());
    timebar->addAction(actions->SetToContentsAction());
    timebar->addAction(actions->SetToViewAction());
    d->timebarSeparator = new QAction(this);
    d->timebarSeparator->setSeparator(true);
    timebar->addAction(d->timebarSeparator);
    timebar->addAction(actions->CreateTimelineCacheAction());
    timebar->addAction(actions->CreateInOutTimelineCacheAction());
    timebar->addAction(actions->ClearTimelineCacheAction());

    connect(actions->ScrollToPlayheadAction(), &QAction::triggered, timebar,
            [timebar] { timebar->CenterOnPlayhead(); });
    connect(actions->SetToContentsAction(), &QAction::triggered, this, [weak] {
        if (const auto shown = weak.lock())
            SequenceTools::SetInOutToContents(shown);
    });
    connect(actions->SetToViewAction(), &QAction::triggered, this, [this, weak] {
        // The range is asked from the time bar at the moment of the click, so it is the part
        // visible then.
        if (const auto shown = weak.lock()) {
            const auto range = d->timebar->VisibleFrameRange();
            SequenceTools::SetInOutToView(shown, range.first, range.last);
        }
    });
    const auto model = m_model.lock();
    const auto document = model ? model->Document() : nullptr;
    // The two handlers below keep the hub itself, as found now, and test it before they emit. The
    // flag tells the plain request (false) from the one for the in and out range (true).
    const auto hub = document ? document->Signals() : nullptr;
    connect(actions->CreateTimelineCacheAction(), &QAction::triggered, this, [hub] {
        if (hub)
            emit hub->RequestTimelineManualCache(false);
    });
    connect(actions->CreateInOutTimelineCacheAction(), &QAction::triggered, this, [hub] {
        if (hub)
            emit hub->RequestTimelineManualCache(true);
    });
    // Goes through the method of this widget, since clearing needs the sequence and the render
    // manager and not just a signal.
    connect(actions->ClearTimelineCacheAction(), &QAction::triggered, this, [this] { ClearTimelineCache(); });
    // Menu and shortcut zoom take the same way as the views: the zoom control first, then
    // ApplyZoom.
    connect(actions->IncrementScaleAction(), &QAction::triggered, d->scaleControl,
            &common::ScaleControlWidget::IncrementScale);
    connect(actions->DecrementScaleAction(), &QAction::triggered, d->scaleControl,
            &common::ScaleControlWidget::DecrementScale);
    // F
    connect(actions, &SequenceActions::JumpToTime, this,
            [this] { d->spinBoxCurrentTime->setFocus(Qt::OtherFocusReason); });
}

// Searches all descendants by object name and gives null when there is none, which callers have to
// test.
QToolButton* EditorSequenceWidget::Button(const QString& objectName) const
{
    return findChild<QToolButton*>(objectName);
}

common::TransformActionGroup* EditorSequenceWidget::TransformActions() const
{
    return m_actions ? m_actions->TransformActions() : nullptr;
}

QAction* EditorSequenceWidget::InOutToContentsAction() const { return m_inOutToContents; }

QAction* EditorSequenceWidget::RemoveEmptyTracksAction() const { return m_removeEmptyTracks; }

// The two views with an event filter and the shared context actions, video first. The pointers are
// valid from BuildViews until the splitter is deleted.
std::vector<QGraphicsView*> EditorSequenceWidget::TimelineViews() const
{
    return {d->videoTimeline.data(), d->audioTimeline.data()};
}

VideoTimelineGpxView* EditorSequenceWidget::VideoTimeline() const { return d->videoTimeline; }
AudioTimelineGpxView* EditorSequenceWidget::AudioTimeline() const { return d->audioTimeline; }
VideoTrackListGpxView* EditorSequenceWidget::VideoTrackList() const { return d->videoTracks; }
AudioTrackListGpxView* EditorSequenceWidget::AudioTrackList() const { return d->audioTracks; }
common::TimebarGraphicsView* EditorSequenceWidget::Timebar() const { return d->timebar; }
common::ScaleControlWidget* EditorSequenceWidget::ScaleControl() const { return d->scaleControl; }
common::TimelineDurationSpinBox* EditorSequenceWidget::CurrentTimeBox() const { return d->spinBoxCurrentTime; }
QSplitter* EditorSequenceWidget::Splitter() const { return d->splitter; }
QWidget* EditorSequenceWidget::BandOverlay() const { return d->bandOverlay; }
common::SnappingOverlayWidget* EditorSequenceWidget::SnappingOverlay() const { return d->snappingOverlay; }

// Draws what the start or end edge of a dragged object has snapped to. The view's snap record says
// it in flag bits: 4 for edges of other clips, 16 for the playhead, 32 for the in point and 64 for
// the out point. Start and end have their own flags, markers, line and colour in the overlay, so a
// call for one edge leaves the other's drawing as it is.
void EditorSequenceWidget::ShowSnap(common::AbstractTimelineGpxView* view, bool start, const QPoint& globalPt)
{
    common::SnappingOverlayWidget* overlay = d->snappingOverlay;
    if (!view || !overlay)
        return;
    const common::AbstractTimelineGpxView::SnapRecord& state = start ? view->StartSnap() : view->EndSnap();
    const int flags = state.flags;
    (start ? overlay->startFlags : overlay->endFlags) = flags;
    // Looks at both edges, so the playhead stays marked while one of them is still on it, even if
    // this call is about the other.
    const bool playhead = ((view->StartSnap().flags | view->EndSnap().flags) & 16) != 0;
    for (common::AbstractTimelineGpxView* each :
         std::initializer_list<common::AbstractTimelineGpxView*>{d->timebar, d->videoTimeline, d->audioTimeline}) {
        each->SetPlayheadSnapped(playhead);
        each->viewport()->update();
    }
    auto& markers = start ? overlay->startMarkers : overlay->endMarkers;
    // The markers are built afresh at each call, so an edge that has let go loses its carets.
    markers.clear();
    const int caretWidth = overlay->caretSize.width();
    VideoTimelineGpxView* video = d->videoTimeline;
    // Pairs each flag with the frame it stands for. The positions come from the video timeline,
    // which shares its horizontal position with the audio one.
    for (const auto& [flag, frame] : {std::pair<int, int>{32, video->InPoint()}, {64, video->OutPoint()}}) {
        if (!(flags & flag))
            continue;
        // Goes from the view to the screen and from there to the overlay, because the two have
        // different parents.
        const QPoint at = overlay->mapFromGlobal(
            video->viewport()->mapToGlobal(QPoint(static_cast<int>(video->ViewXOfFrame(frame)), 0)));
        auto marker = std::make_shared<common::SnapMarker>();
        marker->kind = 1;
        // Half the caret's width to the left centres it on the frame: a caret 9 wide at x 100
        // starts at 96.
        marker->x = at.x() - caretWidth / 2;
        marker->y = 0;
        markers.append(marker);
    }
    if (flags & 4) {
        // Carets at the snapped edge of each clip the edge lined up with, at the clip's top and
        // bottom, or at the viewport's edge towards a clip out of sight.
        const int w = caretWidth;
        const int h = overlay->caretSize.height();
        for (const auto& object : state.objects) {
            const auto clip = std::static_pointer_cast<ledra::AbstractSequenceObject>(object);
            if (!clip)
                continue;
            const bool visual = clip->ObjectKind() == ledra::AbstractSequenceObject::Visual;
            SequenceTimelineGpxView* timeline = visual ? static_cast<SequenceTimelineGpxView*>(d->videoTimeline)
                                                       : static_cast<SequenceTimelineGpxView*>(d->audioTimeline);
            int x = 0;
            // The clip's rectangle in the coordinates of its own viewport; it can lie partly or
            // wholly outside when the clip is scrolled away.
            const QRect clipRect = timeline->mapFromScene(timeline->ClipSceneRect(clip->ID())).boundingRect();
            // The snapped frame decides which edge of the clip gets the carets. QRect counts its
            // last pixel, so a rectangle from 100 with width 50 has right() 149, and the added 1
            // gives the border at 150. A clip with neither edge at the frame is passed over.
            if (clip->StartFrame() == state.frame)
                x = clipRect.left();
            else if (clip->EndFrame() == state.frame)
                x = clipRect.right() + 1;
            else
                continue;
            // The viewport's origin in the overlay; adding it turns positions of this viewport
            // into positions of the overlay.
            const QPoint offset = overlay->mapFromGlobal(timeline->viewport()->mapToGlobal(QPoint(0, 0)));
            const QRect clipBox = clipRect.translated(offset);
            const QRect viewport = timeline->viewport()->rect().translated(offset);
            const int left = x + offset.x() - w / 2 + 1;
            const QPoint top(left, clipBox.top() + (visual ? 1 : 0));
            const QPoint bottom(left, clipBox.bottom() + 1 - h);
            bool added = false;
            const auto add = [&markers, &added](int kind, const QPoint& at) {
                auto marker = std::make_shared<common::SnapMarker>();
                marker->kind = kind;
                marker->x = at.x();
                marker->y = at.y();
                markers.append(marker);
                added = true;
            };
            // A caret is drawn at the clip's edge when the whole of it fits into the viewport.
            if (viewport.contains(QRect(top, QSize(w, h))))
                add(0, top);
            if (viewport.contains(QRect(bottom.x() - w, bottom.y() - h, w, h)))
                add(1, bottom);
            if (added)
                continue;
            if (viewport.bottom() > clipBox.top() && viewport.bottom() > bottom.y())
                add(1, QPoint(left, viewport.top()));
            else if (viewport.top() < clipBox.top() && viewport.top() < bottom.y())
                add(0, QPoint(left, viewport.bottom() + 1 - h));
        }
    }
    QPoint& line = start ? overlay->startPoint : overlay->endPoint;
    QColor& colour = start ? overlay->startColor : overlay->endColor;
    // The playhead alone draws no line, as the views show it themselves. In and out points win
    // over clips: flags 36 (4 and 32) give blue, 4 alone gives red. A null point means that there
    // is no line.
    if (flags & (4 | 32 | 64)) {
        line = overlay->mapFromGlobal(globalPt);
        colour = (flags & (32 | 64)) ? QColor(0, 0, 255) : QColor(255, 0, 0);
    } else {
        line = QPoint();
    }
    overlay->update();
}

// Shows where the slice tool would cut under the pointer. A null position, sent when the pointer
// leaves the view, removes the line. It uses the overlay's start point, the same one ShowSnap uses
// for the start edge.
void EditorSequenceWidget::ShowSliceLine(SequenceTimelineGpxView* view, const QPoint* viewPos)
{
    common::SnappingOverlayWidget* overlay = d->snappingOverlay;
    if (!overlay || !view)
        return;
    // Clears the old line first, so that each of the early returns below leaves none behind.
    overlay->startPoint = QPoint();
    overlay->update();
    const auto model = m_model.lock();
    if (!viewPos || !model || !model->Sequence() || !view->ContentItem())
        return;
    const QPointF scenePos = view->mapToScene(*viewPos);
    const QPointF content = view->ContentItem()->mapFromScene(scenePos);
    // A frame is 40 units wide in the contents' coordinates, and the position is rounded to the
    // nearest frame border: 99 gives 2.475 and so frame 2, 100 gives 2.5 and so frame 3.
    const int frame = static_cast<int>(std::floor(std::trunc(content.x()) / 40.0 + 0.5));
    const auto clip = view->ClipAtScenePoint(scenePos);
    if (!clip)
        return;
    // Where the click would slice: the snapped frame, or the frame itself with nothing near.
    int snapped = frame;
    common::Snapping::SequenceSnap(model->Sequence(), 1.0 / view->HorizontalScale(), frame, &snapped, nullptr);
    // A cut must fall strictly inside the clip, or one of the pieces would be empty: a clip from
    // 10 to 20 can be cut at 11 to 19.
    if (snapped == -1 || snapped <= clip->StartFrame() || snapped >= clip->EndFrame())
        return;
    // Goes back from the snapped frame to the screen, so the line stands on the frame border and
    // not under the pointer.
    const QPointF lineScene = view->ContentItem()->mapToScene(snapped * 40.0, content.y());
    overlay->startPoint = overlay->mapFromGlobal(view->viewport()->mapToGlobal(view->mapFromScene(lineScene)));
    overlay->startColor = Qt::red;
    overlay->update();
}

SequenceActions* EditorSequenceWidget::Actions() const { return m_actions; }

// Asks for the cached frames again, because RefreshCacheFrames gives up while this sequence is not
// the recorded timeline, and the time bar may have missed changes in that time.
void EditorSequenceWidget::Activated()
{
    ++m_activations;
    RefreshCacheFrames();
}

int EditorSequenceWidget::ActivationCount() const { return m_activations; }

// Tells the time bar which frames of this sequence the cache holds. It returns without an answer
// unless this is the recorded timeline and the cache is available.
void EditorSequenceWidget::RefreshCacheFrames()
{
    const auto model = m_model.lock();
    if (!model || !model->IsRecordedTimeline() || !model->Sequence())
        return;
    const auto document = model->Document();
    const auto manager = document ? document->RenderManager() : nullptr;
    if (!manager || !manager->Cache().IsAvailable())
        return;
    viewer::RenderCache& cache = manager->Cache();
    const int count = static_cast<int>(model->Settings().FrameCount());
    // Covers the frames from 0 up to the frame count. For an empty sequence the list stays empty,
    // and the signal below is still sent.
    ledra::FrameBlockList range;
    if (count > 0)
        range.AddBlock(0, count);
    const ledra::FrameBlockList found = manager->CachedFrames(model->ID(), range, cache.Quality());
    // Sent in the cache's name, so it arrives by the connection made in ConnectViews; the ID tells
    // the receivers which sequence it is about.
    emit cache.CacheFramesFound(model->ID(), found);
}

void EditorSequenceWidget::ClearTimelineCache()
{
    const auto model = m_model.lock();
    const auto document = model ? model->Document() : nullptr;
    const auto manager = document ? document->RenderManager() : nullptr;
    // A manager exists only if model and document do, so the test for it also covers the uses of
    // both below.
    if (!manager || !manager->Cache().IsAvailable() || !model->Sequence())
        return;
    // The frames go before the new render is requested; the other way round the request could
    // still be met from the cache.
    manager->Cache().ClearSequenceCache(*model->Sequence());
    if (const auto hub = document->Signals())
        emit hub->RequestRender();
}

// Converts a scroll distance between areas with different row heights, so that the same number of
// rows is passed: 90 pixels of 60-pixel rows are one and a half rows, which make 60 pixels of
// 40-pixel rows. A source height of 0 or less, as after a failed lookup, gives the distance back
// unchanged.
int EditorSequenceWidget::MirroredOffset(int offset, int fromRowHeight, int toRowHeight)
{
    if (fromRowHeight == toRowHeight || fromRowHeight <= 0)
        return offset;
    // The division is done in floating point; whole numbers would drop the part of a row.
    const float scaled =
        static_cast<float>(offset) / static_cast<float>(fromRowHeight) * static_cast<float>(toRowHeight);
    return static_cast<int>(std::lround(scaled));
}

// Passes a vertical scroll to the other view of the same area and, while synchronised, to both
// views of the other area. `video` and `fromTimeline` name the view that was scrolled, and that
// view is not set again. The video area counts from its bottom and the audio area from its top, so
// both move away from the splitter together.
void EditorSequenceWidget::ScrolledVertically(bool video, bool fromTimeline, int y)
{
    const auto model = m_model.lock();
    const auto sequence = model ? model->Sequence() : nullptr;
    const bool sync = sequence && sequence->TimelineScrollSyncMode();
    int videoHeight = 0;
    int audioHeight = 0;
    if (sync) {
        // A height that cannot be found throws; with both heights at 0 MirroredOffset passes the
        // distance on unscaled.
        try {
            videoHeight = SequenceCommon::TrackHeight(*sequence, 1203);
            audioHeight = SequenceCommon::TrackHeight(*sequence, 1204);
        } catch (const std::exception&) {
            videoHeight = audioHeight = 0;
        }
    }
    if (video) {
        if (fromTimeline)
            d->videoTracks->SetVerticalScrollPosition(y);
        else
            d->videoTimeline->SetVerticalScrollPosition(y);
        if (sync) {
            const common::AbstractTimelineGpxView* source = fromTimeline
                ? static_cast<common::AbstractTimelineGpxView*>(d->videoTimeline)
                : static_cast<common::AbstractTimelineGpxView*>(d->videoTracks);
            // With a maximum of 300 and a position of 210 the video area is 90 from its bottom;
            // with rows of 60 and 40 the audio area goes to 60.
            const int offset = MirroredOffset(source->verticalScrollBar()->maximum() - y, videoHeight, audioHeight);
            d->audioTracks->SetVerticalScrollPosition(offset);
            d->audioTimeline->SetVerticalScrollPosition(offset);
            // The other area has moved as well, so its previews are due too.
            d->audioPreviewTimer.start();
        }
        d->videoPreviewTimer.start();
        return;
    }
    if (fromTimeline)
        d->audioTracks->SetVerticalScrollPosition(y);
    else
        d->audioTimeline->SetVerticalScrollPosition(y);
    if (sync) {
        // The way back: an audio position of 60 becomes 90, and with a maximum of 300 the video
        // area goes to 210.
        const int mirrored =
            d->videoTracks->verticalScrollBar()->maximum() - MirroredOffset(y, audioHeight, videoHeight);
        d->videoTracks->SetVerticalScrollPosition(mirrored);
        d->videoTimeline->SetVerticalScrollPosition(mirrored);
        d->videoPreviewTimer.start();
    }
    d->audioPreviewTimer.start();
}

// Applies a zoom power from the zoom control to the time bar and both timelines. It is also stored
// in the sequence, where showEvent finds it when a panel for that sequence is shown for the first
// time.
void EditorSequenceWidget::ApplyZoom(double power)
{
    if (const auto model = m_model.lock()) {
        if (const auto sequence = model->Sequence())
            sequence->SetTimelineZoom(power);
    }
    // Stays set until the preview timers fire, so the views know that a zoom is under way while
    // the slider is still moving.
    d->videoTimeline->SetZooming(true);
    d->audioTimeline->SetZooming(true);
    // The previews shown were made for the old scale; the 0 lasts for one update, after which the
    // handlers return to 1.
    d->keepVideoPreviews = 0;
    d->keepAudioPreviews = 0;
    d->videoPreviewTimer.start();
    d->audioPreviewTimer.start();
    d->timebar->SetScalePower(power, true);
    d->videoTimeline->SetScalePower(power, false);
    d->audioTimeline->SetScalePower(power, false);
    // Comes after the three scales are set, because the position of the playhead depends on them.
    // The scroll it causes in the time bar reaches the timelines through SignalScrolledX.
    d->timebar->CenterOnPlayhead();
}

// The first show brings in the sequence's stored zoom, or 0.5 without a sequence; the overlays are
// laid out at each show.
void EditorSequenceWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (d->firstShow) {
        d->firstShow = false;
        const auto model = m_model.lock();
        const auto sequence = model ? model->Sequence() : nullptr;
        double zoom = sequence ? sequence->TimelineZoom() : 0.5;
        // A stored zoom that is no number opens at the default; one outside 0..1 is clamped.
        if (!std::isfinite(zoom))
            zoom = 0.5;
        zoom = std::clamp(zoom, 0.0, 1.0);
        // The slider works in whole hundredths: a stored zoom of 0.375 becomes 37, and the views
        // get 0.37.
        const int slider = static_cast<int>(zoom * 100);
        {
            // Keeps the zoom control's signals back while the slider is set. Otherwise ApplyZoom
            // would run, write the rounded value back to the sequence and centre the time bar.
            const QSignalBlocker block(d->scaleControl);
            d->scaleControl->Slider()->setValue(slider);
        }
        // Read back from the slider, so that the views agree with what it shows even if its range
        // has limited the value.
        const double power = d->scaleControl->Slider()->value() / 100.0;
        d->timebar->SetScalePower(power, true);
        d->videoTimeline->SetScalePower(power, true);
        d->audioTimeline->SetScalePower(power, true);
        // The lowest video tracks stay in sight once the views have their shown size.
        QScrollBar* videoBar = d->videoTimeline->verticalScrollBar();
        videoBar->setValue(videoBar->maximum());
    }
    LayoutOverlays(false);
}

void EditorSequenceWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutOverlays(false);
}

// Lays the overlays over the views they draw on. The snapping and band overlays cover both
// timelines, from the top left of the video viewport to the bottom right of the audio one; each
// drop overlay covers the track list and the timeline of its area. Each is raised after it is
// placed, as the views were created later than the overlays.
void EditorSequenceWidget::LayoutOverlays(bool dropOverlaysOnly)
{
    // Corners are taken through screen coordinates, since the two widgets sit in different parents
    // and may even be in different halves of the splitter.
    const auto span = [this](QWidget* from, QWidget* to, int extraBottom) {
        const QPoint topLeft = mapFromGlobal(from->mapToGlobal(QPoint(0, 0)));
        const QPoint bottomRight = mapFromGlobal(to->mapToGlobal(QPoint(to->width(), to->height() + extraBottom)));
        return QRect(topLeft, bottomRight);
    };
    if (!dropOverlaysOnly) {
        const QRect both = span(d->videoTimeline->viewport(), d->audioTimeline->viewport(), 0);
        d->snappingOverlay->setGeometry(both);
        d->snappingOverlay->raise();
        d->bandOverlay->setGeometry(both);
        d->bandOverlay->raise();
    }
    // The two extra pixels leave room for the indicator line, which is 2 high, when it stands at
    // the very bottom of the area.
    d->videoDropOverlay->setGeometry(span(d->videoTracks->viewport(), d->videoTimeline->viewport(), 2));
    d->videoDropOverlay->raise();
    d->audioDropOverlay->setGeometry(span(d->audioTracks->viewport(), d->audioTimeline->viewport(), 2));
    d->audioDropOverlay->raise();
}

void EditorSequenceWidget::ShowDropIndicator(bool video, const QPoint& globalPt)
{
    QWidget* overlay = video ? d->videoDropOverlay : d->audioDropOverlay;
    QWidget* indicator = video ? d->videoDropIndicator : d->audioDropIndicator;
    if (!overlay || !indicator)
        return;
    const QPoint local = overlay->mapFromGlobal(globalPt);
    indicator->setGeometry(0, local.y() - 1, width(), 2);
    indicator->show();
    indicator->raise();
}

// Watches the mouse in both timelines for the slice line and the rubber band. Each path ends in
// the base class, so events are observed and not swallowed, and the views still handle the same
// press, move or release.
bool EditorSequenceWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Can be reached while the panel is being built or taken apart, when the state or a view is
    // not there.
    if (!d || !d->videoTimeline || !d->audioTimeline)
        return QWidget::eventFilter(watched, event);
    const bool inVideo = watched == d->videoTimeline->viewport();
    const bool inAudio = watched == d->audioTimeline->viewport();
    const auto model = m_model.lock();
    if ((!inVideo && !inAudio) || !model)
        return QWidget::eventFilter(watched, event);
    const bool selectionTool = model->TimelineTool() == SequenceCommon::SelectionTool;
    SequenceTimelineGpxView* view = inVideo ? static_cast<SequenceTimelineGpxView*>(d->videoTimeline)
                                            : static_cast<SequenceTimelineGpxView*>(d->audioTimeline);
    if (model->TimelineTool() == SequenceCommon::SliceTool) {
        if (event->type() == QEvent::MouseMove) {
            const QPoint at = static_cast<QMouseEvent*>(event)->pos();
            ShowSliceLine(view, &at);
        } else if (event->type() == QEvent::Leave) {
            ShowSliceLine(view, nullptr);
        }
    }
    QRubberBand* band = d->band.rubberBand;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!selectionTool || mouse->button() != Qt::LeftButton || !band)
            break;
        const QPointF scenePos = view->mapToScene(mouse->pos());
        bool onItem = false;
        // Looks at all items under the pointer and not just the topmost, since a clip or an edge
        // handle may lie below another item.
        for (QGraphicsItem* item : view->scene()->items(scenePos, Qt::IntersectsItemShape, Qt::DescendingOrder)) {
            const int type = item->type();
            if (type == kEdgeHandleType || type == kVisualClipType || type == kAudioClipType) {
                onItem = true;
                break;
            }
        }
        if (onItem)
            break;
        // With Alt the view's own rubber band is switched on and this widget starts none. Without
        // Alt the option is removed again, or two bands would be drawn for one drag.
        int options = view->Options();
        if (mouse->modifiers() & Qt::AltModifier) {
            view->SetOptions(options | common::AutoScrollingGpxView::RubberBandSelection);
            break;
        }
        view->SetOptions(options & ~common::AutoScrollingGpxView::RubberBandSelection);
        d->band.mode = inVideo ? kBandVideo : kBandAudio;
        // Kept in the coordinates of the band overlay, which covers both timelines, so a drag can
        // run from one area into the other.
        d->band.origin = d->bandOverlay->mapFromGlobal(mouse->globalPos());
        // Hits and modifiers start from the empty state. A band that touches nothing, with no key
        // held, equals that state, and UpdateBand sends no selection until something changes.
        d->band.lastHits.clear();
        d->band.lastModifiers = 0;
        d->band.scrollAtPress[0] = d->videoTimeline->horizontalScrollBar()->value();
        d->band.scrollAtPress[1] = d->videoTimeline->verticalScrollBar()->value();
        band->setGeometry(QRect(d->band.origin, QSize(-1, -1)));
        band->show();
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!selectionTool || !band || !band->isVisible())
            break;
        // The band follows first; after that it is decided whether the pointer is close enough to
        // an edge to scroll.
        UpdateBand(d->bandOverlay->mapFromGlobal(mouse->globalPos()));
        int w = d->videoTimeline->width();
        if (d->audioTimeline->verticalScrollBar()->isVisible())
            w -= d->audioTimeline->verticalScrollBar()->width();
        int h = d->videoTimeline->height();
        if (d->audioTimeline->horizontalScrollBar()->isVisible())
            h -= d->audioTimeline->horizontalScrollBar()->height();
        // The part of the view in which no scrolling happens. A timeline 1000 wide with a 16-pixel
        // scroll bar leaves 984, so x from 40 to 943 lies inside.
        const QRect inner(QPoint(kAutoScrollMargin, kAutoScrollMargin),
                          QPoint(w - kAutoScrollMargin - 1, h - kAutoScrollMargin - 1));
        // The timer is started only when it is not running; a restart at each mouse move would
        // keep pushing its next tick away.
        if (inner.contains(mouse->pos()))
            d->band.autoScrollTimer.stop();
        else if (!d->band.autoScrollTimer.isActive())
            d->band.autoScrollTimer.start(kAutoScrollMs, this);
        break;
    }
    // The selection was already sent during the drag by UpdateBand, so the release just hides the
    // band and ends the scrolling.
    case QEvent::MouseButtonRelease:
        if (!selectionTool || !band || !band->isVisible())
            break;
        band->hide();
        d->band.autoScrollTimer.stop();
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

// Scrolls sideways while a rubber band is held near the left or right edge. Other timers of the
// widget go to the base class.
void EditorSequenceWidget::timerEvent(QTimerEvent* event)
{
    if (!d || event->timerId() != d->band.autoScrollTimer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    QRubberBand* band = d->band.rubberBand;
    // The band can disappear without a release seen by the filter; the timer then stops itself.
    if (!band || !band->isVisible()) {
        d->band.autoScrollTimer.stop();
        return;
    }
    // A pointer at rest sends no mouse events, so its position is asked from the system at each
    // tick.
    const QPoint p = d->bandOverlay->mapFromGlobal(QCursor::pos());
    VideoTimelineGpxView* video = d->videoTimeline;
    int right = video->width();
    if (video->verticalScrollBar()->isVisible())
        right -= video->verticalScrollBar()->width();
    right -= kAutoScrollMargin;
    // Signed distance into the edge zone: negative at the left, positive at the right, 0 in
    // between. At x 10 with a margin of 40 it is -30.
    int excess = 0;
    if (p.x() < kAutoScrollMargin)
        excess = p.x() - kAutoScrollMargin;
    else if (p.x() > right)
        excess = p.x() - right;
    if (excess != 0 && video->width() > 0) {
        QScrollBar* bar = video->horizontalScrollBar();
        // The further out the pointer, the faster the scroll: 50 pixels with a viewport of 984 in
        // a view of 1000 give 14.76, cut to 14 per tick. Right at the border of the zone the step
        // is cut to 0. The scroll bar itself keeps the value within its range.
        const double step =
            static_cast<double>(video->viewport()->width()) / static_cast<double>(video->width()) * excess * 0.3;
        bar->setValue(bar->value() + static_cast<int>(step));
    }
    // Needed even if the pointer has not moved, because the contents under the band have.
    UpdateBand(p);
}

// Draws the band from its anchor to the given overlay point, collects the selectable items it
// touches in both timelines and sends them out as the new selection. It is called for mouse moves
// and for ticks of the scroll timer.
void EditorSequenceWidget::UpdateBand(const QPoint& overlayPoint)
{
    VideoTimelineGpxView* video = d->videoTimeline;
    AudioTimelineGpxView* audio = d->audioTimeline;
    // The anchor stays on the contents, not on the screen: pressed at x 200 with the scroll bar at
    // 100, it lies at 140 once the bar is at 160. It may move out of sight that way.
    const QPoint anchor = d->band.origin
        + QPoint(d->band.scrollAtPress[0] - video->horizontalScrollBar()->value(),
                 d->band.scrollAtPress[1] - video->verticalScrollBar()->value());
    QRect rect = QRect(anchor, overlayPoint).normalized();
    QScrollBar* horizontal = video->horizontalScrollBar();
    int videoWidth = video->width();
    if (video->verticalScrollBar()->isVisible())
        videoWidth -= video->verticalScrollBar()->width();
    // Left and right are limited only when the scroll bar is at that end; otherwise the band goes
    // on into contents that are scrolled away.
    if (horizontal->value() == horizontal->minimum())
        rect.setLeft(std::max(rect.left(), 0));
    if (horizontal->value() == horizontal->maximum())
        rect.setRight(std::min(rect.right(), videoWidth - 2));
    rect.setTop(std::max(rect.top(), 0));
    int audioHeight = audio->height();
    if (audio->horizontalScrollBar()->isVisible())
        audioHeight -= audio->horizontalScrollBar()->height();
    rect.setBottom(std::min(rect.bottom(), video->height() - 1 + 4 + audioHeight));
    d->band.rubberBand->setGeometry(rect);

    // The band is tested in screen coordinates, the one system that both viewports have in common.
    const QRect globalBand(d->bandOverlay->mapToGlobal(rect.topLeft()), rect.size());
    std::vector<QGraphicsItem*> hits;
    for (SequenceTimelineGpxView* view :
         {static_cast<SequenceTimelineGpxView*>(video), static_cast<SequenceTimelineGpxView*>(audio)}) {
        QWidget* viewport = view->viewport();
        const QRect shown(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
        // Only the part inside this viewport counts; without the cut, the band's stretch over the
        // audio area would also hit video contents scrolled out of sight there.
        const QRect part = globalBand.intersected(shown);
        if (part.isEmpty())
            continue;
        const QRect local(viewport->mapFromGlobal(part.topLeft()), part.size());
        const QRectF sceneRect = view->mapToScene(local).boundingRect();
        // Touching an item's shape is enough; it need not lie wholly inside the band.
        for (QGraphicsItem* item : view->scene()->items(sceneRect, Qt::IntersectsItemShape, Qt::AscendingOrder)) {
            if (item->isEnabled() && (item->flags() & QGraphicsItem::ItemIsSelectable))
                hits.push_back(item);
        }
    }
    const int modifiers = static_cast<int>(QApplication::keyboardModifiers());
    // Most moves change neither the items nor the keys held. Leaving here spares the model a
    // message for each of them.
    if (hits == d->band.lastHits && modifiers == d->band.lastModifiers)
        return;
    d->band.lastHits = hits;
    d->band.lastModifiers = modifiers;
    const auto model = m_model.lock();
    if (!model)
        return;
    QHash<int, QList<qvtl::QvID>> selection;
    int primaryKind = common::TypeNone;
    qvtl::QvID primary = qvtl::QvID::Null();
    for (QGraphicsItem* item : hits) {
        const int type = item->type();
        if (type != kVisualClipType && type != kAudioClipType)
            continue;
        // Undoes the addition in the clip type constants and gives the key of the selection.
        const int kind = type - QGraphicsItem::UserType;
        const qvtl::QvID id = static_cast<SequenceClipGpxItem*>(item)->ID();
        selection[kind].append(id);
        // A primary item is named when the band holds exactly one item. The count includes
        // selectable items that are not clips, so a clip together with such an item has no
        // primary.
        if (hits.size() == 1) {
            primaryKind = kind;
            primary = id;
        }
    }
    // Sent with an empty selection as well, so clips that the band has left are deselected.
    common::SelectionChangedMsg message(selection, primaryKind, primary, 0, 2);
    message.broadcast = true;
    model->Notify(message);
}

// Opens what a double-clicked clip shows: a composite shot in its own editor at the matching
// frame, a media file in the trimmer. Clips without an asset instance and other types of asset are
// ignored.
void EditorSequenceWidget::OnObjectDoubleClicked(const qvtl::QvID& id)
{
    const auto model = m_model.lock();
    // Asks whether the ID is cached before fetching the clip, since the signal may name an object
    // that the model does not hold.
    if (id.IsNull() || !model || !model->IsSequenceObjectCached(id))
        return;
    const auto clip = model->CachedSequenceObject(id);
    const auto instance = clip ? clip->AssetInstance() : nullptr;
    if (!instance)
        return;
    const auto document = model->Document();
    const auto controller = document ? document->SignalSlotController() : nullptr;
    if (!controller)
        return;
    if (instance->GetAssetType() == ledra::AssetType_Composition) {
        // A template clip edits its shot through the clip's own properties, so the copy behind it
        // is not opened.
        if (instance->IsTemplate())
            return;
        const auto project = model->Project();
        const auto shot = project
            ? std::dynamic_pointer_cast<ledra::CompositionAsset>(project->Assets().GetByID(instance->AssetID()))
            : nullptr;
        if (!shot)
            return;
        // The frame of the shot that lies under the playhead: with the playhead at 120, a clip
        // start of 100 and an instance start of 30 it is 50. It is then converted from the
        // sequence's frame rate to the shot's.
        const ledra::FrameNumber sourceFrame = model->PlayheadFrame() + instance->InstanceStart() - clip->StartFrame();
        const ledra::FrameNumber frame = ledra::AudioVideoSettings::SourceFrameToConformedFrame(
            sourceFrame, model->Settings().FrameRate(), shot->Settings().FrameRate());
        emit controller->SignalOpenComposition(instance->AssetID(), static_cast<double>(frame));
        return;
    }
    if (instance->GetAssetType() != ledra::AssetType_Media)
        return;
    // The panel is opened and made active before the message goes out, so that there is a trimmer
    // to receive it. The message carries the clip by ID and by pointer.
    emit controller->SignalOpenPanelFromType(common::PanelTypeTrimmer);
    emit controller->SignalSetPanelActive(common::PanelTypeTrimmer);
    common::FieldChangeMsg load;
    load.type = 1206;
    load.id = clip->ID();
    load.object = clip;
    load.field = 2258;
    load.marker = 1;
    model->Notify(load);
}

// Puts an instance of the plug-in on each selected clip that supports it, as one undo step, and
// announces each new effect to the panels.
void EditorSequenceWidget::InsertEffectOnTimeline(const std::shared_ptr<ledra::AbstractPlugin>& plugin,
                                                  const qvtl::QvID& targetModelID)
{
    const auto model = m_model.lock();
    if (!plugin || !model)
        return;
    // Without a target the request is meant for the recorded timeline; with one it is meant for
    // the sequence of that ID. Each open sequence panel gets the signal, and this test lets the
    // right one act.
    if (targetModelID.IsNull() ? !model->IsRecordedTimeline() : targetModelID != d->sequenceID)
        return;
    const auto clips = SequenceTools::SelectedSequenceObjects(*model);
    const auto document = model->Document();
    const auto plugins = document ? document->PluginManager() : nullptr;
    const int pluginType = static_cast<int>(plugin->Type());
    common::CommandTransaction transaction(model, tr("Insert Effect(s)"));
    for (const auto& clip : clips) {
        if (!clip->SupportsPlugin(pluginType))
            continue;
        // Created anew for each clip, as one instance cannot be shared: each clip has its own
        // settings and its own ID for it.
        const auto effect = ledra::EffectInstance::Create(plugins, plugin);
        if (!effect)
            continue;
        common::CommonModel::Push(model, new common::AppendEffectInstanceCmd(model, effect, clip));
        // One item under the data type of the plug-in; the same set first selects the new effect
        // and then has it expanded.
        QHash<int, QList<qvtl::QvID>> items;
        items[common::DataUtilities::PluginDataType(pluginType)] = {effect->ID()};
        common::SelectionChangedMsg select(items, common::TypeNone, qvtl::QvID::Null(), 0, 0);
        select.broadcast = true;
        model->Notify(select);
        common::ExpandMsg expand;
        expand.items = items;
        expand.broadcast = true;
        model->Notify(expand);
    }
}

// Places a finished recording on an audio track of its own, so it overwrites no clip of an
// existing track. Nothing happens without an asset or a sequence, or when this is not the recorded
// timeline.
void EditorSequenceWidget::OverlayAudioRecording(const std::shared_ptr<ledra::MediaAsset>& mediaAsset, int startFrame)
{
    const auto model = m_model.lock();
    const auto sequence = model ? model->Sequence() : nullptr;
    if (!mediaAsset || !sequence || !model->IsRecordedTimeline())
        return;
    const auto track = ledra::AudioTrack::Create(sequence, tr("Voiceover").toStdWString());
    // The number of audio tracks is the index behind the last one: with 3 tracks the new one goes
    // in at 3. It has to be in the sequence before OverlayClips puts the clip on it.
    common::CommonModel::Push(model,
                              new common::InsertTrackCmd(model, track, sequence, sequence->AudioTracks().size()));
    SequenceTools::OverlayClips(model, mediaAsset, startFrame, track, nullptr);
}

// Tells whether inserting the named effect would do anything now: it takes the method
// "insertEffect", a selection, the ID of a known plug-in and at least one selected clip that
// supports it.
bool EditorSequenceWidget::MethodIsValid(QString methodName, QString actionID)
{
    if (methodName != QLatin1String("insertEffect"))
        return false;
    const auto model = m_model.lock();
    if (!model)
        return false;
    const auto clips = SequenceTools::SelectedSequenceObjects(*model);
    if (clips.empty())
        return false;
    std::shared_ptr<ledra::AbstractPlugin> plugin;
    // Making an identifier from text that does not have its form throws, so the conversion stays
    // inside the try.
    try {
        const qvtl::QvID id(actionID.toStdString().c_str());
        const auto document = model->Document();
        const auto plugins = document ? document->PluginManager() : nullptr;
        plugin = plugins ? plugins->FindPlugin(id) : nullptr;
    } catch (const std::exception&) {
        // A text that is no identifier names no plug-in.
        return false;
    }
    if (!plugin)
        return false;
    const int pluginType = static_cast<int>(plugin->Type());
    // One suitable clip is enough, because InsertEffectOnTimeline passes over those that do not
    // support the plug-in.
    return std::any_of(clips.begin(), clips.end(),
                       [pluginType](const auto& clip) { return clip->SupportsPlugin(pluginType); });
}

// Reacts to a change of the timeline tool and lets other messages pass.
void EditorSequenceWidget::OnMessage(const common::Message& message)
{
    if (dynamic_cast<const common::SelectionChangedMsg*>(&message))
        return;
    // The type is tested before the cast: static_cast checks nothing, and the right side is
    // evaluated only for a field change message.
    if (message.Type() != common::MsgFieldChange
        || static_cast<const common::FieldChangeMsg&>(message).field != common::FieldSequenceTimelineTool)
        return;
    if (const auto model = m_model.lock())
        UpdateTrackSelectButton(model->TimelineTool());
}

// The track-select button stands for two tools. It takes over the action and icon of the direction
// chosen last, and other tools leave it as it is, so a click picks that direction again.
void EditorSequenceWidget::UpdateTrackSelectButton(int tool)
{
    QToolButton* button = Button(QStringLiteral("toolButtonTrackSelect"));
    if (!button || !m_actions)
        return;
    if (tool == SequenceCommon::TrackSelectTool || tool == SequenceCommon::TrackSelectBackTool) {
        const bool back = tool == SequenceCommon::TrackSelectBackTool;
        button->setDefaultAction(m_actions->ToolAction(tool));
        // Style sheet rules that depend on a property are not applied again when it changes, so
        // the button is taken out of the style before the change and put back after it.
        button->style()->unpolish(button);
        button->setProperty("icon-image",
                            back ? QStringLiteral("track-select-backward-menu")
                                 : QStringLiteral("track-select-forward-menu"));
        button->style()->polish(button);
    }
    // Done after setDefaultAction, which replaces the button's tooltip with the action's. The text
    // is built from the action's tooltip and not the button's, so the hint is not added a second
    // time at the next call.
    const QString tip = button->defaultAction() ? button->defaultAction()->toolTip() : QString();
    button->setToolTip(tr("%1\nClick-hold for reverse option.").arg(tip));
}

} // namespace kesp::ui::sequence
