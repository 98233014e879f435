#pragma once

namespace kesp::ui {

/// Registers the compiled-in resources (style sheets, translations, default layouts and
/// shortcut sets). Safe to call more than once; programs call it before they read ":/".
void InitResources();

} // namespace kesp::ui
