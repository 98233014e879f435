/*
 * Links the transport bar under a viewer to the timeline model, the playback engine and the
 * renderer. A frame from the engine or the user moves the slider or the counter, whose change
 * signal enters OnFrameChanged and from there the model; changes made elsewhere come back through
 * OnMessage and are shown with the widgets' signals blocked. Engine signals switch the render
 * manager and the view options between profile 0 for playing and profile 1 for standing still.
 * With a layer set, the bar counts from the layer's start while the model keeps timeline frames,
 * so the start is added or subtracted at that border.
 */
#include "viewer/playback/PlaybackWidget.h"
#include "widgets/ThemeIcons.h"

#include "common/FieldChangeMsg.h"
#include "common/KespSignals.h"
#include "common/ProfileType.h"
#include "common/TovelPlaybackData.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "common/settings/RenderQualityProfile.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/project/ProjectMetadata.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "exportpanel/ExportFrameAction.h"
#include "render/RenderExceptionReporter.h"
#include "render/RenderManager.h"
#include "render/TimelineProxy.h"
#include "timeline/AudioMetersWidget.h"
#include "timeline/CompositionPlaybackEngine.h"
#include "timeline/SequencePlaybackEngine.h"
#include "viewer/OpenGLView.h"
#include "viewer/ViewerPanelWidget.h"
#include "viewer/actions/ViewerActionRecords.h"
#include "viewer/actions/ViewerActions.h"
#include "viewer/camera/CameraController.h"
#include "viewer/view/RenderViewOverlayWidget.h"
#include "widgets/DurationSpinBox.h"
#include "widgets/PlaybackQualityButton.h"
#include "widgets/TrimmerSlider.h"
#include "widgets/ViewScaleButton.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QSpacerItem>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace kesp::ui::viewer {

using common::PlaybackEngine;

// The widgets are owned by their Qt parents. The engine is shared and kept alive from here,
// whereas actions, layer, proxy and panel are held weakly and must be tested at each use. The
// connections sit in three lists because model, engine and actions are replaced at different
// times.
struct PlaybackWidget::Private {
    QProgressBar* renderProgressBar = nullptr;
    common::DurationSpinBox* spinBoxCurrentTime = nullptr;
    common::TrimmerSlider* sliderCurrentFrame = nullptr;
    common::DurationSpinBox* spinBoxFrameCount = nullptr;
    QToolButton* toolButtonExportFrame = nullptr;
    QToolButton* toolButtonLoop = nullptr;
    QToolButton* toolButtonInFrame = nullptr;
    QToolButton* toolButtonOutFrame = nullptr;
    QToolButton* toolButtonFirstFrame = nullptr;
    QToolButton* toolButtonPreviousFrame = nullptr;
    QToolButton* toolButtonNextFrame = nullptr;
    QToolButton* toolButtonPlay = nullptr;
    common::AudioMetersWidget* audioMeterIcon = nullptr;
    QToolButton* toolButtonView = nullptr;
    QToolButton* toolButtonOption = nullptr;
    common::PlaybackQualityButton* toolButtonPlaybackQuality = nullptr;
    common::ViewScaleButton* toolButtonZoom = nullptr;

    std::weak_ptr<ViewerActions> actions;
    std::shared_ptr<PlaybackEngine> engine;
    std::weak_ptr<ledra::AbstractLayer> layer;
    std::weak_ptr<TimelineProxy> proxy;
    QPointer<QWidget> panel;
    QTimer busyDelay;
    QList<QMetaObject::Connection> engineConnections;
    QList<QMetaObject::Connection> documentConnections;
    QList<QMetaObject::Connection> actionConnections;
};

namespace {

/// The bar's visible texts, in the translation context of its form.
QString Text(const char* text) { return QCoreApplication::translate("ViewerPlaybackWidget", text); }

// Takes no focus, so pressing a transport button leaves the keyboard with the view. Not checkable
// by itself: a default action set later passes on its own checkable state, as a QToolButton copies
// it.
QToolButton* TransportButton(QWidget* parent, const char* name, const char* icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFocusPolicy(Qt::NoFocus);
    button->setCheckable(false);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setArrowType(Qt::LeftArrow);
    button->setProperty("icon-only", true);
    button->setProperty("no-background", true);
    common::ThemeIcons::SetIconImage(button, QLatin1String(icon));
    return button;
}

QToolButton* MenuButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFocusPolicy(Qt::NoFocus);
    // The menu opens on the press itself, without a hold.
    button->setPopupMode(QToolButton::InstantPopup);
    button->setProperty("special-style", QStringLiteral("with-menu"));
    button->setText(text);
    return button;
}

// Makes a spin box a plain readout: read-only, without arrows or focus. Its value is set from
// code.
void SetupCounter(common::DurationSpinBox* box, const QString& toolTip)
{
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    box->setMinimumWidth(75);
    box->setFocusPolicy(Qt::NoFocus);
    box->setReadOnly(true);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setProperty("special-style", QStringLiteral("viewer-counter"));
    box->setToolTip(toolTip);
}

} // namespace

PlaybackWidget::PlaybackWidget(QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    BuildForm();
    // Slider and counter share one handler. SetCurrentFrame blocks their signals while it sets
    // both, so the one that changed does not call the handler a second time through the other.
    connect(d->sliderCurrentFrame, &QSlider::valueChanged, this, &PlaybackWidget::OnFrameChanged);
    connect(d->spinBoxCurrentTime, QOverload<int>::of(&QSpinBox::valueChanged), this, &PlaybackWidget::OnFrameChanged);
    // The two counters show the same kind of value, so a format chosen on the playhead counter is
    // carried over to the duration.
    connect(d->spinBoxCurrentTime, &common::DurationSpinBox::TimeFormatChanged, d->spinBoxFrameCount,
            [this](ledra::TimeFormat format) { d->spinBoxFrameCount->SetTimeFormat(format); });
    connect(d->toolButtonZoom, &common::ViewScaleButton::ScaleChanged, this, [this](double scale, bool fit) {
        if (auto* view = ActiveOpenGLView())
            view->SetZoom(scale, fit);
    });
    connect(d->toolButtonZoom, &common::ViewScaleButton::ScaleToFit, this, [this] {
        if (auto* view = ActiveOpenGLView())
            view->ZoomToFit();
    });
    connect(d->toolButtonZoom, &common::ViewScaleButton::ZoomIn, this, [this] { ZoomStep(1); });
    connect(d->toolButtonZoom, &common::ViewScaleButton::ZoomOut, this, [this] { ZoomStep(-1); });
    // A render shorter than two seconds shows no busy bar: the timer is stopped with the render,
    // before it fires.
    d->busyDelay.setSingleShot(true);
    d->busyDelay.setInterval(2000);
    // A progress bar whose minimum and maximum are both 0 shows Qt's moving busy indicator.
    connect(&d->busyDelay, &QTimer::timeout, this, [this] { d->renderProgressBar->setRange(0, 0); });
}

PlaybackWidget::~PlaybackWidget() = default;

// Creates the widgets and their layout without any connection to a model. The object names and the
// "special-style" properties are there to be found by name and by style rules, so renaming one can
// change behaviour or look elsewhere.
void PlaybackWidget::BuildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ViewerPlaybackWidget"));
    resize(538, 70);
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(4, 0, 4, 4);

    d->renderProgressBar = new QProgressBar(this);
    d->renderProgressBar->setObjectName(QStringLiteral("renderProgressBar"));
    d->renderProgressBar->setValue(0);
    d->renderProgressBar->setTextVisible(false);
    d->renderProgressBar->setProperty("special-style", QStringLiteral("viewer-render-progress"));
    verticalLayout->addWidget(d->renderProgressBar);

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("toolBarTop"));
    top->setProperty("special-style", QStringLiteral("viewer-toolbar-top"));
    auto* horizontalLayout = new QHBoxLayout(top);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    d->spinBoxCurrentTime = new common::DurationSpinBox(top);
    d->spinBoxCurrentTime->setObjectName(QStringLiteral("spinBoxCurrentTime"));
    SetupCounter(d->spinBoxCurrentTime, Text("Playhead Position"));
    d->sliderCurrentFrame = new common::TrimmerSlider(top);
    d->sliderCurrentFrame->setObjectName(QStringLiteral("sliderCurrentFrame"));
    d->sliderCurrentFrame->setFocusPolicy(Qt::NoFocus);
    d->sliderCurrentFrame->setMaximum(0);
    d->sliderCurrentFrame->setOrientation(Qt::Horizontal);
    d->sliderCurrentFrame->setProperty("special-style", QStringLiteral("trimmer"));
    d->spinBoxFrameCount = new common::DurationSpinBox(top);
    d->spinBoxFrameCount->setObjectName(QStringLiteral("spinBoxFrameCount"));
    d->spinBoxFrameCount->setEnabled(false);
    SetupCounter(d->spinBoxFrameCount, Text("Timeline Duration"));
    // Both counters start with the single value 0, like the slider with its maximum of 0, until a
    // model gives a length.
    d->spinBoxCurrentTime->setRange(0, 0);
    d->spinBoxFrameCount->setRange(0, 0);
    horizontalLayout->addWidget(d->spinBoxCurrentTime);
    horizontalLayout->addWidget(d->sliderCurrentFrame);
    horizontalLayout->addWidget(d->spinBoxFrameCount);
    verticalLayout->addWidget(top);

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("toolBarBottom"));
    bottom->setProperty("special-style", QStringLiteral("viewer-toolbar-bottom"));
    auto* row = new QHBoxLayout(bottom);
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    row->setSpacing(1);
    row->setContentsMargins(0, 0, 0, 0);
    d->toolButtonExportFrame = TransportButton(bottom, "toolButtonExportFrame", "screenshot");
    row->addWidget(d->toolButtonExportFrame);
    row->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    d->toolButtonLoop = TransportButton(bottom, "toolButtonLoop", "loop");
    d->toolButtonInFrame = TransportButton(bottom, "toolButtonInFrame", "frame-in");
    d->toolButtonOutFrame = TransportButton(bottom, "toolButtonOutFrame", "frame-out");
    row->addWidget(d->toolButtonLoop);
    row->addWidget(d->toolButtonInFrame);
    row->addWidget(d->toolButtonOutFrame);
    // This spacer and its twin after the play button share the spare width, which holds the four
    // transport buttons between the groups at both ends.
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    d->toolButtonFirstFrame = TransportButton(bottom, "toolButtonFirstFrame", "frame-first");
    d->toolButtonPreviousFrame = TransportButton(bottom, "toolButtonPreviousFrame", "frame-previous");
    // Holding the button repeats the click and so steps on through the frames; the next button
    // does the same.
    d->toolButtonPreviousFrame->setAutoRepeat(true);
    d->toolButtonNextFrame = TransportButton(bottom, "toolButtonNextFrame", "frame-next");
    d->toolButtonNextFrame->setAutoRepeat(true);
    d->toolButtonPlay = TransportButton(bottom, "toolButtonPlay", "play");
    row->addWidget(d->toolButtonFirstFrame);
    row->addWidget(d->toolButtonPreviousFrame);
    row->addWidget(d->toolButtonNextFrame);
    row->addWidget(d->toolButtonPlay);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    d->audioMeterIcon = new common::AudioMetersWidget(bottom);
    d->audioMeterIcon->setObjectName(QStringLiteral("audioMeterIcon"));
    d->audioMeterIcon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    d->audioMeterIcon->setMinimumSize(20, 20);
    row->addWidget(d->audioMeterIcon);
    d->toolButtonView = MenuButton(bottom, "toolButtonView", Text("View"));
    d->toolButtonOption = MenuButton(bottom, "toolButtonOption", Text("Options"));
    row->addWidget(d->toolButtonView);
    row->addWidget(d->toolButtonOption);
    d->toolButtonPlaybackQuality = new common::PlaybackQualityButton(bottom);
    d->toolButtonPlaybackQuality->setObjectName(QStringLiteral("toolButtonPlaybackQuality"));
    d->toolButtonPlaybackQuality->setFocusPolicy(Qt::NoFocus);
    d->toolButtonPlaybackQuality->setChecked(false);
    d->toolButtonPlaybackQuality->setProperty("no-background", true);
    d->toolButtonZoom = new common::ViewScaleButton(bottom);
    d->toolButtonZoom->setObjectName(QStringLiteral("toolButtonZoom"));
    d->toolButtonZoom->setFocusPolicy(Qt::NoFocus);
    d->toolButtonZoom->setChecked(false);
    d->toolButtonZoom->setProperty("no-background", true);
    row->addWidget(d->toolButtonPlaybackQuality);
    row->addWidget(d->toolButtonZoom);
    verticalLayout->addWidget(bottom);

    // The meter shows the master mix, small: no scale, no "Hold Peaks".
    d->audioMeterIcon->SetUseMaster(true);
    d->audioMeterIcon->SetTrackIndex(-1);
    d->audioMeterIcon->SetShowLabels(false);
    if (const auto holdPeaks = d->audioMeterIcon->HoldPeaksAction())
        holdPeaks->setVisible(false);
}

// Null when no panel is set, when it has been destroyed, or when it is not a viewer panel; callers
// test for it.
OpenGLView* PlaybackWidget::ActiveOpenGLView() const
{
    const auto* viewer = qobject_cast<ViewerPanelWidget*>(d->panel.data());
    return viewer ? viewer->ActiveView() : nullptr;
}

std::shared_ptr<PlaybackEngine> PlaybackWidget::Engine() const { return d->engine; }

// Rebinds the bar to another model. The widgets are filled first, then the engine is chosen by the
// kind of model, and the engine and document signals are connected last. Old connections are cut
// beforehand, since they would otherwise still act on this bar for the former document. A null new
// model ends the method once the document connections are gone.
void PlaybackWidget::ModelChanged(const std::shared_ptr<common::TimelineModel>& oldModel,
                                  const std::shared_ptr<common::TimelineModel>& newModel)
{
    Q_UNUSED(oldModel);
    for (const auto& connection : d->documentConnections)
        disconnect(connection);
    d->documentConnections.clear();
    if (!newModel)
        return;
    const auto document = newModel->Document();
    if (document) {
        d->toolButtonPlaybackQuality->SetDocument(document);
        d->audioMeterIcon->SetDocument(document);
    }
    const ledra::AudioVideoSettings settings = newModel->Settings();
    d->spinBoxCurrentTime->SetFrameRate(settings.FrameRate());
    d->spinBoxFrameCount->SetFrameRate(settings.FrameRate());
    d->sliderCurrentFrame->SetFrameRate(settings.FrameRate());
    // The length goes in before the playhead, because setValue clamps to the range: with the range
    // still 0 to 0, a playhead of 30 would be shown as 0.
    SetFrameCount(static_cast<int>(settings.FrameCount()));
    SetCurrentFrame(newModel->PlayheadFrame());
    SetInOutPoints(newModel->InPoint(), newModel->OutPoint());

    // The former engine may live on in other hands, so dropping the pointer would not silence it.
    for (const auto& connection : d->engineConnections)
        disconnect(connection);
    d->engineConnections.clear();

    const auto project = document ? document->Project() : nullptr;
    const auto tovel = document ? document->Tovel() : nullptr;
    switch (newModel->ModelKind()) {
    // A sequence gets a new engine on each model change, and the document is told to use it.
    case common::CommonModel::ModelEditingSequence: {
        const auto sequence = project ? project->Sequence() : nullptr;
        auto engine = std::make_shared<common::SequencePlaybackEngine>(project, tovel, sequence);
        // A played frame goes in through the slider with its signals on, so it runs through
        // OnFrameChanged and moves the model's playhead just as a drag does.
        d->engineConnections << connect(
            engine.get(), &common::SequencePlaybackEngine::DisplayFrame, d->sliderCurrentFrame,
            [this](const auto&, ledra::FrameNumber frame) { d->sliderCurrentFrame->setValue(frame); });
        d->engine = engine;
        if (document)
            document->SetPlaybackEngine(engine);
        break;
    }
    case common::CommonModel::ModelCompositeShot: {
        const auto composition = project
            ? std::dynamic_pointer_cast<ledra::CompositionAsset>(project->Assets().GetByID(newModel->ID()))
            : nullptr;
        const auto current = document ? document->PlaybackEngine() : nullptr;
        auto shared = std::dynamic_pointer_cast<common::CompositionPlaybackEngine>(current);
        // The document's engine is reused when it already plays this very composition, so several
        // bars on one composition drive a single engine. Another kind of engine, another asset id
        // or an unknown composition leads to a new engine, which then replaces the document's.
        if (!shared || !composition || !(shared->AssetID() == composition->ID())) {
            shared = std::make_shared<common::CompositionPlaybackEngine>(project, tovel, composition);
            if (document)
                document->SetPlaybackEngine(shared);
        }
        d->engineConnections << connect(
            shared.get(), &common::CompositionPlaybackEngine::DisplayFrame, d->sliderCurrentFrame,
            [this](const auto&, ledra::FrameNumber frame) { d->sliderCurrentFrame->setValue(frame); });
        d->engine = shared;
        break;
    }
    // Just the two kinds above can be played; another one is an error of the caller.
    default: throw std::runtime_error("unsupported model type");
    }

    auto* engine = d->engine.get();
    d->engineConnections << connect(engine, &PlaybackEngine::Starting, this, &PlaybackWidget::OnPlaybackStarting);
    d->engineConnections << connect(engine, &PlaybackEngine::Started, this, &PlaybackWidget::OnPlaybackStarted);
    d->engineConnections << connect(engine, &PlaybackEngine::Stopped, this, &PlaybackWidget::OnPlaybackStopped);
    // An error is handled as a stop, so the play icon, the render profile and the render manager
    // return to their idle state.
    d->engineConnections << connect(engine, &PlaybackEngine::Error, this, [this] { OnPlaybackStopped(); });

    if (document) {
        if (const auto& manager = document->RenderManager()) {
            // Starts the two-second wait for the busy indicator.
            d->documentConnections << connect(manager.get(), &RenderManager::RenderProgressStarted, this,
                                              [this] { d->busyDelay.start(); });
            // Playback is stopped before a render error message appears, so it does not run on
            // behind it.
            if (const auto& reporter = manager->ExceptionReporter())
                d->documentConnections << connect(reporter.get(), &RenderExceptionReporter::WillShowMessage, this,
                                                  [this] {
                                                      if (d->engine && d->engine->IsPlaying())
                                                          d->engine->Stop();
                                                  });
            d->documentConnections << connect(manager.get(), &RenderManager::RenderProgressStopped, this, [this] {
                d->busyDelay.stop();
                // A normal range ends the busy indicator, and the value 0 leaves the bar empty.
                d->renderProgressBar->setRange(0, 100);
                d->renderProgressBar->setValue(0);
            });
        }
        if (const auto& hub = document->Signals()) {
            d->documentConnections << connect(hub.get(), &common::KespSignals::RenderQualityChanged, this,
                                              [this](common::ProfileType type) { OnRenderProfileChanged(type); });
            d->documentConnections << connect(hub.get(), &common::KespSignals::DownsampleResolutionChanged, this,
                                              [this](common::ProfileType type) { OnRenderProfileChanged(type); });
            d->documentConnections << connect(hub.get(), &common::KespSignals::AudioRecordingStateChanged, this,
                                              [this](bool isRecording, bool) {
                                                  // Several bars can hear the same document signal; a
                                                  // hidden one leaves it alone.
                                                  if (!isVisible() || !d->engine)
                                                      return;
                                                  // Recording runs along with playback: its start
                                                  // plays forward at speed 1 from the playhead, its
                                                  // end stops the engine if it still plays.
                                                  if (isRecording)
                                                      Play(0, 1);
                                                  else if (d->engine->IsPlaying())
                                                      d->engine->Stop();
                                              });
        }
    }
}

// Gives the buttons their actions and replaces the links made for earlier ones. Null actions cut
// those links and return. The actions are kept weakly, so Play and SetLayer have to lock them
// first.
void PlaybackWidget::SetActions(const std::shared_ptr<ViewerActions>& actions)
{
    d->actions = actions;
    for (const auto& connection : d->actionConnections)
        disconnect(connection);
    d->actionConnections.clear();
    if (!actions)
        return;
    const auto& members = actions->Members();
    const auto& playback = members.playbackActions;
    const auto& options = members.viewOptions;
    const std::pair<QToolButton*, QAction*> defaults[] = {
        {d->toolButtonExportFrame, options.exportFrameAction.data()},
        {d->toolButtonLoop, playback.loopPlaybackAction.data()},
        {d->toolButtonInFrame, playback.setInPointAction.data()},
        {d->toolButtonOutFrame, playback.setOutPointAction.data()},
        {d->toolButtonFirstFrame, playback.playheadToStartAction.data()},
        {d->toolButtonPreviousFrame, playback.previousFrameAction.data()},
        {d->toolButtonNextFrame, playback.nextFrameAction.data()},
        {d->toolButtonPlay, playback.playPauseAction.data()},
    };
    for (const auto& [button, action] : defaults) {
        // A missing action leaves its button as BuildForm made it.
        if (!action)
            continue;
        button->setDefaultAction(action);
        // setDefaultAction takes over the icon name; keep the one the style sheet reads.
        button->setVisible(action->isVisible());
        QToolButton* target = button;
        QAction* const source = action;
        // The button is the receiver, so the link ends with either side; it is also listed, to be
        // cut by the next call.
        d->actionConnections << connect(source, &QAction::changed, target,
                                        [target, source] { target->setVisible(source->isVisible()); });
    }
    // The menus carry no title of their own; their action would blank the button's text.
    if (options.optionsMenu) {
        if (options.optionsMenu->title().isEmpty())
            options.optionsMenu->setTitle(Text("Options"));
        d->toolButtonOption->setMenu(options.optionsMenu);
        d->toolButtonOption->setDefaultAction(options.optionsMenu->menuAction());
    }
    if (members.layoutActions.menu) {
        if (members.layoutActions.menu->title().isEmpty())
            members.layoutActions.menu->setTitle(Text("View"));
        d->toolButtonView->setMenu(members.layoutActions.menu);
        d->toolButtonView->setDefaultAction(members.layoutActions.menu->menuAction());
    }
    // The play button needs no click handler: a click triggers its default action, and so does a
    // shortcut of that action, which brings both to TogglePlayback.
    if (playback.playPauseAction)
        d->actionConnections << connect(playback.playPauseAction, &QAction::triggered, this,
                                        [this] { TogglePlayback(); });
    // Direction 1 belongs to the left shuttle and 0 to the right one; 0 is also what a plain play
    // uses.
    if (playback.shuttleLeftAction)
        d->actionConnections << connect(playback.shuttleLeftAction, &QAction::triggered, this, [this] { Shuttle(1); });
    if (playback.shuttleRightAction)
        d->actionConnections << connect(playback.shuttleRightAction, &QAction::triggered, this, [this] { Shuttle(0); });
    if (playback.shuttleStopAction)
        d->actionConnections << connect(playback.shuttleStopAction, &QAction::triggered, this, [this] {
            // The engine's stop announces itself even when idle; an idle bar has nothing to stop.
            if (d->engine && d->engine->IsPlaying())
                d->engine->Stop();
        });
    // Hands the actions to the engine present at this moment; without one the step is skipped.
    if (d->engine)
        d->engine->AddPlaybackActions({playback.setInPointAction, playback.setOutPointAction, playback.playPauseAction,
                                       playback.shuttleLeftAction, playback.shuttleRightAction,
                                       playback.shuttleStopAction});
}

// Takes over the panel's active proxy and shows its zoom. Also called again with the same panel
// when the model reports field 1710, to pick up a proxy that has changed since.
void PlaybackWidget::SetPanel(QWidget* panel)
{
    d->panel = panel;
    const auto* viewer = qobject_cast<ViewerPanelWidget*>(panel);
    const auto proxy = viewer ? viewer->ActiveProxy() : nullptr;
    d->proxy = proxy;
    if (proxy) {
        const auto& state = proxy->ActiveViewStateConst();
        d->toolButtonZoom->SetScale(state.zoom, state.scaleToFit);
        // Zoom is offered for view types 0 and 1, and the quality button for proxies of a type
        // other than 2.
        d->toolButtonZoom->setEnabled(state.viewType < 2);
        d->toolButtonPlaybackQuality->setVisible(proxy->ProxyType() != 2);
    } else {
        // Without a proxy there is nothing to zoom, so the button shows a neutral scale of 1 and
        // is disabled.
        d->toolButtonZoom->SetScale(1.0, false);
        d->toolButtonZoom->setEnabled(false);
    }
}

// Copies a user quality profile into the render options of the views in the current layout, then
// tells the proxy that two fields changed. Profile 0 is used during playback and profile 1
// otherwise. Without a live proxy nothing is written.
void PlaybackWidget::ApplyRenderProfile(int profileType)
{
    const common::RenderQualityProfile profile = common::KespUserPref::QualityProfile(profileType);
    const int factor = common::KespUserPref::DownsampleFactor(profileType);
    const auto proxy = d->proxy.lock();
    if (!proxy)
        return;
    auto* viewer = qobject_cast<ViewerPanelWidget*>(d->panel.data());
    ledra::PanelRenderState& panelState = proxy->PanelState();
    const int layout = panelState.Layout();
    for (unsigned i = 0; i < panelState.LayoutNumberOfViews(); ++i) {
        // A layout position may have no view state yet; asking for it would have nothing to fill.
        if (!panelState.HasViewStateForPosition(layout, i))
            continue;
        // Two lookups: the position gives the view state's key, and the key gives the state. The
        // reference matters, as the options are changed in place.
        auto& options = panelState.ViewState(panelState.ViewStateForPosition(layout, i)).renderOptions;
        options.downsample = factor;
        options.shadows = profile.shadows;
        options.reflections = profile.reflections;
        options.motionBlur = profile.motionBlur;
        options.depthOfField = profile.depthOfField;
        options.twoDEffects = profile.twoDDazezov;
        options.lights = profile.lights;
        // The label belongs to the widget at the same position, so the index is checked against
        // the panel's own list, which may be shorter than the layout.
        if (viewer && proxy->ProxyType() != 2 && i < viewer->Views().size()) {
            OpenGLView* view = viewer->Views()[i];
            if (view && view->Overlay() && view->Overlay()->DazezovDisabledLabel())
                view->Overlay()->DazezovDisabledLabel()->setVisible(!profile.twoDDazezov);
        }
    }
    // Sent after the loop, so listeners find the options of all views already updated.
    proxy->NotifyTimelineFieldChanged(1708);
    proxy->NotifyTimelineFieldChanged(1711);
}

// Applies a changed setting at once just when it concerns the profile in use: a change to profile
// 0 while stopped waits for OnPlaybackStarted, which reads it afresh.
void PlaybackWidget::OnRenderProfileChanged(int profileType)
{
    const bool playing = d->engine && d->engine->IsPlaying();
    if (profileType == (playing ? 0 : 1))
        ApplyRenderProfile(profileType);
}

// Switches the bar to a layer's own time, or empties it for null. For a layer from frame 100 to
// 160 with the playhead at 130, the length is 60, the slider runs from 0 to 59 and the shown frame
// is 30. The playhead itself is not moved.
void PlaybackWidget::SetLayer(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    d->layer = layer;
    if (const auto actions = d->actions.lock())
        actions->SetLayer(layer);
    const auto model = Model();
    if (layer) {
        const int length = layer->EndFrame() - layer->StartFrame();
        SetFrameCount(length);
        SetInOutPoints(0, length);
        SetCurrentFrame(model ? model->PlayheadFrame() - layer->StartFrame() : 0);
    } else {
        SetFrameCount(0);
        SetInOutPoints(0, 0);
        SetCurrentFrame(0);
    }
}

// Starts the engine from the model's playhead within its in and out points. Returns without effect
// when there is no model or engine; a missing loop action counts as loop off.
void PlaybackWidget::Play(int direction, int speed)
{
    const auto model = Model();
    if (!model || !d->engine)
        return;
    const auto& data = model->PlaybackData();
    // The state runs through 0 here, 1 in OnPlaybackStarted and 2 in OnPlaybackStopped.
    data->state = 0;
    data->loopMode = 0;
    const int playhead = model->PlayheadFrame();
    const int in = model->InPoint();
    const int out = model->OutPoint();
    const auto actions = d->actions.lock();
    const QAction* loopAction = actions ? actions->Members().playbackActions.loopPlaybackAction.data() : nullptr;
    const bool loop = loopAction && loopAction->isChecked();
    // Mode 1 is a loop begun inside the in and out points, both ends included, and 2 one begun
    // outside. With points 10 and 50, a playhead at 50 gives 1 and one at 60 gives 2; without
    // looping it stays 0.
    if (loop)
        data->loopMode = in <= playhead && playhead <= out ? 1 : 2;
    // Listeners hear of the new state and loop mode before the engine starts to send its own
    // signals.
    PostPlaybackData();
    d->engine->Play(loop, playhead, in, out, static_cast<PlaybackEngine::Direction>(direction), speed);
}

void PlaybackWidget::TogglePlayback()
{
    if (!d->engine)
        return;
    if (!d->engine->IsPlaying())
        Play(0, 1);
    else
        d->engine->Stop();
}

// Changes speed and direction by repeated presses. While idle it plays in the given direction at
// speed 1. Pressing the same direction then gives 2, 3 and 4, where further presses do nothing.
// The opposite direction first slows down: from 3 to 2, then to 1, and the next press turns round
// at speed 1.
void PlaybackWidget::Shuttle(int direction)
{
    if (!d->engine)
        return;
    if (!d->engine->IsPlaying()) {
        Play(direction, 1);
        return;
    }
    int current = d->engine->CurrentDirection();
    int speed = d->engine->CurrentSpeed();
    if (current == direction) {
        if (speed >= 4)
            return;
        ++speed;
    } else if (speed == 1) {
        current = current == 0 ? 1 : 0;
    } else {
        speed = std::max(speed - 1, 1);
    }
    // The new speed is applied by a stop and a fresh start, and Play reads the playhead again, so
    // playback goes on from the frame reached.
    d->engine->Stop();
    Play(current, speed);
}

// The way from the widgets to the model, used by the slider, the counter and the engine's frames
// alike. The frame comes in as the bar counts it and is shown before the layer's start is added:
// frame 30 in a layer that starts at 100 sets the model's playhead to 130.
void PlaybackWidget::OnFrameChanged(int frame)
{
    std::unique_ptr<common::CommonModel::Observer::BlockGuard> guard;
    // Holds back this observer until the method returns, so the playhead change made below does
    // not come back through OnMessage. One that is blocked already is left to whoever blocked it.
    if (!IsBlocked())
        guard = std::make_unique<common::CommonModel::Observer::BlockGuard>(this);
    SetCurrentFrame(frame);
    if (const auto layer = d->layer.lock())
        frame += layer->StartFrame();
    const auto model = Model();
    // A hidden bar leaves the playhead alone. The second argument tells the model whether the move
    // comes from running playback.
    if (model && isVisible())
        model->SetPlayheadFrame(frame, d->engine && d->engine->IsPlaying());
    // Sound follows a drag of the slider handle; other changes of value do not ask for it here.
    // The frame is a timeline frame by now, which is what the engine gets in OnMessage too.
    if (d->sliderCurrentFrame->isSliderDown())
        ScrubAudio(frame);
}

void PlaybackWidget::ScrubAudio(int frame)
{
    // Skipped during playback, where the engine already makes its own sound.
    if (common::KespUserPref::PlayAudioDuringScrub() && d->engine && !d->engine->IsPlaying())
        d->engine->PlayFrame(frame);
}

// Turns a count into a last frame: 100 frames give a range of 0 to 99, while 0 or a negative count
// gives 0 to 0. The signals are blocked because a shorter range can clamp the current value, and
// the resulting change signal would move the model's playhead.
void PlaybackWidget::SetFrameCount(int count)
{
    const int last = std::max(count - 1, 0);
    {
        const QSignalBlocker a(d->spinBoxCurrentTime);
        d->spinBoxCurrentTime->setRange(0, last);
    }
    {
        const QSignalBlocker b(d->sliderCurrentFrame);
        d->sliderCurrentFrame->setRange(0, last);
    }
    const QSignalBlocker c(d->spinBoxFrameCount);
    // The duration is a count and not a position, so its upper limit is the count itself, and the
    // limit must be raised before the value.
    d->spinBoxFrameCount->setRange(0, std::max(count, 0));
    d->spinBoxFrameCount->setValue(std::max(count, 0));
}

// Shows a frame, counted as the bar does, without telling the model. Blocking signals does not
// stop the widgets from repainting. Values outside the range set by SetFrameCount are clamped.
void PlaybackWidget::SetCurrentFrame(int frame)
{
    {
        const QSignalBlocker a(d->spinBoxCurrentTime);
        d->spinBoxCurrentTime->setValue(frame);
    }
    const QSignalBlocker b(d->sliderCurrentFrame);
    d->sliderCurrentFrame->setValue(frame);
}

void PlaybackWidget::SetInOutPoints(int in, int out)
{
    d->sliderCurrentFrame->SetInPoint(in);
    d->sliderCurrentFrame->update();
    d->sliderCurrentFrame->SetOutPoint(out);
    d->sliderCurrentFrame->update();
}

// Tells the model's observers about the playback record after its state or loop mode was changed.
// The writers set the fields first and then call this, as changing them sends nothing by itself.
void PlaybackWidget::PostPlaybackData()
{
    const auto model = Model();
    if (!model)
        return;
    common::FieldChangeMsg message;
    message.type = 2900;
    message.id = model->ID();
    message.object = model->PlaybackData();
    message.field = 5560;
    message.marker = 1;
    model->Notify(message);
}

void PlaybackWidget::SetPlayIcon(const QString& icon) { common::ThemeIcons::SetIconImage(d->toolButtonPlay, icon); }

// Zooms the active view by one step, in for a positive number and out for a negative one. Without
// a view, proxy or controller it does nothing.
void PlaybackWidget::ZoomStep(int steps)
{
    OpenGLView* view = ActiveOpenGLView();
    const auto proxy = view ? view->Proxy() : nullptr;
    const auto& controller = view ? view->Controller() : nullptr;
    if (!proxy || !controller)
        return;
    // The zoom holds the view state's pan point, as a wheel step holds the point under the cursor.
    const auto& state = proxy->ActiveViewStateConst();
    // The pan point is scaled by the pixel ratio before it becomes the target: 100 at a ratio of
    // 1.5 gives 150, and fractions are cut off.
    const double ratio = proxy->DevicePixelRatio();
    controller->SetZoomTarget(int(float(state.panX) * ratio), int(float(state.panY) * ratio));
    controller->Navigate(6, steps, steps, 0);
    // Navigate has changed the view by now, so it is marked for a new render, repainted and
    // announced, in this order.
    proxy->SetDirty(true);
    view->update();
    proxy->NotifyProxyChanged();
}

// Prepares the render manager before playback runs, with the downsample factor of the playing
// profile. Its counterpart is the EndPlayback call in OnPlaybackStopped.
void PlaybackWidget::OnPlaybackStarting()
{
    const auto model = Model();
    const auto document = model ? model->Document() : nullptr;
    const auto manager = document ? document->RenderManager() : nullptr;
    const auto& project = model ? model->Project() : nullptr;
    if (!manager || !project)
        return;
    constexpr int kScopesDuringPlaybackKey = 10001;
    const int factor = common::KespUserPref::DownsampleFactor(0);
    // A project that has no entry for this key counts as false.
    const bool updateScopes = project->Metadata().HasBooleanValue(project->ID(), kScopesDuringPlaybackKey)
        && project->Metadata().BooleanValue(project->ID(), kScopesDuringPlaybackKey);
    if (model->ModelKind() == common::CommonModel::ModelEditingSequence) {
        manager->BeginSequencePlayback(project->Sequence(), factor, updateScopes);
    } else if (model->ModelKind() == common::CommonModel::ModelCompositeShot) {
        // The id may name no asset or one of another kind; the cast then gives null and nothing is
        // begun.
        if (const auto composition =
                std::dynamic_pointer_cast<ledra::CompositionAsset>(project->Assets().GetByID(model->ID())))
            manager->BeginCompositionPlayback(composition, factor, updateScopes);
    }
}

// The icon changes even without a model. The playing profile and the notice to observers need a
// live proxy, though the state is set to 1 regardless.
void PlaybackWidget::OnPlaybackStarted()
{
    SetPlayIcon(QStringLiteral("pause"));
    const auto model = Model();
    if (!model)
        return;
    model->PlaybackData()->state = 1;
    if (!d->proxy.expired()) {
        ApplyRenderProfile(0);
        PostPlaybackData();
    }
}

// Undoes what starting has set up, and serves the engine's error signal as well. It may run when
// nothing was playing, so each step has to bear repetition.
void PlaybackWidget::OnPlaybackStopped()
{
    SetPlayIcon(QStringLiteral("play"));
    const auto model = Model();
    if (!model)
        return;
    const auto& data = model->PlaybackData();
    // Remembered because the state is overwritten next, while the comparison below needs the
    // former one.
    const int old = data->state;
    data->state = 2;
    if (const auto document = model->Document(); document && document->RenderManager())
        document->RenderManager()->EndPlayback(common::KespUserPref::DownsampleFactor(1));
    if (!d->proxy.expired()) {
        ApplyRenderProfile(1);
        // A repeated stop finds the state at 2 already and posts nothing, so observers hear of one
        // stop once.
        if (old != 2)
            PostPlaybackData();
    }
}

// Brings model changes into the bar. Messages of other types are dropped first, since the cast
// below relies on the type, and without a model there is nothing to read. The new values are
// mostly read from the model and not from the message.
void PlaybackWidget::OnMessage(const common::Message& message)
{
    if (message.Type() != common::MsgFieldChange)
        return;
    const auto& change = static_cast<const common::FieldChangeMsg&>(message);
    const auto model = Model();
    if (!model)
        return;
    const auto layer = d->layer.lock();
    switch (change.field) {
    case 1201:
    case 1202:
    case 2607:
    case 2608:
        // With a layer set, the marks stay at the layer's own 0 and length, so changes to the
        // model's points are not shown.
        if (!layer)
            SetInOutPoints(model->InPoint(), model->OutPoint());
        break;
    case 1203:
    case 2609:
    case 5550:
    case 5551: {
        const int playhead = model->PlayheadFrame();
        // The two calls take different counts: with a layer from frame 100 and the playhead at
        // 130, the bar shows 30 and the engine is asked for the sound of frame 130.
        SetCurrentFrame(layer ? playhead - layer->StartFrame() : playhead);
        if (isVisible())
            ScrubAudio(playhead);
        break;
    }
    case 1204:
    case 2604: {
        const double rate = model->Settings().FrameRate();
        // All three widgets need the rate to turn frames into time, so they are changed together.
        d->spinBoxCurrentTime->SetFrameRate(rate);
        d->spinBoxFrameCount->SetFrameRate(rate);
        d->sliderCurrentFrame->SetFrameRate(rate);
        break;
    }
    case 1205:
    case 2601:
        // A layer has its own length, so a new timeline length matters just when none is set.
        if (!layer) {
            SetFrameCount(static_cast<int>(model->Settings().FrameCount()));
            SetInOutPoints(model->InPoint(), model->OutPoint());
        }
        break;
    case 1704:
        // Applied as the profile for standing still; the zoom button is then read again from the
        // active view state.
        ApplyRenderProfile(1);
        if (const auto proxy = d->proxy.lock()) {
            const auto& state = proxy->ActiveViewStateConst();
            d->toolButtonZoom->SetScale(state.zoom, state.scaleToFit);
            d->toolButtonZoom->setEnabled(state.viewType < 2);
        }
        break;
    case 1710: SetPanel(d->panel); break;
    case 1712: {
        // A view state changed: the zoom button follows the bar's proxy while it is the active view.
        const auto* changed = boost::any_cast<std::shared_ptr<TimelineProxy>>(&change.object);
        const auto proxy = d->proxy.lock();
        if (!changed || !proxy || *changed != proxy)
            break;
        const auto& panelState = proxy->PanelState();
        // The proxy can be the bar's own and yet not sit at the active position of the current
        // layout; its zoom is then not the one to show.
        if (proxy->ActivePosition() != panelState.ActivePositionInLayout(panelState.Layout()))
            break;
        const auto& state = proxy->ActiveViewStateConst();
        d->toolButtonZoom->SetScale(state.zoom, state.scaleToFit);
        d->toolButtonZoom->setEnabled(state.viewType < 2);
        break;
    }
    case 3005:
    case 3006:
        // The layer is recognised by its identifier, whatever pointer type the payload carries.
        if (layer && change.id == layer->ID()) {
            // The layer may have been moved or trimmed. A start moved from 100 to 110 with the
            // playhead at 130 changes the shown frame from 30 to 20, so length, marks and frame
            // are all computed again, the length first because of the clamping.
            const int length = layer->EndFrame() - layer->StartFrame();
            SetFrameCount(length);
            SetInOutPoints(0, length);
            SetCurrentFrame(model->PlayheadFrame() - layer->StartFrame());
        }
        break;
    default: break;
    }
}

} // namespace kesp::ui::viewer
