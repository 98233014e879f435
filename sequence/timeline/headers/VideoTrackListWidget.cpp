#include "sequence/timeline/headers/VideoTrackListWidget.h"

#include "engines/kivo/ElidedLabel.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceModel.h"
#include "sequence/timeline/headers/TrackHeaderControls.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QPainter>
#include <QStyleOption>
#include <QToolButton>

namespace kesp::ui::sequence {

namespace {

constexpr int kVideoTrack = 1201;
constexpr int kFieldVideoPreviewSize = 1214;
constexpr int kFieldVisible = 1901;
constexpr int kFieldName = 2050;
constexpr int kFieldLocked = 2052;

} // namespace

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
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("VideoTrackListWidget"));
    resize(200, 31);
    setMinimumSize(200, 0);
    setMaximumSize(200, QWIDGETSIZE_MAX);
    setFocusPolicy(Qt::ClickFocus);
    setProperty("special-style", QStringLiteral("video-track-widget"));

    d->layout = new QGridLayout(this);
    d->layout->setObjectName(QStringLiteral("gridLayout"));
    d->layout->setHorizontalSpacing(3);
    d->layout->setVerticalSpacing(0);
    d->layout->setContentsMargins(0, 0, 6, 0);
    d->lock = TrackHeaderControls::MakeSwitch(this, "toolButtonLock", "item-lock", false);
    d->layout->addWidget(d->lock, 0, 0);
    d->visible = TrackHeaderControls::MakeSwitch(this, "toolButtonVisible", "visible", true);
    d->layout->addWidget(d->visible, 0, 1);
    d->name = new kivo::ElidedLabel(this);
    d->name->setObjectName(QStringLiteral("labelTrackName"));
    d->name->setText(QStringLiteral("Video 2 (dummy text)"));
    d->layout->addWidget(d->name, 0, 2);
    d->spacer = new QSpacerItem(20, 23, QSizePolicy::Minimum, QSizePolicy::Expanding);
    d->layout->addItem(d->spacer, 1, 1);
    QMetaObject::connectSlotsByName(this);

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
    OnFieldChanged(kFieldVideoPreviewSize);
}

void VideoTrackListWidget::OnFieldChanged(int field)
{
    switch (field) {
    case kFieldVideoPreviewSize: {
        const auto model = std::shared_ptr<SequenceModel>(m_model);
        const auto sequence = model->Sequence();
        if (!sequence)
            throw std::runtime_error("Unknown video preview size");
        setFixedHeight(SequenceCommon::TrackHeight(*sequence, kVideoTrack));
        break;
    }
    case kFieldVisible: d->visible->setChecked(std::shared_ptr<ledra::VideoTrack>(m_track)->IsVisible()); break;
    case kFieldName:
        d->name->setText(QString::fromStdWString(std::shared_ptr<ledra::VideoTrack>(m_track)->Name()));
        break;
    case kFieldLocked: d->lock->setChecked(std::shared_ptr<ledra::VideoTrack>(m_track)->IsLocked()); break;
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
    const auto model = std::shared_ptr<SequenceModel>(m_model);
    const auto track = std::shared_ptr<ledra::VideoTrack>(m_track);
    TrackHeaderControls::PushTrackName(model, kVideoTrack, track, *name);
}

void VideoTrackListWidget::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void VideoTrackListWidget::mouseDoubleClickEvent(QMouseEvent*)
{
    const auto track = m_track.lock();
    if (track && !track->IsLocked())
        ShowRenameDialog();
}

void VideoTrackListWidget::SetTrackVisible(bool checked)
{
    const auto track = std::shared_ptr<ledra::VideoTrack>(m_track);
    if (track->IsVisible() == checked)
        return;
    TrackHeaderControls::PushTrackField(std::shared_ptr<SequenceModel>(m_model), kVideoTrack, track, kFieldVisible,
                                        checked);
}

void VideoTrackListWidget::SetTrackLocked(bool checked)
{
    const auto model = std::shared_ptr<SequenceModel>(m_model);
    const auto track = std::shared_ptr<ledra::VideoTrack>(m_track);
    TrackHeaderControls::PushTrackLock(model, track, checked);
}

} // namespace kesp::ui::sequence
