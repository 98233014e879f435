/*
 * Checks a name against a character pattern and a test for blanks, and remembers the last name
 * that passed. `validate` never returns Invalid, so a forbidden character can be typed and is
 * answered with a tool tip.
 */
#include "widgets/FileNameValidator.h"

#include "widgets/ValidatorToolTip.h"

#include <QWidget>

namespace kesp::ui::common {

struct FileNameValidator::Private {
    // Mutable because the const `validate` updates it.
    mutable QString lastAccepted = QStringLiteral("untitled");
};

FileNameValidator::FileNameValidator(QObject* parent)
    : QRegExpValidator(QRegExp(QStringLiteral("[^/:*?\"<>\\\\|.]*"), Qt::CaseSensitive, QRegExp::RegExp), parent)
    , d(std::make_unique<Private>())
{
}

FileNameValidator::~FileNameValidator() = default;

QValidator::State FileNameValidator::validate(QString& text, int& pos) const
{
    // On a mismatch the base class moves the position to the end of the text; working on a copy
    // leaves the caller's cursor alone.
    int cursor = pos;
    const State base = QRegExpValidator::validate(text, cursor);
    State state = Intermediate;
    // The pattern alone also matches an empty text and one made of spaces.
    if (!text.trimmed().isEmpty() && base == Acceptable) {
        state = Acceptable;
        d->lastAccepted = text;
    }
    if (qobject_cast<QWidget*>(parent())) {
        if (state == Acceptable)
            HideValidatorToolTip();
        else
            ShowValidatorToolTip(parent(),
                                 tr("A file name cannot be empty and cannot contain any of the following "
                                    "characters:\n / \\ : * ? \" < > |."));
    }
    emit ValidStateChanged(state == Acceptable);
    return state;
}

void FileNameValidator::fixup(QString& text) const { text = d->lastAccepted; }

} // namespace kesp::ui::common
