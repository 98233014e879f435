/*
 * Edits a duration that is held as a frame count and shown either as a time code or as a plain
 * number with a suffix. The format and frame rate in Private steer the conversions, so the setters
 * store them first and then render the text anew. Typed text passes validate on each change; what
 * is incomplete or out of range may stay while typing, and Qt hands it to fixup when editing ends.
 */
#include "widgets/DurationSpinBox.h"

#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/KespTime.h"
#include "engines/ledra/core/TimeCode.h"

#include <QAction>
#include <QActionGroup>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRegExpValidator>

#include <algorithm>
#include <climits>

namespace kesp::ui::common {

namespace {

constexpr int kTenHoursInSeconds = 36000;

double DefaultRate()
{
    static const double rate = ledra::AudioVideoSettings::FrameRateFromEnum(5);
    return rate;
}

// Characters a time code may be typed with; shared by every duration spin box.
const QRegExpValidator& TimeCharacters()
{
    static const QRegExpValidator validator(
        QRegExp(QStringLiteral("[0-9.,:;]{1,1000}"), Qt::CaseSensitive, QRegExp::RegExp), nullptr);
    return validator;
}

// The frame count of a number of seconds at a rate, as the data model counts it.
// Far beyond any valid duration, and small enough that no frame count overflows.
constexpr double kSecondsLimit = 1.0e7;

// The frame count of a number of seconds at a rate, as the data model counts it.
long long FramesOfSeconds(double rate, double seconds)
{
    // The clamp keeps huge typed numbers countable: 2000000000 hours would be 7.2e12 seconds and
    // is cut to 1e7.
    ledra::KespTime time(rate, 0);
    time.SetSeconds(std::clamp(seconds, -kSecondsLimit, kSecondsLimit));
    return time.Frame();
}

} // namespace

struct DurationSpinBox::Private {
    int32_t timeFormat = ledra::TimeFormat_TimeCode;
    double frameRate = DefaultRate();
    QPointer<QAction> timeAction;
    QPointer<QAction> framesAction;
};

DurationSpinBox::DurationSpinBox(QWidget* parent)
    : IntegerScrubberSpinBox(parent)
    , d(std::make_unique<Private>())
{
    RegisterSettingMetaTypes();
    setRange(0, MaximumFrames(d->frameRate));
    SetSnappingIncrement(qRound(d->frameRate));

    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    d->timeAction = new QAction(tr("Display As Time"), group);
    d->framesAction = new QAction(tr("Display As Frames"), group);
    for (QAction* action : {d->timeAction.data(), d->framesAction.data()}) {
        action->setCheckable(true);
        addAction(action);
    }
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // Only a choice from the context menu emits TimeFormatChanged; a SetTimeFormat call from
    // outside does not.
    connect(d->timeAction, &QAction::triggered, this, [this] {
        SetTimeFormat(ledra::TimeFormat_TimeCode);
        emit TimeFormatChanged(ledra::TimeFormat_TimeCode);
    });
    connect(d->framesAction, &QAction::triggered, this, [this] {
        SetTimeFormat(ledra::TimeFormat_Frames);
        emit TimeFormatChanged(ledra::TimeFormat_Frames);
    });

    // Has to follow the creation of both actions, since SetTimeFormat dereferences them.
    SetTimeFormat(ledra::TimeFormat_TimeCode);
}

DurationSpinBox::~DurationSpinBox() = default;

// At 25 frames per second this gives 25 * 36000 = 900000 frames.
int DurationSpinBox::MaximumFrames(double rate) { return static_cast<int>(rate * kTenHoursInSeconds); }

void DurationSpinBox::SetTimeFormat(int32_t format)
{
    // A format other than these two leaves the checked action and the suffix as they were, and the
    // value is then shown as a plain number.
    d->timeFormat = format;
    if (format == ledra::TimeFormat_TimeCode) {
        d->timeAction->setChecked(true);
        // Time-code text must carry no suffix: validate gets the suffix with the text, and its
        // letters would be refused.
        setSuffix(QString());
    } else if (format == ledra::TimeFormat_Frames) {
        d->framesAction->setChecked(true);
        setSuffix(tr(" Frames"));
    }
    setValue(value());
    // setValue does not render the text again when the value is unchanged.
    lineEdit()->setText(textFromValue(value()) + suffix());
}

int32_t DurationSpinBox::TimeFormat() const { return d->timeFormat; }

void DurationSpinBox::SetFrameRate(double rate)
{
    // The frame count is kept and the time it stands for changes: 100 frames are 4 seconds at 25
    // and 2 seconds at 50. A lower rate also lowers the maximum, which can cut the value.
    d->frameRate = rate;
    SetSnappingIncrement(qRound(rate));
    setMaximum(MaximumFrames(rate));
    setValue(value());
    lineEdit()->setText(textFromValue(value()) + suffix());
}

void DurationSpinBox::SetFrameRateAndTime(double rate, const ledra::TimeCode& time)
{
    d->frameRate = rate;
    SetSnappingIncrement(qRound(rate));
    // The maximum is raised before the value is set, or the old limit could cut the new count.
    // Here the time is kept and the count changes: 4 seconds are 100 frames at a nominal rate of
    // 25 and 200 at 50.
    setMaximum(MaximumFrames(rate));
    // The same hours, minutes, seconds and frames, counted at the new rate.
    const long long frames = ((static_cast<long long>(time.Hours()) * 60 + time.Minutes()) * 60 + time.Seconds())
            * ledra::TimeCode::NominalFrameRate(rate)
        + time.Frames();
    // Clamping to the int range makes the cast keep sign and size; setValue then applies the box's
    // own range, so a negative time ends at the minimum, which the constructor sets to 0.
    setValue(static_cast<int>(std::clamp<long long>(time.IsNegative() ? -frames : frames, INT_MIN, INT_MAX)));
    lineEdit()->setText(textFromValue(value()) + suffix());
}

double DurationSpinBox::FrameRate() const { return d->frameRate; }

QString DurationSpinBox::textFromValue(int value) const
{
    if (d->timeFormat == ledra::TimeFormat_TimeCode)
        return QString::fromStdString(ledra::TimeCode::FromFrame(value, d->frameRate).ToString());
    return IntegerScrubberSpinBox::textFromValue(value);
}

int DurationSpinBox::valueFromText(const QString& text) const
{
    if (d->timeFormat != ledra::TimeFormat_TimeCode)
        return IntegerScrubberSpinBox::valueFromText(text);
    ledra::TimeCode code;
    ledra::TimeCode::FromString(text.toStdString(), d->frameRate, code);
    return static_cast<int>(code.ToFrame());
}

QValidator::State DurationSpinBox::validate(QString& text, int& pos) const
{
    if (d->timeFormat != ledra::TimeFormat_TimeCode) {
        const QValidator::State state = IntegerScrubberSpinBox::validate(text, pos);
        emit ValidStateChanged(state == QValidator::Acceptable);
        return state;
    }
    // The validator moves the cursor to the end of text it refuses, so it works on a copy and the
    // caller's position stays.
    int cursor = pos;
    if (TimeCharacters().validate(text, cursor) == QValidator::Invalid)
        return QValidator::Invalid;
    ledra::TimeCode code;
    bool valid = ledra::TimeCode::FromString(text.toStdString(), d->frameRate, code);
    if (valid) {
        const long long frames = code.ToFrame();
        // Compared as long long, before any narrowing to int, so a huge time code cannot wrap
        // round into the valid range.
        valid = frames >= minimum() && frames <= maximum();
    }
    emit ValidStateChanged(valid);
    return valid ? QValidator::Acceptable : QValidator::Intermediate;
}

// Completes typed text in two attempts. First it unifies the separators and fills the missing
// leading parts, so "5:10" is tried as "00:00:5:10". If that does not parse, it adds up the parts
// as amounts. The range is not checked here, because Qt validates the result again.
void DurationSpinBox::fixup(QString& text) const
{
    if (d->timeFormat != ledra::TimeFormat_TimeCode)
        return;
    text.replace(QLatin1Char(';'), QLatin1Char(':'));
    text.replace(QLatin1Char('.'), QLatin1Char(':'));
    text.replace(QLatin1Char(','), QLatin1Char(':'));
    const QStringList parts = text.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    const int count = parts.size();

    QString trial = text;
    for (int i = count; i < 4; ++i)
        trial.prepend(QStringLiteral("00:"));
    ledra::TimeCode code;
    if (ledra::TimeCode::FromString(trial.toStdString(), d->frameRate, code)) {
        text = QString::fromStdString(code.ToString());
        return;
    }

    long long total = 0;
    // A lone number is a count of frames; text that is no int is left as typed.
    if (count == 1) {
        bool isNumber = false;
        const int frames = parts[0].toInt(&isNumber, 10);
        if (!isNumber)
            return;
        total = frames;
    } else if (count <= 4) {
        // Weights of the parts left of the frames, counted from the right: seconds, minutes,
        // hours. If "1:90" reaches this point at 25 frames per second, it gives 90 + 25 = 115
        // frames, which is 4 seconds and 15 frames. An empty or unreadable part adds nothing.
        static const int secondsPerPart[] = {1, 60, 3600};
        bool isNumber = false;
        const int frames = parts[count - 1].toInt(&isNumber, 10);
        total = isNumber ? frames : 0;
        for (int i = 1; i < count; ++i) {
            const int number = parts[count - 1 - i].toInt(&isNumber, 10);
            if (isNumber)
                total += FramesOfSeconds(d->frameRate, static_cast<double>(number) * secondsPerPart[i - 1]);
        }
    } else {
        return;
    }
    total = std::clamp<long long>(total, INT_MIN / 2, INT_MAX);
    text = QString::fromStdString(
        ledra::TimeCode::FromFrame(static_cast<ledra::FrameNumber>(total), d->frameRate).ToString());
}

void DurationSpinBox::keyPressEvent(QKeyEvent* event)
{
    IntegerScrubberSpinBox::keyPressEvent(event);
    // Ignoring the event after the box has handled it passes each key on to the parent widget as
    // well.
    event->ignore();
}

} // namespace kesp::ui::common
