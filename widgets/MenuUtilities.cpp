/*
 * Pins the size of a menu entry's data at compile time and registers its type with Qt just once.
 */
#include "widgets/MenuUtilities.h"

namespace kesp::ui::common::MenuUtilities {

static_assert(sizeof(ActionData) == 20, "an effect entry's data is a type code and an identifier");

void RegisterActionData()
{
    static const int id = qRegisterMetaType<ActionData>("kesp::ui::common::MenuUtilities::ActionData");
    (void)id;
}

} // namespace kesp::ui::common::MenuUtilities
