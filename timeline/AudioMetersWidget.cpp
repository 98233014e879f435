#include "timeline/AudioMetersWidget.h"

#include "app/KespDocument.h"

namespace kesp::ui::timeline {

AudioMetersWidget::AudioMetersWidget(const std::weak_ptr<common::KespDocument>& document, QWidget* parent)
    : QWidget(parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("AudioMetersWidget"));
}

AudioMetersWidget::~AudioMetersWidget() = default;

void AudioMetersWidget::StartMetering()
{
    const auto document = m_document.lock();
    if (!document || !document->PlaybackEngine())
        return;
    m_metering = true;
}

void AudioMetersWidget::StopMetering()
{
    const auto document = m_document.lock();
    if (!document)
        return;
    m_metering = false;
}

} // namespace kesp::ui::timeline
