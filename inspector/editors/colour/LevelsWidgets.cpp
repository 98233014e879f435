/*
 * Draws and edits the black, white and gamma points of a levels adjustment, on an input strip and
 * an output bar. A press picks the caret nearest the pointer; each left-button move then shifts
 * that caret within its neighbours, emits signals and repaints. The strip holds gamma as a caret
 * position, so Gamma() converts from the position and SetWidgetData converts back, and the two
 * formulas must stay inverses. Setting values from outside emits nothing, so a listener may write
 * back without starting a loop.
 */
#include "inspector/editors/colour/LevelsWidgets.h"

#include "common/application/KespApplication.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace kesp::ui::common {

namespace {

const int InputMetaTypeId = qRegisterMetaType<InputLevelsData>("kesp::ui::common::InputLevelsData");
const int OutputMetaTypeId = qRegisterMetaType<OutputLevelsData>("kesp::ui::common::OutputLevelsData");

constexpr float kMinimumGamma = 0.01f;
constexpr float kMaximumGamma = 5.0f;

// The pointer's place across the widget's full width, 0 to 1.
float Normalised(const QWidget& widget, const QMouseEvent& event)
{
    // QRect's right() is left() + width - 1, hence the 1. A drag can leave the widget, so the
    // result is clamped: 200 pixels wide, x = 50 gives 0.25 and x = 230 gives 1.
    const double width = widget.rect().right() - widget.rect().left() + 1;
    return float(std::clamp(event.localPos().x() / width, 0.0, 1.0));
}

QPixmap Caret(const char* path, const QColor& fill, double ratio)
{
    QPixmap picture = KespApplication::LoadPixmap(QString::fromLatin1(path), ratio);
    if (!picture.isNull())
        return picture;
    // Without its picture a caret is a plain triangle of its colour, pointing up.
    picture = QPixmap(int(16 * ratio), int(16 * ratio));
    // Set before painting starts, so that the triangle keeps its coordinates in a 16 unit square:
    // at ratio 2 the pixmap has 32 x 32 pixels but still measures 16 x 16.
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QColor(22, 22, 22));
    painter.setBrush(fill);
    painter.drawPolygon(QPolygonF({QPointF(8, 1), QPointF(15, 15), QPointF(1, 15)}));
    return picture;
}

} // namespace

InputLevels::InputLevels(QWidget* parent)
    : QWidget(parent)
{
    Q_UNUSED(InputMetaTypeId);
    const double ratio = devicePixelRatioF();
    m_blackCaret = Caret(":/images/images/black-caret.png", Qt::black, ratio);
    m_whiteCaret = Caret(":/images/images/white-caret.png", Qt::white, ratio);
    m_greyCaret = Caret(":/images/images/gray-caret.png", Qt::gray, ratio);
    m_caretWidth = int(m_blackCaret.width() / m_blackCaret.devicePixelRatio());
    m_caretHeight = int(m_blackCaret.height() / m_blackCaret.devicePixelRatio());
    setMinimumSize(100, m_caretHeight);
}

InputLevels::~InputLevels() = default;

// With black equal to white this divides by zero and yields NaN or an infinity; both callers test
// the result with isfinite.
float InputLevels::Relative() const { return (m_gammaPosition - m_black) / (m_white - m_black); }

float InputLevels::Gamma() const
{
    // With the black and white points together the grey caret has no relative place: the gamma
    // stays the last one it had.
    if (!(m_white - m_black != 0.0f))
        return m_lastGamma;
    const float r = Relative();
    if (!std::isfinite(r))
        return m_lastGamma;
    if (r <= 0.0f)
        return kMaximumGamma;
    if (r >= 1.0f)
        return kMinimumGamma;
    // Halfway, r = 0.5 gives about 1.02, so a gamma of 1 sits just right of the middle.
    return std::max(kMinimumGamma, float(std::pow(1.0f - r, 2.3f) * 4.99f + 0.01f));
}

InputLevelsData InputLevels::WidgetData() const { return {m_black, m_white, Gamma()}; }

void InputLevels::SetWidgetData(const InputLevelsData& data)
{
    m_black = data.black;
    update();
    m_white = data.white;
    update();
    // A gamma that is not finite falls back to the last one. The limits keep the base of the power
    // below within 0 to 1.
    const float g = std::clamp(std::isfinite(data.gamma) ? data.gamma : m_lastGamma, kMinimumGamma, kMaximumGamma);
    m_lastGamma = g;
    // The inverse of Gamma(), with 0.43478262 as 1 / 2.3. It needs the new black and white, so
    // both are stored first. Black 0.2, white 0.8 and gamma 1 give a relative place of about 0.505
    // and a caret near 0.503.
    m_gammaPosition = m_black + (m_white - m_black) * (1.0f - std::pow((g - 0.01f) / 4.99f, 0.43478262f));
    update();
}

void InputLevels::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        QWidget::mousePressEvent(event);
        return;
    }
    const float t = Normalised(*this, *event);
    const float d0 = std::abs(t - m_black);
    const float d1 = std::abs(t - m_white);
    const float d2 = std::abs(t - m_gammaPosition);
    // Ties go to the grey caret, then to the white one.
    if (d2 <= d0 && d2 <= d1)
        m_activeCaret = 2;
    else if (d1 <= d0)
        m_activeCaret = 1;
    else
        m_activeCaret = 0;
    // Taken once per drag of an outer caret, so that each move step scales from the same number
    // and the gamma survives the points meeting on the way.
    if (m_activeCaret != 2) {
        const float r = Relative();
        // Black and white together leave the grey caret's last relative place.
        if (std::isfinite(r))
            m_gammaRelative = r;
    }
    QWidget::mousePressEvent(event);
}

void InputLevels::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Saved before the caret moves: if this step brings black and white together, Gamma() can
    // still return the value from just before.
    if (m_white - m_black != 0.0f)
        m_lastGamma = Gamma();
    const float t = Normalised(*this, *event);
    switch (m_activeCaret) {
    case 0:
        // Black may go as far as the grey caret, which then moves on ahead of it. From black 0,
        // grey 0.5 and white 1, a drag to 0.4 puts grey at 0.4 + 0.6 * 0.5 = 0.7.
        m_black = std::clamp(t, 0.0f, m_gammaPosition);
        m_gammaPosition = m_black + (m_white - m_black) * m_gammaRelative;
        emit BlackChanged(m_black);
        break;
    case 1:
        m_white = std::clamp(t, m_gammaPosition, 1.0f);
        m_gammaPosition = m_black + (m_white - m_black) * m_gammaRelative;
        emit WhiteChanged(m_white);
        break;
    default:
        m_gammaPosition = std::clamp(t, m_black, m_white);
        emit GammaChanged(Gamma());
        break;
    }
    emit LevelsChanged();
    update();
    QWidget::mouseMoveEvent(event);
}

void InputLevels::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Half a caret stays free on both sides, so a picture drawn from value times the track width
    // is centred on its value: a 16 pixel caret in a 116 pixel widget spans 100 to 116 at value 1.
    const int inset = int(m_caretWidth * 0.5);
    const QRect track = rect().adjusted(inset, 0, -inset, 0);
    const std::pair<float, const QPixmap*> carets[] = {
        {m_black, &m_blackCaret}, {m_gammaPosition, &m_greyCaret}, {m_white, &m_whiteCaret}};
    for (const auto& [value, picture] : carets)
        painter.drawPixmap(QRect(int(value * float(track.width())), track.top(), m_caretWidth, m_caretHeight),
                           *picture);
}

OutputLevels::OutputLevels(QWidget* parent)
    : QWidget(parent)
{
    Q_UNUSED(OutputMetaTypeId);
    const double ratio = devicePixelRatioF();
    m_blackCaret = Caret(":/images/images/black-caret.png", Qt::black, ratio);
    m_whiteCaret = Caret(":/images/images/white-caret.png", Qt::white, ratio);
    m_caretWidth = int(m_blackCaret.width() / m_blackCaret.devicePixelRatio());
    m_caretHeight = int(m_whiteCaret.height() / m_whiteCaret.devicePixelRatio());
    // Leaves the bar at least half a caret's height: 16 pixel carets make 24 in all, 8 of them
    // bar.
    setMinimumSize(100, int(1.5 * m_caretHeight));
}

OutputLevels::~OutputLevels() = default;

void OutputLevels::SetWidgetData(const OutputLevelsData& data)
{
    m_black = data.black;
    update();
    m_white = data.white;
    update();
}

void OutputLevels::SetGradientColors(const QColor& start, const QColor& end)
{
    m_gradientStart = start;
    m_gradientEnd = end;
    update();
}

void OutputLevels::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const float t = Normalised(*this, *event);
    m_activeCaret = std::abs(t - m_white) <= std::abs(t - m_black) ? 2 : 1;
    QWidget::mousePressEvent(event);
}

void OutputLevels::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        QWidget::mouseMoveEvent(event);
        return;
    }
    const float t = Normalised(*this, *event);
    if (m_activeCaret == 1) {
        // Each point is the other's limit: with white at 0.6, dragging black to 0.8 stops it at
        // 0.6.
        m_black = std::clamp(t, 0.0f, m_white);
        emit BlackChanged(m_black);
    } else if (m_activeCaret == 2) {
        m_white = std::clamp(t, m_black, 1.0f);
        emit WhiteChanged(m_white);
    }
    emit LevelsChanged();
    update();
    QWidget::mouseMoveEvent(event);
}

void OutputLevels::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int inset = int(m_caretWidth * 0.5);
    const QRect bar = rect().adjusted(inset, 0, -inset, -m_caretHeight);
    QLinearGradient gradient(0, 0, bar.width(), 0);
    gradient.setColorAt(0, m_gradientStart);
    gradient.setColorAt(1, m_gradientEnd);
    QPen pen = painter.pen();
    pen.setCosmetic(true);
    pen.setColor(QColor(22, 22, 22, 255));
    painter.setPen(pen);
    painter.setBrush(gradient);
    painter.drawRect(bar);
    // The carets start where the bar ends, with the same side insets, so that their centres line
    // up with the bar's ends.
    const QRect carets = rect().adjusted(inset, bar.height(), -inset, 0);
    painter.drawPixmap(QRect(int(m_black * float(carets.width())), carets.top(), m_caretWidth, m_caretHeight),
                       m_blackCaret);
    painter.drawPixmap(QRect(int(m_white * float(carets.width())), carets.top(), m_caretWidth, m_caretHeight),
                       m_whiteCaret);
}

} // namespace kesp::ui::common
