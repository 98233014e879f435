#include "timeline/AudioMetersWidget.h"

#include "app/KespDocument.h"

namespace kesp::ui::common {

AudioMetersWidget::AudioMetersWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AudioMetersWidget"));
}

AudioMetersWidget::~AudioMetersWidget() = default;

void AudioMetersWidget::SetDocument(const std::shared_ptr<KespDocument>& document) { m_document = document; }

std::shared_ptr<KespDocument> AudioMetersWidget::Document() const { return m_document.lock(); }

void AudioMetersWidget::SetMaster(bool master) { m_master = master; }

bool AudioMetersWidget::IsMaster() const { return m_master; }

void AudioMetersWidget::SetTrackIndex(int index) { m_trackIndex = index; }

int AudioMetersWidget::TrackIndex() const { return m_trackIndex; }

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
