#include "timeline/AudioMetersWidget.h"

#include "app/KespDocument.h"

#include <QAction>

namespace kesp::ui::common {

AudioMetersWidget::AudioMetersWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AudioMetersWidget"));
    m_holdPeaks = new QAction(tr("Hold Peaks"), this);
    m_holdPeaks->setCheckable(true);
    addAction(m_holdPeaks);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

AudioMetersWidget::~AudioMetersWidget() = default;

void AudioMetersWidget::SetDocument(const std::shared_ptr<KespDocument>& document) { m_document = document; }

std::shared_ptr<KespDocument> AudioMetersWidget::Document() const { return m_document.lock(); }

void AudioMetersWidget::SetMaster(bool master) { m_master = master; }

bool AudioMetersWidget::IsMaster() const { return m_master; }

void AudioMetersWidget::SetTrackIndex(int index) { m_trackIndex = index; }

int AudioMetersWidget::TrackIndex() const { return m_trackIndex; }

void AudioMetersWidget::SetTrack(bool master, int index)
{
    m_master = master;
    m_trackIndex = index;
}

void AudioMetersWidget::SetShowScale(bool show)
{
    m_showScale = show;
    update();
}

void AudioMetersWidget::StartMetering()
{
    const auto document = m_document.lock();
    if (!document || !document->PlaybackEngine())
        return;
    m_metering = true;
}

void AudioMetersWidget::StopMetering()
{
    if (!m_document.lock())
        return;
    m_metering = false;
}

} // namespace kesp::ui::common
