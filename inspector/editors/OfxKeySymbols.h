#pragma once

namespace kesp::ui::common {

/// The key symbol a plug-in's custom control receives for a Qt key: the X11 keysym of the same
/// key. Latin-1 codes 32 to 255 stand for themselves, except "+", "=" and the multiplication
/// sign, which become the keypad's KP_Add, KP_Equal and KP_Multiply; named keys map to their
/// keysyms (Enter to KP_Enter, Page Up to Prior, Page Down to Next, the modifiers to their
/// left-hand keys); every other key (Backtab included) gives 0.
int OfxKeySymbol(int qtKey);
/// The name the canvas's custom controls use for the same mapping.
inline int KeyToOfxKeySym(int qtKey) { return OfxKeySymbol(qtKey); }

} // namespace kesp::ui::common
