/*
 * Shows an audio track's state as switches and a name, and turns clicks into changes to the track.
 * `SyncFromTrack` fills every control, while `OnFieldChanged` refreshes the one a field belongs
 * to. Clicks run through `Guarded` to handlers that push a change or, for the graph mode, set it
 * and notify the model. Model and track are held weakly, and most methods turn them into a
 * `shared_ptr` by its constructor, which throws `std::bad_weak_ptr` once the object is gone.
 */
#include "sequence/timeline/headers/AudioTrackListWidget.h"

#include "common/DataField.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "engines/kivo/ElidedLabel.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "sequence/SequenceModel.h"
#include "sequence/timeline/headers/TrackHeaderControls.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QToolButton>

namespace kesp::ui::sequence {

namespace {

/// Below this height the envelope toggle does not fit beneath the other switches.
constexpr int kGraphButtonMinHeight = 25;

} // namespace

// The switches belong to the header through Qt's parent links and the spacer to the layout, so
// these plain pointers delete nothing.
struct AudioTrackListWidget::Private {
    QGridLayout* layout = nullptr;
    QSpacerItem* spacer = nullptr;
    QToolButton* graph = nullptr;
    QToolButton* mute = nullptr;
    QToolButton* lock = nullptr;
    kivo::ElidedLabel* name = nullptr;
};

AudioTrackListWidget::AudioTrackListWidget(const std::shared_ptr<SequenceModel>& model,
                                           const std::shared_ptr<ledra::AudioTrack>& track, bool isMaster)
    : d(std::make_unique<Private>())
    , m_model(model)
    , m_track(track)
    , m_master(isMaster)
{
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The text is a placeholder until `SyncFromTrack` puts in the track's name. `d->name` is
    // filled by this call and used without a null check later.
    d->layout = TrackHeaderControls::SetUpHeader(this, "AudioTrackListWidget", 51, "audio-track-widget",
                                                 QStringLiteral("Audio 2 (dummy text)"), d->name);
    d->lock = TrackHeaderControls::MakeSwitch(this, "toolButtonLock", "item-lock", false);
    d->layout->addWidget(d->lock, 0, 0);
    d->mute = TrackHeaderControls::MakeSwitch(this, "toolButtonMute", "mute", true);
    d->layout->addWidget(d->mute, 0, 1);
    d->graph = TrackHeaderControls::MakeSwitch(this, "toolButtonToggleGraph", "editorTrackGraph", false);
    d->graph->setToolTip(QCoreApplication::translate("AudioTrackListWidget", "Toggle Track/Clip Envelopes"));
    d->layout->addWidget(d->graph, 1, 1);
    d->spacer = new QSpacerItem(20, 23, QSizePolicy::Minimum, QSizePolicy::Expanding);
    d->layout->addItem(d->spacer, 2, 1);
    QMetaObject::connectSlotsByName(this);

    const auto guarded = [this](void (AudioTrackListWidget::*handler)(bool)) {
        // The returned lambda outlives this constructor, so it holds `this` and the handler by
        // value.
        return [this, handler](bool checked) {
            TrackHeaderControls::Guarded("AudioTrackListWidget", [&] { (this->*handler)(checked); });
        };
    };
    // Disabling matters as well as hiding: `resizeEvent` shows the graph switch again whenever it
    // is enabled and the header is tall enough.
    if (isMaster) {
        d->mute->setEnabled(false);
        d->mute->hide();
        d->graph->setEnabled(false);
        d->graph->hide();
        // Shares the lock's cell and keeps that column at least 30 pixels wide.
        d->layout->addItem(new QSpacerItem(30, 1, QSizePolicy::Minimum, QSizePolicy::Minimum), 0, 0);
    } else {
        // `clicked` is emitted for the user's clicks but not by `setChecked`, so refreshing a
        // switch from the track does not push the same change back.
        connect(d->mute, &QToolButton::clicked, this, guarded(&AudioTrackListWidget::SetTrackMuted));
        connect(d->graph, &QToolButton::clicked, this, guarded(&AudioTrackListWidget::ToggleGraphMode));
    }
    connect(d->lock, &QToolButton::clicked, this, guarded(&AudioTrackListWidget::SetTrackLocked));
}

AudioTrackListWidget::~AudioTrackListWidget() = default;

void AudioTrackListWidget::SyncFromTrack()
{
    const auto track = std::shared_ptr<ledra::AudioTrack>(m_track);
    d->name->setText(QString::fromStdWString(track->Name()));
    d->lock->setChecked(track->IsLocked());
    d->mute->setChecked(track->IsMuted());
    d->graph->setChecked(track->GraphMode() == ledra::AudioTrack::TrackGraph);
    // Sets the height along the same path as a later change of the preview size.
    OnFieldChanged(common::FieldSequenceAudioTrackPreviewSize);
}

// Takes only the field's code and reads the value from the track, so the track must already hold
// the new value when this is called. Other fields are ignored.
void AudioTrackListWidget::OnFieldChanged(int field)
{
    switch (field) {
    case common::FieldSequenceAudioTrackPreviewSize:
        TrackHeaderControls::FitTrackHeight(std::shared_ptr<SequenceModel>(m_model), common::TypeAudioTrack, this);
        break;
    case common::FieldAudioTrackMuted:
        d->mute->setChecked(std::shared_ptr<ledra::AudioTrack>(m_track)->IsMuted());
        break;
    case common::FieldAudioTrackGraphMode:
        d->graph->setChecked(std::shared_ptr<ledra::AudioTrack>(m_track)->GraphMode() == ledra::AudioTrack::TrackGraph);
        break;
    case common::FieldTrackName:
        d->name->setText(QString::fromStdWString(std::shared_ptr<ledra::AudioTrack>(m_track)->Name()));
        break;
    case common::FieldTrackLocked: d->lock->setChecked(std::shared_ptr<ledra::AudioTrack>(m_track)->IsLocked()); break;
    default: break;
    }
}

void AudioTrackListWidget::ShowRenameDialog()
{
    const auto name = TrackHeaderControls::AskTrackName(
        QCoreApplication::translate("AudioTrackListWidget", "Rename Audio Track"),
        QCoreApplication::translate("AudioTrackListWidget", "Track Name: "), d->name->text());
    if (!name)
        return;
    // Model and track are looked up after the dialog closes, as either may go while it is open.
    const auto model = std::shared_ptr<SequenceModel>(m_model);
    const auto track = std::shared_ptr<ledra::AudioTrack>(m_track);
    TrackHeaderControls::PushTrackName(model, common::TypeAudioTrack, track, *name);
}

void AudioTrackListWidget::paintEvent(QPaintEvent*) { TrackHeaderControls::PaintStyled(this); }

void AudioTrackListWidget::mouseDoubleClickEvent(QMouseEvent*)
{
    // `lock` gives null for a track that is gone, so the double click does nothing instead of
    // throwing. The lock and master checks stand here, not in `ShowRenameDialog`.
    const auto track = m_track.lock();
    if (track && !track->IsLocked() && !track->IsMaster())
        ShowRenameDialog();
}

void AudioTrackListWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // At 24 pixels the switch is hidden and at 25 it shows. The enabled check keeps it hidden on
    // the master header.
    if (d->graph->isEnabled())
        d->graph->setVisible(height() >= kGraphButtonMinHeight);
}

void AudioTrackListWidget::SetTrackMuted(bool checked)
{
    const auto track = std::shared_ptr<ledra::AudioTrack>(m_track);
    // The switch has already flipped by now, so the track's own state tells whether there is
    // anything to push.
    if (track->IsMuted() == checked)
        return;
    TrackHeaderControls::PushTrackField(std::shared_ptr<SequenceModel>(m_model), common::TypeAudioTrack, track,
                                        common::FieldAudioTrackMuted, checked);
}

void AudioTrackListWidget::SetTrackLocked(bool checked)
{
    const auto model = std::shared_ptr<SequenceModel>(m_model);
    const auto track = std::shared_ptr<ledra::AudioTrack>(m_track);
    // Passes each click on without comparing it with the track's present state first.
    TrackHeaderControls::PushTrackLock(model, track, checked);
}

void AudioTrackListWidget::ToggleGraphMode(bool checked)
{
    const int mode = checked ? ledra::AudioTrack::TrackGraph : ledra::AudioTrack::ClipGraphs;
    const auto track = std::shared_ptr<ledra::AudioTrack>(m_track);
    if (track->GraphMode() == mode)
        return;
    // Set before the notification, because receivers such as `OnFieldChanged` read the mode back
    // from the track.
    track->SetGraphMode(mode);
    const auto model = std::shared_ptr<SequenceModel>(m_model);
    common::FieldChangeMsg message;
    message.type = common::TypeAudioTrack;
    message.id = track->ID();
    message.object = std::shared_ptr<ledra::AbstractSequenceTrack>(track);
    message.field = common::FieldAudioTrackGraphMode;
    message.marker = 1;
    model->Notify(message);
}

} // namespace kesp::ui::sequence
