#pragma once

#include <QValidator>

#include <memory>

namespace kesp::ui::common {

/// Frame-rate text: digits and one full stop. Accepts whole rates and the three fractional
/// broadcast rates (23.976, 29.97, 59.94) inside [minimum, maximum]; anything else is
/// intermediate, never refused. `fixup` rounds to the nearest acceptable rate.
class FramerateValidator : public QValidator {
    Q_OBJECT

public:
    FramerateValidator(double minimum, double maximum, QObject* parent);
    ~FramerateValidator() override;

    /// Strips every character but digits and '.' from `text` first.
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
