/*
 * Builds a video track's header and carries state both ways between its controls and the track.
 * Clicks and the rename dialog go out through the Push functions of TrackHeaderControls, while
 * SyncFromTrack and OnFieldChanged bring the track's values back in. The constructor reads nothing
 * from the track, so SyncFromTrack has to follow it before the header shows real values. Model and
 * track are held weakly: most methods turn them into a shared_ptr directly, which throws
 * std::bad_weak_ptr once the object is gone.
 */
#include "sequence/timeline/headers/VideoTrackListWidget.h"

#include "common/DataField.h"
#include "common/DataType.h"
#include "engines/kivo/ElidedLabel.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "sequence/SequenceModel.h"
#include "sequence/timeline/headers/TrackHeaderControls.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QToolButton>

namespace kesp::ui::sequence {

namespace {

} // namespace

// Plain pointers for access only; destroying this struct deletes none of them. The spacer belongs
// to the layout it is added to.
struct VideoTrackListWidget::Private {
    QGridLayout* layout = nullptr;
    QToolButton* lock = nullptr;
    QSpacerItem* spacer = nullptr;
    kivo::ElidedLabel* name = nullptr;
    QToolButton* visible = nullptr;
};

VideoTrackListWidget::VideoTrackListWidget(const std::shared_ptr<SequenceModel>& model,
                                           const std::shared_ptr<ledra::VideoTrack>& track)
    : d(std::make_unique<Private>())
    , m_model(model)
    , m_track(track)
{
    // The last argument is an output: this call sets `d->name`, which the sync and rename code
    // uses without a null check.
    d->layout = TrackHeaderControls::SetUpHeader(this, "VideoTrackListWidget", 31, "video-track-widget",
                                                 QStringLiteral("Video 2 (dummy text)"), d->name);
    d->lock = TrackHeaderControls::MakeSwitch(this, "toolButtonLock", "item-lock", false);
    d->layout->addWidget(d->lock, 0, 0);
    d->visible = TrackHeaderControls::MakeSwitch(this, "toolButtonVisible", "visible", true);
    d->layout->addWidget(d->visible, 0, 1);
    // Expands vertically in the row under the switches, so that it can take up the extra height of
    // a tall header.
    d->spacer = new QSpacerItem(20, 23, QSizePolicy::Minimum, QSizePolicy::Expanding);
    d->layout->addItem(d->spacer, 1, 1);
    QMetaObject::connectSlotsByName(this);

    // clicked, unlike toggled, is not emitted by setChecked, so updating a switch from the track
    // does not push a new change.
    connect(d->visible, &QToolButton::clicked, this, [this](bool checked) {
        TrackHeaderControls::Guarded("VideoTrackListWidget", [&] { SetTrackVisible(checked); });
    });
    connect(d->lock, &QToolButton::clicked, this, [this](bool checked) {
        TrackHeaderControls::Guarded("VideoTrackListWidget", [&] { SetTrackLocked(checked); });
    });
}

VideoTrackListWidget::~VideoTrackListWidget() = default;

void VideoTrackListWidget::SyncFromTrack()
{
    const auto track = std::shared_ptr<ledra::VideoTrack>(m_track);
    d->name->setText(QString::fromStdWString(track->Name()));
    d->lock->setChecked(track->IsLocked());
    d->visible->setChecked(track->IsVisible());
    // Takes the same path as a change of the size setting, so the initial height and later ones
    // are worked out alike.
    OnFieldChanged(common::FieldSequenceVideoTrackPreviewSize);
}

// Only a field number arrives, so each handled case reads the current value again. The height case
// needs the model alive, the other three the track.
void VideoTrackListWidget::OnFieldChanged(int field)
{
    switch (field) {
    case common::FieldSequenceVideoTrackPreviewSize:
        TrackHeaderControls::FitTrackHeight(std::shared_ptr<SequenceModel>(m_model), common::TypeVideoTrack, this);
        break;
    case common::FieldVideoTrackVisible:
        d->visible->setChecked(std::shared_ptr<ledra::VideoTrack>(m_track)->IsVisible());
        break;
    case common::FieldTrackName:
        d->name->setText(QString::fromStdWString(std::shared_ptr<ledra::VideoTrack>(m_track)->Name()));
        break;
    case common::FieldTrackLocked: d->lock->setChecked(std::shared_ptr<ledra::VideoTrack>(m_track)->IsLocked()); break;
    default: break;
    }
}

void VideoTrackListWidget::ShowRenameDialog()
{
    const auto name = TrackHeaderControls::AskTrackName(
        QCoreApplication::translate("VideoTrackListWidget", "Rename Video Track"),
        QCoreApplication::translate("VideoTrackListWidget", "Track Name: "), d->name->text());
    if (!name)
        return;
    // Locked only after the dialog has returned a name, so this method itself keeps neither object
    // alive while the dialog is open.
    const auto model = std::shared_ptr<SequenceModel>(m_model);
    const auto track = std::shared_ptr<ledra::VideoTrack>(m_track);
    TrackHeaderControls::PushTrackName(model, common::TypeVideoTrack, track, *name);
}

void VideoTrackListWidget::paintEvent(QPaintEvent*) { TrackHeaderControls::PaintStyled(this); }

void VideoTrackListWidget::mouseDoubleClickEvent(QMouseEvent*)
{
    // Uses lock() rather than the throwing conversion, so a double click after the track is gone
    // is ignored. The test for a locked track is made here; ShowRenameDialog does not repeat it.
    const auto track = m_track.lock();
    if (track && !track->IsLocked())
        ShowRenameDialog();
}

void VideoTrackListWidget::SetTrackVisible(bool checked)
{
    const auto track = std::shared_ptr<ledra::VideoTrack>(m_track);
    // Nothing is pushed when the track already has the requested state. Example: a click that
    // unchecks the switch of a visible track compares true with false and goes on to the push.
    if (track->IsVisible() == checked)
        return;
    TrackHeaderControls::PushTrackField(std::shared_ptr<SequenceModel>(m_model), common::TypeVideoTrack, track,
                                        common::FieldVideoTrackVisible, checked);
}

// Unlike SetTrackVisible, this does not compare with the current state first; each request is
// handed to PushTrackLock.
void VideoTrackListWidget::SetTrackLocked(bool checked)
{
    const auto model = std::shared_ptr<SequenceModel>(m_model);
    const auto track = std::shared_ptr<ledra::VideoTrack>(m_track);
    TrackHeaderControls::PushTrackLock(model, track, checked);
}

} // namespace kesp::ui::sequence
