#pragma once

#include <QRegExpValidator>

#include <memory>

namespace kesp::ui::common {

/// A name that becomes a file name: not blank, and none of / : * ? " < > \ | or a full stop.
/// A rejected text stays in the field as intermediate with a tool tip under the field (the
/// validator's parent, when it is a widget); `fixup` puts back the last acceptable name,
/// "untitled" before any.
class FileNameValidator : public QRegExpValidator {
    Q_OBJECT

public:
    explicit FileNameValidator(QObject* parent);
    ~FileNameValidator() override;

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
