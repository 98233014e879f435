#include "widgets/AccentColors.h"

namespace kesp::ui::styling {

AccentColorRecord& AccentColors()
{
    static AccentColorRecord record{QColor(54, 121, 255, 255), QColor(255, 255, 255, 255), 5000};
    return record;
}

} // namespace kesp::ui::styling
