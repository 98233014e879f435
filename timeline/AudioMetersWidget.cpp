/*
 * Draws stereo level bars from records that reach m_current by two routes: a timer polling the
 * engine during playback, or a one-shot callback carrying its own metrics. The observer callbacks
 * only emit signals; queued connections then run the slots in the widget's thread, where the timer
 * and all meter state are used. Layout turns size and label mode into the scale, its marks and the
 * gradient, and both position functions depend on its results. Holds and clip latches advance
 * while painting, so a paint changes state as well as drawing it.
 */
#include "timeline/AudioMetersWidget.h"

#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/tovel/Tovel.h"
#include "engines/tovel/TovelPlayback.h"

#include <QAction>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

#include <cmath>

namespace kesp::ui::common {

namespace {

const QString OptionsGroup = QStringLiteral("Options");
const QString HoldPeaksKey = QStringLiteral("AudioMetersHoldPeaks");
/// Bars and hold lines vanish this long after the last new level.
constexpr std::int64_t BarsVisibleMs = 1800;
/// With peaks not held, the holds drop to the current level after this much painting.
constexpr int HoldFallMs = 2000;
/// A single frame's levels this soon after a stop belong to the stop and are ignored.
constexpr std::int64_t OneShotAfterStopMs = 300;

} // namespace

AudioMetersWidget::AudioMetersWidget(QWidget* parent)
    : QWidget(parent)
{
    // A queued connection stores a copy of the metrics in an event, which needs the type known to
    // Qt's meta-type system. The static makes the registration run once per process.
    static const int registered = qRegisterMetaType<tovel::AudioMetrics>("tovel::AudioMetrics");
    Q_UNUSED(registered);
    setObjectName(QStringLiteral("AudioMetersWidget"));
    m_sinceStop.Start();
    m_sinceChange.Start();
    m_holdPeaks = KespUserPref::Value(OptionsGroup, HoldPeaksKey, false).toBool();
    setMinimumSize(10, 10);
    // With this policy Qt builds the context menu from the widget's own action list, which the
    // addAction calls fill.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    m_refreshTimer = new QTimer(this);
    m_resetAction = new QAction(tr("Reset"), this);
    m_holdPeaksAction = new QAction(tr("Hold Peaks"), this);
    m_holdPeaksAction->setCheckable(true);
    // The stored choice is applied before toggled is connected, so restoring it does not write the
    // preference back.
    m_holdPeaksAction->setChecked(m_holdPeaks);
    addAction(m_resetAction);
    addAction(m_holdPeaksAction);
    connect(m_resetAction, &QAction::triggered, this, [this] {
        ResetHolds();
        // Clearing the holds alone would not last: the next paint calls UpdateHolds, which would
        // raise them again from the old m_current.
        m_current = tovel::AudioLevelRecord();
        update();
    });
    connect(m_holdPeaksAction, &QAction::toggled, this, [this](bool checked) {
        m_holdPeaks = checked;
        KespUserPref::SetValue(OptionsGroup, HoldPeaksKey, checked);
    });
    // These three connections are explicitly queued because the signals may be emitted on the
    // library's thread, while timers and widgets must be used from their own thread.
    connect(this, &AudioMetersWidget::SignalMeterPlaybackStarted, this, &AudioMetersWidget::SlotMeterPlaybackStarted,
            Qt::QueuedConnection);
    connect(this, &AudioMetersWidget::SignalMeterPlaybackStopped, this, &AudioMetersWidget::SlotMeterPlaybackStopped,
            Qt::QueuedConnection);
    connect(this, &AudioMetersWidget::SignalMeterRenderOneShotMetrics, this,
            &AudioMetersWidget::SlotMeterRenderOneShotMetrics, Qt::QueuedConnection);
    connect(m_refreshTimer, &QTimer::timeout, this, &AudioMetersWidget::SlotUpdateMeters);
    // Gives the scale, m_floor and the brush usable values before the first resize event.
    Layout();
}

AudioMetersWidget::~AudioMetersWidget() { UnregisterMeterObserver(); }

void AudioMetersWidget::SetDocument(std::weak_ptr<KespDocument> document)
{
    // Must come before m_engine is replaced, since the observer has to be removed from the engine
    // it was added to. Resetting m_engine afterwards means that a null or expired document leaves
    // the widget with no engine, and registration then does nothing.
    UnregisterMeterObserver();
    m_document = std::move(document);
    m_engine.reset();
    if (const auto locked = m_document.lock(); locked && locked->Tovel())
        m_engine = locked->Tovel()->Playback();
    RegisterMeterObserver();
}

void AudioMetersWidget::RegisterMeterObserver()
{
    if (!m_document.lock())
        return;
    if (const auto engine = m_engine.lock()) {
        engine->AddMeterObserver(this);
        m_registered = true;
    }
}

// Does nothing unless an earlier registration succeeded, so the destructor and SetDocument can
// both call it freely.
void AudioMetersWidget::UnregisterMeterObserver()
{
    if (!m_registered)
        return;
    // The library is told even when the document went first, so that it never calls a widget
    // that is gone.
    if (const auto engine = m_engine.lock())
        engine->RemoveMeterObserver(this);
    m_registered = false;
    // Once removed, the widget can no longer count on a stop callback, so polling is ended here.
    m_refreshTimer->stop();
}

// Only stores the choice, as SetTrackIndex does; ChooseRecord applies it to the next metrics that
// arrive, and the record on display stays until then.
void AudioMetersWidget::SetUseMaster(bool useMaster) { m_useMaster = useMaster; }

void AudioMetersWidget::SetTrackIndex(int index) { m_trackIndex = index; }

void AudioMetersWidget::SetShowLabels(bool show)
{
    m_showLabels = show;
    // Labels change the margin and the usable length, so the scale is rebuilt before the repaint
    // is requested.
    Layout();
    update();
}

void AudioMetersWidget::MeterPlaybackStarted(std::int32_t refreshRateMs)
{
    emit SignalMeterPlaybackStarted(refreshRateMs);
}

void AudioMetersWidget::MeterPlaybackStopped() { emit SignalMeterPlaybackStopped(); }

void AudioMetersWidget::MeterRenderOneShotMetrics(const tovel::AudioMetrics& metrics)
{
    emit SignalMeterRenderOneShotMetrics(metrics);
}

// Maps decibels linearly to pixels counted from the loud end, clamped to 0..m_length and
// truncated. With a range of 6 to -60 and a length of 330, 0 dB gives -6 / -66 * 330 = 30 and -6
// dB gives 60.
int AudioMetersWidget::PositionOfDecibels(float decibels) const
{
    if (decibels >= m_maximum)
        return 0;
    if (decibels <= m_minimum)
        return m_length;
    return int((decibels - m_maximum) / (m_minimum - m_maximum) * float(m_length));
}

int AudioMetersWidget::PositionOfAmplitude(float amplitude) const
{
    // Catches zero as well as very quiet input, so log10 is not given 0. An amplitude of 1.0 is 0
    // dB, and 0.5 is about -6 dB.
    if (amplitude <= m_floor)
        return m_length;
    return PositionOfDecibels(20.0f * std::log10(amplitude));
}

void AudioMetersWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
}

void AudioMetersWidget::Layout()
{
    // A square widget counts as vertical.
    m_horizontal = height() < width();
    const int extent = m_horizontal ? width() : height();
    m_margin = m_showLabels ? 30 : 4;
    // Takes off the margin, 20 pixels for the channel captions when labels are on, and 2 spare
    // pixels. A vertical meter 300 high with labels gets 300 - 30 - 20 - 2 = 248, hence a -60 dB
    // minimum; without labels it gets 294.
    m_length = std::max(extent - m_margin - (m_showLabels ? 20 : 0) - 2, 0);
    if (m_length >= 800)
        m_minimum = -120.0f;
    else if (m_length >= 500)
        m_minimum = -96.0f;
    else if (m_length >= 200)
        m_minimum = -60.0f;
    else if (m_length >= 100)
        m_minimum = -30.0f;
    else if (m_length >= 21)
        m_minimum = -12.0f;
    else
        m_minimum = -30.0f;
    // The amplitude that matches the minimum, kept so that levels can be compared without a
    // logarithm: -60 dB gives 0.001.
    m_floor = std::pow(10.0f, m_minimum / 20.0f);

    m_labels.clear();
    // Position 0 is labelled 6 because the scale tops out at m_maximum, 6 dB.
    m_labels.push_back({0, QStringLiteral("6"), 0});
    m_labels.push_back({PositionOfDecibels(0.0f), QStringLiteral("0"), 0});
    m_labels.push_back({PositionOfDecibels(-6.0f), QStringLiteral("-6"), 0});
    m_labels.push_back({m_length, QStringLiteral("-%1").arg(QChar(0x221E)), 5});
    // The minimum itself gets no number, as the infinity mark already sits there. A -30 dB scale
    // adds -12, -18 and -24; a -12 dB scale adds nothing.
    for (int d = -12; float(d) > m_minimum; d -= 6)
        m_labels.push_back({PositionOfDecibels(float(d)), QString::number(d), 0});

    // Avoids dividing by zero when the widget is too small to have any scale length.
    const float length = float(std::max(m_length, 1));
    // The gradient spans the whole scale in widget coordinates, not the current bar, so a given
    // colour stays at the same decibel mark however long the bar is. The colours are copied into
    // the brush at this point.
    if (!m_horizontal) {
        QLinearGradient gradient(0, m_margin + 1, 0, m_margin + 1 + m_length);
        gradient.setColorAt(PositionOfDecibels(0.0f) / length, m_clippedColor);
        gradient.setColorAt(PositionOfDecibels(-6.0f) / length, m_warningColor);
        gradient.setColorAt(PositionOfDecibels(-9.0f) / length, m_safeGreenColor);
        gradient.setColorAt(1.0, m_darkGreenColor);
        m_levelBrush = QBrush(gradient);
    } else {
        // The same start as x0 in the horizontal branch of paintEvent; the two must agree or the
        // colours shift against the scale. Stops are mirrored here because the loud end is on the
        // right.
        const int x0 = m_showLabels ? 21 : 1;
        QLinearGradient gradient(x0, 0, x0 + m_length, 0);
        gradient.setColorAt(std::clamp((length - PositionOfDecibels(0.0f) - 1) / length, 0.0f, 1.0f), m_clippedColor);
        gradient.setColorAt(std::clamp((length - PositionOfDecibels(-6.0f)) / length, 0.0f, 1.0f), m_warningColor);
        gradient.setColorAt(std::clamp((length - PositionOfDecibels(-9.0f)) / length, 0.0f, 1.0f), m_safeGreenColor);
        gradient.setColorAt(0.0, m_darkGreenColor);
        m_levelBrush = QBrush(gradient);
    }
}

// Gives the peak in whole decibels, or an empty string below the scale: 0.5 becomes "-6". A value
// just under full scale such as 0.97 rounds to "-0", which is shown as "0".
QString AudioMetersWidget::HoldText(float hold) const
{
    if (hold < m_floor)
        return QString();
    QString text = QString::number(20.0 * std::log10(double(hold)), 'f', 0);
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

// Leaves m_current alone and requests no repaint; callers do that where they need it.
void AudioMetersWidget::ResetHolds()
{
    m_holdLeft = m_holdRight = 0.0f;
    m_holdTextLeft.clear();
    m_holdTextRight.clear();
    m_holdAccumulator = 0;
    m_clipLeft = m_clipRight = false;
}

// Runs once per paint. Peaks rise at once, while clip flags are only ever set here and stay until
// ResetHolds or a one-shot frame clears them.
void AudioMetersWidget::UpdateHolds()
{
    if (m_current.left > m_holdLeft) {
        m_holdLeft = m_current.left;
        m_holdTextLeft = HoldText(m_holdLeft);
    }
    if (m_current.right > m_holdRight) {
        m_holdRight = m_current.right;
        m_holdTextRight = HoldText(m_holdRight);
    }
    if (!m_holdPeaks) {
        // Counts painting, not clock time: each paint adds one refresh interval. At 30 ms the
        // holds drop to the current level on the 67th paint, when the sum reaches 2010.
        m_holdAccumulator += m_refreshInterval;
        if (m_holdAccumulator >= HoldFallMs) {
            m_holdLeft = m_current.left;
            m_holdRight = m_current.right;
            m_holdTextLeft = HoldText(m_holdLeft);
            m_holdTextRight = HoldText(m_holdRight);
            m_holdAccumulator = 0;
        }
    }
    if (m_current.clippedLeft)
        m_clipLeft = true;
    if (m_current.clippedRight)
        m_clipRight = true;
}

void AudioMetersWidget::paintEvent(QPaintEvent*)
{
    // Has to run before the holds, texts and latches are copied into the channels below.
    UpdateHolds();
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // A plain QWidget subclass must draw this primitive itself for style sheet backgrounds and
    // borders to appear.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.save();
    m_margin = m_showLabels ? 30 : 4;
    const bool barsVisible = m_sinceChange.ElapsedMilliseconds() < BarsVisibleMs;
    const int length = m_length;

    // Both orientations fill the same rectangles and lines, so the drawing code further down need
    // not know the direction.
    struct Channel {
        QRect bar;
        QRect clip;
        QRect caption;
        QRect level;
        QLine holdLine;
        float hold = 0.0f;
        bool latched = false;
        QString holdText;
        QString captionText;
    };
    Channel channels[2];
    channels[0].hold = m_holdLeft;
    channels[1].hold = m_holdRight;
    channels[0].latched = m_clipLeft;
    channels[1].latched = m_clipRight;
    channels[0].holdText = m_holdTextLeft;
    channels[1].holdText = m_holdTextRight;
    channels[0].captionText = tr("L");
    channels[1].captionText = tr("R");
    const float levels[2] = {m_current.left, m_current.right};
    struct Tick {
        QLine line;
        QRect textRect;
        int flags = 0;
    };
    QVector<Tick> ticks;
    bool scaleText = false;

    if (!m_horizontal) {
        // The scale text column is dropped when fewer than 2 pixels would be left for the bars. At
        // width 100, b is (100 - 27) / 2 = 36, and the bars cover x 25 to 60 and 62 to 97.
        const bool fits = m_showLabels && width() - 27 >= 2;
        const int w = fits ? 24 : 0;
        const int reserved = fits ? 27 : 3;
        const int b = (width() - reserved) / 2;
        const int x0 = w + 1;
        scaleText = fits;
        const int lefts[2] = {x0, x0 + b + 1};
        for (int c = 0; c < 2; ++c) {
            const int left = lefts[c];
            const int right = left + b - 1;
            // QRect built from two points includes both corners, hence the -1 in the right and
            // bottom edges.
            channels[c].bar = QRect(QPoint(left, m_margin + 1), QPoint(right, m_margin + length));
            channels[c].clip = QRect(QPoint(left, 0), QPoint(right, m_margin - 1));
            channels[c].caption = QRect(QPoint(left, m_margin + length + 2), QPoint(right, m_margin + length + 21));
            const int p = PositionOfAmplitude(levels[c]);
            // At or below the floor p equals length, which puts the top one pixel under the
            // bottom. The rectangle is then invalid and the fill is skipped.
            channels[c].level = QRect(QPoint(left, m_margin + 1 + p), QPoint(right, m_margin + length));
            const int y = m_margin + 1 + PositionOfAmplitude(channels[c].hold);
            channels[c].holdLine = QLine(left, y, right, y);
        }
        // Adds one tick per label in the same order; the text loop relies on this when it uses one
        // index for ticks and m_labels.
        for (const ScaleLabel& label : m_labels) {
            const int y = m_margin + 1 + label.position;
            ticks.push_back({QLine(w, y, x0 + 2 * b + 2, y), QRect(QPoint(-2, y - 10), QPoint(w - 3, y + 9)),
                             int(Qt::AlignRight | Qt::AlignVCenter)});
        }
    } else {
        const bool fits = m_showLabels && height() - 23 >= 2;
        const int h = fits ? 20 : 0;
        const int reserved = fits ? 23 : 3;
        const int b = (height() - reserved) / 2;
        // Follows m_showLabels rather than fits, because the captions on the left are drawn even
        // when there is no height for the scale text.
        const int x0 = m_showLabels ? 21 : 1;
        scaleText = fits;
        const int tops[2] = {1, b + 2};
        for (int c = 0; c < 2; ++c) {
            const int top = tops[c];
            const int bottom = top + b - 1;
            channels[c].bar = QRect(QPoint(x0, top), QPoint(x0 + length - 1, bottom));
            channels[c].clip = QRect(QPoint(x0 + length + 1, top), QPoint(x0 + length + 20, bottom));
            channels[c].caption = QRect(QPoint(0, top), QPoint(19, bottom));
            const int p = PositionOfAmplitude(levels[c]);
            channels[c].level = QRect(QPoint(x0, top), QPoint(x0 + length - 1 - p, bottom));
            // Positions count from the loud end, so they are subtracted from the right edge here.
            const int x = x0 + length - PositionOfAmplitude(channels[c].hold);
            channels[c].holdLine = QLine(x, top, x, bottom);
        }
        for (const ScaleLabel& label : m_labels) {
            const int x = x0 + length - label.position;
            ticks.push_back({QLine(x, 0, x, 2 * b + 3), QRect(QPoint(x - 12, 2 * b + 5), QPoint(x + 11, 2 * b + 4 + h)),
                             int(Qt::AlignHCenter | Qt::AlignVCenter)});
        }
    }

    for (const Channel& channel : channels)
        painter.fillRect(channel.bar, m_backgroundColor);
    for (const Channel& channel : channels)
        painter.fillRect(channel.clip, channel.latched ? m_clippedColor : m_backgroundColor);
    if (barsVisible)
        for (const Channel& channel : channels)
            if (channel.level.isValid())
                painter.fillRect(channel.level, m_levelBrush);
    if (m_showLabels) {
        painter.setPen(m_textColor);
        for (const Channel& channel : channels) {
            painter.drawText(channel.clip, Qt::AlignCenter, channel.holdText);
            if (channel.caption.width() > 5)
                painter.drawText(channel.caption, Qt::AlignCenter, channel.captionText);
        }
        const QFont font = painter.font();
        for (const Tick& tick : ticks) {
            painter.setPen(m_axisLineColor);
            painter.drawLine(tick.line);
        }
        if (scaleText) {
            painter.setPen(m_textColor);
            for (int i = 0; i < ticks.size(); ++i) {
                QFont larger = font;
                // A QFont sized in pixels reports a point size of -1, so the increase is applied
                // to whichever unit the font really uses.
                if (m_labels[i].fontSizeDelta && font.pointSizeF() > 0)
                    larger.setPointSizeF(font.pointSizeF() + m_labels[i].fontSizeDelta);
                else if (m_labels[i].fontSizeDelta && font.pixelSize() > 0)
                    larger.setPixelSize(font.pixelSize() + m_labels[i].fontSizeDelta);
                painter.setFont(larger);
                painter.drawText(ticks[i].textRect, ticks[i].flags, m_labels[i].text);
            }
            painter.setFont(font);
        }
        if (barsVisible)
            for (const Channel& channel : channels)
                if (channel.hold > m_floor) {
                    // An amplitude above 1.0 is over 0 dB, so its line takes the clip colour.
                    painter.setPen(channel.hold > 1.0f ? m_clippedColor : m_holdPeakLineColor);
                    painter.drawLine(channel.holdLine);
                }
    }
    painter.restore();
}

// Falls back to the master record for a negative or too large track index. The result refers into
// metrics, so the caller must keep that object alive or copy the record.
const tovel::AudioLevelRecord& AudioMetersWidget::ChooseRecord(const tovel::AudioMetrics& metrics) const
{
    if (m_useMaster || m_trackIndex < 0 || std::size_t(m_trackIndex) >= metrics.tracks.size())
        return metrics.master;
    return metrics.tracks[std::size_t(m_trackIndex)];
}

void AudioMetersWidget::SlotMeterPlaybackStarted(int32_t refreshRateMs)
{
    ResetHolds();
    // An announced period of 40 ms gives a 30 ms timer; the same value feeds the hold countdown in
    // UpdateHolds.
    m_refreshInterval = int(refreshRateMs * 0.75);
    m_refreshTimer->setInterval(m_refreshInterval);
    m_refreshTimer->start();
}

void AudioMetersWidget::SlotUpdateMeters()
{
    const auto engine = m_engine.lock();
    if (!engine)
        return;
    const tovel::AudioMetrics metrics = engine->CurrentPlaybackMetrics();
    const tovel::AudioLevelRecord& record = ChooseRecord(metrics);
    // Skipped records leave m_sinceChange running, so unchanged or silent levels let the bars
    // reach their time limit.
    if (record.status == 0 || (record.left == 0.0f && record.right == 0.0f) || record == m_current)
        return;
    m_current = record;
    m_sinceChange.Start();
    update();
}

void AudioMetersWidget::SlotMeterPlaybackStopped()
{
    m_refreshTimer->stop();
    m_sinceStop.Start();
    // The bars expire by time but need a paint to disappear. This delay of 2000 ms is longer than
    // the 1800 ms limit, so the paint finds them expired.
    QTimer::singleShot(HoldFallMs, this, qOverload<>(&QWidget::update));
}

void AudioMetersWidget::SlotMeterRenderOneShotMetrics(kesp::tovel::AudioMetrics metrics)
{
    if (m_refreshTimer->isActive())
        m_refreshTimer->stop();
    // m_sinceStop is also started in the constructor, so frames in the widget's first 300 ms are
    // dropped too.
    if (m_sinceStop.ElapsedMilliseconds() < OneShotAfterStopMs)
        return;
    // Clears the latches so that the paint below sets them again only if this frame clips.
    m_clipLeft = m_clipRight = false;
    m_current = ChooseRecord(metrics);
    m_sinceChange.Start();
    // Paints immediately, unlike update, which would wait for the event loop and could merge this
    // frame with a later one.
    repaint();
    QTimer::singleShot(HoldFallMs, this, qOverload<>(&QWidget::update));
}

} // namespace kesp::ui::common
