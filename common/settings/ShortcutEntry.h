#pragma once

#include <QKeySequence>

namespace kesp::ui::common {

/// One key sequence of a command and whether the user may change it. An empty sequence
/// stands for "no key".
struct ShortcutEntry {
    QKeySequence sequence;
    bool editable = true;

    bool operator==(const ShortcutEntry& other) const
    {
        return sequence == other.sequence && editable == other.editable;
    }
    bool operator!=(const ShortcutEntry& other) const { return !(*this == other); }
};

} // namespace kesp::ui::common
