#pragma once

#include <QValidator>

#include <memory>

namespace kesp::ui::common {

/// A name of 1 to `maxLength` characters, blanks around it not counted. A text outside that is
/// intermediate, and a tool tip under the field (the validator's parent) names the bounds;
/// `fixup` puts back the last acceptable text.
class StringLengthValidator : public QValidator {
    Q_OBJECT

public:
    StringLengthValidator(int maxLength, QObject* parent);
    /// Starts with the field's current text as the last acceptable one.
    StringLengthValidator(const QString& initialText, int maxLength, QObject* parent);
    ~StringLengthValidator() override;

    State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;

signals:
    /// At every validation: whether the text is acceptable.
    void ValidStateChanged(bool isValid) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
