#pragma once

#include "common/PanelType.h"

namespace kesp::ui {

/// What identifies a panel type: its class name (the translation context of its title), the
/// untranslated title, its help page, its fixed identifier (null text for the panels that
/// take the identifier of what they show) and its flags.
struct PanelTypeInfo {
    common::PanelType type;
    const char* className;
    const char* title;
    const char* helpPage;
    const char* id;
    bool closable;
    bool draggable;
};

/// The entry of a panel type code; null for a code that is no panel type (0, 2049, 2058, ...).
const PanelTypeInfo* FindPanelType(int code);
bool IsPanelType(int code);

} // namespace kesp::ui
