/*
 * Turns a millisecond count into user-visible text in one of four formats picked by an int code.
 * The public entry only dispatches; the natural and timecode texts both start from one split into
 * days and clock parts, while the approximate text walks its own table of unit lengths. Words pass
 * through Qt translation under a single context. No state is kept between calls, so they may come
 * in any order.
 */
#include "common/TimeFormatUtilities.h"

#include "common/TimeDisplayFormat.h"

#include <QCoreApplication>

namespace kesp::ui::common {
namespace {

constexpr quint64 kMsPerDay = 86400000;

// A count of -1 is Qt's own default and means no count; a count of zero or more replaces %n and
// selects the plural form.
QString Tr(const char* text, int n = -1)
{
    return QCoreApplication::translate("TimeFormatUtilities", text, nullptr, n);
}

struct DayClock {
    quint64 days;
    int hours;
    int minutes;
    int seconds;
};

// Parts of a second are cut off, not rounded. For 90061000 ms the day count is 1 and the rest
// 3661000, which gives 1 hour, 61 % 60 = 1 minute and 3661 % 60 = 1 second.
DayClock SplitDays(quint64 milliseconds)
{
    const quint64 rest = milliseconds % kMsPerDay;
    return {milliseconds / kMsPerDay, int(rest / 3600000), int(rest / 60000 % 60), int(rest / 1000 % 60)};
}

QString NaturalText(quint64 milliseconds)
{
    const DayClock c = SplitDays(milliseconds);
    const QString days = Tr("%n day(s)", int(c.days));
    const QString hours = Tr("%n hour(s)", c.hours);
    const QString minutes = Tr("%n minute(s)", c.minutes);
    const QString seconds = Tr("%n second(s)", c.seconds);
    const auto both = [](const QString& a, const QString& b) { return Tr("%1 and %2").arg(a, b); };
    // The second unit appears only when it is not zero, and smaller ones are dropped: 1 day, 0
    // hours and 5 minutes reads as one day alone.
    if (c.days > 0)
        return c.hours > 0 ? both(days, hours) : days;
    if (c.hours > 0)
        return c.minutes != 0 ? both(hours, minutes) : hours;
    if (c.minutes > 0)
        return c.seconds != 0 ? both(minutes, seconds) : minutes;
    return seconds;
}

QString ApproximateText(quint64 milliseconds)
{
    struct Unit {
        quint64 seconds;
        const char* one;
        const char* many;
    };
    // The units must run from largest to smallest, because the first one with a nonzero count ends
    // the search. A month counts as 30 days and a year as 365, so 364 days gives 12 months.
    static const Unit units[] = {
        {31536000, QT_TRANSLATE_NOOP("TimeFormatUtilities", "1 year"),
         QT_TRANSLATE_NOOP("TimeFormatUtilities", "%1 years")},
        {2592000, QT_TRANSLATE_NOOP("TimeFormatUtilities", "1 month"),
         QT_TRANSLATE_NOOP("TimeFormatUtilities", "%1 months")},
        {604800, QT_TRANSLATE_NOOP("TimeFormatUtilities", "1 week"),
         QT_TRANSLATE_NOOP("TimeFormatUtilities", "%1 weeks")},
        {86400, QT_TRANSLATE_NOOP("TimeFormatUtilities", "1 day"), QT_TRANSLATE_NOOP("TimeFormatUtilities", "%1 days")},
        {3600, QT_TRANSLATE_NOOP("TimeFormatUtilities", "1 hour"),
         QT_TRANSLATE_NOOP("TimeFormatUtilities", "%1 hours")},
        {60, QT_TRANSLATE_NOOP("TimeFormatUtilities", "1 minute"),
         QT_TRANSLATE_NOOP("TimeFormatUtilities", "%1 minutes")},
    };
    // The extra second lifts a duration just short of a unit into it: 59000 ms becomes 60 s and
    // reads as 1 minute, while 58999 ms becomes 59 s and matches no unit.
    quint64 rest = milliseconds / 1000 + 1;
    for (const Unit& unit : units) {
        const quint64 count = rest / unit.seconds;
        rest %= unit.seconds;
        if (count == 1)
            return Tr(unit.one);
        if (count > 1)
            return Tr(unit.many).arg(count);
    }
    return QString();
}

QString TimecodeText(quint64 milliseconds)
{
    const DayClock c = SplitDays(milliseconds);
    const QChar zero(QLatin1Char('0'));
    // Two digits are a minimum width, so 100 days or more widen the first field instead of being
    // cut.
    return QStringLiteral("%1:%2:%3:%4")
        .arg(c.days, 2, 10, zero)
        .arg(c.hours, 2, 10, zero)
        .arg(c.minutes, 2, 10, zero)
        .arg(c.seconds, 2, 10, zero);
}

} // namespace

QString TimeFormatUtilities::DurationText(int format, quint64 milliseconds)
{
    switch (format) {
    case TimeDisplayNatural: return NaturalText(milliseconds);
    case TimeDisplayApproximate: return ApproximateText(milliseconds);
    case TimeDisplayTimecode: return TimecodeText(milliseconds);
    case TimeDisplaySeconds: return Tr("%n second(s)", int(milliseconds / 1000));
    default: return QString();
    }
}

} // namespace kesp::ui::common
