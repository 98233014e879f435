#pragma once

#include <Qt>

class QString;

namespace kesp::ui::common {

/// The key symbol a plug-in's custom control receives for a Qt key: the X11 keysym of the same
/// key. Latin-1 codes 32 to 255 stand for themselves, except "+", "=" and the multiplication
/// sign, which become the keypad's KP_Add, KP_Equal and KP_Multiply; named keys map to their
/// keysyms (Enter to KP_Enter, Page Up to Prior, Page Down to Next, the modifiers to their
/// left-hand keys); every other key (Backtab included) gives 0.
int OfxKeySymbol(int qtKey);
/// The key symbol of a Qt key for the canvas's custom controls: Latin-1 codes 32 to 255 stand for
/// themselves ("+" too), every other key maps as `OfxKeySymbol` does.
int KeyToOfxKeySym(int qtKey);
/// The key symbol of a key as typed. Qt gives a letter the upper-case code whether or not Shift
/// is held, where X11 has a symbol for each case: the typed text decides the case, and without a
/// letter typed (Ctrl+A), Shift does. An unshifted "a" is 0x61, Shift+A 0x41.
int TypedKeyToOfxKeySym(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text);

} // namespace kesp::ui::common
