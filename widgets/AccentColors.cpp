#include "widgets/AccentColors.h"

namespace kesp::ui::styling {

const AccentColorRecord& AccentColors()
{
    static const AccentColorRecord record{QColor(54, 121, 255, 255), QColor(255, 255, 255, 255), 5000};
    return record;
}

} // namespace kesp::ui::styling
