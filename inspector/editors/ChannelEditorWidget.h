#pragma once

#include "engines/ledra/core/LedraTypes.h"

#include <QWidget>

#include <memory>

namespace kesp::ui::kivo {
class DoubleEditorWidget;
class IntegerEditorWidget;
} // namespace kesp::ui::kivo

namespace kesp::ui::common {

/// Edits one colour channel (0 to 1) either as a whole number from 0 to 255 (the face shown
/// first) or, in floating-point colour mode, as a decimal from 0 to 1. Both faces edit the
/// same value, which is the decimal face's; the whole-number face shows it times 255,
/// truncated. `SetValue` is silent; each user change on either face emits
/// `ChannelValueChanged` once.
class ChannelEditorWidget : public QWidget {
    Q_OBJECT

public:
    explicit ChannelEditorWidget(QWidget* parent = nullptr);
    ~ChannelEditorWidget() override;

    void SetFloatingPoint(bool floatingPoint);
    bool IsFloatingPoint() const;
    /// Whether the visible face shows its slider; applied at once.
    void SetShowSlider(bool show);
    bool ShowSlider() const;

    /// Nothing happens when the decimal face already holds exactly `value`.
    void SetValue(ledra::KespColorChannel value);
    ledra::KespColorChannel Value() const;

    kivo::DoubleEditorWidget* DoubleEditor() const;
    kivo::IntegerEditorWidget* IntegerEditor() const;

signals:
    void ChannelValueChanged(ledra::KespColorChannel newValue);

private:
    void ApplySliderVisibility();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
