#include "widgets/ColorLabelMetaTypes.h"

namespace kesp::ui::common {

void RegisterColorLabelMetaTypes()
{
    static const bool registered = [] {
        qRegisterMetaType<ColorLabelPtr>("kesp::ui::common::ColorLabelPtr");
        qRegisterMetaType<ColorLabelWeakPtr>("kesp::ui::common::ColorLabelWeakPtr");
        // Item data is found by label (QComboBox::findData), which compares the held pointers.
        QMetaType::registerEqualsComparator<ColorLabelPtr>();
        return true;
    }();
    (void)registered;
}

} // namespace kesp::ui::common
