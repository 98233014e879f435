#include "timeline/AudioMetersWidget.h"

#include "app/KespDocument.h"
#include "engines/tovel/Tovel.h"
#include "engines/tovel/TovelPlayback.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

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

AudioMetersWidget::~AudioMetersWidget() { Unsubscribe(); }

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
    if (m_master && !m_observer && document->Tovel()) {
        std::weak_ptr<void> alive = m_alive;
        m_observer = document->Tovel()->Mixer()->AddMeterObserver([this, alive](float left, float right) {
            if (alive.lock())
                OnLevels(left, right);
        });
    }
}

void AudioMetersWidget::Unsubscribe()
{
    if (!m_observer)
        return;
    if (const auto document = m_document.lock(); document && document->Tovel())
        document->Tovel()->Mixer()->RemoveMeterObserver(m_observer);
    m_observer = 0;
}

void AudioMetersWidget::OnLevels(float left, float right)
{
    const bool hold = m_holdPeaks && m_holdPeaks->isChecked();
    m_levels[0] = hold ? std::max(m_levels[0], left) : left;
    m_levels[1] = hold ? std::max(m_levels[1], right) : right;
    update();
}

void AudioMetersWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int bars = 2;
    const int gap = 1;
    const int barWidth = std::max(1, (width() - gap) / bars);
    for (int channel = 0; channel < bars; ++channel) {
        const QRect well(channel * (barWidth + gap), 0, barWidth, height());
        painter.fillRect(well, QColor(30, 30, 30));
        const int level = int(std::lround(double(m_levels[channel]) * height()));
        const QColor color = m_levels[channel] >= 0.99f ? QColor(220, 40, 40) : QColor(60, 200, 80);
        painter.fillRect(QRect(well.left(), height() - level, barWidth, level), color);
    }
}

void AudioMetersWidget::StopMetering()
{
    if (!m_document.lock())
        return;
    m_metering = false;
    Unsubscribe();
    m_levels[0] = m_levels[1] = 0.0f;
    update();
}

} // namespace kesp::ui::common
