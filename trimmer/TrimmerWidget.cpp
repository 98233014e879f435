/*
 * Builds the trimmer panel and ties the model, the decoders and the playback engine to its
 * controls. A model message leads through OnMessage to ShowCurrentAsset, which sets up the
 * timeline and then calls RequestPreview; the result returns later in one of the Ready slots,
 * which drop it if another asset is shown by then. During playback the engine drives
 * OnDisplayFrame, with pictures from the frame loader at normal speed and from the previewer
 * otherwise. The playhead exists in the slider, the counter and the model, so code that writes one
 * updates the others with signals blocked, or the change would come back as a new seek.
 */
#include "trimmer/TrimmerWidget.h"

#include "common/AssetUtilities.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/KespSignals.h"
#include "common/RemoveMsg.h"
#include "common/SignalSlotController.h"
#include "common/application/AnalyticsReportQueue.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/kivo/ElidedLabel.h"
#include "engines/kivo/WidgetMapperDelegate.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/TimeCode.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "media/MediaCommon.h"
#include "media/MediaPreviewer.h"
#include "projectio/MediaHandler.h"
#include "timeline/MediaPlaybackEngine.h"
#include "timeline/TovelPlaybackEngineDelegate.h"
#include "trimmer/TrimmerActions.h"
#include "trimmer/TrimmerAssetFacts.h"
#include "trimmer/TrimmerFrameLoader.h"
#include "trimmer/TrimmerGpxItem.h"
#include "trimmer/TrimmerGraphicsView.h"
#include "widgets/Drag.h"
#include "widgets/DurationSpinBox.h"
#include "widgets/PlaybackQualityButton.h"
#include "widgets/TrimmerSlider.h"
#include "widgets/ViewScaleButton.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QElapsedTimer>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kesp::ui::trimmer {

using ledra::AbstractAsset;
using ledra::ImageAsset;
using ledra::MediaAsset;

namespace {

// The waveform's size is also the coordinate system for the shading edges and the playhead line,
// so the requested picture and all three positions depend on the same numbers.
constexpr double WaveformWidth = 2500.0;
constexpr double WaveformHeight = 600.0;
constexpr int FieldOpenInTrimmer = 2258;

/// The frames of a movie, at its picture rate, that have sound to scrub: its sound stream's
/// length, or every frame when that is not known.
int ScrubbedAudioFrames(const ledra::MediaAsset& media)
{
    const auto audio = media.AudioStream();
    // Counted at the picture rate, so it can be compared with a video frame. If the sound has 240
    // frames and the movie 250, the result is 240 and frames from 240 on have nothing to play.
    const int frames = audio ? audio->FrameCount(media.FrameRate()) : 0;
    return frames > 0 ? std::min(frames, TrimmerModel::FrameCount(media)) : TrimmerModel::FrameCount(media);
}

/// The first and last source frames of a clip, on a video track or an audio one.
std::pair<int, int> ClipSourceRange(const ledra::AbstractSequenceObject& clip)
{
    // Any clip that is not visual is read as an audio one, so callers must pass an asset clip of
    // one of the two kinds. The model's ClipAsset lets no others through.
    if (clip.ObjectKind() == ledra::AbstractSequenceObject::Visual) {
        const auto& visual = static_cast<const ledra::AssetVisualObject&>(clip);
        return {visual.SourceStart(), visual.SourceEnd()};
    }
    const auto& audio = static_cast<const ledra::AssetAudioObject&>(clip);
    return {audio.SourceStart(), audio.SourceEnd()};
}

} // namespace

// The counters' model.

TrimmerWidgetModel::TrimmerWidgetModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

TrimmerWidgetModel::~TrimmerWidgetModel() = default;

// A flat list: the rows themselves have no children, so a valid parent gives 0.
int TrimmerWidgetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

// The role is ignored and the stored value returned for each. An invalid index has row -1 and
// falls to the empty default.
QVariant TrimmerWidgetModel::data(const QModelIndex& index, int) const
{
    switch (index.row()) {
    case 0: return m_text;
    case 1: return m_playhead;
    case 2: return m_frameCount;
    default: return QVariant();
    }
}

bool TrimmerWidgetModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    switch (index.row()) {
    case 0: m_text = value.canConvert<QString>() ? value.toString() : QString(); break;
    case 1: m_playhead = value.toInt(); break;
    case 2: m_frameCount = value.toInt(); break;
    default: return false;
    }
    // Sent even if the value is the same. The mapper and the playhead line both depend on this
    // signal.
    emit dataChanged(index, index, {});
    return true;
}

// Changes both numbers at once with a single modelReset and no dataChanged, so the playhead line
// doesn't move here. The text in row 0 is left as it was.
void TrimmerWidgetModel::Reset(int playhead, int frameCount)
{
    beginResetModel();
    m_playhead = playhead;
    m_frameCount = frameCount;
    endResetModel();
}

// The widget.

struct TrimmerWidget::Private {
    // The form.
    QVBoxLayout* verticalLayout = nullptr;
    TrimmerGraphicsView* view = nullptr;
    QWidget* toolBarTop = nullptr;
    common::DurationSpinBox* currentTime = nullptr;
    common::TrimmerSlider* slider = nullptr;
    common::DurationSpinBox* frameCount = nullptr;
    QWidget* toolBarBottom = nullptr;
    QToolButton* loop = nullptr;
    QToolButton* inFrame = nullptr;
    QToolButton* outFrame = nullptr;
    QToolButton* firstFrame = nullptr;
    QToolButton* previousFrame = nullptr;
    QToolButton* nextFrame = nullptr;
    QToolButton* play = nullptr;
    QToolButton* insert = nullptr;
    QToolButton* overlay = nullptr;
    common::PlaybackQualityButton* quality = nullptr;
    common::ViewScaleButton* zoom = nullptr;

    QGraphicsScene* scene = nullptr;
    TrimmerGpxItem* frameItem = nullptr;
    QGraphicsLineItem* playheadLine = nullptr;
    QColor lineColor{Qt::white};
    QColor shadeColor{0, 0, 0, 51};
    media::MediaPreviewer previewer;
    std::unique_ptr<TrimmerFrameLoader> loader;
    // Declared before the mapper that points to it, so it is destroyed after the mapper.
    TrimmerWidgetModel widgetModel;
    QDataWidgetMapper mapper;
    // Downsample modes for the standing and the running picture, as the view's DownsampleFactor
    // reads them; 2 is full size. Frames that arrive in another mode are discarded.
    int pausedMode = 2;
    int playbackMode = 2;
    std::unique_ptr<common::MediaPlaybackEngine> engine;
    // Frames shown since the clock was last restarted; together they give the displayed frame
    // rate.
    qint64 framesShown = 0;
    QElapsedTimer clock;
    // False from a preview request until its picture is shown. That first picture fits the view
    // and plays no sound.
    bool firstFrameShown = false;
    // Set when the picture is fetched again after a stop, which is no scrubbing and should stay
    // silent.
    bool skipScrubAudio = false;
    QPointer<TrimmerActions> actions;
};

namespace {

QToolButton* PlainButton(QWidget* parent, const char* name, const char* icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFocusPolicy(Qt::NoFocus);
    button->setCheckable(false);
    button->setPopupMode(QToolButton::DelayedPopup);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setArrowType(Qt::LeftArrow);
    button->setProperty("icon-only", true);
    button->setProperty("no-background", true);
    button->setProperty("icon-image", QString::fromLatin1(icon));
    return button;
}

// Counters start disabled; ShowCurrentAsset enables the current time once there is a timeline to
// move in.
void CounterLook(common::DurationSpinBox* box)
{
    box->setEnabled(false);
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    box->setMinimumSize(75, 0);
    box->setFocusPolicy(Qt::NoFocus);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setProperty("special-style", QStringLiteral("viewer-counter"));
}

} // namespace

TrimmerWidget::TrimmerWidget(QWidget* parent)
    : QWidget(parent)
    , d(new Private)
{
    d->previewer.SetWaveformSize(QSize(int(WaveformWidth), int(WaveformHeight)));
    d->loader = std::make_unique<TrimmerFrameLoader>();
    d->pausedMode = common::KespUserPref::DownsampleMode(common::ProfileTypePaused);
    d->playbackMode = common::KespUserPref::DownsampleMode(common::ProfileTypePlayback);

    // The form.
    setObjectName(QStringLiteral("TrimmerWidget"));
    resize(743, 423);
    setFocusPolicy(Qt::ClickFocus);
    setLayoutDirection(Qt::LeftToRight);
    setProperty("fill-background", QStringLiteral("panel"));
    d->verticalLayout = new QVBoxLayout(this);
    d->verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    d->verticalLayout->setSpacing(0);
    d->verticalLayout->setContentsMargins(0, 0, 0, 0);

    d->view = new TrimmerGraphicsView(this);
    d->view->setObjectName(QStringLiteral("graphicsViewViewer"));
    d->view->setFocusPolicy(Qt::NoFocus);
    d->view->setFrameShape(QFrame::NoFrame);
    d->view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->view->setResizeAnchor(QGraphicsView::AnchorViewCenter);
    d->verticalLayout->addWidget(d->view);

    d->toolBarTop = new QWidget(this);
    d->toolBarTop->setObjectName(QStringLiteral("toolBarTop"));
    d->toolBarTop->setProperty("special-style", QStringLiteral("trimmer-toolbar-top"));
    auto* top = new QHBoxLayout(d->toolBarTop);
    top->setObjectName(QStringLiteral("horizontalLayout"));
    top->setSpacing(0);
    top->setContentsMargins(4, 0, 4, 0);
    d->currentTime = new common::DurationSpinBox(d->toolBarTop);
    d->currentTime->setObjectName(QStringLiteral("spinBoxCurrentTime"));
    CounterLook(d->currentTime);
    d->currentTime->setToolTip(QCoreApplication::translate("TrimmerWidget", "Playhead Position"));
    d->slider = new common::TrimmerSlider(d->toolBarTop);
    d->slider->setObjectName(QStringLiteral("sliderCurrentFrame"));
    d->slider->setEnabled(false);
    d->slider->setFocusPolicy(Qt::NoFocus);
    d->slider->setMaximum(0);
    d->slider->setOrientation(Qt::Horizontal);
    d->slider->setProperty("special-style", QStringLiteral("trimmer"));
    d->frameCount = new common::DurationSpinBox(d->toolBarTop);
    d->frameCount->setObjectName(QStringLiteral("spinBoxFrameCount"));
    CounterLook(d->frameCount);
    d->frameCount->setReadOnly(true);
    d->frameCount->setToolTip(QCoreApplication::translate("TrimmerWidget", "Media Duration"));
    top->addWidget(d->currentTime);
    top->addWidget(d->slider);
    top->addWidget(d->frameCount);
    d->verticalLayout->addWidget(d->toolBarTop);

    d->toolBarBottom = new QWidget(this);
    d->toolBarBottom->setObjectName(QStringLiteral("toolBarBottom"));
    d->toolBarBottom->setProperty("special-style", QStringLiteral("trimmer-toolbar-bottom"));
    auto* bottom = new QHBoxLayout(d->toolBarBottom);
    bottom->setObjectName(QStringLiteral("horizontalLayout_2"));
    bottom->setSpacing(1);
    bottom->setContentsMargins(4, 0, 4, 4);
    d->loop = PlainButton(d->toolBarBottom, "toolButtonLoop", "loop");
    d->inFrame = PlainButton(d->toolBarBottom, "toolButtonInFrame", "frame-in");
    d->outFrame = PlainButton(d->toolBarBottom, "toolButtonOutFrame", "frame-out");
    d->firstFrame = PlainButton(d->toolBarBottom, "toolButtonFirstFrame", "frame-first");
    d->previousFrame = PlainButton(d->toolBarBottom, "toolButtonPreviousFrame", "frame-previous");
    d->nextFrame = PlainButton(d->toolBarBottom, "toolButtonNextFrame", "frame-next");
    d->play = PlainButton(d->toolBarBottom, "toolButtonPlay", "play");
    d->insert = PlainButton(d->toolBarBottom, "toolButtonInsert", "edit-insert");
    d->overlay = PlainButton(d->toolBarBottom, "toolButtonOverlay", "edit-overlay");
    // Holding one of the step buttons keeps stepping.
    d->previousFrame->setAutoRepeat(true);
    d->nextFrame->setAutoRepeat(true);
    d->quality = new common::PlaybackQualityButton(d->toolBarBottom);
    d->quality->setObjectName(QStringLiteral("toolButtonPlaybackQuality"));
    d->quality->setFocusPolicy(Qt::NoFocus);
    d->quality->setCheckable(false);
    d->quality->setProperty("no-background", true);
    d->zoom = new common::ViewScaleButton(d->toolBarBottom);
    d->zoom->setObjectName(QStringLiteral("toolButtonZoom"));
    d->zoom->setEnabled(false);
    d->zoom->setFocusPolicy(Qt::NoFocus);
    d->zoom->setCheckable(false);
    d->zoom->setProperty("no-background", true);
    bottom->addWidget(d->loop);
    bottom->addWidget(d->inFrame);
    bottom->addWidget(d->outFrame);
    bottom->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    bottom->addWidget(d->firstFrame);
    bottom->addWidget(d->previousFrame);
    bottom->addWidget(d->nextFrame);
    bottom->addWidget(d->play);
    bottom->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    bottom->addWidget(d->insert);
    bottom->addWidget(d->overlay);
    bottom->addWidget(d->quality);
    bottom->addWidget(d->zoom);
    d->verticalLayout->addWidget(d->toolBarBottom);

    // The mapper.
    d->mapper.setModel(&d->widgetModel);
    // The rows of the model, not its columns, are the sections mapped to widgets: 0 the timings
    // text, 1 the playhead, 2 the frame count.
    d->mapper.setOrientation(Qt::Vertical);
    d->mapper.setItemDelegate(new kivo::WidgetMapperDelegate(this));
    // A label has no user property for the mapper to write, so the property is named here.
    d->mapper.addMapping(d->view->RenderTimingsLabel(), 0, "text");
    d->mapper.addMapping(d->currentTime, 1);
    d->mapper.addMapping(d->frameCount, 2);

    d->view->NameLabel()->setText(QString());
    d->view->NameLabel()->setToolTip(QString());
    d->view->NameLabel()->hide();

    d->scene = new QGraphicsScene(this);
    // A fixed area far larger than a picture leaves the view room to scroll and centre at any
    // zoom, and doesn't change when the picture does.
    d->scene->setSceneRect(-50000, -50000, 100000, 100000);
    d->frameItem = new TrimmerGpxItem;
    // From here on the scene owns the item; the widget and the view keep plain pointers to it.
    d->scene->addItem(d->frameItem);
    d->frameItem->SetImage(QImage());
    d->playheadLine = new QGraphicsLineItem;
    d->playheadLine->setPen(QPen(d->lineColor));
    d->playheadLine->hide();
    d->scene->addItem(d->playheadLine);
    d->frameItem->SetShadeColor(d->shadeColor);
    update();

    d->toolBarTop->hide();
    d->view->setScene(d->scene);
    d->view->SetContentItem(d->frameItem);

    connect(d->view, &TrimmerGraphicsView::StartDrag, this, &TrimmerWidget::StartDrag);
    // Remembers the mode for the asset before asking for the preview, because RequestPreview reads
    // it back from the model. The line is hidden until a waveform arrives.
    auto showMode = [this](int mode) {
        const auto model = Model();
        if (!model || !model->Asset())
            return;
        model->SetViewMode(mode);
        d->playheadLine->hide();
        RequestPreview();
    };
    connect(d->view, &TrimmerGraphicsView::ShowVideo, this, [showMode] { showMode(Video); });
    connect(d->view, &TrimmerGraphicsView::ShowAudio, this, [showMode] { showMode(Audio); });
    // Slider and counter both lead to SeekToFrame, which writes the other one with its signals
    // blocked.
    connect(d->slider, &QSlider::valueChanged, this, &TrimmerWidget::SeekToFrame);
    connect(d->currentTime, QOverload<int>::of(&QSpinBox::valueChanged), this, &TrimmerWidget::SeekToFrame);
    connect(d->zoom, &common::ViewScaleButton::ScaleChanged, this, [this](double value, bool toFit) {
        d->view->SetScale(value);
        if (toFit)
            d->view->FitInView();
    });
    connect(d->zoom, &common::ViewScaleButton::ScaleToFit, d->view, &TrimmerGraphicsView::FitInView);
    connect(d->zoom, &common::ViewScaleButton::ZoomIn, this, [this] { d->view->Zoom(1); });
    connect(d->zoom, &common::ViewScaleButton::ZoomOut, this, [this] { d->view->Zoom(-1); });
    connect(d->view, &TrimmerGraphicsView::ScaleChanged, d->zoom, &common::ViewScaleButton::SetScale);
    // A resize fits again only while the fit action is checked; otherwise the user's zoom is kept.
    connect(d->view, &TrimmerGraphicsView::ViewSizeChanged, this, [this] {
        if (d->actions && d->actions->ScaleToFit() && d->actions->ScaleToFit()->isChecked())
            d->view->FitInView();
    });
    connect(d->currentTime, &common::DurationSpinBox::TimeFormatChanged, this,
            [this](ledra::TimeFormat format) { d->frameCount->SetTimeFormat(format); });
    connect(&d->previewer, &media::MediaPreviewer::ImageReady, this, &TrimmerWidget::OnImageReady);
    connect(&d->previewer, &media::MediaPreviewer::MediaFrameReady, this, &TrimmerWidget::OnMediaFrameReady);
    // The style and scale are turned into plain numbers here, as the slot compares them with the
    // stored preferences.
    connect(&d->previewer, &media::MediaPreviewer::MediaWaveformReady, this,
            [this](const ledra::MediaAssetPtr& asset, tovel::WaveformPreview::Style style,
                   tovel::WaveformPreview::Scale scale,
                   const QImage& preview) { OnMediaWaveformReady(asset, int(style), int(scale), preview); });
    connect(&d->previewer, &media::MediaPreviewer::Error, this,
            [this](const ledra::AssetPtr& asset, const QString& text) { ShowMessage(asset, text); });
    connect(&d->widgetModel, &QAbstractItemModel::dataChanged, this, &TrimmerWidget::UpdatePlayheadLine);
    d->view->RenderTimingsLabel()->hide();
}

TrimmerWidget::~TrimmerWidget()
{
    // The engine goes first, since its signals end in slots that use the loader and the previewer.
    // The model is let go last; ModelChanged does nothing for a null model.
    d->engine.reset();
    if (d->loader)
        d->loader->Stop();
    d->loader.reset();
    d->previewer.Clear();
    SetModel(nullptr);
}

TrimmerGraphicsView* TrimmerWidget::View() const { return d->view; }
TrimmerGpxItem* TrimmerWidget::FrameItem() const { return d->frameItem; }
QGraphicsLineItem* TrimmerWidget::PlayheadLine() const { return d->playheadLine; }
common::TrimmerSlider* TrimmerWidget::Slider() const { return d->slider; }
TrimmerWidgetModel* TrimmerWidget::WidgetModel() const { return &d->widgetModel; }
common::MediaPlaybackEngine* TrimmerWidget::Engine() const { return d->engine.get(); }
TrimmerFrameLoader* TrimmerWidget::FrameLoader() const { return d->loader.get(); }
int TrimmerWidget::PausedDownsampleMode() const { return d->pausedMode; }
int TrimmerWidget::PlaybackDownsampleMode() const { return d->playbackMode; }

// Gives null for an image as well as for no asset, so callers that need a timeline can test this
// alone.
std::shared_ptr<MediaAsset> TrimmerWidget::ShownMedia() const
{
    const auto model = Model();
    const auto asset = model ? model->Asset() : nullptr;
    return asset && asset->Type() == ledra::AssetType_Media ? std::static_pointer_cast<MediaAsset>(asset) : nullptr;
}

// Puts a new engine in place of the old one, whose connections vanish with it. Project and engine
// core may be null if the model has no document. The handlers are connected before ModelChanged
// registers the actions with the engine.
void TrimmerWidget::MakeEngine(const std::shared_ptr<TrimmerModel>& model)
{
    const auto document = model->Document();
    std::shared_ptr<tovel::Tovel> tovel = document ? document->Tovel() : nullptr;
    std::shared_ptr<ledra::Project> project = document ? document->Project() : nullptr;
    auto delegate = std::make_unique<common::TovelPlaybackEngineDelegate>(project, tovel);
    d->engine = std::make_unique<common::MediaPlaybackEngine>(std::move(delegate));
    connect(d->engine.get(), &common::PlaybackEngine::Starting, this,
            [this](ledra::FrameNumber start, ledra::FrameNumber end, common::PlaybackEngine::Direction direction,
                   int32_t speed, bool didLoop) { OnPlaybackStarting(start, end, direction, speed, didLoop); });
    connect(d->engine.get(), &common::PlaybackEngine::Started, this, &TrimmerWidget::OnPlaybackStarted);
    connect(d->engine.get(), &common::PlaybackEngine::Stopped, this, &TrimmerWidget::OnPlaybackStopped);
    connect(d->engine.get(), &common::PlaybackEngine::Error, this,
            [this](const QString& error) { ShowMessage(Model() ? Model()->Asset() : nullptr, error); });
    connect(d->engine.get(), &common::MediaPlaybackEngine::DisplayFrame, this, &TrimmerWidget::OnDisplayFrame);
}

void TrimmerWidget::ModelChanged(const std::shared_ptr<TrimmerModel>&, const std::shared_ptr<TrimmerModel>& model)
{
    if (!model)
        return;
    const auto document = model->Document();
    d->quality->SetDocument(document);
    d->quality->setEnabled(false);
    if (document && document->MediaHandler()) {
        connect(document->MediaHandler().get(), &common::MediaHandler::Loaded, this,
                [this](const ledra::MediaAssetPtr& asset) {
                    // Other media of the project finish loading too; only the shown one is worth
                    // setting up again.
                    const auto current = Model();
                    if (current && current->Asset() && current->Asset() == asset)
                        ShowCurrentAsset();
                });
        connect(document->MediaHandler().get(), &common::MediaHandler::WaveformPreviewAvailable, this,
                &TrimmerWidget::OnWaveformPreviewAvailable);
    }
    MakeEngine(model);
    // This function runs again for each new model while the widget model and the mapper stay the
    // same; the unique connection keeps a reset from being handled twice. It is what brings the
    // values of Reset into the counters.
    connect(&d->widgetModel, &QAbstractItemModel::modelReset, &d->mapper, &QDataWidgetMapper::toFirst,
            Qt::UniqueConnection);
    d->actions = model->Actions();
    // Must follow the assignment above, since BindActions works on the stored actions.
    BindActions();
    if (d->actions) {
        connect(d->actions->PlayPause(), &QAction::triggered, this, [this] {
            // The button's icon serves as the playing state: "play" means that a press starts
            // playback. SetPlayButtonIcon therefore has to receive exactly these names.
            RunPlaybackCommand(d->play->property("icon-image").toString() == QLatin1String("play") ? CommandPlay
                                                                                                   : CommandStop);
        });
        connect(d->actions->ShuttleLeft(), &QAction::triggered, this,
                [this] { RunPlaybackCommand(CommandShuttleLeft); });
        connect(d->actions->ShuttleRight(), &QAction::triggered, this,
                [this] { RunPlaybackCommand(CommandShuttleRight); });
        connect(d->actions->ShuttleStop(), &QAction::triggered, this,
                [this] { RunPlaybackCommand(CommandShuttleStop); });
    }
    if (document && document->Signals()) {
        const auto* hub = document->Signals().get();
        // Pending previews belong to the project that is about to go, so they are dropped before
        // it is replaced.
        connect(hub, &common::KespSignals::WillSetNewProject, this, [this] { d->previewer.Clear(); });
        connect(hub, &common::KespSignals::AudioWaveformStyleChanged, this, &TrimmerWidget::OnWaveformStyleChanged);
        connect(hub, &common::KespSignals::DownsampleResolutionChanged, this,
                &TrimmerWidget::OnDownsampleResolutionChanged);
    }
    if (d->actions)
        d->engine->AddPlaybackActions({d->actions->SetInPoint(), d->actions->SetOutPoint(), d->actions->PlayPause(),
                                       d->actions->ShuttleLeft(), d->actions->ShuttleStop(),
                                       d->actions->ShuttleRight()});
    if (model->Asset())
        ShowCurrentAsset();
}

void TrimmerWidget::BindActions()
{
    TrimmerActions* actions = d->actions;
    if (!actions)
        return;
    // A default action gives the button its text, state and trigger, so enabling an action group
    // enables the buttons too.
    d->loop->setDefaultAction(actions->LoopPlayback());
    d->inFrame->setDefaultAction(actions->SetInPoint());
    d->outFrame->setDefaultAction(actions->SetOutPoint());
    d->firstFrame->setDefaultAction(actions->MoveToStart());
    d->previousFrame->setDefaultAction(actions->PreviousFrame());
    d->nextFrame->setDefaultAction(actions->NextFrame());
    d->play->setDefaultAction(actions->PlayPause());
    d->insert->setDefaultAction(actions->InsertClip());
    d->overlay->setDefaultAction(actions->OverlayClip());
    d->zoom->SetScaleToFitAction(actions->ScaleToFit());
    d->zoom->SetZoomInAction(actions->ZoomIn());
    d->zoom->SetZoomOutAction(actions->ZoomOut());

    // Navigation goes through the slider, whose valueChanged then seeks. The slider clamps the
    // target to its range, so a step past either end stays there, and an unchanged value starts no
    // seek.
    auto nav = [this](QAction* action, auto target) {
        connect(action, &QAction::triggered, this, [this, target] { SetSliderValue(target()); });
    };
    auto v = [this] { return d->slider->value(); };
    nav(actions->MoveToStart(), [] { return 0; });
    nav(actions->MoveToEnd(), [this] { return d->slider->maximum(); });
    nav(actions->NextFrame(), [v] { return v() + 1; });
    nav(actions->PreviousFrame(), [v] { return v() - 1; });
    nav(actions->JumpForward(), [v] { return v() + 10; });
    nav(actions->JumpBackward(), [v] { return v() - 10; });
    nav(actions->MoveToInPoint(), [this] { return d->slider->InPoint(); });
    nav(actions->MoveToOutPoint(), [this] { return d->slider->OutPoint(); });
    nav(actions->MoveToNextEditPoint(), [this, v] {
        const int value = v();
        const int in = d->slider->InPoint();
        const int out = d->slider->OutPoint();
        // With in 10, out 50 and a last frame of 99, repeated use from 0 goes to 10, 50 and 99.
        return value < in ? in : value < out ? out : d->slider->maximum();
    });
    nav(actions->MoveToPreviousEditPoint(), [this, v] {
        const int value = v();
        const int in = d->slider->InPoint();
        const int out = d->slider->OutPoint();
        // The way back with the same marks: 99 to 50, 50 to 10, 10 to 0. A playhead standing on a
        // mark counts as past it, or it would never leave.
        return value <= in ? 0 : value <= out ? in : out;
    });
}

void TrimmerWidget::SetSliderValue(int value) { d->slider->setValue(value); }

void TrimmerWidget::OnMessage(const common::Message& message)
{
    const auto model = Model();
    if (!model)
        return;
    const auto asset = model->Asset();
    switch (message.Type()) {
    case common::MsgSelectionChanged:
        if (asset)
            ShowCurrentAsset();
        break;
    case common::MsgRemove: {
        const auto& remove = static_cast<const common::RemoveMsg&>(message);
        if (remove.type == common::TypeVisualClip || remove.type == common::TypeAudioClip) {
            // The model still holds the clip at this point, because it forgets removed objects
            // only after its observers were told.
            if (model->SequenceObject()
                && boost::any_cast<ledra::SequenceObjectPtr>(remove.object) == model->SequenceObject())
                Clear();
        } else if (remove.type == common::TypeMediaAsset || remove.type == common::TypeImageAsset) {
            if (asset && boost::any_cast<ledra::AssetPtr>(remove.object) == asset)
                Clear();
        }
        break;
    }
    case common::MsgFieldChange: {
        const auto& change = static_cast<const common::FieldChangeMsg&>(message);
        if (change.type == common::TypeSequenceObject && change.field == FieldOpenInTrimmer) {
            const auto clip = model->SequenceObject();
            const auto& project = model->Project();
            if (clip && asset && project && project->Sequence()) {
                const int f = project->Sequence()->CurrentFrame();
                // If the sequence's playhead lies in the clip, the trimmer opens at the same
                // picture. With the playhead at 120, a clip from 100 and a source start of 30,
                // frame 50 is converted. This has to come before ShowCurrentAsset, which reads the
                // playhead; outside the clip the remembered one stays.
                if (clip->StartFrame() <= f && f <= clip->EndFrame()) {
                    const int sourceStart = ClipSourceRange(*clip).first;
                    model->SetPlayhead(SourceFrameForClipFrame(f + sourceStart - clip->StartFrame(), clip));
                }
            }
            if (asset)
                ShowCurrentAsset();
            break;
        }
        if (change.field == common::FieldClipStartFrame || change.field == common::FieldClipEnd
            || change.field == common::FieldClipInstanceStart) {
            UpdateNameLabel();
            const auto clip = model->SequenceObject();
            const auto* changed = boost::any_cast<ledra::SequenceObjectPtr>(&change.object);
            // The name label is refreshed either way, as it shows the clip's start; the markers
            // follow only for the opened clip.
            if (model->Source() == SequenceClip && clip && changed && *changed == clip) {
                SetClipMarkers(clip);
            }
            break;
        }
        if (change.type != common::TypeMediaAsset && change.type != common::TypeImageAsset)
            break;
        // Changes to other assets pass through here as well and are dropped by their ID.
        if (!asset || change.id != asset->ID())
            break;
        // The fields are grouped by how much has to be redone: the whole setup, the name alone,
        // the preview alone, or the two markers. A new name or marker thus costs no decoding.
        switch (change.field) {
        case 2501:
        case 2801:
        case 2816: ShowCurrentAsset(); break;
        case 2505: UpdateNameLabel(); break;
        case 2802:
        case 2807:
        case 2809:
        case 2813:
        case 2901:
        case 2903: RequestPreview(); break;
        case 2805:
        case 2806:
            if (const auto media = ShownMedia())
                SetInOutMarkers(media->TrimmerInPoint(), media->TrimmerOutPoint());
            break;
        default: break;
        }
        break;
    }
    default: break;
    }
}

// Sets up label, timeline, markers and actions for the model's asset and then asks for its
// picture. It can run repeatedly for the same asset, for example when the media finishes loading.
// Without an asset nothing changes; emptying the panel is left to Clear.
void TrimmerWidget::ShowCurrentAsset()
{
    const auto model = Model();
    const auto asset = model ? model->Asset() : nullptr;
    if (!asset)
        return;
    UpdateNameLabel();
    d->playheadLine->hide();
    // Shading belongs to the waveform and stays off until one is shown; the edges are passed back
    // unchanged.
    d->frameItem->SetInOutShading(false, d->frameItem->InEdge(), d->frameItem->OutEdge());
    if (asset->Type() == ledra::AssetType_Image) {
        ClearTimeline();
    } else if (asset->Type() == ledra::AssetType_Media) {
        const auto media = std::static_pointer_cast<MediaAsset>(asset);
        if (!media->HasVideo() && !media->HasAudio()) {
            ClearTimeline();
        } else {
            const int count = TrimmerModel::FrameCount(*media);
            const double rate = media->FrameRate();
            // With neither point set, the whole media is taken: 250 frames give 0 and 249. If just
            // one of them is set, both are left alone.
            if (media->TrimmerInPoint() == -1 && media->TrimmerOutPoint() == -1) {
                media->SetTrimmerInPoint(0);
                media->SetTrimmerOutPoint(count - 1);
            }
            // The count has to be in the widget model before the markers are placed, because
            // SetInOutMarkers divides by it.
            d->widgetModel.Reset(0, count);
            d->currentTime->SetFrameRate(rate);
            // Frames count from 0, so the last position is one below the count, while the duration
            // counter beside it shows the full count.
            d->currentTime->setMaximum(std::max(0, count - 1));
            d->currentTime->setEnabled(true);
            d->frameCount->SetFrameRate(rate);
            d->frameCount->setMaximum(count);
            const int playhead = model->Playhead();
            {
                // Writing the counter through the mapper must not seek again.
                const QSignalBlocker counter(d->currentTime);
                d->widgetModel.setData(d->widgetModel.index(1), playhead, Qt::EditRole);
                d->widgetModel.setData(d->widgetModel.index(2), count, Qt::EditRole);
            }
            const QSignalBlocker blocker(d->slider);
            // The range comes before the value, or the slider would clamp the playhead to the
            // previous asset's length. Either call may change the value, so the blocker above
            // covers both.
            d->slider->setMaximum(std::max(0, count - 1));
            d->slider->setValue(playhead);
            // For an opened clip the markers show the part the clip uses; an asset from the bin
            // shows its own in and out points.
            if (model->Source() == SequenceClip && model->SequenceObject()) {
                const auto clip = model->SequenceObject();
                SetClipMarkers(clip);
            } else {
                SetInOutMarkers(media->TrimmerInPoint(), media->TrimmerOutPoint());
            }
            d->slider->SetFrameRate(rate);
            d->slider->setEnabled(true);
            if (d->actions) {
                d->actions->TransportGroup()->setEnabled(true);
                d->actions->InsertGroup()->setEnabled(true);
                d->actions->ViewGroup()->setEnabled(true);
            }
            if (d->engine)
                d->engine->SetMediaAsset(media);
            d->loader->SetAsset(media);
        }
    }
    // Worked out before the request, which decodes in the paused mode. A proxy can force full
    // size.
    d->pausedMode = EffectiveDownsampleMode(common::KespUserPref::DownsampleMode(common::ProfileTypePaused), asset);
    d->playbackMode = EffectiveDownsampleMode(common::KespUserPref::DownsampleMode(common::ProfileTypePlayback), asset);
    RequestPreview();
}

// For assets without frames. Actions are switched off as well; for an image, OnImageReady turns
// inserting and viewing on again once its picture is there.
void TrimmerWidget::ClearTimeline()
{
    d->widgetModel.Reset(0, 0);
    {
        const QSignalBlocker blocker(d->slider);
        d->slider->setValue(0);
        d->slider->setMaximum(0);
        d->slider->SetInPoint(0);
        d->slider->SetOutPoint(0);
        d->slider->setEnabled(false);
    }
    d->currentTime->setEnabled(false);
    if (d->actions) {
        d->actions->TransportGroup()->setEnabled(false);
        d->actions->InsertGroup()->setEnabled(false);
        d->actions->ViewGroup()->setEnabled(false);
    }
    d->loader->Reset();
}

// Empties the panel after the shown object was removed. The model may still hold that object while
// this runs, so nothing here reads the model.
void TrimmerWidget::Clear()
{
    d->frameItem->SetImage(QImage());
    d->frameItem->SetInOutShading(false, d->frameItem->InEdge(), d->frameItem->OutEdge());
    d->playheadLine->hide();
    d->view->NameLabel()->setText(QString());
    d->view->NameLabel()->setToolTip(QString());
    d->view->NameLabel()->hide();
    d->view->SetHudText(QString());
    d->view->SetDragButtonsAvailable(false);
    d->quality->setEnabled(false);
    d->zoom->setEnabled(false);
    d->toolBarTop->hide();
    d->currentTime->setEnabled(false);
    d->slider->setEnabled(false);
    d->pausedMode = common::KespUserPref::DownsampleMode(common::ProfileTypePaused);
    d->playbackMode = common::KespUserPref::DownsampleMode(common::ProfileTypePlayback);
    d->widgetModel.Reset(0, 0);
    d->loader->Reset();
    d->view->UpdateDimensions();
}

void TrimmerWidget::UpdateNameLabel()
{
    const auto model = Model();
    if (!model)
        return;
    QString text;
    if (model->Source() == SequenceClip && model->SequenceObject()) {
        const auto& project = model->Project();
        // The start time is written at the sequence's rate, as the clip lies in the sequence and
        // not in the asset; without a sequence 30 is used.
        const double rate = project && project->Sequence() ? project->Sequence()->Settings().FrameRate() : 30.0;
        const auto clip = model->SequenceObject();
        text = QStringLiteral("%1 - %2").arg(
            QString::fromStdWString(clip->Name()),
            QString::fromStdString(ledra::TimeCode::FromFrame(clip->StartFrame(), rate).ToString()));
    } else if (model->Asset()) {
        text = QString::fromStdWString(model->Asset()->Name());
    }
    d->view->NameLabel()->setText(text);
    d->view->NameLabel()->setToolTip(text);
    d->view->NameLabel()->setVisible(!text.isEmpty());
}

// Converts a frame counted at the sequence's rate into one of the asset. The clip's speed is
// applied first: at speed 2, frame 50 is looked up as 100. Fractions are rounded up to a whole
// source frame. Without a model, clip or project the answer is 0.
int TrimmerWidget::SourceFrameForClipFrame(double frame,
                                           const std::shared_ptr<ledra::AbstractSequenceObject>& clip) const
{
    const auto model = Model();
    if (!model || !clip)
        return 0;
    const auto& project = model->Project();
    if (!project)
        return 0;
    std::shared_ptr<AbstractAsset> asset;
    if (clip->ObjectKind() == ledra::AbstractSequenceObject::Visual)
        asset = static_cast<const ledra::AssetVisualObject&>(*clip).FindAsset(project->Assets());
    else
        asset = static_cast<const ledra::AssetAudioObject&>(*clip).FindAsset(project->Assets());
    const double assetRate = common::AssetUtilities::AssetFrameRate(asset);
    const double sequenceRate = project->Sequence() ? project->Sequence()->Settings().FrameRate() : 0.0;
    const double speed = clip->Speed();
    return int(std::ceil(TrimmerAssetFacts::ConformedFrameToSourceFrame(frame * speed, assetRate, sequenceRate)));
}

// Packs the asset's ID and the wanted streams into a drag. The drag holds the call until the drop,
// and the report and the completion signal follow whether or not anything accepted it. The local
// shared pointers keep model and asset alive meanwhile.
void TrimmerWidget::StartDrag(bool useVideo, bool useAudio)
{
    const auto model = Model();
    const auto asset = model ? model->Asset() : nullptr;
    if (!asset)
        return;
    auto* mime = new QMimeData;
    mime->setData(media::MediaCommon::TrimmerFormat(),
                  media::MediaCommon::TrimmerMimeData(asset->ID(), useVideo, useAudio));
    auto* drag = new common::Drag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    const auto document = model->Document();
    if (!document)
        return;
    if (document->AnalyticsReporter())
        document->AnalyticsReporter()->ReportTrimmerDragClip(useVideo, useAudio);
    if (document->SignalSlotController())
        emit document->SignalSlotController()->SignalExternalDragComplete();
}

// The preview display.

void TrimmerWidget::RequestPreview()
{
    const auto model = Model();
    const auto asset = model ? model->Asset() : nullptr;
    if (!asset)
        return;
    // Makes the coming picture count as the first, so the view is fitted to it and no scrubbing
    // sound is played.
    d->firstFrameShown = false;
    ShowMessage(asset, QCoreApplication::translate("TrimmerWidget", "Generating preview..."));
    const double ratio = devicePixelRatioF();
    if (asset->Type() == ledra::AssetType_Image) {
        const auto image = std::static_pointer_cast<ImageAsset>(asset);
        if (image->HasVideo() && image->Status() == ImageAsset::Status_Found) {
            const int order = image->PixelChannelOrder();
            d->frameItem->SetCheckerboardVisible(order == 2 || order == 4);
            d->previewer.RequestImage(image, ratio);
        } else {
            ShowMessage(asset, TrimmerAssetFacts::StatusString(*image));
        }
        return;
    }
    if (asset->Type() != ledra::AssetType_Media)
        return;
    const auto media = std::static_pointer_cast<MediaAsset>(asset);
    const int mode = model->ViewMode();
    if (mode == Video && media->HasVideo()) {
        const int order = media->VideoStreamInfo().pixelChannelOrder;
        d->frameItem->SetCheckerboardVisible(order == 2 || order == 4);
        d->previewer.RequestMediaFrame(media, model->Playhead(), d->pausedMode, ratio, media::MediaPreviewer::Preview);
    } else if (mode == Audio && media->HasAudio()) {
        // With the waveform not yet computed, the waiting message stays. For media that has sound
        // and no video, OnWaveformPreviewAvailable asks again when it is done.
        if (media->AudioStream() && media->AudioStream()->WaveformPreviewAvailable()) {
            d->frameItem->SetCheckerboardVisible(false);
            d->previewer.RequestWaveform(
                media, tovel::WaveformPreview::Style(common::KespUserPref::AudioWaveformStyle()),
                tovel::WaveformPreview::Scale(common::KespUserPref::WaveformScaleType()), ratio);
        }
    } else if (media->IsMediaLoaded()) {
        ShowMessage(asset, TrimmerAssetFacts::StatusString(*media));
    }
}

// Replaces the picture with a text. Errors may arrive after the user moved on, so a message about
// another asset is dropped. The view also turns off its drag buttons for a text that isn't empty.
void TrimmerWidget::ShowMessage(const std::shared_ptr<AbstractAsset>& asset, const QString& text)
{
    const auto model = Model();
    if (!model || !asset || asset != model->Asset())
        return;
    d->view->SetHudText(text);
    d->frameItem->SetImage(QImage());
    d->view->UpdateDimensions();
}

// The clip's range is given in frames at the sequence's rate, so both ends are converted before
// they go on the slider.
void TrimmerWidget::SetClipMarkers(const std::shared_ptr<ledra::AbstractSequenceObject>& clip)
{
    const auto [start, end] = ClipSourceRange(*clip);
    SetInOutMarkers(SourceFrameForClipFrame(start, clip), SourceFrameForClipFrame(end, clip));
}

void TrimmerWidget::SetInOutMarkers(int inFrame, int outFrame)
{
    // The slider takes frames, the shading takes waveform coordinates.
    d->slider->SetInPoint(inFrame);
    d->slider->update();
    d->slider->SetOutPoint(outFrame);
    d->slider->update();
    const double count = d->widgetModel.FrameCount();
    // An empty timeline has no width to divide: both edges stay at the start.
    const int left = count > 0 ? int(inFrame / count * WaveformWidth) : 0;
    // The out frame is part of the selection, so its right edge is the start of the next frame.
    // With 250 frames, in 50 and out 99, the edges are 500 and 1000; in 0 and out 249 cover the
    // full 2500.
    const int right = count > 0 ? int((outFrame + 1) / count * WaveformWidth) : 0;
    d->frameItem->SetInOutShading(d->frameItem->ShadingVisible(), left, right);
}

void TrimmerWidget::OnImageReady(const std::shared_ptr<ImageAsset>& imageAsset, const QImage& preview)
{
    const auto model = Model();
    if (!model || !imageAsset || imageAsset != model->Asset())
        return;
    d->widgetModel.Reset(0, 0);
    // The picture goes in before the fit below, which measures the item.
    d->frameItem->SetImage(preview);
    d->toolBarTop->hide();
    d->quality->setEnabled(false);
    d->zoom->setEnabled(true);
    // Images come at full size, so a smaller mode left from a video must not scale them.
    d->view->SetDownsampleMode(2);
    d->view->SetHudText(QString());
    d->view->FitInView();
    d->view->SetFitLocked(false);
    d->view->SetDragButtonsAvailable(false);
    d->currentTime->setEnabled(false);
    d->slider->setEnabled(false);
    if (d->actions) {
        d->actions->TransportGroup()->setEnabled(false);
        d->actions->InsertGroup()->setEnabled(true);
        d->actions->ViewGroup()->setEnabled(true);
    }
    d->firstFrameShown = true;
    d->view->UpdateDimensions();
}

// Takes pictures from the previewer and, during normal playback, from OnDisplayFrame. A picture is
// dropped if the asset or the view mode has changed since it was asked for.
void TrimmerWidget::OnMediaFrameReady(const std::shared_ptr<MediaAsset>& mediaAsset, int frame, int downsample,
                                      const QImage& preview)
{
    const auto model = Model();
    if (!model || !mediaAsset || mediaAsset != model->Asset() || model->ViewMode() != Video)
        return;
    const bool stopped = !d->engine || !d->engine->IsPlaying();
    // A frame decoded in a mode that no longer applies would appear at the wrong resolution, such
    // as a late playback frame after the stop.
    if (downsample != (stopped ? d->pausedMode : d->playbackMode))
        return;
    d->frameItem->SetImage(preview);
    d->frameItem->SetInOutShading(false, d->frameItem->InEdge(), d->frameItem->OutEdge());
    d->playheadLine->hide();
    d->toolBarTop->show();
    d->quality->setEnabled(true);
    d->zoom->setEnabled(true);
    // Follows the new picture directly, so the view's scale makes up for its size and the zoom
    // seems unchanged.
    d->view->SetDownsampleMode(downsample);
    d->view->SetHudText(QString());
    d->view->SetFitLocked(false);
    // Dragging one stream by itself makes sense only if there are two. It comes after the text is
    // cleared, as setting a text turns the buttons off.
    d->view->SetDragButtonsAvailable(mediaAsset->HasVideo() && mediaAsset->HasAudio());
    if (stopped) {
        // Sound is played here rather than in SeekToFrame, so it comes together with the picture.
        // The first picture and the one fetched after a stop stay silent.
        if (common::KespUserPref::PlayAudioDuringScrub() && d->firstFrameShown && !d->skipScrubAudio
            && mediaAsset->HasAudio() && d->engine) {
            if (!mediaAsset->HasVideo() || frame < ScrubbedAudioFrames(*mediaAsset))
                d->engine->PlayFrame(frame);
        }
        d->skipScrubAudio = false;
        d->view->UpdateDimensions();
    } else if (d->clock.isValid()) {
        // 15 frames in half a second read "30.00 fps". After more than a second the counting
        // starts afresh, so the number follows the present speed and not the average since the
        // start.
        ++d->framesShown;
        const double seconds = d->clock.elapsed() / 1000.0;
        if (seconds > 0.0)
            d->widgetModel.setData(d->widgetModel.index(0),
                                   QStringLiteral("%1 fps").arg(d->framesShown / seconds, 0, 'f', 2));
        if (seconds > 1.0) {
            d->framesShown = 0;
            d->clock.restart();
        }
    }
    // Fitted once per request, so scrubbing and playback keep the user's zoom.
    if (!d->firstFrameShown) {
        d->view->FitInView();
        d->firstFrameShown = true;
    }
}

void TrimmerWidget::OnMediaWaveformReady(const std::shared_ptr<MediaAsset>& mediaAsset, int style, int scale,
                                         const QImage& preview)
{
    const auto model = Model();
    if (!model || !mediaAsset || mediaAsset != model->Asset() || model->ViewMode() != Audio)
        return;
    // The preference may have changed while the waveform was drawn; the picture for the new
    // setting has been asked for separately.
    if (style != common::KespUserPref::AudioWaveformStyle() || scale != common::KespUserPref::WaveformScaleType())
        return;
    // Same pixel size and pixel ratio as the preview, so that drawing at the origin covers it
    // exactly on high-density screens too.
    QImage tinted(preview.size(), preview.format());
    tinted.setDevicePixelRatio(preview.devicePixelRatio());
    tinted.fill(QColor(37, 75, 52));
    {
        QPainter painter(&tinted);
        // A quarter of the waveform over three quarters of the green: opaque white comes out at
        // about (92, 120, 103).
        painter.setOpacity(0.25);
        painter.drawImage(QPointF(0, 0), preview);
    }
    d->frameItem->SetImage(tinted);
    d->playheadLine->show();
    d->frameItem->SetInOutShading(true, d->frameItem->InEdge(), d->frameItem->OutEdge());
    d->toolBarTop->show();
    d->quality->setEnabled(false);
    d->zoom->setEnabled(false);
    d->view->SetDownsampleMode(2);
    d->view->SetHudText(QString());
    // A waveform is shown in full and can't be zoomed or panned; a resize fits it again.
    d->view->SetFitLocked(true);
    d->view->SetDragButtonsAvailable(mediaAsset->HasVideo() && mediaAsset->HasAudio());
    if (!d->firstFrameShown) {
        d->view->FitInView();
        d->firstFrameShown = true;
    }
    d->view->UpdateDimensions();
}

void TrimmerWidget::OnWaveformPreviewAvailable(const std::shared_ptr<MediaAsset>& mediaAsset)
{
    const auto model = Model();
    // Media with video opens on its picture, so only sound-only media is waiting for this.
    if (model && mediaAsset && mediaAsset == model->Asset() && !mediaAsset->HasVideo() && mediaAsset->HasAudio())
        RequestPreview();
}

void TrimmerWidget::OnWaveformStyleChanged()
{
    const auto model = Model();
    const auto media = ShownMedia();
    if (model && model->Asset() && model->ViewMode() == Audio && media && media->HasAudio())
        RequestPreview();
}

// Runs on each change in the widget model and acts on the playhead's row alone. Frame 125 of 250
// puts the line at x 1250. It also follows when the counter's signals are blocked, since this
// signal comes from the model behind it.
void TrimmerWidget::UpdatePlayheadLine(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (topLeft.row() != 1 || bottomRight.row() != 1 || !d->playheadLine)
        return;
    const double playhead = d->widgetModel.data(d->widgetModel.index(1)).toInt();
    const double count = d->widgetModel.data(d->widgetModel.index(2)).toInt();
    const int x = count > 0 ? int(playhead / count * WaveformWidth) : 0;
    d->playheadLine->setLine(x, 0, x, WaveformHeight);
}

// Playback and navigation.

int TrimmerWidget::EffectiveDownsampleMode(int mode, const std::shared_ptr<AbstractAsset>& asset)
{
    if (asset && asset->Type() == ledra::AssetType_Media) {
        const auto& proxy = static_cast<const MediaAsset&>(*asset).Proxy();
        if (proxy && TrimmerAssetFacts::IsDownsampled(*proxy))
            return 2;
    }
    return mode;
}

// The timer ticks twice per frame, so a frame is noticed at most about half a frame late. 25 fps
// gives 20 ms; 60 fps would give 8 and is held at 10.
int TrimmerWidget::TickInterval(double frameRate)
{
    // Written this way round so that a rate that is not a number is caught along with zero and
    // negative ones.
    if (!(frameRate > 0.0))
        return 10;
    const int interval = int(1000.0 / frameRate * 0.5);
    return interval > 10 ? interval : 10;
}

// Starts from the remembered playhead with the slider's marks as range. It does nothing while the
// engine is playing, so a change of speed or direction has to stop it first.
void TrimmerWidget::Play(int direction, int speed)
{
    const auto model = Model();
    const auto media = ShownMedia();
    if (!model || !media || !d->engine || d->engine->IsPlaying())
        return;
    const int start = model->Playhead();
    const int in = d->slider->InPoint();
    const int out = d->slider->OutPoint();
    const bool loop = d->actions && d->actions->LoopPlayback() && d->actions->LoopPlayback()->isChecked();
    d->engine->SetMediaAsset(media);
    if (media->HasVideo())
        d->engine->Timer().setInterval(TickInterval(media->FrameRate()));
    d->engine->Play(loop, start, in, out, common::PlaybackEngine::Direction(direction), speed);
}

void TrimmerWidget::RunPlaybackCommand(int command)
{
    const auto media = ShownMedia();
    if (!media || media->IsOffline() || !d->engine)
        return;
    using Engine = common::PlaybackEngine;
    // Direction and speed are read before anything is stopped, as the new speed is derived from
    // them.
    const bool stopped = !d->engine->IsPlaying();
    const bool forward = d->engine->CurrentDirection() == Engine::Forward;
    const int s = d->engine->CurrentSpeed();
    switch (command) {
    case CommandPlay:
        if (stopped)
            Play(Engine::Forward, 1);
        break;
    case CommandStop:
        if (!stopped)
            d->engine->Stop();
        break;
    case CommandShuttleRight:
    case CommandShuttleLeft: {
        // A press the way it plays speeds it up, to four at most; a press against it slows it
        // down and turns it round past the first speed.
        const bool right = command == CommandShuttleRight;
        const auto toward = right ? Engine::Forward : Engine::Backward;
        const auto away = right ? Engine::Backward : Engine::Forward;
        if (stopped) {
            Play(toward, 1);
        } else if (forward == right) {
            if (s < 4) {
                d->engine->Stop();
                Play(toward, s + 1);
            }
        } else {
            // Playing forward at 3, a press to the left goes on forward at 2; at 1 it turns to
            // backward at 1.
            d->engine->Stop();
            if (s == 1)
                Play(toward, 1);
            else
                Play(away, s - 1);
        }
        break;
    }
    case CommandShuttleStop: d->engine->Stop(); break;
    default: break;
    }
}

// Prepares the loader for forward playback at single speed, the same case in which OnDisplayFrame
// takes its pictures. Other speeds and backward play use the previewer and need nothing here. A
// loop runs the earlier request again.
void TrimmerWidget::OnPlaybackStarting(int startFrame, int endFrame, int direction, int speed, bool didLoop)
{
    const auto media = ShownMedia();
    if (direction != common::PlaybackEngine::Forward || speed != 1 || !media || !media->HasVideo())
        return;
    if (didLoop)
        d->loader->RestartRequest();
    else if (d->loader->HasReader())
        d->loader->Request(startFrame, endFrame + 1, d->playbackMode);
}

void TrimmerWidget::OnPlaybackStarted()
{
    d->framesShown = 0;
    // The frame rate is measured from the real start, without the time spent in preparation.
    d->clock.restart();
    const auto media = ShownMedia();
    if (media && media->HasVideo())
        d->view->RenderTimingsLabel()->setVisible(common::KespUserPref::ShowRenderTimings());
    SetPlayButtonIcon(QStringLiteral("pause"));
}

void TrimmerWidget::SetPlayButtonIcon(const QString& icon)
{
    d->play->setProperty("icon-image", icon);
    // Style sheets read properties when a widget is polished, so the new icon shows only after
    // this round.
    style()->unpolish(d->play);
    style()->polish(d->play);
}

void TrimmerWidget::OnPlaybackStopped()
{
    // The picture left on screen may wrap one of the loader's buffers, which the next batch
    // overwrites and a reset frees: it takes the loader's own copy made at the stop.
    const QImage& shown = d->frameItem->Image();
    // Equal addresses mean that both images share one buffer. This must be found out before the
    // stop, after which the loader holds a different image.
    const bool loaderPicture = !shown.isNull() && shown.constBits() == d->loader->Image().constBits();
    d->loader->Stop();
    if (loaderPicture)
        d->frameItem->SetImage(d->loader->Image());
    SetPlayButtonIcon(QStringLiteral("play"));
    const auto model = Model();
    const auto media = ShownMedia();
    if (media && media->HasVideo())
        d->view->RenderTimingsLabel()->hide();
    // The last playback picture may be coarser than the paused setting, so it is fetched again at
    // that quality. With equal modes it is already right.
    if (model && media && d->pausedMode != d->playbackMode && model->ViewMode() == Video && media->HasVideo()) {
        d->skipScrubAudio = true;
        d->previewer.RequestMediaFrame(media, d->slider->value(), d->pausedMode, devicePixelRatioF(),
                                       media::MediaPreviewer::Preview);
    }
}

// The engine's tick for the frame now due. It moves slider, counter and model to the frame, and
// then shows a picture if the video is in view; for a waveform the moving line is enough.
void TrimmerWidget::OnDisplayFrame(const std::shared_ptr<MediaAsset>& mediaAsset, int frame)
{
    const auto model = Model();
    if (!model || !mediaAsset || mediaAsset != model->Asset())
        return;
    {
        const QSignalBlocker slider(d->slider);
        d->slider->setValue(frame);
    }
    {
        // The counter follows through the mapper; its own change must not seek and decode again.
        const QSignalBlocker counter(d->currentTime);
        d->widgetModel.setData(d->widgetModel.index(1), frame, Qt::EditRole);
    }
    model->SetPlayhead(frame);
    if (model->ViewMode() != Video || !mediaAsset->HasVideo())
        return;
    // Must match the condition in OnPlaybackStarting, since the loader was given a request only in
    // that case.
    const bool normal =
        d->engine && d->engine->CurrentDirection() == common::PlaybackEngine::Forward && d->engine->CurrentSpeed() == 1;
    if (!normal) {
        d->previewer.RequestMediaFrame(mediaAsset, frame, d->playbackMode, devicePixelRatioF(),
                                       media::MediaPreviewer::Playback);
    } else if (d->loader->TakeFrame(frame)) {
        QImage image = d->loader->Image();
        // An image that already has this ratio keeps sharing the loader's pixels, while a change
        // makes Qt copy them. OnPlaybackStopped therefore compares the buffers.
        image.setDevicePixelRatio(devicePixelRatioF());
        OnMediaFrameReady(mediaAsset, frame, d->playbackMode, image);
    }
}

// The one place for a move by slider or counter. The playhead is stored first, then both controls
// are brought into line with signals blocked, so the call doesn't come back to itself.
void TrimmerWidget::SeekToFrame(int frame)
{
    const auto model = Model();
    if (!model || !model->Asset())
        return;
    model->SetPlayhead(frame);
    {
        const QSignalBlocker blocker(d->slider);
        d->slider->setValue(frame);
    }
    {
        const QSignalBlocker counter(d->currentTime);
        d->widgetModel.setData(d->widgetModel.index(1), frame, Qt::EditRole);
    }
    const auto media = ShownMedia();
    if (!media)
        return;
    const int mode = model->ViewMode();
    // In the picture view the sound waits for OnMediaFrameReady; in the waveform view nothing
    // needs decoding, so it is played at once.
    if (mode == Video && media->HasVideo())
        d->previewer.RequestMediaFrame(media, frame, d->pausedMode, devicePixelRatioF(),
                                       media::MediaPreviewer::Preview);
    else if (mode == Audio && media->HasAudio() && common::KespUserPref::PlayAudioDuringScrub() && d->engine)
        d->engine->PlayFrame(frame);
}

// Takes over one of the two quality settings, with the proxy rule applied. A new paused quality
// fetches the standing picture again; a new playback quality leaves it alone. While playing,
// nothing is fetched here, as the stop brings the paused picture.
void TrimmerWidget::OnDownsampleResolutionChanged(common::ProfileType profileType)
{
    const auto model = Model();
    const auto asset = model ? model->Asset() : nullptr;
    if (profileType == common::ProfileTypePaused)
        d->pausedMode = EffectiveDownsampleMode(common::KespUserPref::DownsampleMode(profileType), asset);
    else if (profileType == common::ProfileTypePlayback)
        d->playbackMode = EffectiveDownsampleMode(common::KespUserPref::DownsampleMode(profileType), asset);
    else
        return;
    const auto media = ShownMedia();
    if (profileType == common::ProfileTypePaused && media && media->HasVideo() && d->engine && !d->engine->IsPlaying())
        d->previewer.RequestMediaFrame(media, d->slider->value(), d->pausedMode, devicePixelRatioF(),
                                       media::MediaPreviewer::Preview);
}

} // namespace kesp::ui::trimmer
