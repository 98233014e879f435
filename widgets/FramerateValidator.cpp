/*
 * Validates frame rates while they are typed and repairs them afterwards. `validate` strips
 * foreign characters and accepts whole or listed fractional rates within the limits, while `fixup`
 * turns any other text into a number. Both store their result as the fallback for text that is not
 * a number.
 */
#include "widgets/FramerateValidator.h"

#include <QRegularExpression>

#include <cmath>
#include <map>

namespace kesp::ui::common {

namespace {

// The whole rates that have a fractional broadcast twin.
const std::map<int, double>& NearRates()
{
    // Keyed by the whole number to which the fractional rate rounds, so `fixup` can look it up
    // with its rounded value.
    static const std::map<int, double> rates{{24, 23.976}, {30, 29.97}, {60, 59.94}};
    return rates;
}

} // namespace

struct FramerateValidator::Private {
    double minimum = 0.0;
    double maximum = 0.0;
    mutable QString lastAccepted;
};

FramerateValidator::FramerateValidator(double minimum, double maximum, QObject* parent)
    : QValidator(parent)
    , d(std::make_unique<Private>())
{
    d->minimum = minimum;
    d->maximum = maximum;
    // The fallback until a text has been accepted.
    d->lastAccepted = QString::number(minimum, 'g', 6);
}

FramerateValidator::~FramerateValidator() = default;

QValidator::State FramerateValidator::validate(QString& text, int& pos) const
{
    static const QRegularExpression notRateCharacter(QStringLiteral("[^0-9.]"));
    text.remove(notRateCharacter);
    // Removing characters may leave the cursor beyond the end of the text.
    pos = qMin(pos, text.size());

    State state = Intermediate;
    // A trailing full stop means that the fraction is still being typed.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('.'))) {
        bool isNumber = false;
        const double value = text.toDouble(&isNumber);
        if (isNumber && value >= d->minimum && value <= d->maximum) {
            const bool whole = qFuzzyCompare(value, static_cast<double>(qRound(value)));
            if (whole || qFuzzyCompare(value, 29.97) || qFuzzyCompare(value, 59.94) || qFuzzyCompare(value, 23.976)) {
                state = Acceptable;
                d->lastAccepted = text;
            }
        }
    }
    emit ValidStateChanged(state == Acceptable);
    return state;
}

void FramerateValidator::fixup(QString& text) const
{
    bool isNumber = false;
    const double value = text.toDouble(&isNumber);
    // Covers texts such as "" or "1.2.3"; a number outside the limits moves to the nearer limit
    // instead.
    if (!isNumber) {
        text = d->lastAccepted;
    } else if (value < d->minimum) {
        text = QString::number(d->minimum, 'g', 6);
    } else if (value > d->maximum) {
        text = QString::number(d->maximum, 'g', 6);
    } else {
        const int whole = qRound(value);
        const auto near = NearRates().find(whole);
        // Picks the closer neighbour, the fractional one on a tie: 29.98 is 0.02 from 30 and 0.01
        // from 29.97, so it becomes 29.97, while 29.99 becomes 30. A value of 25.3 has no
        // fractional neighbour and becomes 25.
        if (near != NearRates().end() && std::abs(whole - value) >= std::abs(near->second - value))
            text = QString::number(near->second, 'g', 6);
        else
            text = QString::number(whole);
    }
    d->lastAccepted = text;
}

} // namespace kesp::ui::common
