/*
 * Judges a text by its trimmed length and remembers the last one that passed, so that fixup can
 * restore it. Each validation also shows or hides the tool tip and emits ValidStateChanged.
 */
#include "widgets/StringLengthValidator.h"

#include "widgets/ValidatorToolTip.h"

namespace kesp::ui::common {

struct StringLengthValidator::Private {
    int minimumLength = 1;
    int maximumLength = 0;
    mutable QString lastAccepted;
};

StringLengthValidator::StringLengthValidator(int maxLength, QObject* parent)
    : StringLengthValidator(QString(), maxLength, parent)
{
}

StringLengthValidator::StringLengthValidator(const QString& initialText, int maxLength, QObject* parent)
    : QValidator(parent)
    , d(std::make_unique<Private>())
{
    d->maximumLength = maxLength;
    d->lastAccepted = initialText;
}

StringLengthValidator::~StringLengthValidator() = default;

QValidator::State StringLengthValidator::validate(QString& text, int& pos) const
{
    const int length = text.trimmed().size();
    // The result is never Invalid, so a field still takes keys that lead outside the bounds and
    // the user can correct the text.
    State state = Intermediate;
    if (length >= d->minimumLength && length <= d->maximumLength) {
        // Stored with its blanks: with a maximum of 5, " abc " counts as 3 and is kept as typed.
        d->lastAccepted = text;
        HideValidatorToolTip();
        state = Acceptable;
    } else {
        ShowValidatorToolTip(
            parent(),
            tr("The string must be between %1 and %2 characters long").arg(d->minimumLength).arg(d->maximumLength));
    }
    emit ValidStateChanged(state == Acceptable);
    return state;
}

void StringLengthValidator::fixup(QString& text) const { text = d->lastAccepted; }

} // namespace kesp::ui::common
