/*
 * Turns Qt key codes into X11 key symbols for plug-in custom controls. OfxKeySymbol picks out
 * three keypad symbols first, while KeyToOfxKeySym passes Latin-1 codes straight through and
 * leaves the rest to it. TypedKeyToOfxKeySym builds on the second and then settles the case of
 * letters. A result of 0 means that the key has no symbol here.
 */
#include "inspector/editors/OfxKeySymbols.h"

#include <QString>
#include <Qt>

#include <unordered_map>

namespace kesp::ui::common {

namespace {

// X11 keysym values (from the X protocol's published keysym table).
constexpr int KeySymKpAdd = 0xFFAB;
constexpr int KeySymKpEqual = 0xFFBD;
constexpr int KeySymKpMultiply = 0xFFAA;
constexpr int KeySymF1 = 0xFFBE;

const std::unordered_map<int, int>& NamedKeys()
{
    static const std::unordered_map<int, int> table{
        {Qt::Key_Escape, 0xFF1B},   {Qt::Key_Tab, 0xFF09},        {Qt::Key_Backspace, 0xFF08},
        {Qt::Key_Return, 0xFF0D},   {Qt::Key_Enter, 0xFF8D},      {Qt::Key_Insert, 0xFF63},
        {Qt::Key_Delete, 0xFFFF},   {Qt::Key_Pause, 0xFF13},      {Qt::Key_Print, 0xFF61},
        {Qt::Key_SysReq, 0xFF15},   {Qt::Key_Clear, 0xFF0B},      {Qt::Key_Home, 0xFF50},
        {Qt::Key_End, 0xFF57},      {Qt::Key_Left, 0xFF51},       {Qt::Key_Up, 0xFF52},
        {Qt::Key_Right, 0xFF53},    {Qt::Key_Down, 0xFF54},       {Qt::Key_PageUp, 0xFF55},
        {Qt::Key_PageDown, 0xFF56}, {Qt::Key_Shift, 0xFFE1},      {Qt::Key_Control, 0xFFE3},
        {Qt::Key_Meta, 0xFFE7},     {Qt::Key_Alt, 0xFFE9},        {Qt::Key_CapsLock, 0xFFE5},
        {Qt::Key_NumLock, 0xFF7F},  {Qt::Key_ScrollLock, 0xFF14}, {Qt::Key_Super_L, 0xFFEB},
        {Qt::Key_Super_R, 0xFFEC},  {Qt::Key_Menu, 0xFF67},       {Qt::Key_Hyper_L, 0xFFED},
        {Qt::Key_Hyper_R, 0xFFEE},  {Qt::Key_Help, 0xFF6A},       {Qt::Key_Mode_switch, 0xFF7E},
        {Qt::Key_Select, 0xFF60},   {Qt::Key_Execute, 0xFF62},
    };
    return table;
}

} // namespace

int OfxKeySymbol(int qtKey)
{
    // These three codes lie within 32 to 255, so they must be caught before the Latin-1 test
    // below, which would return them unchanged.
    switch (qtKey) {
    case Qt::Key_Plus: return KeySymKpAdd;
    case Qt::Key_Equal: return KeySymKpEqual;
    case Qt::Key_multiply: return KeySymKpMultiply;
    default: break;
    }
    if (qtKey >= 32 && qtKey <= 255)
        return qtKey;
    // Both sides number the function keys without gaps, so an offset is enough: F3 gives 0xFFBE +
    // 2 = 0xFFC0.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F35)
        return KeySymF1 + (qtKey - Qt::Key_F1);
    const auto& table = NamedKeys();
    const auto it = table.find(qtKey);
    return it == table.end() ? 0 : it->second;
}

int KeyToOfxKeySym(int qtKey) { return qtKey >= 32 && qtKey <= 255 ? qtKey : OfxKeySymbol(qtKey); }

int TypedKeyToOfxKeySym(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text)
{
    const int symbol = KeyToOfxKeySym(qtKey);
    // The Latin-1 capitals with a small letter 0x20 above them: A to Z, and À to Þ but for the
    // multiplication sign.
    const bool capital = (symbol >= 0x41 && symbol <= 0x5A) || (symbol >= 0xC0 && symbol <= 0xDE && symbol != 0xD7);
    if (!capital)
        return symbol;
    const int small = symbol + 0x20;
    // With Caps Lock on and no Shift, the A key types "A" and gives 0x41, although Shift alone
    // would say 0x61. Ctrl+A may carry a control character instead, which matches neither case and
    // leaves the choice to Shift.
    if (text.size() == 1) {
        const int typed = text.at(0).unicode();
        if (typed == small || typed == symbol)
            return typed;
    }
    return modifiers.testFlag(Qt::ShiftModifier) ? symbol : small;
}

} // namespace kesp::ui::common
