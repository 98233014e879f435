#pragma once

#include "engines/kivo/EditorDescriptors.h"

#include <QComboBox>

#include <cstdint>

namespace kesp::ui::kivo {

/// A combo box of (text, integer) entries whose value is the current entry's integer.
/// Programmatic changes (`SetEditorData`, `SetValue`) never emit; a choice by the user emits
/// `ValueChanged` once.
class IntegerComboBox : public QComboBox {
    Q_OBJECT
    /// The current entry's integer, for mappers that bind the box by property.
    Q_PROPERTY(int value READ Value WRITE SetValue)

public:
    explicit IntegerComboBox(QWidget* parent = nullptr);
    ~IntegerComboBox() override;

    /// Replaces the entries; the entry of the current value stays current when there is one,
    /// else the first entry (none for an empty list).
    void SetEditorData(const IntegerListEditor& entries);
    /// The current entry's integer; 0 without a current entry.
    int32_t Value() const;
    /// Makes the first entry of that integer current; no entry is current when none has it.
    void SetValue(int32_t value);

    /// Emits `PopupWillBeShown` first, so that receivers can still change the entries.
    void showPopup() override;

signals:
    void ValueChanged(int32_t value);
    void PopupWillBeShown();

private:
    void OnCurrentIndexChanged(int index);
};

} // namespace kesp::ui::kivo
